#include "scancycle.h"

namespace orvanel {

namespace {
constexpr std::chrono::milliseconds standardPeriod{2000};
}

ScanCycle::ScanCycle(Clock &clock, Params params, std::function<void()> onTick,
                     std::function<void()> onCycleEnd)
    : _clock(clock),
      _params(std::move(params)),
      _onTick(std::move(onTick)),
      _onCycleEnd(std::move(onCycleEnd))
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
    // A scan started while paused (a board attached meanwhile) waits for the resume, and one
    // started while frozen for the switch's release.
    if (!_stepping && !_paused && !_frozen)
        _schedule(_firstPositionLit());
}

void ScanCycle::stop()
{
    _active = false;
    _cancelTimer();
}

void ScanCycle::_cancelTimer()
{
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

bool ScanCycle::_firstPositionLit() const { return isLit(0); }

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
            _timer = _clock.startPeriodic(_currentPeriod, [this] { _tick(); });
        return;
    }
    _timer = _clock.startSingleShot(_currentPeriod + (firstPositionJustLit ? delay : std::chrono::milliseconds(0)),
                                    [this] { _tick(); });
}

void ScanCycle::_tick()
{
    const bool firstWasLit = _firstPositionLit();
    const int p = _params.positions;
    const auto lit = static_cast<int>(_counter % p);
    bool cycleEnded = false;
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
    // The next tick is set before the screen reacts, which may restart the scan.
    if (_active && !_stepping && _firstPositionDelay() > std::chrono::milliseconds(0))
        _schedule(_firstPositionLit() && !firstWasLit);
    if (cycleEnded && _onCycleEnd)
        _onCycleEnd();
    if (_onTick)
        _onTick();
}

} // namespace orvanel
