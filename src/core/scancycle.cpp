#include "scancycle.h"

#include <algorithm>
#include <utility>

namespace orvanel {

namespace {
constexpr std::chrono::milliseconds standardPeriod{2000};
}

ScanCycle::ScanCycle(Clock &clock, Params params, std::function<void()> onTick,
                     std::function<void()> onCycleEnd)
    : _clock(clock),
      _params(std::move(params)),
      _onTick(std::move(onTick)),
      _onCycleEnd(std::move(onCycleEnd)),
      _self(std::make_shared<ScanCycle *>(this))
{
    if (_params.positions < 1)
        _params.positions = 1;
    if (!usesIndex())
        _highlighted = QList<bool>(_params.positions, false);
}

ScanCycle::~ScanCycle() { stop(); }

void ScanCycle::start()
{
    _cancelTimer();
    _active = true;
    _counter = 0;
    if (_params.period)
        _currentPeriod = _params.period();
    else
        _currentPeriod = _params.access ? _params.access->scanPeriod : standardPeriod;
    if (_currentPeriod <= std::chrono::milliseconds(0))
        _currentPeriod = standardPeriod;
    _stepping = _params.access && _params.access->stepScanning;
    _steps = usesIndex() ? QList<ScanStep>{} : _stepsFor(_groups);
    _entered = -1;
    _rounds = 0;
    if (_framed >= _steps.size())
        _framed = -1;
    _firstJustLit = false;
    // A scan started while paused (a board attached meanwhile) waits for the resume, and one
    // started while frozen for the switch's release.
    if (_paused || _frozen)
        return;
    if (_atOnce()) {
        if (_params.rule == ScanRule::Count) {
            // Position 0 is lit already; the next tick moves on.
            _highlightedIndex = 0;
            _counter = 1;
            _firstJustLit = true;
            if (!_stepping)
                _schedule(true);
            if (_onTick)
                _onTick();
            return;
        }
        if (_params.rule != ScanRule::Step) {
            _tick();
            return;
        }
    }
    if (!_stepping)
        _schedule(_firstPositionLit());
}

bool ScanCycle::_atOnce() const { return _params.access && _params.access->firstPositionAtOnce; }

QList<ScanStep> ScanCycle::_stepsFor(const QList<ScanGroup> &groups) const
{
    const ScanPattern pattern = _params.access ? _params.access->pattern : ScanPattern::Linear;
    const bool anyAlways =
        std::any_of(groups.begin(), groups.end(), [](const ScanGroup &g) { return g.alwaysGroup; });
    if (groups.isEmpty() || (pattern == ScanPattern::Linear && !anyAlways))
        return {};
    QList<ScanStep> steps;
    const auto single = [&steps](int position) { steps.append({QString(), {position}, false}); };
    if (pattern == ScanPattern::Linear) {
        for (const ScanGroup &g : groups) {
            if (g.alwaysGroup)
                steps.append({g.name, g.positions, true});
            else
                std::for_each(g.positions.begin(), g.positions.end(), single);
        }
        return steps;
    }
    // Runs of grid rows become columns in column–row scanning.
    QList<ScanGroup> ordered;
    for (qsizetype i = 0; i < groups.size();) {
        if (pattern != ScanPattern::Columns || !groups[i].gridRow) {
            ordered.append(groups[i++]);
            continue;
        }
        qsizetype end = i;
        qsizetype width = 0;
        while (end < groups.size() && groups[end].gridRow)
            width = std::max(width, groups[end++].positions.size());
        for (qsizetype column = 0; column < width; ++column) {
            ScanGroup g;
            g.gridRow = true;
            for (qsizetype row = i; row < end; ++row) {
                if (column < groups[row].positions.size())
                    g.positions.append(groups[row].positions[column]);
            }
            ordered.append(g);
        }
        i = end;
    }
    int gridGroups = 0;
    for (const ScanGroup &g : ordered) {
        if (g.positions.isEmpty())
            continue;
        const QString name = g.gridRow ? (pattern == ScanPattern::Columns ? QStringLiteral("Column %1")
                                                                          : QStringLiteral("Row %1"))
                                             .arg(++gridGroups)
                                       : g.name;
        if (g.positions.size() == 1 && !g.alwaysGroup)
            single(g.positions.first());
        else
            steps.append({name, g.positions, true});
    }
    // A single group would only cost a press: its positions are scanned one by one.
    if (steps.size() == 1 && steps.first().group && !ordered.isEmpty() &&
        std::none_of(ordered.begin(), ordered.end(), [](const ScanGroup &g) { return g.alwaysGroup; })) {
        const QList<int> positions = steps.first().positions;
        steps.clear();
        std::for_each(positions.begin(), positions.end(), single);
    }
    return steps;
}

bool ScanCycle::setGroups(QList<ScanGroup> groups)
{
    const bool changed = !usesIndex() && _stepsFor(groups) != _steps;
    _groups = std::move(groups);
    return changed;
}

const ScanStep *ScanCycle::litGroup() const
{
    return _framed >= 0 && _framed < _steps.size() ? &_steps[_framed] : nullptr;
}

int ScanCycle::takeLit()
{
    if (!isTwoLevel())
        return litPosition();
    if (_framed >= 0 && _framed != _entered) {
        // Enter the lit group.
        _cancelTimer();
        _entered = _framed;
        _counter = 0;
        _rounds = 0;
        _firstJustLit = false;
        _highlighted = QList<bool>(_params.positions, false);
        if (_paused || _frozen)
            return -1;
        if (_atOnce()) {
            _tick();
            return -1;
        }
        if (!_stepping)
            _schedule(false);
        if (_onTick)
            _onTick();
        return -1;
    }
    const int lit = litPosition();
    // Row–column scanning starts over from the first group after every choice; linear scanning
    // with a group goes on.
    const bool linear = !_params.access || _params.access->pattern == ScanPattern::Linear;
    if (lit >= 0 && (_entered >= 0 || !linear)) {
        // Back to the groups; what was taken stays lit until the next tick.
        _entered = -1;
        _rounds = 0;
        _counter = 0;
        // Never at once: the person sees what they chose for a full period.
        _cancelTimer();
        _firstJustLit = false;
        if (!_stepping && !_paused && !_frozen)
            _schedule(false);
    }
    return lit;
}

void ScanCycle::stop()
{
    _active = false;
    _cancelTimer();
}

void ScanCycle::_cancelTimer()
{
    _due = false;
    if (_timer) {
        _timer->cancel();
        _timer.reset();
    }
}

void ScanCycle::step()
{
    if (!_active || _paused || _frozen || !_stepping)
        return;
    // The count rule lights position 0 for two ticks; a step that showed no change would look
    // like a press that was lost.
    if (_params.rule == ScanRule::Count)
        _counter = _highlightedIndex + 1;
    _tick();
}

void ScanCycle::freeze()
{
    if (_frozen)
        return;
    _frozen = true;
    _cancelTimer();
}

void ScanCycle::unfreeze()
{
    if (!_frozen)
        return;
    _frozen = false;
    if (_active && !_paused && !_stepping)
        _schedule(_firstPositionLit());
}

void ScanCycle::pause()
{
    _paused = true;
    _cancelTimer();
}

void ScanCycle::resume()
{
    if (!_paused)
        return;
    _paused = false;
    if (_active)
        start();
}

void ScanCycle::clearAndRestart()
{
    stop();
    clearHighlight();
    start();
}

void ScanCycle::clearHighlight()
{
    if (!usesIndex())
        _highlighted = QList<bool>(_params.positions, false);
    _framed = -1;
}

bool ScanCycle::isRunning() const { return _timer && _timer->isActive(); }

int ScanCycle::litPosition() const
{
    if (usesIndex())
        return _highlightedIndex;
    return static_cast<int>(_highlighted.indexOf(true));
}

bool ScanCycle::isLit(int position) const
{
    if (usesIndex())
        return position == _highlightedIndex;
    return position >= 0 && position < _highlighted.size() && _highlighted[position];
}

bool ScanCycle::_firstPositionLit() const { return isTwoLevel() ? _firstJustLit : isLit(0); }

std::chrono::milliseconds ScanCycle::_firstPositionDelay() const
{
    return _params.access ? _params.access->firstPositionDelay : std::chrono::milliseconds(0);
}

// Without a first-position delay one periodic timer ticks, exactly one period apart. With it,
// each tick sets the next one, so the first position of a cycle can stay lit longer.
void ScanCycle::_schedule(bool firstPositionJustLit)
{
    const auto delay = _firstPositionDelay();
    if (delay <= std::chrono::milliseconds(0)) {
        if (!_timer)
            _timer = _clock.startPeriodic(_currentPeriod, [this] { _timerTick(); });
        return;
    }
    _timer = _clock.startSingleShot(_currentPeriod + (firstPositionJustLit ? delay : std::chrono::milliseconds(0)),
                                    [this] { _timerTick(); });
}

ScanCycle::Hold ScanCycle::holdHighlight()
{
    ++_holds;
    return Hold(_self);
}

void ScanCycle::Hold::reset(bool tickIfDue)
{
    // Emptied first: the tick that the release lets through may take a new hold into this one.
    if (const auto scan = std::exchange(_scan, {}).lock())
        (*scan)->_releaseHold(tickIfDue);
}

void ScanCycle::_timerTick()
{
    if (_holds > 0) {
        // The tick waits for the hold; the timer starts afresh after it, so the next position
        // gets its full period too.
        _cancelTimer();
        _due = true;
        return;
    }
    _tick();
}

void ScanCycle::_releaseHold(bool tickIfDue)
{
    if (_holds > 0)
        --_holds;
    if (_holds > 0 || !_due)
        return;
    _due = false;
    if (!_active || _paused || _frozen || _stepping)
        return;
    if (tickIfDue)
        _tick();
    else
        _schedule(_firstPositionLit());
}

void ScanCycle::_tick()
{
    bool cycleEnded = false;
    const bool first = _advance(cycleEnded);
    // The next tick is set before the screen reacts, which may restart the scan.
    _scheduleNext(first);
    if (cycleEnded && _onCycleEnd)
        _onCycleEnd();
    if (_onTick)
        _onTick();
}

void ScanCycle::_scheduleNext(bool firstPositionJustLit)
{
    if (!_active || _stepping || _paused || _frozen)
        return;
    // A periodic timer already running goes on; a scan lit at once starts it here.
    if (_firstPositionDelay() > std::chrono::milliseconds(0) || !_timer)
        _schedule(firstPositionJustLit);
}

bool ScanCycle::_advance(bool &cycleEnded)
{
    if (isTwoLevel())
        return _advanceSteps(cycleEnded);
    const bool firstWasLit = _firstPositionLit();
    const int p = _params.positions;
    const auto lit = static_cast<int>(_counter % p);
    switch (_params.rule) {
    case ScanRule::Flag:
        for (int i = 0; i < p; ++i)
            _highlighted[i] = (i == lit);
        ++_counter;
        break;
    case ScanRule::Board: {
        QList<bool> flags(p, false);
        flags[lit] = true;
        _highlighted = std::move(flags);
        ++_counter;
        if (_counter == p) {
            _counter = 0;
            cycleEnded = true;
        }
        break;
    }
    case ScanRule::Step:
        _highlightedIndex = (_highlightedIndex + 1) % p;
        break;
    case ScanRule::Count:
        _highlightedIndex = lit;
        ++_counter;
        break;
    }
    return _firstPositionLit() && !firstWasLit;
}

bool ScanCycle::_advanceSteps(bool &cycleEnded)
{
    if (_entered >= 0) {
        const int limit = std::clamp(_params.access ? _params.access->roundsInGroup : 2,
                                     AccessTiming::roundsInGroupMin, AccessTiming::roundsInGroupMax);
        if (_rounds >= limit) {
            // No press for that many rounds: back to the groups, from the first.
            _entered = -1;
            _counter = 0;
            _rounds = 0;
        }
    }
    if (_entered < 0) {
        const auto n = static_cast<int>(_steps.size());
        const auto i = static_cast<int>(_counter % n);
        _showStep(i);
        ++_counter;
        if (_counter == n) {
            _counter = 0;
            cycleEnded = true;
        }
        _firstJustLit = i == 0;
        return _firstJustLit;
    }
    const QList<int> &cells = _steps[_entered].positions;
    const auto i = static_cast<int>(_counter);
    _framed = -1;
    _highlighted = QList<bool>(_params.positions, false);
    if (cells[i] >= 0 && cells[i] < _params.positions)
        _highlighted[cells[i]] = true;
    ++_counter;
    if (_counter == cells.size()) {
        _counter = 0;
        ++_rounds;
    }
    _firstJustLit = i == 0;
    return _firstJustLit;
}

void ScanCycle::_showStep(int step)
{
    _highlighted = QList<bool>(_params.positions, false);
    const ScanStep &s = _steps[step];
    if (s.group) {
        _framed = step;
        return;
    }
    _framed = -1;
    const int position = s.positions.value(0, -1);
    if (position >= 0 && position < _params.positions)
        _highlighted[position] = true;
}

} // namespace orvanel
