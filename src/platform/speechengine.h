#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace orvanel {

// What the engine answered to one call.
struct SpeechAnswer
{
    bool failed = false;
    QString error;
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
    virtual SpeechAnswer setRate(double rate) = 0;     // the app's scale 0..1, 0.5 a normal pace
    virtual SpeechAnswer setVolume(double volume) = 0; // 0..1
    virtual SpeechAnswer speak(const QString &text) = 0; // returns once the words are queued
    // Silences the words this engine queued or is speaking.
    virtual SpeechAnswer stop() = 0;
    virtual SpeechAnswer voiceName() = 0;
};

// The engine of the platform the host is built for; its construction may take seconds.
std::unique_ptr<SpeechEngine> createPlatformSpeechEngine();

} // namespace orvanel
