#include "switchfilter.h"

#include <algorithm>

namespace orvanel {

SwitchAction switchAction(int source, bool stepScanning)
{
    if (stepScanning) {
        if (source == Qt::Key_Space || source == Qt::Key_1 || source == switchsource::rightButton)
            return SwitchAction::Move;
        if (source == Qt::Key_Return || source == Qt::Key_Enter || source == Qt::Key_2 ||
            source == switchsource::leftButton)
            return SwitchAction::Activate;
        return SwitchAction::None;
    }
    if (source == Qt::Key_Space || source == Qt::Key_Return || source == Qt::Key_Enter ||
        source == switchsource::leftButton)
        return SwitchAction::Activate;
    return SwitchAction::None;
}

int mouseSwitchSource(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        return switchsource::leftButton;
    if (button == Qt::RightButton)
        return switchsource::rightButton;
    return switchsource::otherButton;
}

SwitchFilter::SwitchFilter(Clock &clock, const AccessTiming &timing) : _clock(clock), _timing(timing) {}

SwitchFilter::~SwitchFilter() = default;

bool SwitchFilter::isDown(Source source) const { return _down.contains(source); }

void SwitchFilter::press(Source source)
{
    // Held keys come as repeats, which never reach here: a second press of a switch still down
    // means its release went elsewhere, so this is a new press.
    _down.erase(source);
    Press &p = _down[source];
    if (isIgnoring()) {
        p.ignored = true;
        _updateHolding();
        _tell(source, Verdict::IgnoredAfterPress);
        return;
    }
    if (_timing.acceptanceTime <= std::chrono::milliseconds(0)) {
        p.heldLongEnough = true;
        _updateHolding();
        if (!_timing.activateOnRelease)
            _accept(source);
        return;
    }
    p.acceptance = _clock.startSingleShot(_timing.acceptanceTime, [this, source] {
        auto it = _down.find(source);
        if (it == _down.end())
            return;
        it->second.heldLongEnough = true;
        if (_timing.activateOnRelease)
            return;
        // Another switch may have counted while this one was held.
        if (isIgnoring()) {
            it->second.ignored = true;
            _updateHolding();
            _tell(source, Verdict::IgnoredAfterPress);
            return;
        }
        _accept(source);
    });
    _updateHolding();
}

void SwitchFilter::release(Source source)
{
    auto it = _down.find(source);
    if (it == _down.end())
        return;
    const Press p = std::move(it->second);
    _down.erase(it);
    _updateHolding();
    if (p.ignored || p.counted)
        return;
    if (!p.heldLongEnough) {
        _tell(source, Verdict::TooShort);
        return;
    }
    if (_timing.activateOnRelease) {
        // The ignore time may have begun meanwhile through another switch.
        if (isIgnoring()) {
            _tell(source, Verdict::IgnoredAfterPress);
            return;
        }
        _accept(source);
    }
}

void SwitchFilter::reset()
{
    _down.clear();
    _updateHolding();
}

void SwitchFilter::_accept(Source source)
{
    if (auto it = _down.find(source); it != _down.end()) {
        it->second.counted = true;
        it->second.acceptance.reset();
    }
    if (_timing.ignoreAfterActivation > std::chrono::milliseconds(0))
        _ignoreTimer = _clock.startSingleShot(_timing.ignoreAfterActivation, [] {});
    // The scan moves again before the press acts, so a step it makes is not held back.
    _updateHolding();
    _tell(source, Verdict::Accepted);
    if (_onAccepted)
        _onAccepted(source);
}

void SwitchFilter::_tell(Source source, Verdict verdict)
{
    if (_onVerdict)
        _onVerdict(source, verdict);
}

void SwitchFilter::_updateHolding()
{
    // Only a hold time makes a press wait; release mode without one takes what is lit at release.
    const bool holding = _timing.acceptanceTime > std::chrono::milliseconds(0) &&
                         std::any_of(_down.begin(), _down.end(),
                                     [](const auto &entry) { return !entry.second.ignored && !entry.second.counted; });
    if (holding == _holding)
        return;
    _holding = holding;
    if (_onHolding)
        _onHolding(holding);
}

} // namespace orvanel
