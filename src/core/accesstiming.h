#pragma once

#include <chrono>

namespace orvanel {

// How the person works the switch: the caregiver's set-up. The defaults are the app's own
// behaviour, so a person with nothing set up gets exactly the standard scan.
struct AccessTiming
{
    using ms = std::chrono::milliseconds;

    // The scan period of every screen that scans at a fixed period, and the category board's
    // until the in-app settings menu picks 2 s or 4 s for the run.
    ms scanPeriod{2000};
    // Extra time the first lit position of a cycle stays lit.
    ms firstPositionDelay{0};
    // A press counts only once the switch has stayed down this long.
    ms acceptanceTime{0};
    // Act when the switch is let go instead of when it goes down.
    bool activateOnRelease = false;
    // Presses within this time after a press that counted do nothing (tremor, bouncing switches).
    ms ignoreAfterActivation{0};
    // Two switches: one moves the highlight one position, the other activates; no timer moves it.
    bool stepScanning = false;

    static constexpr ms scanPeriodMin{500};
    static constexpr ms scanPeriodMax{10000};
    static constexpr ms scanPeriodStep{100};
    static constexpr ms firstPositionDelayMax{5000};
    static constexpr ms acceptanceTimeMax{2000};
    static constexpr ms ignoreAfterActivationMax{3000};

    // True when every switch press counts at once, as it comes (no filtering needed).
    [[nodiscard]] bool passesEveryPress() const
    {
        return acceptanceTime == ms{0} && !activateOnRelease && ignoreAfterActivation == ms{0};
    }
    bool operator==(const AccessTiming &) const = default;
};

} // namespace orvanel
