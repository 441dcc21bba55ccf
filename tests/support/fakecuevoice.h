#pragma once

#include "cuevoice.h"
#include "manualclock.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>

namespace orvanel::test {

// A cue voice on the manual clock: each cue takes `cueLength` to say, then ends (or fails with
// `error`), unless cut first. What happened is kept in `events` with the clock's time in ms:
// "2000 say Xylophone", "2400 end Xylophone", "3000 cut Settings" (a cue cut while being said),
// "2400 fail Xylophone".
class FakeCueVoice final : public CueVoice
{
public:
    explicit FakeCueVoice(ManualClock &clock) : _clock(clock) {}

    void configure(const CueVoiceSettings &s) override { configured.append(s); }

    void say(const QString &text, Finished finished) override
    {
        _stop(QStringLiteral("cut"));
        said.append(text);
        saidWith.append(configured.isEmpty() ? CueVoiceSettings{} : configured.last());
        _log(QStringLiteral("say ") + text);
        _text = text;
        if (neverEnds)
            return;
        _timer = _clock.startSingleShot(cueLength, [this, finished] {
            _timer.reset();
            const QString what = _text;
            _text.clear();
            _log((error.isEmpty() ? QStringLiteral("end ") : QStringLiteral("fail ")) + what);
            finished(error);
        });
    }

    void cut() override { _stop(QStringLiteral("cut")); }

    void voices(const QString &localeTag, const QObject *context,
                std::function<void(const QStringList &)> done) override
    {
        askedVoicesFor.append(localeTag);
        const QPointer<const QObject> guard(context);
        _answers.push_back(_clock.startSingleShot(std::chrono::milliseconds(1), [=, this] {
            if (guard)
                done(voiceNames);
        }));
    }

    void outputs(const QObject *context, std::function<void(const QList<Output> &)> done) override
    {
        const QPointer<const QObject> guard(context);
        _answers.push_back(_clock.startSingleShot(std::chrono::milliseconds(1), [=, this] {
            if (guard)
                done(outputList);
        }));
    }

    [[nodiscard]] bool isSpeaking() const { return !_text.isEmpty(); }

    std::chrono::milliseconds cueLength{500};
    QString error;          // every cue fails with it
    bool neverEnds = false; // cues are never finished (an engine gone quiet)
    QStringList events;
    QStringList said;
    QList<CueVoiceSettings> saidWith;
    QList<CueVoiceSettings> configured;
    QStringList voiceNames;
    QList<Output> outputList;
    QStringList askedVoicesFor;

private:
    void _stop(const QString &what)
    {
        if (_text.isEmpty())
            return;
        _log(what + QLatin1Char(' ') + _text);
        _text.clear();
        _timer.reset();
    }
    void _log(const QString &line)
    {
        events.append(QString::number(_clock.now().count()) + QLatin1Char(' ') + line);
    }

    ManualClock &_clock;
    std::unique_ptr<Timer> _timer;
    QString _text;
    std::vector<std::unique_ptr<Timer>> _answers;
};

} // namespace orvanel::test
