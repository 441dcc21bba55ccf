#pragma once

#include "accesstiming.h"
#include "clock.h"

#include <QList>
#include <QString>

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

// A board's scan layout is a list of groups of its positions, in scan order, handed to
// ScanCycle::setGroups() whenever what the page shows changes:
//   - each row of the card grid, top to bottom, as a `gridRow` group of the positions that hold a
//     card (column–row scanning turns the consecutive grid rows into columns);
//   - then each other group of controls (the navigation row) with a name of its own;
//   - a group marked `alwaysGroup` (a bar with controls of its own) is lit and entered as one group
//     in every pattern, linear too, where the other groups' positions are then scanned one by one
//     in the layout's order.
// With the linear pattern and no `alwaysGroup` group the layout is not used: every position is
// scanned in the order of its number, as on the screens that declare no groups.
struct ScanGroup
{
    QList<int> positions;
    QString name; // what a screen reader calls a group that is not a grid row
    bool gridRow = false;
    bool alwaysGroup = false;
    bool operator==(const ScanGroup &) const = default;
};

// One position of a two-level scan's top level: a group lit as a whole, or a single position.
struct ScanStep
{
    QString name; // "Row 2", "Column 1" or the group's own name
    QList<int> positions;
    bool group = false;
    bool operator==(const ScanStep &) const = default;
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

    // The board's groups (see ScanGroup); used from the next start on. True when they scan
    // differently from the ones in use, so that a board whose page filled in can restart.
    bool setGroups(QList<ScanGroup> groups);
    // The scan in use lights groups (the top level's steps), or not.
    [[nodiscard]] bool isTwoLevel() const { return !_steps.isEmpty(); }
    [[nodiscard]] const QList<ScanStep> &steps() const { return _steps; }
    // The group lit as a whole, also the entered one until its first cell is lit; none: nullptr.
    [[nodiscard]] const ScanStep *litGroup() const;
    // The entered group's cells are being scanned.
    [[nodiscard]] bool isInGroup() const { return _entered >= 0; }
    // A press of the switch on what is lit: a lit group is entered (its first cell lit at once or
    // one period later) and -1 returned; otherwise the lit position is returned (-1: nothing), and
    // when it is a cell of an entered group, or any position in row–column scanning, the scan
    // goes back to the first group, the taken position staying lit for a full period (also when
    // the first position is lit at once elsewhere).
    int takeLit();

    // Keeps the highlight where it is while it lives (a cue voice still naming the lit position):
    // a tick that falls due meanwhile waits and comes as the last hold ends, the next one a full
    // period after it. Steps, starts and presses are never held. May outlive the scan.
    class Hold
    {
    public:
        Hold() = default;
        ~Hold() { reset(false); }
        Hold(Hold &&other) noexcept : _scan(std::move(other._scan)) { other._scan.reset(); }
        Hold &operator=(Hold &&other) noexcept
        {
            if (this != &other) {
                reset();
                _scan = std::move(other._scan);
                other._scan.reset();
            }
            return *this;
        }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        // Ends the hold now. A tick that fell due meanwhile comes at once, or with `tickIfDue`
        // false (the person has just chosen what is lit) one full period later.
        void reset(bool tickIfDue = true);
        [[nodiscard]] bool isHolding() const { return !_scan.expired(); }

    private:
        friend class ScanCycle;
        explicit Hold(std::weak_ptr<ScanCycle *> scan) : _scan(std::move(scan)) {}
        std::weak_ptr<ScanCycle *> _scan;
    };
    [[nodiscard]] Hold holdHighlight();
    [[nodiscard]] bool isHeld() const { return _holds > 0; }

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
    void _timerTick();
    void _releaseHold(bool tickIfDue);
    void _tick();
    // Moves the highlight one step; true when the first position of its level was just lit.
    bool _advance(bool &cycleEnded);
    bool _advanceSteps(bool &cycleEnded);
    void _showStep(int step);
    void _scheduleNext(bool firstPositionJustLit);
    [[nodiscard]] bool _atOnce() const;
    [[nodiscard]] QList<ScanStep> _stepsFor(const QList<ScanGroup> &groups) const;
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
    QList<ScanGroup> _groups;
    QList<ScanStep> _steps; // empty: one position at a time
    int _framed = -1;       // the step drawn as a lit group
    int _entered = -1;      // the step whose cells are scanned
    int _rounds = 0;        // full rounds of the entered group's cells
    bool _firstJustLit = false;
    std::chrono::milliseconds _currentPeriod{0};
    bool _active = false;
    bool _paused = false;
    bool _frozen = false;
    bool _stepping = false;
    int _holds = 0;
    bool _due = false; // a tick fell due while held
    // What holds point at: gone with the scan, so a hold that ends later touches nothing.
    std::shared_ptr<ScanCycle *> _self;
};

} // namespace orvanel
