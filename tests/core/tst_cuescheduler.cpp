/*
 * Tests spoken cues for a scanning highlight, in simulated time. A ScanCycle driven by a
 * ManualClock calls back at each tick, the callback hands the lit position's name to
 * CueScheduler::lit(), and the scheduler speaks through a FakeCueVoice that logs each say, end and
 * cut with its time in milliseconds. With waitForCue set, the scheduler also holds the scan until
 * the cue is over. Time passes only in clock.advance(), so the expected events are exact.
 */
#include "accesstiming.h"
#include "cuescheduler.h"
#include "fakecuevoice.h"
#include "manualclock.h"
#include "recordingconsole.h"
#include "scancycle.h"
#include "testmain.h"

#include <QObject>

using namespace orvanel;
using namespace orvanel::test;
using namespace std::chrono_literals;

namespace {

// The home menu's scan with cues: each tick names what it lit.
struct Fixture
{
    // The period and the options are set before start(), so they hold from the first tick.
    // Starting lights nothing yet: position 0 is lit one period later, which is why the logs of a
    // 2000 ms scan begin at 2000.
    explicit Fixture(std::chrono::milliseconds period, bool waitForCue = false)
    {
        timing.scanPeriod = period;
        CueOptions options;
        options.enabled = true;
        options.waitForCue = waitForCue;
        cues.setOptions(options, QStringLiteral("en-US"));
        scan.start();
    }
    // Members are built in this order and destroyed in reverse. The voice needs the clock, cues
    // needs the voice and the console, and the scan's callback uses cues and names, so scan has to
    // stay last.
    ManualClock clock;
    FakeCueVoice voice{clock};
    RecordingConsole console;
    CueScheduler cues{voice, console};
    AccessTiming timing;
    const QStringList names{QStringLiteral("Picture Communication"), QStringLiteral("Xylophone"),
                            QStringLiteral("Settings")};
    // The empty third entry is where other tests pass a function giving the period; here the
    // period comes from timing, through a pointer, so the value set in the constructor body still
    // counts. The 3 matches the three names.
    ScanCycle scan{
        clock, {3, ScanRule::Flag, {}, &timing}, [this] { cues.lit(scan, names.value(scan.litPosition())); }};
};

} // namespace

class TestCueScheduler : public QObject
{
    Q_OBJECT
private slots:
    void timing_data();
    void timing();
    void selectionCutsTheCueAndFreesTheHighlight_data();
    void selectionCutsTheCueAndFreesTheHighlight();
    void failingVoiceTellsOncePerRun();
    void voiceFollowsOptionsAndLanguage();
    void offSaysNothing();
    void placesWithoutANameCutTheCueBefore();
    void holdOutlivingItsScanIsHarmless();
};

// What the voice heard, with times, over a stretch of the home menu's scan.
void TestCueScheduler::timing_data()
{
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<int>("cueMs");
    QTest::addColumn<bool>("wait");
    QTest::addColumn<int>("runMs");
    QTest::addColumn<QStringList>("events");

    // Ticks fall at 2000, 4000 and 6000, and each cue ends 500 ms after its tick, before the next
    // one.
    QTest::newRow("short cues: one per tick, in order") << 2000 << 500 << false << 6500
                                                        << QStringList{"2000 say Picture Communication",
                                                                       "2500 end Picture Communication",
                                                                       "4000 say Xylophone",
                                                                       "4500 end Xylophone",
                                                                       "6000 say Settings",
                                                                       "6500 end Settings"};
    // A cue begun at 2000 would last until 5000, but the tick at 4000 cuts it first and then says
    // the next name. At 8000 the scan is back at its first position.
    QTest::newRow("long cues are cut at the next tick") << 2000 << 3000 << false << 8000
                                                        << QStringList{"2000 say Picture Communication",
                                                                       "4000 cut Picture Communication",
                                                                       "4000 say Xylophone",
                                                                       "6000 cut Xylophone",
                                                                       "6000 say Settings",
                                                                       "8000 cut Settings",
                                                                       "8000 say Picture Communication"};
    // The period runs out at 4000 while the cue goes on to 5000, so the highlight moves at 5000 at
    // once, with no further period added. Each position thus stays lit for the longer of the two,
    // here 3000 ms.
    QTest::newRow("wait: a long cue holds the highlight to its end")
        << 2000 << 3000 << true << 11000
        << QStringList{"2000 say Picture Communication",
                       "5000 end Picture Communication",
                       "5000 say Xylophone",
                       "8000 end Xylophone",
                       "8000 say Settings",
                       "11000 end Settings",
                       "11000 say Picture Communication"};
    QTest::newRow("wait: a short cue leaves the period as it is")
        << 2000 << 500 << true << 6000
        << QStringList{"2000 say Picture Communication", "2500 end Picture Communication",
                       "4000 say Xylophone", "4500 end Xylophone", "6000 say Settings"};
    // Cue end and period end fall on the same millisecond. The end has to be logged before the
    // next say, with no cut and no extra period.
    QTest::newRow("wait: a cue as long as the period")
        << 1000 << 1000 << true << 3000
        << QStringList{"1000 say Picture Communication", "2000 end Picture Communication",
                       "2000 say Xylophone", "3000 end Xylophone", "3000 say Settings"};
}

void TestCueScheduler::timing()
{
    QFETCH(int, periodMs);
    QFETCH(int, cueMs);
    QFETCH(bool, wait);
    QFETCH(int, runMs);
    QFETCH(QStringList, events);
    Fixture f(std::chrono::milliseconds(periodMs), wait);
    // Setting this after the constructor has started the scan is in time, since the first cue
    // comes with the first tick and the clock has not moved yet.
    f.voice.cueLength = std::chrono::milliseconds(cueMs);
    f.clock.advance(std::chrono::milliseconds(runMs));
    QCOMPARE(f.voice.events, events);
    QVERIFY(f.console.lines.isEmpty());
}

// A press while a cue is said: silence at once, and a held highlight moves on as if no cue had
// been said.
void TestCueScheduler::selectionCutsTheCueAndFreesTheHighlight_data()
{
    QTest::addColumn<bool>("wait");
    QTest::addColumn<int>("pressMs");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("within the period") << false << 2200
                                       << QStringList{"2000 say Picture Communication",
                                                      "2200 cut Picture Communication", "4000 say Xylophone"};
    // The hold is dropped before the period is over, so the move comes at its usual time, 2000 +
    // 2000 = 4000.
    QTest::newRow("wait, within the period")
        << true << 2200
        << QStringList{"2000 say Picture Communication", "2200 cut Picture Communication",
                       "4000 say Xylophone"};
    // The usual move at 4000 was held back, so a fresh period is counted from the press: 4500 +
    // 2000 = 6500.
    QTest::newRow("wait, past the period: what was chosen stays lit a period more")
        << true << 4500
        << QStringList{"2000 say Picture Communication", "4500 cut Picture Communication",
                       "6500 say Xylophone"};
}

void TestCueScheduler::selectionCutsTheCueAndFreesTheHighlight()
{
    QFETCH(bool, wait);
    QFETCH(int, pressMs);
    QFETCH(QStringList, events);
    Fixture f(2000ms, wait);
    // Longer than the latest press at 4500 needs, so a cue is still being said in each row.
    f.voice.cueLength = 10000ms;
    f.clock.advance(std::chrono::milliseconds(pressMs));
    QVERIFY(f.voice.isSpeaking());
    f.cues.cut();
    QVERIFY(!f.voice.isSpeaking());
    QVERIFY(!f.scan.isHeld());
    // Cutting ends the speech and the hold but does not move the highlight: what was chosen is
    // still position 0.
    QCOMPARE(f.scan.litPosition(), 0);
    f.clock.advance(2000ms);
    QCOMPARE(f.voice.events.mid(0, events.size()), events);
}

void TestCueScheduler::failingVoiceTellsOncePerRun()
{
    // Waiting is switched on so that a hold left behind by a failed cue would show up as a
    // highlight that stops moving.
    Fixture f(2000ms, true);
    f.voice.cueLength = 100ms;
    f.voice.error = QStringLiteral("the engine has no voice for ta-IN");
    f.clock.advance(6000ms);
    // Never held: the highlight keeps its period.
    QCOMPARE(f.voice.said, (QStringList{"Picture Communication", "Xylophone", "Settings"}));
    QCOMPARE(f.scan.litPosition(), 2);
    // Three cues failed, at 2000, 4000 and 6000, and one line was written.
    QCOMPARE(f.console.lines, QStringList{"Error speaking a cue: the engine has no voice for ta-IN"});
}

void TestCueScheduler::voiceFollowsOptionsAndLanguage()
{
    Fixture f(2000ms);
    // Changing a copy of the current options keeps enabled as the fixture set it.
    CueOptions options = f.cues.options();
    options.rate = 0.9;
    options.volume = 0.3;
    options.voice = QStringLiteral("Valluvar");
    options.output = QStringLiteral("headphones");
    f.cues.setOptions(options, CueScheduler::localeTagFor(QStringLiteral("tamil")));
    f.clock.advance(6000ms);
    // Set up once, before the first cue, and not again while nothing changes.
    QCOMPARE(f.voice.configured.size(), 1);
    const CueVoiceSettings s = f.voice.saidWith.last();
    QCOMPARE(s.localeTag, QStringLiteral("ta-IN"));
    QCOMPARE(s.rate, 0.9);
    QCOMPARE(s.volume, 0.3);
    QCOMPARE(s.voice, QStringLiteral("Valluvar"));
    QCOMPARE(s.output, QStringLiteral("headphones"));

    // English content again; and someone else set the voice meanwhile.
    f.cues.setOptions(options, CueScheduler::localeTagFor(QStringLiteral("english")));
    f.clock.advance(2000ms);
    QCOMPARE(f.voice.saidWith.last().localeTag, QStringLiteral("en-US"));
    // The settings are the same as for the cue before, so without this call the voice would not be
    // configured again.
    f.cues.voiceChanged();
    f.clock.advance(2000ms);
    // One for the Tamil settings, one for the change to English and one after voiceChanged().
    QCOMPARE(f.voice.configured.size(), 3);
}

void TestCueScheduler::offSaysNothing()
{
    Fixture f(2000ms);
    f.voice.cueLength = 10000ms;
    f.clock.advance(2000ms);
    f.cues.setOptions(CueOptions{}, QStringLiteral("en-US"));
    // Turning cues off silences the one being said, and nothing is said after.
    QCOMPARE(f.voice.events,
             (QStringList{"2000 say Picture Communication", "2000 cut Picture Communication"}));
    // Five more ticks, from 4000 to 12000, and not one of them may speak.
    f.clock.advance(10000ms);
    QCOMPARE(f.voice.said.size(), 1);
    QVERIFY(f.voice.configured.size() <= 1);
}

void TestCueScheduler::placesWithoutANameCutTheCueBefore()
{
    ManualClock clock;
    FakeCueVoice voice(clock);
    voice.cueLength = 10000ms;
    RecordingConsole console;
    CueScheduler cues(voice, console);
    CueOptions options;
    options.enabled = true;
    options.waitForCue = true;
    cues.setOptions(options, QStringLiteral("en-US"));
    // A board page with one card: the empty places are scanned too.
    const QStringList names{QStringLiteral("  cat\n"), QString(), QStringLiteral("Next page")};
    ScanCycle scan(clock, {3, ScanRule::Board, [] { return 1000ms; }, nullptr},
                   [&] { cues.lit(scan, names.value(scan.litPosition())); });
    scan.start();
    clock.advance(1000ms);
    QVERIFY(scan.isHeld());
    cues.cut();
    // Freed at 1000, the scan lights the empty place at 2000, which adds no event, and "Next page"
    // at 3000.
    clock.advance(2000ms);
    QCOMPARE(voice.events, (QStringList{"1000 say cat", "1000 cut cat", "3000 say Next page"}));
}

void TestCueScheduler::holdOutlivingItsScanIsHarmless()
{
    ManualClock clock;
    FakeCueVoice voice(clock);
    RecordingConsole console;
    CueScheduler cues(voice, console);
    CueOptions options;
    options.enabled = true;
    options.waitForCue = true;
    cues.setOptions(options, QStringLiteral("en-US"));
    {
        // A screen closed while its position's cue is still being said.
        ScanCycle scan(clock, {3, ScanRule::Flag, [] { return 1000ms; }, nullptr},
                       [&] { cues.lit(scan, QStringLiteral("Back")); });
        scan.start();
        clock.advance(1000ms);
        // Makes sure a hold is really outstanding when the scan is destroyed.
        QVERIFY(scan.isHeld());
    }
    // The cue ends at 1500 and its hold must then be released without touching the destroyed scan.
    // No second "Back" in the log shows that the scan's ticks stopped with it.
    clock.advance(5000ms);
    QCOMPARE(voice.events, (QStringList{"1000 say Back", "1500 end Back"}));
}

ORVANEL_TEST_MAIN(TestCueScheduler)
#include "tst_cuescheduler.moc"
