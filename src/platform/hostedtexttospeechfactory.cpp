#include "hostedtexttospeechfactory.h"

#include "clock.h"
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

    Core(Clock &clock, std::unique_ptr<SpeechHostLauncher> launcher, SpeechHostTiming timing)
        : _clock(clock), _launcher(std::move(launcher)), _timing(timing), _backOff(timing.firstRestart)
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
        Call call{std::move(request), QPointer<const QObject>(context), std::move(reply)};
        if (_wedged && _waiting.size() >= static_cast<size_t>(wedgedWaitingLimit)) {
            _failLater(std::move(call), QStringLiteral("the speech service has not answered for %1 seconds; "
                                                       "this request was not queued")
                                            .arg(seconds(_timing.wedgedAfter)));
            return;
        }
        _waiting.push_back(std::move(call));
        _sendNext();
        _watchSilence();
    }

private:
    struct Call
    {
        SpeechRequest request;
        QPointer<const QObject> context;
        Reply reply;
    };

    enum class HostState { Down, Starting, Up, Ending };

    void _sendNext()
    {
        if (_state != HostState::Up || _inFlight || _waiting.empty())
            return;
        _inFlight = std::move(_waiting.front());
        _waiting.pop_front();
        _host->send(speechprotocol::encodeRequest(_inFlight->request));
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
                _deadline.reset();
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
        Call call = std::move(*_inFlight);
        _inFlight.reset();
        _deadline.reset();
        SpeechAnswer answer;
        if (reply) {
            answer = reply->answer;
            _heard();
            if (!answer.failed)
                _backOff = _timing.firstRestart;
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
        _giveUpReason.clear();
        _host.reset();
        _state = HostState::Down;
        _deadline.reset();
        _restart = _clock.startSingleShot(_backOff, [this] { launch(); });
        _backOff = std::min(_backOff * 2, _timing.longestRestart);
        if (_inFlight) {
            Call call = std::move(*_inFlight);
            _inFlight.reset();
            _deliver(call, SpeechAnswer::failure(
                               QStringLiteral("the speech service stopped (%1); it is being started again").arg(reason)));
        }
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
        QMetaObject::invokeMethod(
            &_receiver,
            [call = std::move(call), error] { _deliver(call, SpeechAnswer::failure(error)); },
            Qt::QueuedConnection);
    }

    Clock &_clock;
    std::unique_ptr<SpeechHostLauncher> _launcher;
    const SpeechHostTiming _timing;
    QObject _receiver;
    std::deque<Call> _waiting;
    std::optional<Call> _inFlight;
    quint64 _nextId = 1;
    quint64 _generation = 0;
    HostState _state = HostState::Down;
    QString _giveUpReason;
    std::chrono::milliseconds _backOff;
    bool _wedged = false;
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

HostedTextToSpeechFactory::HostedTextToSpeechFactory(Clock &clock, std::unique_ptr<SpeechHostLauncher> launcher,
                                                     SpeechHostTiming timing)
    : _core(std::make_shared<Core>(clock, std::move(launcher), timing))
{
    _core->launch();
}

HostedTextToSpeechFactory::~HostedTextToSpeechFactory() = default;

std::unique_ptr<TextToSpeech> HostedTextToSpeechFactory::create()
{
    return std::make_unique<HostedSpeechHandle>(_core);
}

void HostedTextToSpeechFactory::voiceName(const QObject *context, std::function<void(const QString &)> done)
{
    _core->request({0, QStringLiteral("voiceName"), {}, 0}, context, [done = std::move(done)](const SpeechAnswer &a) {
        if (!a.failed && done)
            done(a.text);
    });
}

} // namespace orvanel
