/*
 * Drives a SwitchFilter through timed presses and releases on a manual clock and compares a short
 * text record of its callbacks with the expected one. drive() moves the clock to each event before
 * passing it on, so hold times run out without real waiting. The verdict tests check which presses
 * count, and when. The holding tests check when a press is waiting for its hold time, and that the
 * waiting ends before the press acts. The last table is separate and checks switchAction(), which
 * decides what an input does with one switch or two.
 */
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
    void holding_data();
    void holding();
    void oneRuleForWhatIsASwitch_data();
    void oneRuleForWhatIsASwitch();
};

namespace {
// Drives `filter` through "d<ms>" / "u<ms>" events (":<source>" for another switch than 1), then
// 10 s more.
void drive(test::ManualClock &clock, SwitchFilter &filter, const QString &events)
{
    // Times count from the clock's zero and must not go back, since the clock advances by the
    // difference: "d0 u50 d200" moves it by 0, 50 and 150 ms.
    for (const QString &e : events.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = e.mid(1).split(QLatin1Char(':'));
        // "d100:2" is split into 100 and 2, a press of switch 2 at 100 ms; "d100" has one part and
        // means switch 1.
        const std::chrono::milliseconds at(parts[0].toInt());
        const int source = parts.size() > 1 ? parts[1].toInt() : 1;
        clock.advance(at - clock.now());
        if (e.startsWith(QLatin1Char('d')))
            filter.press(source);
        else
            filter.release(source);
    }
    // Longer than any hold or ignore time in the tables, so a verdict that is still pending, or
    // comes when none should, ends up in the record.
    clock.advance(10s);
}
} // namespace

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
    // One millisecond short of the hold time; the next row lets go exactly on it, and that counts.
    QTest::newRow("hold: let go early") << 300 << false << 0 << "d0 u299" << "T@299";
    QTest::newRow("hold: exactly the hold time") << 300 << false << 0 << "d0 u300" << "A@300";
    QTest::newRow("hold: counts when reached, not at release") << 300 << false << 0 << "d0 u900" << "A@300";
    // The 100 ms of the first press are not carried over: the second starts at 200 and counts at
    // 200 + 300 = 500.
    QTest::newRow("hold: a brush, then a real press") << 300 << false << 0 << "d0 u100 d200 u600" << "T@100 A@500";
    QTest::newRow("release: counts when let go") << 0 << true << 0 << "d0 u200" << "A@200";
    QTest::newRow("release + hold: short") << 300 << true << 0 << "d0 u200" << "T@200";
    QTest::newRow("release + hold: long") << 300 << true << 0 << "d0 u400" << "A@400";
    QTest::newRow("ignore: bounce inside") << 0 << false << 500 << "d0 u50 d200 u250" << "A@0 I@200";
    // The ignore time runs from 0 up to but not including 500.
    QTest::newRow("ignore: press at its end counts") << 0 << false << 500 << "d0 u50 d500 u550" << "A@0 A@500";
    // The decision falls when the switch goes down: 200 is inside the ignore time, so holding on
    // until 900 changes nothing.
    QTest::newRow("ignore: held past its end still ignored") << 0 << false << 500 << "d0 u50 d200 u900" << "A@0 I@200";
    QTest::newRow("ignore: shared by every switch") << 0 << false << 500 << "d0:1 u50:1 d100:2 u150:2" << "A@0 I@100";
    // The first press counts at 100, so presses are ignored until 100 + 1000 = 1100. The one at
    // 300 is inside; the one at 1100 is not, and counts after its own hold, at 1200.
    QTest::newRow("ignore: from when it counted, with hold") << 100 << false << 1000 << "d0 u150 d300 u320 d1100 u1300"
                                                             << "A@100 I@300 A@1200";
    // The first press counts on release at 100, so the ignore time ends at 600. The press at 300
    // is reported when it goes down, the one at 700 when it is let go.
    QTest::newRow("ignore: release mode") << 0 << true << 500 << "d0 u100 d300 u350 d700 u800" << "A@100 I@300 A@800";
    // Each switch has its own hold time: 0 + 300 and 100 + 300.
    QTest::newRow("two switches held together") << 300 << false << 0 << "d0:1 d100:2 u400:1 u500:2" << "A@300 A@400";
    // A second press without a release between is neither dropped nor taken as the first one going
    // on.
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
    // Counted apart from the verdicts: this callback must come once for each Accepted verdict and
    // for no other.
    filter.onAccepted([&](int) { ++acceptedCount; });

    drive(clock, filter, events);
    QCOMPARE(seen.join(QLatin1Char(' ')), expected);
    QCOMPARE(acceptedCount, int(expected.count(QLatin1Char('A'))));
}

// When the scan must stand still: "H@<ms>" a press starts waiting for its hold time, "M@<ms>" no
// press waits any more, "A@<ms>" the press acts (always after the scan may move again).
void TestSwitchFilter::holding_data()
{
    QTest::addColumn<int>("acceptanceMs");
    QTest::addColumn<bool>("onRelease");
    QTest::addColumn<int>("ignoreMs");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no hold time: never") << 0 << false << 0 << "d0 u50" << "A@0";
    QTest::newRow("release mode without a hold time: never") << 0 << true << 0 << "d0 u600" << "A@600";
    QTest::newRow("hold: from down to counting") << 1000 << false << 0 << "d0 u1500" << "H@0 M@1000 A@1000";
    QTest::newRow("hold: let go too soon") << 1000 << false << 0 << "d0 u400" << "H@0 M@400";
    // The hold time is reached at 300, but in release mode the press keeps waiting until it is let
    // go.
    QTest::newRow("release + hold: until let go") << 300 << true << 0 << "d0 u900" << "H@0 M@900 A@900";
    QTest::newRow("release + hold: let go too soon") << 300 << true << 0 << "d0 u100" << "H@0 M@100";
    // The second press adds no further H. Switch 1 acts at 300 while switch 2 still waits, so M
    // comes only at 400, just before switch 2 acts.
    QTest::newRow("two switches: until the last stops waiting") << 300 << false << 0 << "d0:1 d100:2 u500:1 u600:2"
                                                                << "H@0 A@300 M@400 A@400";
    // The first press counts at 100, so the one at 300 falls in the ignore time and never starts
    // to wait.
    QTest::newRow("ignored press: no wait") << 100 << false << 1000 << "d0 u150 d300 u800" << "H@0 M@100 A@100";
    // Switch 2 goes down before anything has counted, so it waits. Switch 1 then counts at 300 and
    // starts the ignore time, so at 400 the wait of switch 2 ends without an A.
    QTest::newRow("overtaken by the ignore time") << 300 << false << 1000 << "d0:1 d100:2 u350:1 u600:2"
                                                  << "H@0 A@300 M@400";
}

void TestSwitchFilter::holding()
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
    const auto at = [&](char what) { return QStringLiteral("%1@%2").arg(QLatin1Char(what)).arg(clock.now().count()); };
    filter.onHolding([&](bool holding) {
        // The filter's own state must already be the new one when the callback runs.
        QCOMPARE(filter.isHolding(), holding);
        seen.append(at(holding ? 'H' : 'M'));
    });
    // Goes into the same list as H and M, so the order is checked even within one millisecond, as
    // in "M@1000 A@1000".
    filter.onAccepted([&](int) { seen.append(at('A')); });
    drive(clock, filter, events);
    QCOMPARE(seen.join(QLatin1Char(' ')), expected);

    // Forgetting a press under way lets the scan move again.
    filter.press(7);
    // With a hold time, the press above is waiting here, because drive() has moved the clock past
    // any ignore time. In the rows without one it never waits.
    filter.reset();
    QVERIFY(!filter.isHolding());
}

// Input -> what it does with one switch and with two; the Try-it area and the app both ask this.
void TestSwitchFilter::oneRuleForWhatIsASwitch_data()
{
    // Keys and mouse buttons share one range of numbers, so a single column serves both.
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("oneSwitch");
    QTest::addColumn<int>("twoSwitches");

    // The actions are held as plain numbers, to match the int columns.
    const int none = int(SwitchAction::None), activate = int(SwitchAction::Activate), move = int(SwitchAction::Move);
    QTest::newRow("space") << int(Qt::Key_Space) << activate << move;
    QTest::newRow("return") << int(Qt::Key_Return) << activate << activate;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << activate << activate;
    // The keys 1 and 2 act only when two switches are in use.
    QTest::newRow("1") << int(Qt::Key_1) << none << move;
    QTest::newRow("2") << int(Qt::Key_2) << none << activate;
    QTest::newRow("click") << switchsource::leftButton << activate << activate;
    QTest::newRow("right button") << switchsource::rightButton << none << move;
    QTest::newRow("middle button") << switchsource::otherButton << none << none;
    QTest::newRow("escape (the back control, not a switch)") << int(Qt::Key_Escape) << none << none;
    QTest::newRow("3") << int(Qt::Key_3) << none << none;
}

void TestSwitchFilter::oneRuleForWhatIsASwitch()
{
    QFETCH(int, source);
    QFETCH(int, oneSwitch);
    QFETCH(int, twoSwitches);
    // The second argument says whether two switches are in use.
    QCOMPARE(int(switchAction(source, false)), oneSwitch);
    QCOMPARE(int(switchAction(source, true)), twoSwitches);
}

ORVANEL_TEST_MAIN(TestSwitchFilter)
#include "tst_switchfilter.moc"
