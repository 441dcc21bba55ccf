#pragma once

#include "clock.h"

#include <vector>

namespace orvanel {

// A clock for one screen: it hands out timers from the app clock and cancels every one of them
// still alive when the screen closes, so that nothing of a closed screen ever fires again.
class ScopedClock final : public Clock
{
public:
    explicit ScopedClock(Clock &clock);
    ~ScopedClock() override;
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;

    [[nodiscard]] std::unique_ptr<Timer> startPeriodic(std::chrono::milliseconds period,
                                                       Callback onTick) override;
    [[nodiscard]] std::unique_ptr<Timer> startSingleShot(std::chrono::milliseconds delay,
                                                         Callback onFire) override;

    // Cancels all live timers; later requests get timers that never fire.
    void shutdown();
    [[nodiscard]] bool isShutDown() const { return _shutDown; }
    [[nodiscard]] int activeTimerCount() const;

private:
    class ScopedTimer;
    std::unique_ptr<Timer> _wrap(std::unique_ptr<Timer> inner);

    Clock &_clock;
    std::vector<ScopedTimer *> _live;
    bool _shutDown = false;
};

} // namespace orvanel
