#include "qtspeechengine.h"

#include "allocator.h"
#include "speechdvoices.h"
#include "voicechoice.h"

#include <QDeadlineTimer>
#include <QLocale>
#include <QMutex>
#include <QVoice>
#include <QWaitCondition>

#include <algorithm>
#include <thread>

namespace orvanel {

// speech-dispatcher's language code of every voice (see chooseVoice). Listing them takes as long
// as building the engine, so it runs on a thread of its own; it starts once the engine has reached
// the speech service, so that the two never race to start the service.
class VoiceProbe
{
public:
    static std::shared_ptr<VoiceProbe> start()
    {
        auto probe = std::make_shared<VoiceProbe>();
        std::thread([probe] {
            QHash<QString, QString> languages = speechdVoiceLanguages();
            releaseFreedMemory(); // what parsing the list left behind
            QMutexLocker lock(&probe->_mutex);
            probe->_languages = std::move(languages);
            probe->_done = true;
            probe->_finished.wakeAll();
        }).detach(); // a wedged speech service must not hold up the exit
        return probe;
    }

    // The codes, or nothing if the listing has not finished within the deadline.
    QHash<QString, QString> wait(QDeadlineTimer deadline)
    {
        QMutexLocker lock(&_mutex);
        while (!_done) {
            if (!_finished.wait(&_mutex, deadline))
                return {};
        }
        return _languages;
    }

private:
    QMutex _mutex;
    QWaitCondition _finished;
    bool _done = false;
    QHash<QString, QString> _languages;
};

namespace {
constexpr qint64 retryAfterMs = 3000;
}

std::unique_ptr<SpeechEngine> createPlatformSpeechEngine()
{
    return std::make_unique<QtSpeechEngine>(QStringLiteral("speechd"));
}

QtSpeechEngine::QtSpeechEngine(const QString &engine) : _name(engine)
{
    _create();
}

QtSpeechEngine::~QtSpeechEngine()
{
    delete _tts;
}

SpeechAnswer QtSpeechEngine::setLanguage(const QString &localeTag)
{
    _revive();
    _raised = QTextToSpeech::ErrorReason::NoError;
    const QLocale locale(QString(localeTag).replace(QLatin1Char('-'), QLatin1Char('_')));
    // Passed on even when the engine does not know it: the caller checks the list.
    _tts->setLocale(locale);
    if (_raised == QTextToSpeech::ErrorReason::Initialization || _unusable())
        return SpeechAnswer::failure(_errorText());

    // Qt takes the first voice it files under the locale, which need not speak it (see
    // chooseVoice): choose among them explicitly.
    QList<QVoice> voices;
    QStringList names;
    for (const QVoice &voice : _tts->availableVoices()) {
        if (voice.locale().name() == locale.name()) {
            voices.append(voice);
            names.append(voice.name());
        }
    }
    const QString chosen = chooseVoice(names, _voiceLanguages(), localeTag);
    if (!chosen.isEmpty() && chosen != _tts->voice().name())
        _tts->setVoice(voices.at(names.indexOf(chosen)));
    return {};
}

SpeechAnswer QtSpeechEngine::languages()
{
    _revive();
    if (_unusable())
        return {}; // no list at all: the engine cannot tell
    // As the engine lists them, in its order and with its repetitions.
    SpeechAnswer answer;
    answer.languages = QStringList();
    for (const QLocale &locale : _tts->availableLocales()) {
        if (locale == QLocale::c())
            continue; // not a language: a voice that named none
        answer.languages->append(locale.name().replace(QLatin1Char('_'), QLatin1Char('-')));
    }
    return answer;
}

SpeechAnswer QtSpeechEngine::setRate(double rate)
{
    return _setting([this, rate] { _tts->setRate(qtRate(rate)); });
}

SpeechAnswer QtSpeechEngine::setVolume(double volume)
{
    return _setting([this, volume] { _tts->setVolume(std::clamp(volume, 0.0, 1.0)); });
}

SpeechAnswer QtSpeechEngine::speak(const QString &text)
{
    _revive();
    if (text.trimmed().isEmpty())
        return SpeechAnswer::failure(QStringLiteral("There is no text to speak."));
    _raised = QTextToSpeech::ErrorReason::NoError;
    _tts->say(text);
    if (_raised != QTextToSpeech::ErrorReason::NoError || _unusable())
        return SpeechAnswer::failure(_errorText());
    return {};
}

SpeechAnswer QtSpeechEngine::voiceName()
{
    SpeechAnswer answer;
    answer.text = _tts ? _tts->voice().name() : QString();
    return answer;
}

double QtSpeechEngine::qtRate(double rate)
{
    // Linear, with the app's 0.5 at Qt's 0: the engine's own normal pace, which espeak-ng sets
    // slow enough to follow word by word.
    return std::clamp(rate * 2.0 - 1.0, -1.0, 1.0);
}

void QtSpeechEngine::_create()
{
    _attempt.start();
    _tts = _name.isEmpty() ? new QTextToSpeech : new QTextToSpeech(_name);
    QObject::connect(_tts, &QTextToSpeech::errorOccurred, _tts,
                     [this](QTextToSpeech::ErrorReason reason, const QString &error) {
                         _raised = reason;
                         _raisedText = error;
                     });
    // Building it parsed every voice the service has and freed most of that again.
    releaseFreedMemory();
    if (_name == QLatin1String("speechd") && !_probe && !_probed && !_unusable())
        _probe = VoiceProbe::start();
}

void QtSpeechEngine::_revive()
{
    if (!_unusable() || (_attempt.isValid() && _attempt.elapsed() < retryAfterMs))
        return;
    delete _tts;
    _tts = nullptr;
    _create();
}

bool QtSpeechEngine::_unusable() const
{
    return !_tts || (_tts->state() == QTextToSpeech::Error &&
                     _tts->errorReason() == QTextToSpeech::ErrorReason::Initialization);
}

QString QtSpeechEngine::_errorText() const
{
    if (_raised != QTextToSpeech::ErrorReason::NoError && !_raisedText.isEmpty())
        return _raisedText;
    if (_tts && !_tts->errorString().isEmpty())
        return _tts->errorString();
    return QStringLiteral("The text-to-speech engine is not available.");
}

template<typename Change>
SpeechAnswer QtSpeechEngine::_setting(Change change)
{
    _raised = QTextToSpeech::ErrorReason::NoError;
    change();
    if (_raised != QTextToSpeech::ErrorReason::NoError || _unusable())
        return SpeechAnswer::failure(_errorText());
    return {};
}

const QHash<QString, QString> &QtSpeechEngine::_voiceLanguages()
{
    if (_probed || _tts->engine() != QLatin1String("speechd"))
        return _languages;
    if (_probe) {
        _languages = _probe->wait(QDeadlineTimer(20000));
        _probe.reset();
    }
    // The service was not there at start: ask again now that the engine reached it.
    if (_languages.isEmpty())
        _languages = speechdVoiceLanguages();
    _probed = !_languages.isEmpty();
    return _languages;
}

} // namespace orvanel
