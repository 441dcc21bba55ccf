#pragma once

#include "clock.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace orvanel::test {

// A clock that only moves when a test says so. advance() fires every due timer in time order
// (ties in order of creation), periodic ones once per period they cross.
class ManualClock final : public Clock
{
public:
    ManualClock();
    ~ManualClock() override;

    [[nodiscard]] std::unique_ptr<Timer> startPeriodic(std::chrono::milliseconds period,
                                                       Callback onTick) override;
    [[nodiscard]] std::unique_ptr<Timer> startSingleShot(std::chrono::milliseconds delay,
                                                         Callback onFire) override;

    void advance(std::chrono::milliseconds by);
    // When the next timer fires; nothing when none runs.
    [[nodiscard]] std::optional<std::chrono::milliseconds> nextDue() const;
    [[nodiscard]] std::chrono::milliseconds now() const { return _now; }
    [[nodiscard]] int activeTimerCount() const;

    struct Entry;

private:
    std::unique_ptr<Timer> _add(std::chrono::milliseconds interval, bool periodic, Callback cb);

    std::chrono::milliseconds _now{0};
    std::uint64_t _nextSequence = 0;
    std::vector<std::shared_ptr<Entry>> _entries;
};

} // namespace orvanel::test
