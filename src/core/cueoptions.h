#pragma once

#include "cuevoice.h"

#include <QString>

namespace orvanel {

// Auditory scanning as the caregiver set it up: each position is named by a cue voice of its own
// as the highlight reaches it. Off unless turned on, so nothing is said that was not before.
struct CueOptions
{
    bool enabled = false;
    // How the cue sounds; its language follows the content, so it is not kept here.
    QString voice; // empty: the engine's standard voice for the language
    double rate = CueVoiceSettings{}.rate;
    double volume = CueVoiceSettings{}.volume;
    QString output; // empty: the system's default output
    // The highlight stays on a position until its cue has been said, however short the period.
    bool waitForCue = false;

    // Longest voice or output name kept from the set-up file.
    static constexpr int maxNameLength = 200;

    [[nodiscard]] CueVoiceSettings voiceSettings(const QString &localeTag) const
    {
        CueVoiceSettings s;
        s.localeTag = localeTag;
        s.rate = rate;
        s.volume = volume;
        s.voice = voice;
        s.output = output;
        return s;
    }

    bool operator==(const CueOptions &) const = default;
};

} // namespace orvanel
