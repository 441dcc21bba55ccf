#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace orvanel {

// What the engine answered to one call.
struct SpeechAnswer
{
    bool failed = false;
    QString error;
    // The list a call answers: the engine's languages; also a language's voice names ("voices"),
    // and the audio outputs ("outputs", each "id<TAB>name").
    std::optional<QStringList> languages;
    QString text;

    static SpeechAnswer failure(const QString &error) { return {true, error, std::nullopt, {}}; }
};

// The operating system's text-to-speech engine, called synchronously. Only the speech host
// process uses it: an engine call can block for ever or crash inside a system library, and that
// must never reach the app.
class SpeechEngine
{
public:
    virtual ~SpeechEngine() = default;
    virtual SpeechAnswer setLanguage(const QString &localeTag) = 0; // "en-US"
    virtual SpeechAnswer languages() = 0; // tags like "en-US", in the engine's own order, duplicates kept
    virtual SpeechAnswer setRate(double rate) = 0;       // the app's scale 0..1, 0.5 a normal pace
    virtual SpeechAnswer setVolume(double volume) = 0;   // 0..1
    virtual SpeechAnswer speak(const QString &text) = 0; // returns once the words are queued
    // Silences the words this engine queued or is speaking.
    virtual SpeechAnswer stop() = 0;
    virtual SpeechAnswer voiceName() = 0;

    // The cue voice's calls; an engine without them speaks like speak() and offers only the
    // system's default output.
    //
    // Speaks `text` and returns once it has been spoken to its end or cut off by other speech
    // (no error), or failed, or was cut short (an error): `cut` is asked while the words are spoken, at least
    // every few tenths of a second and at every interrupt(), and when it says so the words stop at once.
    virtual SpeechAnswer speakToEnd(const QString &text, const std::function<bool()> &cut);
    // Any thread: a speakToEnd() under way asks its `cut` now.
    virtual void interrupt() {}
    // The names of the voices that speak `localeTag`, in the engine's order.
    virtual SpeechAnswer voices(const QString &localeTag);
    // One of voices() for the language set last; empty: the engine's standard voice for it. A
    // voice that is not offered fails, and the standard voice speaks.
    virtual SpeechAnswer setVoice(const QString &name);
    // The audio outputs this engine can send its words to, the system's default first (id empty).
    virtual SpeechAnswer outputs();
    // One of outputs()' ids; empty: the system's default output.
    virtual SpeechAnswer setOutput(const QString &id);
};

// What a host's engine speaks: the person's words, or the cues of auditory scanning (a
// connection of its own to the speech service, told when each cue has ended).
enum class SpeechRole { Words, Cues };

// The engine of the platform the host is built for; its construction may take seconds.
std::unique_ptr<SpeechEngine> createPlatformSpeechEngine(SpeechRole role = SpeechRole::Words);

} // namespace orvanel
