#pragma once

namespace orvanel {

// How the person builds sentences: a bar on the boards where chosen symbols gather until they are
// spoken together. Off unless a caregiver turns it on, so the boards stay as they are.
struct MessageBarOptions
{
    bool enabled = false;
    // Say each symbol as it is added; off: build quietly and hear only the whole sentence.
    bool speakEachSymbol = true;
    // Empty the bar once the engine has taken the sentence; off: keep it, so Speak says it again.
    bool clearAfterSpeak = false;
    // The bar's place in the scan: before the cards (as it is drawn, at the top) or after the
    // navigation row.
    bool scannedFirst = true;

    bool operator==(const MessageBarOptions &) const = default;
};

} // namespace orvanel
