#pragma once

#include "cuevoice.h"
#include "hostedtexttospeechfactory.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace orvanel {

class Clock;
class Console;
class SpeechHostLauncher;
class Timer;
struct SpeechAnswer;

// The cue voice through a speech host of its own (orvanel-speech with "--role cues"), beside the
// one that speaks the person's words: its language, rate, volume, voice and output are that
// host's, and never reach the person's voice. The host starts with the first request (a cue, or
// the set-up window asking for voices or outputs): an app that never cues starts no second
// process.
//
// A cue ends when the engine says its words were spoken to their end. A new cue withdraws the
// one before (the host stops its words), so cues never queue behind stale ones. Settings are
// told to the host only when they changed since they were last told. A cue that fails (no host,
// an engine error, a language the engine does not speak, no end within `longestCue`) finishes
// with the reason; the first failure of a run is one console line, later ones are silent, so a
// broken engine costs one line, not one per tick.
class HostedCueVoice final : public CueVoice
{
public:
    // Longer than any cue takes to say: a cue whose end has not come by then finishes with an
    // error, so a highlight that waits for its cue never waits for ever.
    static constexpr std::chrono::milliseconds longestCue{10000};

    HostedCueVoice(Clock &clock, Console &console, std::unique_ptr<SpeechHostLauncher> launcher,
                   SpeechHostTiming timing = {});
    ~HostedCueVoice() override;
    HostedCueVoice(const HostedCueVoice &) = delete;
    HostedCueVoice &operator=(const HostedCueVoice &) = delete;

    void configure(const CueVoiceSettings &settings) override;
    void say(const QString &text, Finished finished) override;
    void cut() override;
    void voices(const QString &localeTag, const QObject *context,
                std::function<void(const QStringList &)> done) override;
    void outputs(const QObject *context, std::function<void(const QList<Output> &)> done) override;

    // The system's default output, as outputs() names it where the platform offers no other.
    [[nodiscard]] static Output defaultOutput();

private:
    void _tell();
    void _send(const QString &operation, const QString &text, double number = 0);
    void _speakCue();
    void _finish(const QString &error);
    void _report(const QString &line);

    Clock &_clock;
    Console &_console;
    // Silences the host machinery's own lines: the cue voice says its failure once itself.
    std::unique_ptr<Console> _quiet;
    HostedTextToSpeechFactory _host;
    // Lives as long as the voice: the settings told to the host answer to it.
    QObject _receiver;
    CueVoiceSettings _settings;
    std::optional<CueVoiceSettings> _told; // what the host was last told
    // Whether the engine speaks the told language: unknown while it is being asked.
    std::optional<bool> _languageSpoken;
    QString _languageError;     // why a cue cannot be spoken when it is not
    quint64 _languageAsked = 0; // which asking is the current one
    bool _reported = false;
    QString _voiceReported;
    QString _outputReported;

    // The cue under way: destroying its context withdraws it from the host.
    std::unique_ptr<QObject> _cue;
    QString _cueText;
    Finished _finished;
    bool _cueSent = false;
    std::unique_ptr<Timer> _bound;
};

} // namespace orvanel
