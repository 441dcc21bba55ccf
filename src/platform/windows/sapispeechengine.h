#pragma once

#include "speechengine.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct ISpVoice;
struct ISpObjectToken;

namespace orvanel {

// Speech through SAPI, Windows' own text-to-speech interface (ISpVoice), called directly. The
// voices are the tokens of both voice categories: the classic SAPI 5 one and OneCore's, where
// newer Windows keeps its voices (Tamil among them where installed). COM is set up on the thread
// that builds the engine, which must make every call. Every call returns at once with what SAPI
// answered; nothing here waits or retries, so an engine that fails every call (as Wine's does)
// costs one error per request and no CPU.
//
// For the cue voice: a cue is spoken asynchronously and waited for in short slices
// (ISpVoice::WaitUntilDone), between which the engine looks whether the cue is still wanted; the
// audio outputs are the tokens of SAPI's audio output category, and ISpVoice::SetOutput sends
// this engine's voice (the cue host's own) to one of them, while the person's words, in the other
// host, stay on the default output.
class SapiSpeechEngine final : public SpeechEngine
{
public:
    SapiSpeechEngine();
    ~SapiSpeechEngine() override;
    SapiSpeechEngine(const SapiSpeechEngine &) = delete;
    SapiSpeechEngine &operator=(const SapiSpeechEngine &) = delete;

    SpeechAnswer setLanguage(const QString &localeTag) override;
    SpeechAnswer languages() override;
    SpeechAnswer setRate(double rate) override;
    SpeechAnswer setVolume(double volume) override;
    SpeechAnswer speak(const QString &text) override;
    SpeechAnswer stop() override;
    SpeechAnswer voiceName() override;
    SpeechAnswer speakToEnd(const QString &text, const std::function<bool()> &cut) override;
    SpeechAnswer voices(const QString &localeTag) override;
    SpeechAnswer setVoice(const QString &name) override;
    SpeechAnswer outputs() override;
    SpeechAnswer setOutput(const QString &id) override;

    // A token's "Language" attribute (hexadecimal LCIDs, ';'-separated: "409;9") as locale tags
    // ("en-US"); what cannot be read is left out.
    [[nodiscard]] static QStringList languageTags(const QString &languageAttribute);
    // SAPI's rate (-10 to 10, 0 the voice's normal pace) for the app's rate (0 to 1, 0.5 normal):
    // linear, as on Linux.
    [[nodiscard]] static long sapiRate(double rate);
    // SAPI's volume (0 to 100) for the app's volume (0 to 1).
    [[nodiscard]] static unsigned short sapiVolume(double volume);
    // One error text: what failed, the system's words for the result code, and the code.
    [[nodiscard]] static QString errorText(const QString &what, long result);

private:
    struct Voice
    {
        ISpObjectToken *token = nullptr; // owned: released with the engine
        QStringList languages;
    };

    void _listVoices(const wchar_t *category);
    // The tokens of a category, each handed to `each` (which releases it) until it says stop.
    static void _forEachToken(const wchar_t *category, const std::function<bool(ISpObjectToken *)> &each);
    [[nodiscard]] static QString _tokenName(ISpObjectToken *token);
    [[nodiscard]] SpeechAnswer _unavailable() const;
    // Success, or the failure `what` with SAPI's result code.
    [[nodiscard]] static SpeechAnswer _answer(long result, const QString &what);

    bool _comReady = false;
    ISpVoice *_voice = nullptr;
    long _created = 0; // the result of creating the voice, for the error text
    QList<Voice> _voices;
    QString _localeTag; // the language set last
};

} // namespace orvanel
