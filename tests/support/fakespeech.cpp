/*
 * Handles pass their calls to one shared FakeSpeech, which logs them and queues the answers.
 * enqueue() stores an answer, and answer() delivers the oldest, called by the test or from the
 * event loop. Handles keep a reference to the engine, so it must outlive them.
 */
#include "fakespeech.h"

#include <QMetaObject>

#include <algorithm>

namespace orvanel::test {

namespace {

class FakeHandle final : public TextToSpeech
{
public:
    explicit FakeHandle(FakeSpeech &engine) : _engine(engine) { ++_engine.handlesAlive; }
    ~FakeHandle() override { --_engine.handlesAlive; }

    void setLanguage(const QString &tag, const QObject *context, Done done, Failed failed) override
    {
        _simple(QStringLiteral("setLanguage"), tag, context, std::move(done), std::move(failed));
    }
    void getLanguages(const QObject *context, Languages done, Failed failed) override
    {
        _engine.calls.append(QStringLiteral("getLanguages"));
        const bool fail = _engine.failOperation == QLatin1String("getLanguages");
        // Copied at the call, as `fail` is: changing the engine's script afterwards affects later
        // calls only.
        const auto answer = _engine.languages;
        _engine.enqueue(context, QStringLiteral("getLanguages"), [=] {
            if (fail)
                failed(QStringLiteral("getLanguages failed"));
            else
                done(answer);
        });
    }
    void setSpeechRate(double rate, const QObject *context, Done done, Failed failed) override
    {
        _simple(QStringLiteral("setSpeechRate"), QString::number(rate), context, std::move(done),
                std::move(failed));
    }
    void setVolume(double volume, const QObject *context, Done done, Failed failed) override
    {
        _simple(QStringLiteral("setVolume"), QString::number(volume), context, std::move(done),
                std::move(failed));
    }
    void speak(const QString &text, const QObject *context, Done done, Failed failed) override
    {
        _simple(QStringLiteral("speak"), text, context, std::move(done), std::move(failed));
    }

private:
    void _simple(const QString &op, const QString &arg, const QObject *context, Done done,
                 Failed failed)
    {
        // setSpeechRate(0.5) is logged as "setSpeechRate 0.5", but `failOperation` is compared
        // with the bare operation name, so the argument plays no part in failing.
        const QString call = op + QLatin1Char(' ') + arg;
        _engine.calls.append(call);
        const bool fail = _engine.failOperation == op;
        _engine.enqueue(context, call, [=] {
            if (fail)
                failed(op + QStringLiteral(" failed"));
            else
                done();
        });
    }
    FakeSpeech &_engine;
};

} // namespace

std::unique_ptr<TextToSpeech> FakeSpeech::create()
{
    if (unavailable)
        return nullptr;
    ++handlesCreated;
    return std::make_unique<FakeHandle>(*this);
}

void FakeSpeech::enqueue(const QObject *context, const QString &call, std::function<void()> run)
{
    // Entries shift as older ones are answered, so the destroyed handler finds its own by id, not
    // by position.
    const quint64 id = _nextId++;
    _pending.push_back({context, std::move(run), id});
    if (context) {
        // Counts as withdrawn only while the entry is still queued. The entry itself stays, and
        // pendingCount() includes it until answer() discards it.
        QObject::connect(context, &QObject::destroyed, &_answers, [this, id, call] {
            if (std::any_of(_pending.begin(), _pending.end(), [id](const Pending &p) { return p.id == id; }))
                withdrawn.append(call);
        });
    }
    // Each call posts one answer(), which takes the oldest entry, so answers come in the order of
    // the calls.
    if (autoAnswer)
        QMetaObject::invokeMethod(
            &_answers, [this] { answer(); }, Qt::QueuedConnection);
}

bool FakeSpeech::answer()
{
    if (_pending.empty())
        return false;
    // Taken out before it runs: the answer may enqueue further calls, which can reallocate the
    // vector, or destroy its own context, which must not then count as withdrawn.
    Pending p = std::move(_pending.front());
    _pending.erase(_pending.begin());
    if (p.context)
        p.run();
    // True even when the context was gone and nothing ran, so answerAll() carries on past
    // withdrawn calls to the live ones behind them.
    return true;
}

void FakeSpeech::answerAll()
{
    // Answers may issue further calls; keep going until the engine is quiet.
    while (answer()) {
    }
}

} // namespace orvanel::test
