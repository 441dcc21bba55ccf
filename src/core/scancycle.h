#pragma once

#include "accesstiming.h"
#include "clock.h"

#include <QList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace orvanel {

// How a tick moves the highlight.
enum class ScanRule {
    Flag,  // flags: position (counter mod P) lit; the counter runs on for ever
    Board, // flags, a fresh list each tick; the counter wraps to 0 after the last position
    Step,  // single index: index = (index + 1) mod P
    Count, // single index: index = counter mod P, so position 0 stays lit for two periods
};

// The switch-scanning cycle of one screen: positions, the highlight, the periodic timer and the
// scan counter that belongs to it. Screens declare their parameters; this class does the rest.
class ScanCycle
{
public:
    struct Params
    {
        int positions = 1;
        ScanRule rule = ScanRule::Flag;
        // Read at every start, so a board can follow a preference that changed in between.
        // Without it the period is the set-up's scan period (2 s when nothing is set up).
        std::function<std::chrono::milliseconds()> period;
        // The person's set-up: the scan period, the first position's extra time, and step
        // scanning. Read at every start; none means the standard scan.
        const AccessTiming *access = nullptr;
    };

    // onTick runs after every tick's change of the highlight (the screen redraws there);
    // onCycleEnd runs inside the board-rule tick that lights the last position, before onTick.
    ScanCycle(Clock &clock, Params params, std::function<void()> onTick,
              std::function<void()> onCycleEnd = {});
    ~ScanCycle();
    ScanCycle(const ScanCycle &) = delete;
    ScanCycle &operator=(const ScanCycle &) = delete;

    // Starts or restarts the scan: cancels a running timer, begins a fresh counter at 0, and
    // the first tick comes one full period later.
    void start();
    void stop();
    // Step scanning: one move of the highlight, as a timer tick would make it, except that a step
    // always moves (the count rule's first position gets no second turn). Nothing while the scan
    // is stopped, paused or frozen.
    void step();
    // While the caregiver's window is open: no tick at all, also for a scan started meanwhile.
    // Resuming starts a running scan afresh, with the set-up as it is then.
    void pause();
    void resume();
    [[nodiscard]] bool isPaused() const { return _paused; }
    // While the switch is held toward its hold time: the highlight stays where it was when the
    // switch went down (no tick, no step), so the press takes what the person aimed at. Letting
    // go gives the lit position a full period again; the counter goes on from where it was.
    void freeze();
    void unfreeze();
    [[nodiscard]] bool isFrozen() const { return _frozen; }
    // Started and not stopped: in step scanning this holds although no timer runs.
    [[nodiscard]] bool isActive() const { return _active; }
    // Board page change: nothing lit, then a fresh start.
    void clearAndRestart();
    // Restart that keeps the current highlight until the next tick.
    void restartKeepingHighlight() { start(); }
    void clearHighlight();

    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] int positions() const { return _params.positions; }
    [[nodiscard]] bool usesIndex() const
    {
        return _params.rule == ScanRule::Step || _params.rule == ScanRule::Count;
    }
    // Flag screens: the lowest lit position, or -1 when nothing is lit.
    // Index screens: the highlighted index.
    [[nodiscard]] int litPosition() const;
    [[nodiscard]] bool isLit(int position) const;
    // Flag-list screens: the flags, one per position.
    [[nodiscard]] const QList<bool> &highlighted() const { return _highlighted; }
    [[nodiscard]] int highlightedIndex() const { return _highlightedIndex; }
    [[nodiscard]] std::int64_t counter() const { return _counter; }
    [[nodiscard]] std::chrono::milliseconds currentPeriod() const { return _currentPeriod; }

private:
    void _tick();
    void _schedule(bool firstPositionJustLit);
    void _cancelTimer();
    [[nodiscard]] bool _firstPositionLit() const;
    [[nodiscard]] std::chrono::milliseconds _firstPositionDelay() const;

    Clock &_clock;
    Params _params;
    std::function<void()> _onTick;
    std::function<void()> _onCycleEnd;
    std::unique_ptr<Timer> _timer;
    std::int64_t _counter = 0;
    QList<bool> _highlighted;
    int _highlightedIndex = 0;
    std::chrono::milliseconds _currentPeriod{0};
    bool _active = false;
    bool _paused = false;
    bool _frozen = false;
    bool _stepping = false;
};

} // namespace orvanel
