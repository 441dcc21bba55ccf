#pragma once

#include "clock.h"

namespace orvanel {

// Timers of the running app, on the UI thread's event loop.
class QtClock final : public Clock
{
public:
    [[nodiscard]] std::unique_ptr<Timer> startPeriodic(std::chrono::milliseconds period,
                                                       Callback onTick) override;
    [[nodiscard]] std::unique_ptr<Timer> startSingleShot(std::chrono::milliseconds delay,
                                                         Callback onFire) override;
};

} // namespace orvanel
