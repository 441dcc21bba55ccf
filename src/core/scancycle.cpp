#include "scancycle.h"

namespace orvanel {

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
    stop();
    _counter = 0;
    _currentPeriod = _params.period ? _params.period() : std::chrono::milliseconds(2000);
    if (_currentPeriod <= std::chrono::milliseconds(0))
        _currentPeriod = std::chrono::milliseconds(2000);
    _timer = _clock.startPeriodic(_currentPeriod, [this] { _tick(); });
}

void ScanCycle::stop()
{
    if (_timer) {
        _timer->cancel();
        _timer.reset();
    }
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

void ScanCycle::_tick()
{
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
            if (_onCycleEnd)
                _onCycleEnd();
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
    if (_onTick)
        _onTick();
}

} // namespace orvanel
