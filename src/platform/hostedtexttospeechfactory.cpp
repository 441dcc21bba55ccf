#include "hostedtexttospeechfactory.h"

#include "clock.h"
#include "console.h"
#include "speechhostlauncher.h"
#include "speechprotocol.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <deque>
#include <optional>

namespace orvanel {

namespace {

QString seconds(std::chrono::milliseconds time)
{
    return QString::number(static_cast<double>(time.count()) / 1000.0);
}

} // namespace

class HostedTextToSpeechFactory::Core
{
public:
    using Reply = std::function<void(const SpeechAnswer &)>;

    Core(Clock &clock, Console &console, std::unique_ptr<SpeechHostLauncher> launcher, SpeechHostTiming timing)
        : _clock(clock), _console(console), _launcher(std::move(launcher)), _timing(timing),
          _backOff(timing.firstRestart)
    {
    }
    // Ends the host; unanswered requests end unanswered, as the app does.
    ~Core() = default;
    Core(const Core &) = delete;
    Core &operator=(const Core &) = delete;

    void launch()
    {
        _restart.reset();
        const quint64 generation = ++_generation;
        _state = HostState::Starting;
        _host = _launcher->start([this, generation](const QByteArray &line) { _onLine(generation, line); },
                                 [this, generation](const QString &why) { _onEnded(generation, why); });
        _deadline = _clock.startSingleShot(_timing.startDeadline, [this] {
            _giveUp(QStringLiteral("it did not start within %1 seconds").arg(seconds(_timing.startDeadline)));
        });
    }

    void request(SpeechRequest request, const QObject *context, Reply reply)
    {
        request.id = _nextId++;
        Call call{std::move(request), QPointer<const QObject>(context), std::move(reply), false, {}};
        if (_wedged && _waiting.size() >= static_cast<size_t>(wedgedWaitingLimit)) {
            _failLater(std::move(call), QStringLiteral("the speech service has not answered for %1 seconds; "
                                                       "this request was not queued")
                                            .arg(seconds(_timing.wedgedAfter)));
            return;
        }
        const quint64 id = call.request.id;
        call.expiry = _clock.startSingleShot(_timing.wedgedAfter, [this, id] { _expire(id); });
        _waiting.push_back(std::move(call));
        // No host, whether it is backing off or could not start: this request is worth a try now.
        if (_state == HostState::Down)
            launch();
        _sendNext();
        _watchSilence();
    }

    // Once per host: a host started later is asked again when it is ready. A host that could
    // not start is not tried again for it; the next word does that.
    void prepare()
    {
        _prepareWanted = true;
        if (_state == HostState::Up && _preparedBy != _generation) {
            _queuePrepare(false);
            _sendNext();
            _watchSilence();
        }
    }

private:
    struct Call
    {
        SpeechRequest request;
        QPointer<const QObject> context;
        Reply reply;
        bool internal = false; // the factory's own (a setting told again, a preparation): no one waits for it
        std::shared_ptr<Timer> expiry;
    };

    enum class HostState { Down, Starting, Up, Ending };

    void _queuePrepare(bool first)
    {
        _preparedBy = _generation;
        Call call{{_nextId++, QStringLiteral("prepare"), {}, 0}, {}, {}, true, {}};
        if (first)
            _waiting.push_front(std::move(call));
        else
            _waiting.push_back(std::move(call));
    }

    void _sendNext()
    {
        if (_state != HostState::Up || _inFlight)
            return;
        // A request whose context has gone has no one left to tell: the engine need not hear it.
        while (!_waiting.empty() && !_waiting.front().internal && !_waiting.front().context)
            _waiting.pop_front();
        if (_waiting.empty())
            return;
        _inFlight = std::move(_waiting.front());
        _waiting.pop_front();
        _inFlight->expiry.reset();
        _host->send(speechprotocol::encodeRequest(_inFlight->request));
        // From now on the request is the host's: a screen that gives it up (its context goes,
        // as when the screen has reported it failed) must have it withdrawn there, or its words
        // could still be heard.
        if (const QObject *context = _inFlight->context.data()) {
            const quint64 id = _inFlight->request.id;
            _withdrawal = QObject::connect(context, &QObject::destroyed, &_receiver, [this, id] { _withdraw(id); });
        }
        _deadline = _clock.startSingleShot(_timing.answerDeadline, [this] {
            _giveUp(QStringLiteral("it did not answer within %1 seconds").arg(seconds(_timing.answerDeadline)));
        });
    }

    void _onLine(quint64 generation, const QByteArray &line)
    {
        if (generation != _generation)
            return;
        if (_state == HostState::Starting) {
            if (speechprotocol::isReadyLine(line)) {
                _state = HostState::Up;
                _wasReady = true;
                _unavailable.clear();
                _deadline.reset();
                _replaySettings();
                _sendNext();
            }
            return;
        }
        if (_state != HostState::Up || !_inFlight || speechprotocol::isReadyLine(line))
            return;
        const std::optional<SpeechReply> reply = speechprotocol::decodeReply(line);
        // Answers come in order: one with another id belongs to a request already given up.
        if (reply && reply->id != _inFlight->request.id)
            return;
        Call call = _takeInFlight();
        _deadline.reset();
        SpeechAnswer answer;
        if (reply) {
            answer = reply->answer;
            _heard();
            if (!answer.failed) {
                _backOff = _timing.firstRestart;
                _idleRestarts = 0;
                _remember(call.request);
            }
        } else {
            answer = SpeechAnswer::failure(QStringLiteral("the speech service answered something unreadable"));
        }
        _deliver(call, answer);
        _sendNext();
        _watchSilence();
    }

    void _onEnded(quint64 generation, const QString &why)
    {
        if (generation != _generation)
            return;
        const QString reason = _giveUpReason.isEmpty() ? why : _giveUpReason;
        const bool wasReady = _wasReady;
        _giveUpReason.clear();
        _wasReady = false;
        _host.reset();
        _state = HostState::Down;
        _deadline.reset();
        // Settings are told again to the next host when it is ready, from what was remembered.
        std::erase_if(_waiting, [](const Call &c) { return c.internal; });
        if (_inFlight) {
            Call call = _takeInFlight();
            _deliver(call, SpeechAnswer::failure(
                               QStringLiteral("the speech service stopped (%1); it is being started again").arg(reason)));
        }
        if (!wasReady) {
            // Known now, and no wait makes it better: every waiting request hears why, the
            // console once, and the next request tries again.
            _reportUnavailable(reason);
            std::deque<Call> waiting;
            waiting.swap(_waiting);
            for (Call &call : waiting)
                _failLater(std::move(call), QStringLiteral("the speech service could not be started (%1)").arg(reason));
        } else if (!_waiting.empty() || _idleRestarts < idleRestartLimit) {
            if (_waiting.empty())
                ++_idleRestarts;
            _restart = _clock.startSingleShot(_backOff, [this] { launch(); });
        }
        _backOff = std::min(_backOff * 2, _timing.longestRestart);
    }

    Call _takeInFlight()
    {
        QObject::disconnect(_withdrawal);
        Call call = std::move(*_inFlight);
        _inFlight.reset();
        return call;
    }

    // The host takes the request back: it drops it if the engine has not had it yet, and
    // otherwise stops its words. Its answer still comes, and goes to no one.
    void _withdraw(quint64 id)
    {
        if (_host && _state == HostState::Up && _inFlight && _inFlight->request.id == id)
            _host->send(speechprotocol::encodeWithdrawal(id));
    }

    // The host is broken or blocked: it is ended, and its end handled as any other.
    void _giveUp(const QString &why)
    {
        if (!_host || _state == HostState::Ending)
            return;
        _giveUpReason = why;
        _state = HostState::Ending;
        _deadline.reset();
        _host->kill();
    }

    // A request that could not be sent in the screens' watchdog time has been reported as failed
    // there: it fails here too, and is never sent.
    void _expire(quint64 id)
    {
        const auto it = std::find_if(_waiting.begin(), _waiting.end(), [id](const Call &c) { return c.request.id == id; });
        if (it == _waiting.end())
            return;
        Call call = std::move(*it);
        _waiting.erase(it);
        const QString why = _state == HostState::Up ? QStringLiteral("the requests before it were not answered")
                                                    : QStringLiteral("the speech service was not ready");
        _deliver(call, SpeechAnswer::failure(
                           QStringLiteral("not sent within %1 seconds: %2").arg(seconds(_timing.wedgedAfter), why)));
    }

    void _reportUnavailable(const QString &reason)
    {
        if (reason == _unavailable)
            return;
        _unavailable = reason;
        _console.writeLine(QStringLiteral("Speech is unavailable: ") + reason);
    }

    // The settings the engine holds, so that a new host can be told them.
    void _remember(const SpeechRequest &request)
    {
        if (std::optional<SpeechRequest> *setting = _settingOf(request))
            *setting = request;
    }

    std::optional<SpeechRequest> *_settingOf(const SpeechRequest &request)
    {
        if (request.operation == QLatin1String("setLanguage"))
            return &_language;
        if (request.operation == QLatin1String("setRate"))
            return &_rate;
        if (request.operation == QLatin1String("setVolume"))
            return &_volume;
        if (request.operation == QLatin1String("setVoice"))
            return &_voice;
        if (request.operation == QLatin1String("setOutput"))
            return &_output;
        return nullptr;
    }

    // Before anything else reaches a new host: the language, rate and volume the last one had,
    // and its preparation if a screen asked for one.
    void _replaySettings()
    {
        if (_prepareWanted)
            _queuePrepare(true);
        for (const std::optional<SpeechRequest> *setting :
             {&_output, &_voice, &_volume, &_rate, &_language}) {
            if (!*setting)
                continue;
            SpeechRequest again = **setting;
            again.id = _nextId++;
            _waiting.push_front(Call{std::move(again), {}, {}, true, {}});
        }
    }

    // The engine answered: it is alive, whatever it said.
    void _heard()
    {
        _wedged = false;
        _silence.reset();
    }

    void _watchSilence()
    {
        const bool waiting = _inFlight || !_waiting.empty();
        if (waiting && !(_silence && _silence->isActive()))
            _silence = _clock.startSingleShot(_timing.wedgedAfter, [this] { _wedged = true; });
    }

    static void _deliver(const Call &call, const SpeechAnswer &answer)
    {
        if (call.context && call.reply)
            call.reply(answer);
    }

    // Answers never come inside the call that asked.
    void _failLater(Call call, const QString &error)
    {
        call.expiry.reset();
        QMetaObject::invokeMethod(
            &_receiver,
            [call = std::move(call), error] { _deliver(call, SpeechAnswer::failure(error)); },
            Qt::QueuedConnection);
    }

    Clock &_clock;
    Console &_console;
    std::unique_ptr<SpeechHostLauncher> _launcher;
    const SpeechHostTiming _timing;
    QObject _receiver;
    std::deque<Call> _waiting;
    std::optional<Call> _inFlight;
    quint64 _nextId = 1;
    quint64 _generation = 0;
    HostState _state = HostState::Down;
    bool _wasReady = false;
    QString _giveUpReason;
    QString _unavailable; // the reason last written to the console, until a host is ready
    std::chrono::milliseconds _backOff;
    int _idleRestarts = 0;
    bool _wedged = false;
    std::optional<SpeechRequest> _language;
    std::optional<SpeechRequest> _rate;
    std::optional<SpeechRequest> _volume;
    std::optional<SpeechRequest> _voice;
    std::optional<SpeechRequest> _output;
    bool _prepareWanted = false;
    quint64 _preparedBy = 0; // the host generation asked to prepare
    QMetaObject::Connection _withdrawal; // the request in flight's context, watched
    std::unique_ptr<Timer> _restart;
    std::unique_ptr<Timer> _deadline;
    std::unique_ptr<Timer> _silence;
    // Last, so that the host ends before anything it could report to.
    std::unique_ptr<SpeechHostConnection> _host;
};

namespace {

class HostedSpeechHandle final : public TextToSpeech
{
public:
    explicit HostedSpeechHandle(std::weak_ptr<HostedTextToSpeechFactory::Core> core) : _core(std::move(core)) {}

    void setLanguage(const QString &localeTag, const QObject *context, Done done, Failed failed) override
    {
        _call({0, QStringLiteral("setLanguage"), localeTag, 0}, context, std::move(done), std::move(failed));
    }

    void getLanguages(const QObject *context, Languages done, Failed failed) override
    {
        if (auto core = _core.lock()) {
            core->request({0, QStringLiteral("languages"), {}, 0}, context,
                          [done = std::move(done), failed = std::move(failed)](const SpeechAnswer &a) {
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
        _call({0, QStringLiteral("setRate"), {}, rate}, context, std::move(done), std::move(failed));
    }

    void setVolume(double volume, const QObject *context, Done done, Failed failed) override
    {
        _call({0, QStringLiteral("setVolume"), {}, volume}, context, std::move(done), std::move(failed));
    }

    void speak(const QString &text, const QObject *context, Done done, Failed failed) override
    {
        _call({0, QStringLiteral("speak"), text, 0}, context, std::move(done), std::move(failed));
    }

private:
    void _call(SpeechRequest request, const QObject *context, Done done, Failed failed)
    {
        if (auto core = _core.lock()) {
            core->request(std::move(request), context,
                          [done = std::move(done), failed = std::move(failed)](const SpeechAnswer &a) {
                              if (a.failed) {
                                  if (failed)
                                      failed(a.error);
                              } else if (done) {
                                  done();
                              }
                          });
        }
    }

    std::weak_ptr<HostedTextToSpeechFactory::Core> _core;
};

} // namespace

HostedTextToSpeechFactory::HostedTextToSpeechFactory(Clock &clock, Console &console,
                                                     std::unique_ptr<SpeechHostLauncher> launcher,
                                                     SpeechHostTiming timing, Start start)
    : _core(std::make_shared<Core>(clock, console, std::move(launcher), timing))
{
    if (start == Start::AtOnce)
        _core->launch();
}

HostedTextToSpeechFactory::~HostedTextToSpeechFactory() = default;

std::unique_ptr<TextToSpeech> HostedTextToSpeechFactory::create()
{
    return std::make_unique<HostedSpeechHandle>(_core);
}

void HostedTextToSpeechFactory::prepareToSpeak()
{
    _core->prepare();
}

void HostedTextToSpeechFactory::request(const SpeechRequest &request, const QObject *context,
                                        std::function<void(const SpeechAnswer &)> answer)
{
    _core->request(request, context, std::move(answer));
}

void HostedTextToSpeechFactory::voiceName(const QObject *context, std::function<void(const QString &)> done)
{
    _core->request({0, QStringLiteral("voiceName"), {}, 0}, context, [done = std::move(done)](const SpeechAnswer &a) {
        if (!a.failed && done)
            done(a.text);
    });
}

} // namespace orvanel
