/*
 * Speaks one cue at a time by sending requests to a speech host it owns, and passes the outcome
 * back through a callback. configure() only stores settings; say() first tells the host what
 * differs and then tries to speak, which waits until it is known whether the engine speaks the
 * language. The host's answer, an unspoken language and the time limit all end a cue through
 * _finish(), while cut() drops it silently. Since the host never answers inside the call that
 * asks, _tell() can record the settings as told before a failure clears that record.
 */
#include "hostedcuevoice.h"

#include "clock.h"
#include "console.h"
#include "speechengine.h"
#include "speechhostlauncher.h"
#include "speechprotocol.h"

#include <QMetaObject>

namespace orvanel {

namespace {

class QuietConsole final : public Console
{
public:
    void writeLine(const QString &) override {}
};

} // namespace

HostedCueVoice::HostedCueVoice(Clock &clock, Console &console, std::unique_ptr<SpeechHostLauncher> launcher,
                               SpeechHostTiming timing)
    : _clock(clock), _console(console), _quiet(std::make_unique<QuietConsole>()),
      _host(clock, *_quiet, std::move(launcher), timing, HostedTextToSpeechFactory::Start::OnFirstRequest)
{
}

// Defined here because the header only forward-declares Timer, whose unique_ptr needs the full
// type to be destroyed. Members go in reverse order, so the timer and the cue are gone before the
// host.
HostedCueVoice::~HostedCueVoice() = default;

CueVoice::Output HostedCueVoice::defaultOutput()
{
    return {QString(), QStringLiteral("Default output")};
}

void HostedCueVoice::configure(const CueVoiceSettings &settings)
{
    _settings = settings;
}

void HostedCueVoice::say(const QString &text, Finished finished)
{
    // The earlier cue's callback is dropped uncalled, so its caller hears nothing more about it.
    cut();
    _cue = std::make_unique<QObject>();
    _cueText = text;
    _finished = std::move(finished);
    _tell();
    // Started before the cue is sent, so the limit also covers the host's start and the wait for
    // the language answer.
    _bound = _clock.startSingleShot(longestCue, [this] {
        _finish(QStringLiteral("a cue was not spoken to its end within %1 seconds")
                    .arg(longestCue.count() / 1000));
    });
    _speakCue();
}

void HostedCueVoice::cut()
{
    // The host withdraws the cue with its context: it is never spoken, or its words stop.
    _cue.reset();
    _finished = {};
    _cueSent = false;
    _bound.reset();
}

void HostedCueVoice::voices(const QString &localeTag, const QObject *context,
                            std::function<void(const QStringList &)> done)
{
    _host.request({0, QStringLiteral("voices"), localeTag, 0}, context,
                  [done = std::move(done)](const SpeechAnswer &answer) {
                      // A failure looks the same to the caller as an engine without voices: an
                      // empty list.
                      if (done)
                          done(answer.failed ? QStringList() : answer.languages.value_or(QStringList()));
                  });
}

void HostedCueVoice::outputs(const QObject *context, std::function<void(const QList<Output> &)> done)
{
    _host.request({0, QStringLiteral("outputs"), {}, 0}, context,
                  [done = std::move(done)](const SpeechAnswer &answer) {
                      QList<Output> outputs;
                      if (!answer.failed) {
                          for (const QString &entry : answer.languages.value_or(QStringList())) {
                              const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
                              // "a1\tSpeakers" becomes id "a1" and name "Speakers"; a tab in front
                              // gives the empty id that marks the default output, and an entry
                              // without a tab is skipped.
                              if (tab >= 0)
                                  outputs.append({entry.left(tab), entry.mid(tab + 1)});
                          }
                      }
                      // Whatever the engine says, the default output is always there to choose.
                      if (outputs.isEmpty() || !outputs.first().id.isEmpty())
                          outputs.prepend(defaultOutput());
                      if (done)
                          done(outputs);
                  });
}

// Only what changed since the host was last told; a failure that may pass (no host yet, an
// engine error) has everything told again with the next cue.
void HostedCueVoice::_tell()
{
    if (_told == _settings)
        return;
    const CueVoiceSettings &s = _settings;
    // With only the rate changed, just setRate goes out; with only the language changed, the
    // language is asked about and set, and a chosen voice is sent again.
    const bool newLanguage = !_told || _told->localeTag != s.localeTag;
    if (newLanguage) {
        const quint64 asking = ++_languageAsked;
        _languageSpoken.reset();
        _host.request({0, QStringLiteral("languages"), {}, 0}, &_receiver,
                      [this, asking, tag = s.localeTag](const SpeechAnswer &answer) {
                          // If the language changed twice, the answer to the first asking must not
                          // decide for the second.
                          if (asking != _languageAsked)
                              return;
                          if (answer.failed) {
                              // Clearing this makes the next cue ask again, while the false below
                              // lets the present cue end with the engine's error.
                              _told.reset();
                              _languageSpoken = false;
                              _languageError = answer.error;
                          } else {
                              _languageSpoken = answer.languages && answer.languages->contains(tag);
                              _languageError = QStringLiteral("the speech engine does not speak %1").arg(tag);
                          }
                          _speakCue();
                      });
        _send(QStringLiteral("setLanguage"), s.localeTag);
    }
    if (!_told || _told->rate != s.rate)
        _send(QStringLiteral("setRate"), {}, s.rate);
    if (!_told || _told->volume != s.volume)
        _send(QStringLiteral("setVolume"), {}, s.volume);
    // A new language brings its own standard voice: the chosen one is set again after it.
    if ((!_told && !s.voice.isEmpty()) ||
        (_told && (_told->voice != s.voice || (newLanguage && !s.voice.isEmpty()))))
        _send(QStringLiteral("setVoice"), s.voice);
    if ((!_told && !s.output.isEmpty()) || (_told && _told->output != s.output))
        _send(QStringLiteral("setOutput"), s.output);
    _told = _settings;
}

void HostedCueVoice::_send(const QString &operation, const QString &text, double number)
{
    _host.request(
        {0, operation, text, number}, &_receiver, [this, operation, text](const SpeechAnswer &answer) {
            if (!answer.failed)
                return;
            if (operation == QLatin1String("setVoice")) {
                // A voice that has gone (uninstalled, another machine): the standard voice speaks.
                if (_voiceReported != text)
                    _console.writeLine(QStringLiteral("Cue voice: %1 The standard voice speaks the cues.")
                                           .arg(answer.error));
                // Remembered so that the same missing voice is not reported at each retelling.
                // _told stays, so this failure alone causes no retry.
                _voiceReported = text;
            } else if (operation == QLatin1String("setOutput")) {
                if (_outputReported != text)
                    _console.writeLine(
                        QStringLiteral("Cue voice: %1 The cues go to the default output.").arg(answer.error));
                _outputReported = text;
            } else {
                _told.reset();
            }
        });
}

void HostedCueVoice::_speakCue()
{
    // The last test asks whether the answer is known, not whether it is yes. Both say() and the
    // language answer come here, and _cueSent keeps the cue from going out twice.
    if (!_cue || _cueSent || !_languageSpoken)
        return;
    _cueSent = true;
    if (!*_languageSpoken) {
        // Queued so that the callback never runs inside say(); with the cue as context, cutting it
        // first discards the call.
        QMetaObject::invokeMethod(
            _cue.get(), [this, error = _languageError] { _finish(error); }, Qt::QueuedConnection);
        return;
    }
    _host.request({0, QStringLiteral("speakToEnd"), _cueText, 0}, _cue.get(),
                  [this](const SpeechAnswer &answer) { _finish(answer.failed ? answer.error : QString()); });
}

void HostedCueVoice::_finish(const QString &error)
{
    if (!_cue)
        return;
    // Taken out before cut() clears it, and called last because the callback may start another
    // cue.
    Finished finished = std::move(_finished);
    cut();
    if (!error.isEmpty())
        _report(error);
    if (finished)
        finished(error);
}

void HostedCueVoice::_report(const QString &error)
{
    if (_reported)
        return;
    _reported = true;
    _console.writeLine(QStringLiteral("The cue voice could not speak: %1").arg(error));
}

} // namespace orvanel
