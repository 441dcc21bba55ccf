#include "qttexttospeechfactory.h"

#include "allocator.h"
#include "speechdvoices.h"
#include "voicechoice.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <QTextToSpeech>
#include <QThread>
#include <QVoice>
#include <QWaitCondition>

#include <algorithm>
#include <optional>
#include <thread>

namespace orvanel {

namespace {

// What the worker sends back for one call.
struct Answer
{
    bool failed = false;
    QString error;
    std::optional<QStringList> languages;
    QString text;

    static Answer failure(const QString &error) { return {true, error, std::nullopt, {}}; }
};

// The engine and what is known about it. Lives on, and is touched only by, the worker thread.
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

class Engine
{
public:
    void start(const QString &name)
    {
        _name = name;
        _create();
    }

    void stop()
    {
        delete _tts;
        _tts = nullptr;
    }

    Answer setLanguage(const QString &tag)
    {
        _revive();
        _raised = QTextToSpeech::ErrorReason::NoError;
        const QLocale locale(QString(tag).replace(QLatin1Char('-'), QLatin1Char('_')));
        // Passed on even when the engine does not know it: the caller checks the list.
        _tts->setLocale(locale);
        if (_raised == QTextToSpeech::ErrorReason::Initialization || _unusable())
            return Answer::failure(_errorText());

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
        const QString chosen = chooseVoice(names, _voiceLanguages(), tag);
        if (!chosen.isEmpty() && chosen != _tts->voice().name())
            _tts->setVoice(voices.at(names.indexOf(chosen)));
        return {};
    }

    Answer languages()
    {
        _revive();
        if (_unusable())
            return {};
        QStringList tags;
        for (const QLocale &locale : _tts->availableLocales()) {
            if (locale == QLocale::c())
                continue;
            tags.append(locale.name().replace(QLatin1Char('_'), QLatin1Char('-')));
        }
        std::sort(tags.begin(), tags.end());
        tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
        Answer answer;
        if (!tags.isEmpty())
            answer.languages = tags;
        return answer;
    }

    Answer setRate(double rate)
    {
        return _setting([this, rate] { _tts->setRate(QtTextToSpeechFactory::qtRate(rate)); });
    }

    Answer setVolume(double volume)
    {
        return _setting([this, volume] { _tts->setVolume(std::clamp(volume, 0.0, 1.0)); });
    }

    Answer speak(const QString &text)
    {
        _revive();
        if (text.trimmed().isEmpty())
            return Answer::failure(QStringLiteral("There is no text to speak."));
        _raised = QTextToSpeech::ErrorReason::NoError;
        _tts->say(text);
        if (_raised != QTextToSpeech::ErrorReason::NoError || _unusable())
            return Answer::failure(_errorText());
        return {};
    }

    Answer voiceName() const
    {
        Answer answer;
        answer.text = _tts ? _tts->voice().name() : QString();
        return answer;
    }

private:
    void _create()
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

    // An engine that could not reach its speech service (not started yet, or gone) is built
    // again at the next request, at most every few seconds.
    void _revive()
    {
        if (!_unusable() || (_attempt.isValid() && _attempt.elapsed() < retryAfterMs))
            return;
        delete _tts;
        _tts = nullptr;
        _create();
    }

    static constexpr qint64 retryAfterMs = 3000;

    // The engine could not be set up (no such engine, no speech service).
    [[nodiscard]] bool _unusable() const
    {
        return !_tts || (_tts->state() == QTextToSpeech::Error &&
                         _tts->errorReason() == QTextToSpeech::ErrorReason::Initialization);
    }

    [[nodiscard]] QString _errorText() const
    {
        if (_raised != QTextToSpeech::ErrorReason::NoError && !_raisedText.isEmpty())
            return _raisedText;
        if (_tts && !_tts->errorString().isEmpty())
            return _tts->errorString();
        return QStringLiteral("The text-to-speech engine is not available.");
    }

    template<typename Change>
    Answer _setting(Change change)
    {
        _raised = QTextToSpeech::ErrorReason::NoError;
        change();
        if (_raised != QTextToSpeech::ErrorReason::NoError || _unusable())
            return Answer::failure(_errorText());
        return {};
    }

    // speech-dispatcher's own language code of every voice, once it could be reached.
    const QHash<QString, QString> &_voiceLanguages()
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

    QString _name;
    QElapsedTimer _attempt;
    QTextToSpeech *_tts = nullptr;
    std::shared_ptr<VoiceProbe> _probe;
    QHash<QString, QString> _languages;
    bool _probed = false;
    QTextToSpeech::ErrorReason _raised = QTextToSpeech::ErrorReason::NoError;
    QString _raisedText;
};

// Shared by the factory and the worker: the worker posts answers only while the UI side is
// there to take them.
struct Mailbox
{
    QMutex mutex;
    QtTextToSpeechFactory::Core *core = nullptr;
};

} // namespace

class QtTextToSpeechFactory::Core
{
public:
    using Job = std::function<Answer(Engine &)>;
    using Reply = std::function<void(const Answer &)>;

    explicit Core(const QString &engineName)
        : _thread(new QThread), _workerContext(new QObject), _engine(new Engine),
          _mailbox(std::make_shared<Mailbox>())
    {
        _mailbox->core = this;
        _thread->setObjectName(QStringLiteral("speech"));
        _workerContext->moveToThread(_thread);
        QObject::connect(_thread, &QThread::finished, _workerContext, &QObject::deleteLater);
        _thread->start();
        Engine *engine = _engine;
        QMetaObject::invokeMethod(
            _workerContext, [engine, engineName] { engine->start(engineName); }, Qt::QueuedConnection);
    }

    ~Core()
    {
        _pending.clear();
        {
            QMutexLocker lock(&_mailbox->mutex);
            _mailbox->core = nullptr;
        }
        Engine *engine = _engine;
        QMetaObject::invokeMethod(
            _workerContext,
            [engine] {
                engine->stop();
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
        // Normally quick; a call stuck in a wedged speech service must not hold up the exit, so
        // the thread and its engine are then left to the end of the process.
        if (_thread->wait(QDeadlineTimer(5000))) {
            delete _thread;
            delete _engine;
        }
    }
    Core(const Core &) = delete;
    Core &operator=(const Core &) = delete;

    void request(const QObject *context, Job job, Reply reply)
    {
        const quint64 id = _nextId++;
        _pending.insert(id, {QPointer<const QObject>(context), std::move(reply)});
        Engine *engine = _engine;
        std::shared_ptr<Mailbox> mailbox = _mailbox;
        QMetaObject::invokeMethod(
            _workerContext,
            [engine, mailbox, id, job = std::move(job)] {
                Answer answer = job(*engine);
                QMutexLocker lock(&mailbox->mutex);
                if (Core *core = mailbox->core) {
                    QMetaObject::invokeMethod(
                        &core->_receiver, [core, id, answer] { core->_complete(id, answer); },
                        Qt::QueuedConnection);
                }
            },
            Qt::QueuedConnection);
    }

private:
    struct Pending
    {
        QPointer<const QObject> context;
        Reply reply;
    };

    void _complete(quint64 id, const Answer &answer)
    {
        const auto it = _pending.find(id);
        if (it == _pending.end())
            return;
        const Pending pending = *it;
        _pending.erase(it);
        if (pending.context && pending.reply)
            pending.reply(answer);
    }

    QThread *_thread;
    QObject *_workerContext; // on the worker thread
    Engine *_engine;         // used on the worker thread only
    std::shared_ptr<Mailbox> _mailbox;
    QObject _receiver; // on the UI thread
    QHash<quint64, Pending> _pending;
    quint64 _nextId = 0;
};

namespace {

class QtSpeechHandle final : public TextToSpeech
{
public:
    explicit QtSpeechHandle(std::weak_ptr<QtTextToSpeechFactory::Core> core) : _core(std::move(core)) {}

    void setLanguage(const QString &localeTag, const QObject *context, Done done, Failed failed) override
    {
        _call(context, [localeTag](Engine &e) { return e.setLanguage(localeTag); }, std::move(done),
              std::move(failed));
    }

    void getLanguages(const QObject *context, Languages done, Failed failed) override
    {
        if (auto core = _core.lock()) {
            core->request(context, [](Engine &e) { return e.languages(); },
                          [done = std::move(done), failed = std::move(failed)](const Answer &a) {
                              if (a.failed) {
                                  if (failed)
                                      failed(a.error);
                              } else if (done) {
                                  done(a.languages);
                              }
                          });
        }
    }

    void setSpeechRate(double rate, const QObject *context, Done done, Failed failed) override
    {
        _call(context, [rate](Engine &e) { return e.setRate(rate); }, std::move(done), std::move(failed));
    }

    void setVolume(double volume, const QObject *context, Done done, Failed failed) override
    {
        _call(context, [volume](Engine &e) { return e.setVolume(volume); }, std::move(done),
              std::move(failed));
    }

    void speak(const QString &text, const QObject *context, Done done, Failed failed) override
    {
        _call(context, [text](Engine &e) { return e.speak(text); }, std::move(done), std::move(failed));
    }

private:
    void _call(const QObject *context, QtTextToSpeechFactory::Core::Job job, Done done, Failed failed)
    {
        if (auto core = _core.lock()) {
            core->request(context, std::move(job),
                          [done = std::move(done), failed = std::move(failed)](const Answer &a) {
                              if (a.failed) {
                                  if (failed)
                                      failed(a.error);
                              } else if (done) {
                                  done();
                              }
                          });
        }
    }

    std::weak_ptr<QtTextToSpeechFactory::Core> _core;
};

} // namespace

QtTextToSpeechFactory::QtTextToSpeechFactory(const QString &engine)
    : _core(std::make_shared<Core>(engine))
{
}

QtTextToSpeechFactory::~QtTextToSpeechFactory() = default;

std::unique_ptr<TextToSpeech> QtTextToSpeechFactory::create()
{
    return std::make_unique<QtSpeechHandle>(_core);
}

void QtTextToSpeechFactory::voiceName(const QObject *context, std::function<void(const QString &)> done)
{
    _core->request(context, [](Engine &e) { return e.voiceName(); },
                   [done = std::move(done)](const Answer &a) {
                       if (done)
                           done(a.text);
                   });
}

QString QtTextToSpeechFactory::defaultEngine()
{
#ifdef Q_OS_LINUX
    return QStringLiteral("speechd");
#else
    return {};
#endif
}

double QtTextToSpeechFactory::qtRate(double rate)
{
    // Linear, with the app's 0.5 at Qt's 0: the engine's own normal pace, which espeak-ng and
    // SAPI both set slow enough to follow word by word.
    return std::clamp(rate * 2.0 - 1.0, -1.0, 1.0);
}

} // namespace orvanel
