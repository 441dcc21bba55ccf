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
};

// (rule, positions, elapsed ms) -> lit position (-1 nothing) right after that moment.
void TestScanCycle::litAfterTicks_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("positions");
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<int>("lit");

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
    QCOMPARE(ticks, elapsedMs / 2000);
    if (!cycle.usesIndex())
        QVERIFY(cycle.highlighted().count(true) <= 1);
}

void TestScanCycle::boardRuleClearsMarkOnHomeTick()
{
    test::ManualClock clock;
    int mark = 3;
    QList<int> markAtTick;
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
    QCOMPARE(markAtTick, (QList<int>{3, 3, 3, 3, 3, 3, -1}));
    QCOMPARE(cycle.counter(), 0);
}

void TestScanCycle::restartBeginsFreshCounter()
{
    test::ManualClock clock;
    ScanCycle cycle(clock, {7, ScanRule::Board, [] { return 2000ms; }}, [] {});
    cycle.start();
    clock.advance(9000ms); // lit 3, mid-period
    QCOMPARE(cycle.litPosition(), 3);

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
    ScopedClock scoped(clock);
    int ticks = 0;
    ScanCycle cycle(scoped, {3, ScanRule::Flag, [] { return 2000ms; }}, [&] { ++ticks; });
    cycle.start();
    bool fired = false;
    auto oneShot = scoped.startSingleShot(1000ms, [&] { fired = true; });
    clock.advance(2000ms);
    QCOMPARE(ticks, 1);
    QVERIFY(fired);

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
        if (++ticks == 1)
            self->start();
    });
    self = &cycle;
    cycle.start();
    clock.advance(4000ms);
    QCOMPARE(ticks, 2);
    QCOMPARE(cycle.litPosition(), 0); // the restart began a fresh counter
}

ORVANEL_TEST_MAIN(TestScanCycle)
#include "tst_scancycle.moc"
