#pragma once

#include "accesstiming.h"
#include "clock.h"

#include <Qt>

#include <functional>
#include <map>
#include <memory>

namespace orvanel {

// What a switch input does in the app. Sources are key codes, or the mouse buttons below.
enum class SwitchAction {
    None,     // not a switch: the app leaves it alone
    Activate, // takes what is lit
    Move,     // step scanning's second switch: moves the highlight one position
};
namespace switchsource {
constexpr int leftButton = -1;  // a click or a tap
constexpr int rightButton = -2;
constexpr int otherButton = -3; // the middle button and the rest
} // namespace switchsource

// The one rule for which inputs are switches, shared by the app and the set-up window's Try-it
// area so that the caregiver sees exactly what the person's presses will do. One switch: Space,
// Return, keypad Enter and a click. Two switches (step scanning): Space, `1` and the right button
// move; Return, keypad Enter, `2` and a click activate.
[[nodiscard]] SwitchAction switchAction(int source, bool stepScanning);
// The source of a mouse button (a tap is the left button).
[[nodiscard]] int mouseSwitchSource(Qt::MouseButton button);

// Decides which switch presses count, on the injected clock: a press counts once the switch has
// stayed down for the acceptance time (at once when that is 0), either when that is reached or
// when the switch is let go, and presses within the ignore time after one that counted do
// nothing. Sources (a key, the mouse button) are followed separately; the ignore time is shared,
// since a bounce on any of them is the same double activation.
//
// While a press waits for its hold time the filter says so (onHolding), so that the scan can stand
// still: the person aimed at what was lit when the switch went down.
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
    // True when a press starts waiting for its hold time, false once no press waits any more
    // (it counted, was let go too soon, or was forgotten); before the press's onAccepted.
    void onHolding(std::function<void(bool)> callback) { _onHolding = std::move(callback); }

    void press(Source source);
    void release(Source source);
    // Forgets presses under way (the window lost the switch, say); the ignore time stays.
    void reset();

    [[nodiscard]] bool isDown(Source source) const;
    [[nodiscard]] bool isIgnoring() const { return _ignoreTimer && _ignoreTimer->isActive(); }
    // A press is down and still waiting for its hold time (and, on release, for its release).
    [[nodiscard]] bool isHolding() const { return _holding; }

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
    void _updateHolding();

    Clock &_clock;
    const AccessTiming &_timing;
    std::map<Source, Press> _down;
    std::unique_ptr<Timer> _ignoreTimer;
    std::function<void(Source)> _onAccepted;
    std::function<void(Source, Verdict)> _onVerdict;
    std::function<void(bool)> _onHolding;
    bool _holding = false;
};

} // namespace orvanel
