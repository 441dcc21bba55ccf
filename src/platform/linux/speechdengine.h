#pragma once

#include "speechdvoices.h"
#include "speechengine.h"

#include <QElapsedTimer>
#include <QString>

#include <memory>
#include <optional>

namespace orvanel {

// Speech through speech-dispatcher, talked to with its own client library. It connects at once
// (which starts the service if needed) but lists the service's voices only when a request first
// needs them (the app asks for its languages as soon as a screen that speaks opens): the list
// holds thousands of voices and reading it is most of what the engine costs, so an app that
// speaks nothing pays nothing for it. A connection that the service
// dropped (it crashed or restarted) is opened again at a later call, at most every few seconds,
// with the voice, rate and volume set again.
//
// The cue voice's engine is a connection of its own (named "cues" in the service's log), which
// asks the service to tell when each message has ended or was cancelled. Its cues are of the
// service's "text" priority: the person's words ("message") cancel a cue still being spoken, so
// a cue never holds words back. speech-dispatcher has no output per connection: the cues go to
// the default output, like the words.
class SpeechdEngine final : public SpeechEngine
{
public:
    explicit SpeechdEngine(SpeechRole role = SpeechRole::Words);
    ~SpeechdEngine() override;
    SpeechdEngine(const SpeechdEngine &) = delete;
    SpeechdEngine &operator=(const SpeechdEngine &) = delete;

    SpeechAnswer setLanguage(const QString &localeTag) override;
    SpeechAnswer languages() override;
    SpeechAnswer setRate(double rate) override;
    SpeechAnswer setVolume(double volume) override;
    SpeechAnswer speak(const QString &text) override;
    SpeechAnswer stop() override;
    SpeechAnswer voiceName() override;
    SpeechAnswer speakToEnd(const QString &text, const std::function<bool()> &cut) override;
    void interrupt() override;
    SpeechAnswer voices(const QString &localeTag) override;
    SpeechAnswer setVoice(const QString &name) override;

    // The app's speech rate (0 to 1, 0.5 a normal speaking pace) on speech-dispatcher's scale
    // (-100 to 100, 0 the voice's normal pace).
    [[nodiscard]] static int serviceRate(double rate);
    // The app's volume (0 to 1) on speech-dispatcher's scale (-100 to 100).
    [[nodiscard]] static int serviceVolume(double volume);

private:
    void _open();
    [[nodiscard]] bool _connected();
    void _lost();
    [[nodiscard]] const SpeechdVoices *_voices();
    [[nodiscard]] bool _useVoice(const SpeechdVoices::Voice &voice);
    [[nodiscard]] static SpeechAnswer _notConnected();
    [[nodiscard]] QList<SpeechdVoices::Voice> _filedFor(const QString &localeTag);
    [[nodiscard]] SpeechAnswer _chooseStandardVoice();

    const SpeechRole _role;
    QString _localeTag; // the language set last

    struct Connection;
    std::unique_ptr<Connection> _connection;
    QElapsedTimer _attempt;
    std::optional<SpeechdVoices> _listed;
    std::optional<SpeechdVoices::Voice> _voice;
    std::optional<int> _rate;
    std::optional<int> _volume;
};

} // namespace orvanel
