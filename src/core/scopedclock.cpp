/*
 * Hands out timers whose handles belong to the caller, while _live keeps a bare pointer to each
 * one. A handle takes itself off that list when destroyed, and shutdown() detaches those still
 * listed, so a handle may outlive the ScopedClock that made it.
 */
#include "scopedclock.h"

#include <algorithm>
#include <utility>

namespace orvanel {

class ScopedClock::ScopedTimer final : public Timer
{
public:
    ScopedTimer(ScopedClock *owner, std::unique_ptr<Timer> inner)
        : _owner(owner), _inner(std::move(inner))
    {
    }
    ~ScopedTimer() override
    {
        if (_owner)
            std::erase(_owner->_live, this);
    }
    void cancel() override
    {
        if (_inner)
            _inner->cancel();
    }
    [[nodiscard]] bool isActive() const override { return _inner && _inner->isActive(); }
    void detach()
    {
        cancel();
        // With no owner the destructor leaves _live alone, which may be gone by then.
        _owner = nullptr;
    }

private:
    ScopedClock *_owner;
    std::unique_ptr<Timer> _inner;
};

namespace {
// Returned after shutdown in place of null, so a caller can use the result without a check.
class DeadTimer final : public Timer
{
public:
    void cancel() override {}
    [[nodiscard]] bool isActive() const override { return false; }
};
} // namespace

ScopedClock::ScopedClock(Clock &clock) : _clock(clock) {}

ScopedClock::~ScopedClock() { shutdown(); }

std::unique_ptr<Timer> ScopedClock::startPeriodic(std::chrono::milliseconds period, Callback onTick)
{
    if (_shutDown)
        return std::make_unique<DeadTimer>();
    return _wrap(_clock.startPeriodic(period, std::move(onTick)));
}

std::unique_ptr<Timer> ScopedClock::startSingleShot(std::chrono::milliseconds delay, Callback onFire)
{
    if (_shutDown)
        return std::make_unique<DeadTimer>();
    return _wrap(_clock.startSingleShot(delay, std::move(onFire)));
}

std::unique_ptr<Timer> ScopedClock::_wrap(std::unique_ptr<Timer> inner)
{
    auto timer = std::make_unique<ScopedTimer>(this, std::move(inner));
    _live.push_back(timer.get());
    return timer;
}

void ScopedClock::shutdown()
{
    // Set for good. A second call, such as the destructor's, finds _live empty and does nothing
    // more.
    _shutDown = true;
    const auto live = std::exchange(_live, {});
    for (ScopedTimer *timer : live)
        timer->detach();
}

int ScopedClock::activeTimerCount() const
{
    return static_cast<int>(std::count_if(_live.begin(), _live.end(),
                                          [](const ScopedTimer *t) { return t->isActive(); }));
}

} // namespace orvanel
