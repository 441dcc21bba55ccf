#pragma once

#include "accesstiming.h"
#include "clock.h"

#include <functional>
#include <map>
#include <memory>

namespace orvanel {

// Decides which switch presses count, on the injected clock: a press counts once the switch has
// stayed down for the acceptance time (at once when that is 0), either when that is reached or
// when the switch is let go, and presses within the ignore time after one that counted do
// nothing. Sources (a key, the mouse button) are followed separately; the ignore time is shared,
// since a bounce on any of them is the same double activation.
class SwitchFilter
{
public:
    enum class Verdict {
        Accepted,
        TooShort,          // let go before the acceptance time
        IgnoredAfterPress, // within the ignore time after a press that counted
    };
    using Source = int;

    SwitchFilter(Clock &clock, const AccessTiming &timing);
    ~SwitchFilter();
    SwitchFilter(const SwitchFilter &) = delete;
    SwitchFilter &operator=(const SwitchFilter &) = delete;

    // Called when a press has counted, with the source it came from.
    void onAccepted(std::function<void(Source)> callback) { _onAccepted = std::move(callback); }
    // Every press's outcome, as soon as it is known (for showing a caregiver what happened).
    void onVerdict(std::function<void(Source, Verdict)> callback) { _onVerdict = std::move(callback); }

    void press(Source source);
    void release(Source source);
    // Forgets presses under way (the window lost the switch, say); the ignore time stays.
    void reset();

    [[nodiscard]] bool isDown(Source source) const;
    [[nodiscard]] bool isIgnoring() const { return _ignoreTimer && _ignoreTimer->isActive(); }

private:
    struct Press
    {
        bool ignored = false;
        bool heldLongEnough = false;
        bool counted = false;
        std::unique_ptr<Timer> acceptance;
    };
    void _accept(Source source);
    void _tell(Source source, Verdict verdict);

    Clock &_clock;
    const AccessTiming &_timing;
    std::map<Source, Press> _down;
    std::unique_ptr<Timer> _ignoreTimer;
    std::function<void(Source)> _onAccepted;
    std::function<void(Source, Verdict)> _onVerdict;
};

} // namespace orvanel
