#include "manualclock.h"
#include "switchfilter.h"
#include "testmain.h"

#include <QObject>

using namespace orvanel;
using namespace std::chrono_literals;

class TestSwitchFilter : public QObject
{
    Q_OBJECT
private slots:
    void verdicts_data();
    void verdicts();
};

// Presses and releases as "d<ms>" / "u<ms>", with ":<source>" for another switch than 1.
// The outcome as "A@<ms>" (counted), "T@<ms>" (too short), "I@<ms>" (ignored after a press).
void TestSwitchFilter::verdicts_data()
{
    QTest::addColumn<int>("acceptanceMs");
    QTest::addColumn<bool>("onRelease");
    QTest::addColumn<int>("ignoreMs");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("expected");

    QTest::newRow("standard: a press counts at once") << 0 << false << 0 << "d0 u50 d60 u70" << "A@0 A@60";
    QTest::newRow("hold: let go early") << 300 << false << 0 << "d0 u299" << "T@299";
    QTest::newRow("hold: exactly the hold time") << 300 << false << 0 << "d0 u300" << "A@300";
    QTest::newRow("hold: counts when reached, not at release") << 300 << false << 0 << "d0 u900" << "A@300";
    QTest::newRow("hold: a brush, then a real press") << 300 << false << 0 << "d0 u100 d200 u600" << "T@100 A@500";
    QTest::newRow("release: counts when let go") << 0 << true << 0 << "d0 u200" << "A@200";
    QTest::newRow("release + hold: short") << 300 << true << 0 << "d0 u200" << "T@200";
    QTest::newRow("release + hold: long") << 300 << true << 0 << "d0 u400" << "A@400";
    QTest::newRow("ignore: bounce inside") << 0 << false << 500 << "d0 u50 d200 u250" << "A@0 I@200";
    QTest::newRow("ignore: press at its end counts") << 0 << false << 500 << "d0 u50 d500 u550" << "A@0 A@500";
    QTest::newRow("ignore: held past its end still ignored") << 0 << false << 500 << "d0 u50 d200 u900" << "A@0 I@200";
    QTest::newRow("ignore: shared by every switch") << 0 << false << 500 << "d0:1 u50:1 d100:2 u150:2" << "A@0 I@100";
    QTest::newRow("ignore: from when it counted, with hold") << 100 << false << 1000 << "d0 u150 d300 u320 d1100 u1300"
                                                             << "A@100 I@300 A@1200";
    QTest::newRow("ignore: release mode") << 0 << true << 500 << "d0 u100 d300 u350 d700 u800" << "A@100 I@300 A@800";
    QTest::newRow("two switches held together") << 300 << false << 0 << "d0:1 d100:2 u400:1 u500:2" << "A@300 A@400";
    QTest::newRow("a lost release: the next press is new") << 0 << false << 0 << "d0 d100" << "A@0 A@100";
    QTest::newRow("a release without a press does nothing") << 0 << true << 0 << "u100" << "";
}

void TestSwitchFilter::verdicts()
{
    QFETCH(int, acceptanceMs);
    QFETCH(bool, onRelease);
    QFETCH(int, ignoreMs);
    QFETCH(QString, events);
    QFETCH(QString, expected);

    test::ManualClock clock;
    AccessTiming timing;
    timing.acceptanceTime = std::chrono::milliseconds(acceptanceMs);
    timing.activateOnRelease = onRelease;
    timing.ignoreAfterActivation = std::chrono::milliseconds(ignoreMs);
    SwitchFilter filter(clock, timing);
    QStringList seen;
    int acceptedCount = 0;
    const auto letter = [](SwitchFilter::Verdict v) {
        return v == SwitchFilter::Verdict::Accepted ? 'A' : v == SwitchFilter::Verdict::TooShort ? 'T' : 'I';
    };
    filter.onVerdict([&](int, SwitchFilter::Verdict v) {
        seen.append(QStringLiteral("%1@%2").arg(QLatin1Char(letter(v))).arg(clock.now().count()));
    });
    filter.onAccepted([&](int) { ++acceptedCount; });

    for (const QString &e : events.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = e.mid(1).split(QLatin1Char(':'));
        const std::chrono::milliseconds at(parts[0].toInt());
        const int source = parts.size() > 1 ? parts[1].toInt() : 1;
        clock.advance(at - clock.now());
        if (e.startsWith(QLatin1Char('d')))
            filter.press(source);
        else
            filter.release(source);
    }
    clock.advance(10s);
    QCOMPARE(seen.join(QLatin1Char(' ')), expected);
    QCOMPARE(acceptedCount, int(expected.count(QLatin1Char('A'))));
}

ORVANEL_TEST_MAIN(TestSwitchFilter)
#include "tst_switchfilter.moc"
