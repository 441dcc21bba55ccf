/*
 * Drives ScanCycle on a manual clock and checks which position or group is lit at given moments.
 * Advancing the clock fires the cycle's timer; a tick moves the highlight as the ScanRule says and
 * runs the callback given at construction. Timing comes from a period function or from an
 * AccessTiming that the test keeps and may change while the cycle lives. In step scanning step()
 * takes the timer's place, and with groups takeLit() enters the lit group or takes the lit
 * position. The clock and the AccessTiming are declared before the cycle, so they outlive it.
 */
#include "manualclock.h"
#include "scancycle.h"
#include "scopedclock.h"
#include "testmain.h"

#include <QObject>

using namespace orvanel;
using namespace std::chrono_literals;

class TestScanCycle : public QObject
{
    Q_OBJECT
private slots:
    void litAfterTicks_data();
    void litAfterTicks();
    void boardRuleClearsMarkOnHomeTick();
    void restartBeginsFreshCounter();
    void periodIsReadAtEveryStart();
    void stopAndScopedShutdownSilenceTicks();
    void callbackMayRestartItsOwnCycle();
    void setUpTiming_data();
    void setUpTiming();
    void stepScanning_data();
    void stepScanning();
    void pauseHoldsEveryTick();
    void freezeKeepsTheHighlightWhereItWas_data();
    void freezeKeepsTheHighlightWhereItWas();
    void twoLevel_data();
    void twoLevel();
    void firstPositionDelayAtBothLevels();
    void firstPositionAtOnceOnOtherScreens_data();
    void firstPositionAtOnceOnOtherScreens();
    void groupsChangedAreReported();
};

// (rule, positions, elapsed ms) -> lit position (-1 nothing) right after that moment.
void TestScanCycle::litAfterTicks_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("positions");
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<int>("lit");

    // The rules differ in how they begin. Flag and Board light nothing at first, so tick n lights
    // (n - 1) mod positions: tick 4 over 3 positions gives 0. Step begins on 0, so tick n lights n
    // mod positions. Count begins on 0 and its first tick keeps it there, so bar 1 comes with tick
    // 2 at 4 s and, with 8 positions, Back (7) with tick 8 at 16 s.
    const int flag = int(ScanRule::Flag), board = int(ScanRule::Board), step = int(ScanRule::Step),
              count = int(ScanRule::Count);
    QTest::newRow("flag: nothing before first tick") << flag << 3 << 1999 << -1;
    QTest::newRow("flag: first tick lights 0") << flag << 3 << 2000 << 0;
    QTest::newRow("flag: third tick lights 2") << flag << 3 << 6000 << 2;
    QTest::newRow("flag: fourth tick wraps to 0") << flag << 3 << 8000 << 0;
    QTest::newRow("flag: settings seventh is Back") << flag << 7 << 14000 << 6;
    QTest::newRow("flag: settings eighth wraps") << flag << 7 << 16000 << 0;
    QTest::newRow("board: nothing before first tick") << board << 7 << 1999 << -1;
    QTest::newRow("board: home at 14 s") << board << 7 << 14000 << 6;
    QTest::newRow("board: 0 again at 16 s") << board << 7 << 16000 << 0;
    QTest::newRow("board 19: last at 38 s") << board << 19 << 38000 << 18;
    QTest::newRow("step: English at opening") << step << 3 << 0 << 0;
    QTest::newRow("step: Tamil after 2 s") << step << 3 << 2000 << 1;
    QTest::newRow("step: English again at 6 s") << step << 3 << 6000 << 0;
    QTest::newRow("count: bar 0 at opening") << count << 8 << 0 << 0;
    QTest::newRow("count: bar 0 still at 3.9 s") << count << 8 << 3999 << 0;
    QTest::newRow("count: bar 1 at 4 s") << count << 8 << 4000 << 1;
    QTest::newRow("count: Back at 16 s") << count << 8 << 16000 << 7;
    QTest::newRow("count: Back until 17.9 s") << count << 8 << 17999 << 7;
    QTest::newRow("count: wraps to 0 at 18 s") << count << 8 << 18000 << 0;
}

void TestScanCycle::litAfterTicks()
{
    QFETCH(int, rule);
    QFETCH(int, positions);
    QFETCH(int, elapsedMs);
    QFETCH(int, lit);

    test::ManualClock clock;
    int ticks = 0;
    ScanCycle cycle(clock, {positions, ScanRule(rule), [] { return 2000ms; }}, [&] { ++ticks; });
    cycle.start();
    clock.advance(std::chrono::milliseconds(elapsedMs));
    QCOMPARE(cycle.litPosition(), lit);
    // Whole periods only: 3999 ms is one tick, 4000 ms two. A tick counts even when it leaves the
    // highlight in place, as the Count rule's first one does.
    QCOMPARE(ticks, elapsedMs / 2000);
    if (!cycle.usesIndex())
        QVERIFY(cycle.highlighted().count(true) <= 1);
}

void TestScanCycle::boardRuleClearsMarkOnHomeTick()
{
    test::ManualClock clock;
    int mark = 3;
    QList<int> markAtTick;
    // Filled in after construction and before start(), so the callback can reach the cycle; no
    // tick comes until the clock is advanced.
    ScanCycle *self = nullptr;
    ScanCycle cycle(
        clock, {7, ScanRule::Board, [] { return 2000ms; }},
        [&] { markAtTick.append(mark); }, [&] {
            QCOMPARE(self->litPosition(), 6); // cleared in the tick that lights home
            mark = -1;
        });
    self = &cycle;
    cycle.start();
    clock.advance(14000ms);
    // Of the seven ticks, the first six still see mark 3 and the seventh sees -1. So the
    // end-of-cycle callback runs before the tick callback of the same tick, with position 6
    // already lit, and the tick callback finds the mark cleared.
    QCOMPARE(markAtTick, (QList<int>{3, 3, 3, 3, 3, 3, -1}));
    // The counter has already wrapped though position 6 is still lit: it tells which position the
    // next tick lights.
    QCOMPARE(cycle.counter(), 0);
}

void TestScanCycle::restartBeginsFreshCounter()
{
    test::ManualClock clock;
    ScanCycle cycle(clock, {7, ScanRule::Board, [] { return 2000ms; }}, [] {});
    cycle.start();
    clock.advance(9000ms); // lit 3, mid-period
    QCOMPARE(cycle.litPosition(), 3);

    // At 9 s four ticks have passed and 1 s of the next period is spent. The restart drops both
    // the spent second and the counter: position 3 stays lit for a full 2 s, then 0 follows, not
    // 4. clearAndRestart() below darkens the highlight as well.
    cycle.restartKeepingHighlight();
    QCOMPARE(cycle.litPosition(), 3);
    clock.advance(1999ms);
    QCOMPARE(cycle.litPosition(), 3);
    clock.advance(1ms);
    QCOMPARE(cycle.litPosition(), 0);

    cycle.clearAndRestart();
    QCOMPARE(cycle.litPosition(), -1);
    clock.advance(2000ms);
    QCOMPARE(cycle.litPosition(), 0);
    QCOMPARE(clock.activeTimerCount(), 1); // never more than one timer
}

void TestScanCycle::periodIsReadAtEveryStart()
{
    test::ManualClock clock;
    int seconds = 2;
    ScanCycle cycle(clock, {7, ScanRule::Board, [&] { return std::chrono::milliseconds(seconds * 1000); }},
                    [] {});
    cycle.start();
    seconds = 4; // not picked up until the next start
    clock.advance(2000ms);
    QCOMPARE(cycle.litPosition(), 0);
    // Starting again calls the period function, which now gives 4 s, and resets the counter: the
    // next ticks come 4 s and 8 s later and light 0 and 1.
    cycle.start();
    QCOMPARE(cycle.currentPeriod(), 4000ms);
    clock.advance(4000ms);
    QCOMPARE(cycle.counter(), 1);
    clock.advance(3999ms);
    QCOMPARE(cycle.litPosition(), 0);
    clock.advance(1ms);
    QCOMPARE(cycle.litPosition(), 1);
}

void TestScanCycle::stopAndScopedShutdownSilenceTicks()
{
    test::ManualClock clock;
    // The cycle gets the scoped clock, while the test advances and inspects the one below it.
    // Locals are destroyed in reverse order, so the cycle goes before either clock.
    ScopedClock scoped(clock);
    int ticks = 0;
    ScanCycle cycle(scoped, {3, ScanRule::Flag, [] { return 2000ms; }}, [&] { ++ticks; });
    cycle.start();
    bool fired = false;
    auto oneShot = scoped.startSingleShot(1000ms, [&] { fired = true; });
    clock.advance(2000ms);
    QCOMPARE(ticks, 1);
    QVERIFY(fired);

    // This one-shot would set `fired` back to false, so `fired` staying true over the next 60 s
    // shows that shutdown() dropped it along with the cycle's timer.
    auto pending = scoped.startSingleShot(1000ms, [&] { fired = false; });
    scoped.shutdown();
    clock.advance(60000ms);
    QCOMPARE(ticks, 1);
    QVERIFY(fired);
    QCOMPARE(clock.activeTimerCount(), 0);
    cycle.start(); // a closed screen cannot start timers again
    clock.advance(10000ms);
    QCOMPARE(ticks, 1);
}

void TestScanCycle::callbackMayRestartItsOwnCycle()
{
    test::ManualClock clock;
    ScanCycle *self = nullptr;
    int ticks = 0;
    ScanCycle cycle(clock, {3, ScanRule::Flag, [] { return 2000ms; }}, [&] {
        // start() is called here while the cycle is still inside its own tick, so the cycle must
        // cope with its timer being replaced under it. Tick 1 at 2 s restarts; tick 2 at 4 s
        // lights 0 again, where an undisturbed scan would light 1.
        if (++ticks == 1)
            self->start();
    });
    self = &cycle;
    cycle.start();
    clock.advance(4000ms);
    QCOMPARE(ticks, 2);
    QCOMPARE(cycle.litPosition(), 0); // the restart began a fresh counter
}

// The person's set-up: (rule, positions, period, first-position extra time, elapsed) -> lit.
void TestScanCycle::setUpTiming_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("positions");
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<int>("firstDelayMs");
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<int>("lit");

    // The extra time lengthens the stay on position 0, not the wait before the first tick. Flag
    // over 3 positions with 2 s + 1 s: 0 lights at 2 s, 1 at 5 s, 2 at 7 s, then 0 at 9 s until 12
    // s. Step lights 0 at the start, so its 3 s count from there. Count has its first tick at 2 s
    // as usual and adds the extra after it, so bar 1 comes at 5 s.
    const int flag = int(ScanRule::Flag), board = int(ScanRule::Board), step = int(ScanRule::Step),
              count = int(ScanRule::Count);
    QTest::newRow("period 3.5 s: nothing at 3.49 s") << flag << 3 << 3500 << 0 << 3499 << -1;
    QTest::newRow("period 3.5 s: first at 3.5 s") << flag << 3 << 3500 << 0 << 3500 << 0;
    QTest::newRow("period 3.5 s: second at 7 s") << flag << 3 << 3500 << 0 << 7000 << 1;
    QTest::newRow("period 0.5 s: wraps at 2 s") << flag << 3 << 500 << 0 << 2000 << 0;
    QTest::newRow("period 10 s") << flag << 3 << 10000 << 0 << 29999 << 1;
    QTest::newRow("flag + 1 s: first stays to 4.99 s") << flag << 3 << 2000 << 1000 << 4999 << 0;
    QTest::newRow("flag + 1 s: second at 5 s") << flag << 3 << 2000 << 1000 << 5000 << 1;
    QTest::newRow("flag + 1 s: first again at 9 s") << flag << 3 << 2000 << 1000 << 9000 << 0;
    QTest::newRow("flag + 1 s: and again longer") << flag << 3 << 2000 << 1000 << 11999 << 0;
    QTest::newRow("flag + 1 s: then on") << flag << 3 << 2000 << 1000 << 12000 << 1;
    QTest::newRow("board + 1 s: card 0 to 4.99 s") << board << 7 << 2000 << 1000 << 4999 << 0;
    QTest::newRow("board + 1 s: home at 15 s") << board << 7 << 2000 << 1000 << 15000 << 6;
    QTest::newRow("board + 1 s: card 0 at 17 s") << board << 7 << 2000 << 1000 << 17000 << 0;
    QTest::newRow("board + 1 s: card 0 to 19.99 s") << board << 7 << 2000 << 1000 << 19999 << 0;
    QTest::newRow("step + 1 s: English to 2.99 s") << step << 3 << 2000 << 1000 << 2999 << 0;
    QTest::newRow("step + 1 s: Tamil at 3 s") << step << 3 << 2000 << 1000 << 3000 << 1;
    QTest::newRow("step + 1 s: English at 7 s, to 9.99 s") << step << 3 << 2000 << 1000 << 9999 << 0;
    QTest::newRow("count + 1 s: bar 0 to 4.99 s") << count << 8 << 2000 << 1000 << 4999 << 0;
    QTest::newRow("count + 1 s: bar 1 at 5 s") << count << 8 << 2000 << 1000 << 5000 << 1;
    QTest::newRow("count + 1 s: Back at 17 s") << count << 8 << 2000 << 1000 << 17000 << 7;
    QTest::newRow("count + 1 s: bar 0 from 19 s to 21.99 s") << count << 8 << 2000 << 1000 << 21999 << 0;
}

void TestScanCycle::setUpTiming()
{
    QFETCH(int, rule);
    QFETCH(int, positions);
    QFETCH(int, periodMs);
    QFETCH(int, firstDelayMs);
    QFETCH(int, elapsedMs);
    QFETCH(int, lit);

    test::ManualClock clock;
    AccessTiming access;
    access.scanPeriod = std::chrono::milliseconds(periodMs);
    access.firstPositionDelay = std::chrono::milliseconds(firstDelayMs);
    ScanCycle cycle(clock, {positions, ScanRule(rule), {}, &access}, [] {});
    cycle.start();
    clock.advance(std::chrono::milliseconds(elapsedMs));
    QCOMPARE(cycle.litPosition(), lit);
    // currentPeriod() is the plain scan period, without the extra time, even while position 0 is
    // lit.
    QCOMPARE(cycle.currentPeriod(), std::chrono::milliseconds(periodMs));
    // One timer at a time, whichever way it ticks.
    QCOMPARE(clock.activeTimerCount(), 1);
}

// Step scanning: (rule, positions, steps) -> lit; no timer moves the highlight.
void TestScanCycle::stepScanning_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("positions");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("lit");

    const int flag = int(ScanRule::Flag), board = int(ScanRule::Board), step = int(ScanRule::Step),
              count = int(ScanRule::Count);
    QTest::newRow("flag: none yet") << flag << 3 << 0 << -1;
    QTest::newRow("flag: first step lights 0") << flag << 3 << 1 << 0;
    QTest::newRow("flag: wraps") << flag << 3 << 4 << 0;
    QTest::newRow("board: home after 7") << board << 7 << 7 << 6;
    QTest::newRow("board: 0 after 8") << board << 7 << 8 << 0;
    QTest::newRow("step: English before") << step << 3 << 0 << 0;
    QTest::newRow("step: Tamil after one") << step << 3 << 1 << 1;
    // Every step moves, also where the timer gives position 0 two periods.
    QTest::newRow("count: bar 1 after one") << count << 8 << 1 << 1;
    QTest::newRow("count: Back after seven") << count << 8 << 7 << 7;
    QTest::newRow("count: bar 0 after eight") << count << 8 << 8 << 0;
}

void TestScanCycle::stepScanning()
{
    QFETCH(int, rule);
    QFETCH(int, positions);
    QFETCH(int, steps);
    QFETCH(int, lit);

    test::ManualClock clock;
    AccessTiming access;
    access.stepScanning = true;
    int ticks = 0;
    int cycleEnds = 0;
    ScanCycle cycle(clock, {positions, ScanRule(rule), {}, &access}, [&] { ++ticks; }, [&] { ++cycleEnds; });
    cycle.start();
    clock.advance(60s);
    QCOMPARE(ticks, 0);
    QCOMPARE(clock.activeTimerCount(), 0);
    for (int i = 0; i < steps; ++i)
        cycle.step();
    QCOMPARE(cycle.litPosition(), lit);
    QCOMPARE(ticks, steps);
    // The board rule's end of a cycle comes with the step that lights the last position.
    QCOMPARE(cycleEnds, rule == int(ScanRule::Board) ? steps / positions : 0);
    cycle.stop();
    cycle.step();
    QCOMPARE(ticks, steps);
}

void TestScanCycle::pauseHoldsEveryTick()
{
    test::ManualClock clock;
    AccessTiming access;
    int ticks = 0;
    ScanCycle cycle(clock, {3, ScanRule::Flag, {}, &access}, [&] { ++ticks; });
    cycle.start();
    clock.advance(4s);
    QCOMPARE(cycle.litPosition(), 1);
    cycle.pause();
    clock.advance(60s);
    QCOMPARE(ticks, 2);
    QCOMPARE(cycle.litPosition(), 1);
    // A restart while paused (a board resized, say) waits too.
    cycle.start();
    clock.advance(60s);
    QCOMPARE(ticks, 2);
    // Resumed with a new period: a fresh scan, first tick one period later.
    access.scanPeriod = 3500ms;
    cycle.resume();
    clock.advance(3499ms);
    QCOMPARE(ticks, 2);
    clock.advance(1ms);
    QCOMPARE(cycle.litPosition(), 0);
    QCOMPARE(clock.activeTimerCount(), 1);
    // A stopped scan stays stopped through a pause and resume.
    cycle.stop();
    // resume() undoes a pause and nothing more: it must not start a scan that stop() ended, so the
    // count stays at the 3 ticks reached above.
    cycle.pause();
    cycle.resume();
    clock.advance(60s);
    QCOMPARE(ticks, 3);
}

// A 2 s flag scan over 3 positions, frozen at 4.5 s for 10 s; then (ms after the release, lit)
// pairs, with a first-position delay or not. Letting go gives the lit position a full period (and
// position 0 its extra time) again.
void TestScanCycle::freezeKeepsTheHighlightWhereItWas_data()
{
    QTest::addColumn<int>("firstDelayMs");
    QTest::addColumn<QList<int>>("afterRelease");

    // The counter goes on: the next position, not a fresh scan from position 0.
    QTest::newRow("periodic, 1 lit") << 0 << QList<int>{0, 1, 1999, 1, 2000, 2, 4000, 0};
    // With the delay, the freeze at 4.5 s catches position 0, lit at 2 s and due to end at 5 s.
    // The release gives it 3 s afresh: 1 comes at 3 s, 2 at 5 s, 0 at 7 s, and that stay lasts
    // until 10 s.
    QTest::newRow("first-position delay, 0 lit") << 1000 << QList<int>{2999, 0, 3000, 1, 5000, 2, 7000, 0, 9999, 0, 10000, 1};
}

void TestScanCycle::freezeKeepsTheHighlightWhereItWas()
{
    QFETCH(int, firstDelayMs);
    QFETCH(QList<int>, afterRelease);

    test::ManualClock clock;
    AccessTiming access;
    access.firstPositionDelay = std::chrono::milliseconds(firstDelayMs);
    int ticks = 0;
    ScanCycle cycle(clock, {3, ScanRule::Flag, {}, &access}, [&] { ++ticks; });
    cycle.start();
    clock.advance(4500ms);
    const int lit = cycle.litPosition();
    const int ticksBefore = ticks;
    cycle.freeze();
    clock.advance(10s);
    QCOMPARE(cycle.litPosition(), lit);
    QCOMPARE(ticks, ticksBefore);
    QCOMPARE(clock.activeTimerCount(), 0);

    cycle.unfreeze();
    const auto released = clock.now();
    for (int i = 0; i + 1 < afterRelease.size(); i += 2) {
        // The pairs count from the release, while advance() takes a step from now, so each target
        // time is turned into a difference. The times in a row must therefore not go backwards.
        clock.advance(released + std::chrono::milliseconds(afterRelease[i]) - clock.now());
        QCOMPARE(cycle.litPosition(), afterRelease[i + 1]);
    }
    QCOMPARE(clock.activeTimerCount(), 1);

    // A scan restarted while frozen (a board resized, say) waits for the release too.
    cycle.freeze();
    cycle.start();
    // Pause and freeze are separate holds: resume() must not lift the freeze, so no timer runs
    // until unfreeze().
    cycle.pause();
    cycle.resume();
    QCOMPARE(clock.activeTimerCount(), 0);
    cycle.unfreeze();
    QCOMPARE(clock.activeTimerCount(), 1);
    // Step scanning: no step while frozen.
    access.stepScanning = true;
    // Darkens the highlight first, so that -1 after the frozen step shows it was ignored, and the
    // step after the release lights 0.
    cycle.clearAndRestart();
    cycle.freeze();
    cycle.step();
    QCOMPARE(cycle.litPosition(), -1);
    cycle.unfreeze();
    cycle.step();
    QCOMPARE(cycle.litPosition(), 0);
}

namespace {

// A board page: `cards` cards in rows of `columns`, `perPage` places, then the navigation row.
QList<ScanGroup> boardLayout(int columns, int cards, int perPage)
{
    QList<ScanGroup> groups;
    // A row ends at the card count, so the last may be short: 3 cards in 2 columns give {0, 1} and
    // {2}, and no cards give no rows. Rows carry no name here; the "Row 1" and "Column 1" that the
    // tests expect come from the cycle.
    for (int first = 0; first < cards; first += columns) {
        ScanGroup row;
        row.gridRow = true;
        for (int p = first; p < std::min(cards, first + columns); ++p)
            row.positions.append(p);
        groups.append(row);
    }
    // The navigation positions follow the page's places, not its cards: with 4 places they are 4,
    // 5 and 6 even when only 3 cards are shown.
    groups.append({{perPage, perPage + 1, perPage + 2}, QStringLiteral("Nav"), false, false});
    return groups;
}

// What is lit: a group by its name, a single position by its number, nothing as "-".
QString describe(const ScanCycle &cycle)
{
    if (const ScanStep *group = cycle.litGroup())
        return group->name;
    const int lit = cycle.litPosition();
    return lit < 0 ? QStringLiteral("-") : QString::number(lit);
}

} // namespace

// A board scanned with a pattern, driven by a script: "." waits one 2 s period, "p" presses
// (a taken position shows as "=N"), "s" steps. After the start and after every action the lit
// group or position is written down.
void TestScanCycle::twoLevel_data()
{
    QTest::addColumn<int>("pattern");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("cards");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<bool>("atOnce");
    QTest::addColumn<bool>("stepping");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("lit");

    const int linear = int(ScanPattern::Linear), rows = int(ScanPattern::Rows),
              columns = int(ScanPattern::Columns);
    QTest::newRow("rows 2x2: rows, then the navigation row")
        << rows << 4 << 4 << 2 << false << false << ". . . . ."
        << "- Row 1 Row 2 Nav Row 1 Row 2";
    // A press enters a group but leaves it lit until the next tick, hence "Row 2" twice before
    // cell 2. A take writes "=3" and then "3", because the card stays lit until the next tick,
    // which goes back to the first group.
    QTest::newRow("rows 2x2: enter, cells, take, back to the rows")
        << rows << 4 << 4 << 2 << false << false << ". . p . . p ."
        << "- Row 1 Row 2 Row 2 2 3 =3 3 Row 1";
    QTest::newRow("rows 3x3: middle of the middle row")
        << rows << 9 << 9 << 2 << false << false << ". . p . . p"
        << "- Row 1 Row 2 Row 2 3 4 =4 4";
    // Card 10 of 16 is row 3, cell 2.
    QTest::newRow("rows 4x4: card 10 is row 3 then cell 2")
        << rows << 16 << 16 << 2 << false << false << ". . . p . . p"
        << "- Row 1 Row 2 Row 3 Row 3 8 9 =9 9";
    // Six cards in four columns make rows of 4 and 2. Row 2 holds 4 and 5; two rounds are four
    // ticks, and the fifth returns to Row 1.
    QTest::newRow("rows 4x4, short last page: no empty rows or cells")
        << rows << 16 << 6 << 2 << false << false << ". . p . . . . ."
        << "- Row 1 Row 2 Row 2 4 5 4 5 Row 1";
    // A group of one needs no second level: 3 cards in 2 columns leave card 2 alone in its row,
    // and one press takes it.
    QTest::newRow("rows: a row of one card is lit and taken as a card")
        << rows << 4 << 3 << 2 << false << false << ". . p ."
        << "- Row 1 2 =2 2 Row 1";
    QTest::newRow("rows: the navigation row, forward then back then home")
        << rows << 4 << 4 << 2 << false << false << ". . . p . . . p"
        << "- Row 1 Row 2 Nav Nav 4 5 6 =6 6";
    QTest::newRow("rows: an empty page is its navigation row, one at a time")
        << rows << 4 << 0 << 2 << false << false << ". . . . p"
        << "- 4 5 6 4 =4 4";
    QTest::newRow("rows: back to the rows after one round")
        << rows << 4 << 4 << 1 << false << false << ". p . . ."
        << "- Row 1 Row 1 0 1 Row 1";
    QTest::newRow("rows: back to the rows after three rounds")
        << rows << 9 << 9 << 3 << false << false << ". p . . . . . . . . . . ."
        << "- Row 1 Row 1 0 1 2 0 1 2 0 1 2 Row 1 Row 2";
    // The second press comes before a cell is lit, so takeLit() returns a negative number and no
    // "=" is written; the next tick goes on to cell 0 as after a single press.
    QTest::newRow("rows: a press while entering does nothing")
        << rows << 4 << 4 << 2 << false << false << ". p p ."
        << "- Row 1 Row 1 Row 1 0";
    // The cycle forms columns from the grid rows by place in the row: from {0, 1, 2}, {3, 4, 5}
    // and {6, 7, 8}, column 2 is 1, 4, 7.
    QTest::newRow("columns 3x3: columns, then the cells of one")
        << columns << 9 << 9 << 2 << false << false << ". . p . . p ."
        << "- Column 1 Column 2 Column 2 1 4 =4 4 Column 1";
    QTest::newRow("columns 2x2 with three cards")
        << columns << 4 << 3 << 2 << false << false << ". p . . . . ."
        << "- Column 1 Column 1 0 2 0 2 Column 1";
    QTest::newRow("columns: the navigation row stays a row")
        << columns << 4 << 4 << 2 << false << false << ". . . p ."
        << "- Column 1 Column 2 Nav Nav 4";
    // With the first position lit at once, the press itself lights cell 0, so the row is not
    // written twice. Going back after a take still waits for the next tick.
    QTest::newRow("at once: first row, first cell; the card taken stays lit")
        << rows << 4 << 4 << 2 << true << false << "p . p ." << "Row 1 0 1 =1 1 Row 1";
    QTest::newRow("at once: back to the rows after the rounds")
        << rows << 4 << 4 << 1 << true << false << "p . ."
        << "Row 1 0 1 Row 1";
    QTest::newRow("step: moves among rows, then among cells")
        << rows << 9 << 9 << 2 << false << true << ". s s p s s p s"
        << "- - Row 1 Row 2 Row 2 3 4 =4 4 Row 1";
    QTest::newRow("step: stepping past the rounds goes back")
        << rows << 4 << 4 << 1 << false << true << "s p s s s"
        << "- Row 1 Row 1 0 1 Row 1";
    QTest::newRow("step and at once") << rows << 4 << 4 << 2 << true << true << ". p s p s"
                                      << "Row 1 Row 1 0 1 =1 1 Row 1";
    // Linear passes over the board's groups: with three cards, place 3 is empty and still gets its
    // turn before the navigation row.
    QTest::newRow("linear: every place as today, empty ones too")
        << linear << 4 << 3 << 2 << false << false << ". . . . ."
        << "- 0 1 2 3 4";
}

void TestScanCycle::twoLevel()
{
    QFETCH(int, pattern);
    QFETCH(int, perPage);
    QFETCH(int, cards);
    QFETCH(int, rounds);
    QFETCH(bool, atOnce);
    QFETCH(bool, stepping);
    QFETCH(QString, script);
    QFETCH(QString, lit);

    test::ManualClock clock;
    AccessTiming access;
    access.pattern = ScanPattern(pattern);
    access.roundsInGroup = rounds;
    access.firstPositionAtOnce = atOnce;
    access.stepScanning = stepping;
    // Pages of 4, 9 and 16 places are square, with 2, 3 and 4 columns. The cycle's positions are
    // these places plus the three of the navigation row.
    const int columns = perPage == 4 ? 2 : perPage == 9 ? 3 : 4;
    ScanCycle cycle(clock, {perPage + 3, ScanRule::Board, {}, &access}, [] {});
    cycle.setGroups(boardLayout(columns, cards, perPage));
    cycle.start();
    QStringList seen{describe(cycle)};
    for (const QString &action : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (action == QLatin1String(".")) {
            clock.advance(2000ms);
        } else if (action == QLatin1String("s")) {
            cycle.step();
        } else {
            // A negative result means that the press entered a group or did nothing, so "=" is
            // written only when a position was really taken.
            const int taken = cycle.takeLit();
            if (taken >= 0)
                seen << QStringLiteral("=%1").arg(taken);
        }
        seen << describe(cycle);
        QVERIFY(cycle.highlighted().count(true) <= 1);
        QVERIFY(!(cycle.litGroup() && cycle.litPosition() >= 0));
        QCOMPARE(clock.activeTimerCount(), stepping ? 0 : 1);
    }
    QCOMPARE(seen.join(QLatin1Char(' ')), lit);
}

// The extra time of the first position: for the first row, and again for the first cell of an
// entered row.
void TestScanCycle::firstPositionDelayAtBothLevels()
{
    test::ManualClock clock;
    AccessTiming access;
    access.pattern = ScanPattern::Rows;
    access.firstPositionDelay = 1000ms;
    ScanCycle cycle(clock, {7, ScanRule::Board, {}, &access}, [] {});
    cycle.setGroups(boardLayout(2, 4, 4));
    cycle.start();
    clock.advance(2000ms);
    QCOMPARE(describe(cycle), QStringLiteral("Row 1"));
    clock.advance(2999ms);
    QCOMPARE(describe(cycle), QStringLiteral("Row 1"));
    clock.advance(1ms);
    QCOMPARE(describe(cycle), QStringLiteral("Row 2"));
    // The press enters Row 2, cells 2 and 3. Cell 2 comes after a plain 2 s; the extra second
    // belongs to the stay on it, in the second round too, so it holds for 3 s both times while
    // cell 3 holds for 2 s.
    cycle.takeLit();
    clock.advance(2000ms);
    QCOMPARE(describe(cycle), QStringLiteral("2"));
    clock.advance(2999ms);
    QCOMPARE(describe(cycle), QStringLiteral("2"));
    clock.advance(1ms);
    QCOMPARE(describe(cycle), QStringLiteral("3"));
    clock.advance(2000ms);
    QCOMPARE(describe(cycle), QStringLiteral("2"));
    clock.advance(2999ms);
    QCOMPARE(describe(cycle), QStringLiteral("2"));
    QCOMPARE(clock.activeTimerCount(), 1);
}

// Screens without groups: (rule, positions, elapsed) -> lit, the first position lit at the start.
void TestScanCycle::firstPositionAtOnceOnOtherScreens_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("positions");
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<int>("lit");

    // Lighting the first position at the start moves Flag and Board one period earlier: home, the
    // seventh position, comes with the sixth timer tick at 12 s, not at 14 s. Count loses the
    // double stay on bar 0, so Back comes at 14 s, not 16 s. Step already began on 0 and keeps its
    // times.
    const int flag = int(ScanRule::Flag), board = int(ScanRule::Board), step = int(ScanRule::Step),
              count = int(ScanRule::Count);
    QTest::newRow("flag: 0 at the start") << flag << 3 << 0 << 0;
    QTest::newRow("flag: 1 after one period") << flag << 3 << 2000 << 1;
    QTest::newRow("board: home one period sooner") << board << 7 << 12000 << 6;
    QTest::newRow("step: as before") << step << 3 << 2000 << 1;
    QTest::newRow("count: bar 0 gets one period only") << count << 8 << 2000 << 1;
    QTest::newRow("count: Back at 14 s") << count << 8 << 14000 << 7;
}

void TestScanCycle::firstPositionAtOnceOnOtherScreens()
{
    QFETCH(int, rule);
    QFETCH(int, positions);
    QFETCH(int, elapsedMs);
    QFETCH(int, lit);

    test::ManualClock clock;
    AccessTiming access;
    access.firstPositionAtOnce = true;
    int ticks = 0;
    ScanCycle cycle(clock, {positions, ScanRule(rule), {}, &access}, [&] { ++ticks; });
    cycle.start();
    // The clock has not moved yet, so this tick callback ran inside start(). Step is exempt
    // because it lights position 0 at the start without this setting too.
    QVERIFY(ticks == 1 || rule == int(ScanRule::Step)); // drawn at once
    clock.advance(std::chrono::milliseconds(elapsedMs));
    QCOMPARE(cycle.litPosition(), lit);
    QCOMPARE(clock.activeTimerCount(), 1);
    // A restart after a page turn lights the first position again at once.
    if (rule == int(ScanRule::Board)) {
        cycle.clearAndRestart();
        QCOMPARE(cycle.litPosition(), 0);
    }
}

void TestScanCycle::groupsChangedAreReported()
{
    test::ManualClock clock;
    AccessTiming access;
    ScanCycle cycle(clock, {7, ScanRule::Board, {}, &access}, [] {});
    // Linear: the groups do not change how the board scans.
    QVERIFY(!cycle.setGroups(boardLayout(2, 4, 4)));
    access.pattern = ScanPattern::Rows;
    // Scans by rows from here. The same layout again is no change, so the groups handed over under
    // Linear were kept; two cards instead of four are a change.
    cycle.start();
    QVERIFY(!cycle.setGroups(boardLayout(2, 4, 4)));
    QVERIFY(cycle.setGroups(boardLayout(2, 2, 4)));
    // A group always lit as one is a group in linear scanning too.
    access.pattern = ScanPattern::Linear;
    QList<ScanGroup> withBar = boardLayout(2, 2, 4);
    // The last flag is what sets this group apart from the navigation row. Its positions 7 and 8
    // come after the board's 0 to 6, hence 9 in the cycle, but it is scanned first because it
    // heads the list.
    withBar.prepend({{7, 8}, QStringLiteral("Bar"), false, true});
    ScanCycle bar(clock, {9, ScanRule::Board, {}, &access}, [] {});
    QVERIFY(bar.setGroups(withBar));
    bar.start();
    QStringList seen;
    for (int i = 0; i < 5; ++i) {
        clock.advance(2000ms);
        seen << describe(bar);
    }
    // With such a group the linear scan follows the positions listed in the groups: the empty
    // places 2 and 3 are left out and 4 follows 1, unlike the linear row of twoLevel_data().
    QCOMPARE(seen.join(QLatin1Char(' ')), QStringLiteral("Bar 0 1 4 5"));
}

ORVANEL_TEST_MAIN(TestScanCycle)
#include "tst_scancycle.moc"
