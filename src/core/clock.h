#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace orvanel {

// A running timer. Destroying the handle cancels it; cancelling is immediate: once cancel()
// returns, the callback never runs again.
class Timer
{
public:
    virtual ~Timer() = default;
    virtual void cancel() = 0;
    [[nodiscard]] virtual bool isActive() const = 0;
};

// Every timer of the app goes through this port, so tests can drive time by hand.
class Clock
{
public:
    using Callback = std::function<void()>;

    virtual ~Clock() = default;
    [[nodiscard]] virtual std::unique_ptr<Timer> startPeriodic(std::chrono::milliseconds period,
                                                               Callback onTick) = 0;
    [[nodiscard]] virtual std::unique_ptr<Timer> startSingleShot(std::chrono::milliseconds delay,
                                                                 Callback onFire) = 0;
};

} // namespace orvanel
