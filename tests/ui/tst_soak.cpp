#include "alertdialog.h"
#include "harness.h"
#include "homescreen.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QRandomGenerator>

#include <map>

using namespace orvanel;
using namespace orvanel::test;

// A day of use on the manual clock: taps anywhere, direct clicks, switch presses and Escape at
// seeded random moments, over every screen. Whatever happens, a closed screen never ticks again,
// and once the user is back on the home menu the live timers, dialogs and screens are back to
// where they started.
class TestSoak : public QObject
{
    Q_OBJECT
private slots:
    void aDayOfUse_data();
    void aDayOfUse();
};

namespace {

// Sounds as players that live for the length of a note on the manual clock.
class SimulatedAudio final : public AudioOutput
{
public:
    explicit SimulatedAudio(Clock &clock) : _clock(clock) {}
    void play(const QString &) override
    {
        const int id = _next++;
        _players[id] = _clock.startSingleShot(std::chrono::milliseconds(1200), [this, id] { _ended.push_back(id); });
        ++started;
    }
    int live()
    {
        for (int id : _ended)
            _players.erase(id);
        _ended.clear();
        return static_cast<int>(_players.size());
    }
    int started = 0;

private:
    Clock &_clock;
    int _next = 0;
    std::map<int, std::unique_ptr<Timer>> _players;
    std::vector<int> _ended;
};

QByteArray bundleFile(const char *path)
{
    QFile f(QStringLiteral(ORVANEL_DATA_DIR "/") + QLatin1String(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void TestSoak::aDayOfUse_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::newRow("seed 1") << 1u;
    QTest::newRow("seed 20261217") << 20261217u;
}

void TestSoak::aDayOfUse()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);

    Harness h;
    SimulatedAudio audio(h.clock);
    AppContext context{h.clock, h.console, h.assets, h.speech, audio, h.urlOpener, h.preferences, h.setup, nullptr};
    for (const char *path : {"lib/assets/english_category.json", "lib/assets/tamil_category.json"})
        h.assets.put(QLatin1String(path), bundleFile(path));
    h.speech.autoAnswer = true;
    auto app = std::make_unique<QuilletApp>(context);
    app->resize(1024, 700);
    app->show();
    Harness::settle();
    Navigator &nav = app->navigator();
    const int baselineTimers = h.clock.activeTimerCount();

    // Every screen ever pushed, watched for ticks after it was closed.
    QList<QPointer<Screen>> seen;
    int ticksAfterClose = 0;
    auto watch = [&](Screen *s) {
        if (!s || seen.contains(QPointer<Screen>(s)))
            return;
        seen.append(s);
        connect(s, &Screen::scanTicked, s, [s, &ticksAfterClose] {
            if (s->isDisposed())
                ++ticksAfterClose;
        });
    };
    watch(nav.top());
    connect(&nav, &Navigator::topChanged, this, watch);

    auto key = [&](int k) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, k, Qt::NoModifier);
            QApplication::sendEvent(app.get(), &event);
        }
    };

    const auto day = std::chrono::hours(24);
    int actions = 0;
    int dialogs = 0;
    while (h.clock.now() < day) {
        h.clock.advance(std::chrono::milliseconds(200 + random.bounded(12000)));
        Harness::settle();
        if (h.console.lines.size() > 10000)
            h.console.lines.clear();
        // The engine now and then has no Tamil or English voice, so dialogs come and go.
        const quint32 roll = random.bounded(100);
        h.speech.languages = roll < 10 ? std::nullopt
                           : roll < 20 ? std::optional<QStringList>(QStringList{QStringLiteral("en-US")})
                                       : std::optional<QStringList>(QStringList{QStringLiteral("en-US"), QStringLiteral("ta-IN")});
        Screen *top = nav.top();
        const quint32 what = random.bounded(100);
        if (what < 45) {
            key(Qt::Key_Space); // one switch press
        } else if (what < 75) {
            // A tap somewhere in the window: on a button, a card, the title bar or the background.
            QWidget *target = app.get();
            const QList<QAbstractButton *> buttons = top->findChildren<QAbstractButton *>();
            if (!buttons.isEmpty() && random.bounded(2) == 0) {
                QAbstractButton *b = buttons.at(random.bounded(int(buttons.size())));
                if (b->isVisible())
                    target = b;
            }
            const QPoint at(random.bounded(qMax(1, target->width())), random.bounded(qMax(1, target->height())));
            QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
        } else if (what < 85) {
            key(Qt::Key_Escape);
        } else {
            h.clock.advance(std::chrono::milliseconds(random.bounded(60000))); // the user pauses
        }
        if (nav.openAlert())
            ++dialogs;
        ++actions;
        Harness::settle();
    }

    // Home again: close any dialog, pop everything, let the last timers run out.
    while (AlertDialog *d = nav.openAlert())
        d->closeDialog();
    while (nav.depth() > 1)
        nav.popTop();
    h.speech.answerAll(); // speech requests outlive their boards: let the last ones end
    Harness::settle();
    h.clock.advance(std::chrono::seconds(10));
    QTRY_COMPARE(app->findChildren<Screen *>().size(), 1);
    QTRY_COMPARE(app->findChildren<AlertDialog *>().size(), 0);

    qInfo("%d actions, %d dialogs seen, %lld screens opened, %d notes played over 24 simulated hours",
          actions, dialogs, static_cast<long long>(seen.size()), audio.started);
    QVERIFY(actions > 5000);
    QVERIFY(seen.size() > 100);
    QCOMPARE(ticksAfterClose, 0);
    QCOMPARE(h.clock.activeTimerCount(), baselineTimers);
    QCOMPARE(audio.live(), 0);
    QCOMPARE(h.speech.handlesAlive, 0);
    QVERIFY(qobject_cast<HomeScreen *>(nav.top()));
}

ORVANEL_TEST_MAIN(TestSoak)
#include "tst_soak.moc"
