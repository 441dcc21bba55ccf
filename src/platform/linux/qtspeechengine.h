#pragma once

#include "speechengine.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTextToSpeech>

#include <memory>

namespace orvanel {

class VoiceProbe;

// Speech through Qt TextToSpeech, on Linux its "speechd" engine: speech-dispatcher with
// espeak-ng. Building it takes seconds (speech-dispatcher lists thousands of voices). An engine
// that could not reach its speech service (not started yet, or gone) is built again at a later
// call, at most every few seconds.
class QtSpeechEngine final : public SpeechEngine
{
public:
    // `engine` names a Qt TextToSpeech engine; empty lets Qt choose.
    explicit QtSpeechEngine(const QString &engine);
    ~QtSpeechEngine() override;
    QtSpeechEngine(const QtSpeechEngine &) = delete;
    QtSpeechEngine &operator=(const QtSpeechEngine &) = delete;

    SpeechAnswer setLanguage(const QString &localeTag) override;
    SpeechAnswer languages() override;
    SpeechAnswer setRate(double rate) override;
    SpeechAnswer setVolume(double volume) override;
    SpeechAnswer speak(const QString &text) override;
    SpeechAnswer voiceName() override;

    // The app's speech rate (0 to 1, 0.5 a normal speaking pace) on Qt's scale (-1 to 1, 0 the
    // engine's normal pace).
    [[nodiscard]] static double qtRate(double rate);

private:
    void _create();
    void _revive();
    [[nodiscard]] bool _unusable() const;
    [[nodiscard]] QString _errorText() const;
    template<typename Change>
    SpeechAnswer _setting(Change change);
    const QHash<QString, QString> &_voiceLanguages();

    QString _name;
    QElapsedTimer _attempt;
    QTextToSpeech *_tts = nullptr;
    std::shared_ptr<VoiceProbe> _probe;
    QHash<QString, QString> _languages;
    bool _probed = false;
    QTextToSpeech::ErrorReason _raised = QTextToSpeech::ErrorReason::NoError;
    QString _raisedText;
};

} // namespace orvanel
