#pragma once

#include <chrono>

namespace orvanel {

// How the highlight moves over a board. Screens that are a single row or column always scan one
// position at a time.
enum class ScanPattern {
    Linear,  // one position after the other
    Rows,    // row–column: whole rows are lit, a press enters the lit row, its cells are lit in turn
    Columns, // column–row: the same with the columns of the cards first
};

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
    ScanPattern pattern = ScanPattern::Linear;
    // Rounds of an entered row's cells with no press before the scan goes back to the rows.
    int roundsInGroup = 2;
    // A scan that starts or restarts (a new screen, a page turn, an entered row) lights its first
    // position at once instead of one period later.
    bool firstPositionAtOnce = false;

    static constexpr ms scanPeriodMin{500};
    static constexpr ms scanPeriodMax{10000};
    static constexpr ms scanPeriodStep{100};
    static constexpr ms firstPositionDelayMax{5000};
    static constexpr ms acceptanceTimeMax{2000};
    static constexpr ms ignoreAfterActivationMax{3000};
    static constexpr int roundsInGroupMin = 1;
    static constexpr int roundsInGroupMax = 5;

    // True when every switch press counts at once, as it comes (no filtering needed).
    [[nodiscard]] bool passesEveryPress() const
    {
        return acceptanceTime == ms{0} && !activateOnRelease && ignoreAfterActivation == ms{0};
    }
    bool operator==(const AccessTiming &) const = default;
};

} // namespace orvanel
