#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace orvanel {

// How the cue voice of auditory scanning sounds. Standard: faster than the person's own words and
// at half their volume, so the two are never taken for each other.
struct CueVoiceSettings
{
    QString localeTag;   // the content's language: "en-US", "ta-IN"
    double rate = 0.75;  // the app's scale 0..1, 0.5 a normal pace
    double volume = 0.5; // 0..1
    QString voice;       // one of voices(); empty: the engine's standard voice for the language
    QString output;      // an id from outputs(); empty: the system's default output
    bool operator==(const CueVoiceSettings &) const = default;
};

// The voice that names each position as the highlight reaches it. It speaks through an engine
// connection of its own, so its rate, volume, voice and output never touch the person's words.
// Every answer comes later on the UI thread, never inside the call.
class CueVoice
{
public:
    struct Output
    {
        QString id;
        QString name; // as the caregiver knows it ("Speakers", "Headphones")
        bool operator==(const Output &) const = default;
    };
    // Runs once per cue: `error` empty when the cue was spoken to its end, else why it could not
    // be (the engine failed, is missing, or does not speak the language).
    using Finished = std::function<void(const QString &error)>;

    virtual ~CueVoice() = default;

    // Used from the next cue on.
    virtual void configure(const CueVoiceSettings &settings) = 0;
    // Speaks `text`, first cutting the cue before it. `finished` runs once the words have been
    // spoken to their end or have failed; never for a cue that was cut.
    virtual void say(const QString &text, Finished finished) = 0;
    // Silences the cue being spoken or waiting, at once; its `finished` never runs.
    virtual void cut() = 0;

    // For the set-up window: the engine's voices for a language, and the audio outputs the cue can
    // be sent to (none, or only the default, where the platform cannot choose). Neither answer
    // runs once `context` is destroyed.
    virtual void voices(const QString &localeTag, const QObject *context,
                        std::function<void(const QStringList &)> done) = 0;
    virtual void outputs(const QObject *context, std::function<void(const QList<Output> &)> done) = 0;
};

} // namespace orvanel
