// The app's side of the speech host, on the manual clock with scripted hosts: starting,
// ordering, restarts and their back-off, hosts that die or fall silent, and the bound on what a
// wedged engine costs.
#include "hostedtexttospeechfactory.h"
#include "manualclock.h"
#include "speechhostlauncher.h"
#include "speechprotocol.h"
#include "testmain.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

using namespace orvanel;
using namespace std::chrono_literals;

namespace {

// One host as the test sees it: what it was sent, and what it says.
struct FakeHost
{
    SpeechHostLauncher::Line line;
    SpeechHostLauncher::Ended ended;
    QList<SpeechRequest> received;
    bool running = true;  // its connection exists
    bool killed = false;

    void ready() const { line(speechprotocol::readyLine()); }
    void answer(const SpeechAnswer &answer = {}) const
    {
        line(speechprotocol::encodeReply({received.last().id, answer}));
    }
    [[nodiscard]] QStringList operations() const
    {
        QStringList ops;
        for (const SpeechRequest &r : received)
            ops.append(r.operation + (r.text.isEmpty() ? QString() : QLatin1Char(' ') + r.text));
        return ops;
    }
};

struct Hosts
{
    std::vector<std::shared_ptr<FakeHost>> started;
    int running = 0;
    int mostAtOnce = 0;
    [[nodiscard]] FakeHost &last() const { return *started.back(); }
};

class FakeConnection final : public SpeechHostConnection
{
public:
    FakeConnection(std::shared_ptr<Hosts> hosts, std::shared_ptr<FakeHost> host)
        : _hosts(std::move(hosts)), _host(std::move(host))
    {
    }
    ~FakeConnection() override
    {
        _host->running = false;
        --_hosts->running;
    }
    FakeConnection(const FakeConnection &) = delete;
    FakeConnection &operator=(const FakeConnection &) = delete;

    void send(const QByteArray &line) override
    {
        const std::optional<SpeechRequest> request = speechprotocol::decodeRequest(line);
        QVERIFY(request);
        QVERIFY(line.endsWith('\n'));
        _host->received.append(*request);
    }
    // As a process: the end is reported later, from the event loop.
    void kill() override
    {
        _host->killed = true;
        QMetaObject::invokeMethod(
            &_events, [host = _host] { host->ended(QStringLiteral("it was killed")); }, Qt::QueuedConnection);
    }

private:
    std::shared_ptr<Hosts> _hosts;
    std::shared_ptr<FakeHost> _host;
    QObject _events;
};

class FakeLauncher final : public SpeechHostLauncher
{
public:
    explicit FakeLauncher(std::shared_ptr<Hosts> hosts) : _hosts(std::move(hosts)) {}
    std::unique_ptr<SpeechHostConnection> start(Line line, Ended ended) override
    {
        auto host = std::make_shared<FakeHost>();
        host->line = std::move(line);
        host->ended = std::move(ended);
        _hosts->started.push_back(host);
        _hosts->mostAtOnce = std::max(_hosts->mostAtOnce, ++_hosts->running);
        return std::make_unique<FakeConnection>(_hosts, host);
    }

private:
    std::shared_ptr<Hosts> _hosts;
};

const SpeechHostTiming timing{60s, 30s, 20s, 500ms, 4s};

// What the handles' callbacks said, in order.
struct Answers
{
    QStringList said;
    TextToSpeech::Done done(const QString &what)
    {
        return [this, what] { said.append(what); };
    }
    TextToSpeech::Failed failed(const QString &what)
    {
        return [this, what](const QString &error) { said.append(what + QStringLiteral(" failed: ") + error); };
    }
};

void settle()
{
    QCoreApplication::sendPostedEvents();
}

} // namespace

class TestSpeechHostClient : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void requestsWaitForTheHostAndGoOneAtATimeInOrder();
    void languagesAreAnsweredAsTheEngineListsThem_data();
    void languagesAreAnsweredAsTheEngineListsThem();
    void hostThatEndsIsRestartedAfterAGrowingCappedBackOff();
    void requestInFlightFailsOnceWhenItsHostEnds();
    void silentHostIsEndedAndReplaced_data();
    void silentHostIsEndedAndReplaced();
    void wedgedEngineCostsABoundedAmount();
    void unreadableAnswerFailsThatRequestOnly_data();
    void unreadableAnswerFailsThatRequestOnly();
    void answersAreDroppedWithTheirContext();
    void factoryEndsItsHost();
    void protocolRefusesWhatItCannotRead_data();
    void protocolRefusesWhatItCannotRead();

private:
    std::unique_ptr<test::ManualClock> _clock;
    std::shared_ptr<Hosts> _hosts;
    std::unique_ptr<HostedTextToSpeechFactory> _factory;
    std::unique_ptr<TextToSpeech> _tts;
    QObject _context;
    Answers _answers;
};

void TestSpeechHostClient::init()
{
    _clock = std::make_unique<test::ManualClock>();
    _hosts = std::make_shared<Hosts>();
    _factory = std::make_unique<HostedTextToSpeechFactory>(*_clock, std::make_unique<FakeLauncher>(_hosts), timing);
    _tts = _factory->create();
    _answers = {};
}

void TestSpeechHostClient::cleanup()
{
    _tts.reset();
    _factory.reset();
    QCOMPARE(_hosts->running, 0); // no host outlives the app's speech
    QCOMPARE(_hosts->mostAtOnce, 1);
}

void TestSpeechHostClient::requestsWaitForTheHostAndGoOneAtATimeInOrder()
{
    QCOMPARE(_hosts->started.size(), size_t(1)); // started with the app, before any request
    _tts->setLanguage(QStringLiteral("en-US"), &_context, _answers.done("language"), _answers.failed("language"));
    _tts->speak(QStringLiteral("yes"), &_context, _answers.done("yes"), _answers.failed("yes"));
    _tts->speak(QStringLiteral("no"), &_context, _answers.done("no"), _answers.failed("no"));
    FakeHost &host = _hosts->last();
    QVERIFY(host.received.isEmpty()); // still starting: they wait

    _clock->advance(59s); // a slow start is no failure
    host.ready();
    QCOMPARE(host.operations(), QStringList{"setLanguage en-US"});
    host.answer();
    QCOMPARE(host.operations(), (QStringList{"setLanguage en-US", "speak yes"}));
    host.answer();
    host.answer();
    QCOMPARE(host.operations(), (QStringList{"setLanguage en-US", "speak yes", "speak no"}));
    QCOMPARE(_answers.said, (QStringList{"language", "yes", "no"}));
    _clock->advance(60s);
    QVERIFY(!host.killed);
    QCOMPARE(_hosts->started.size(), size_t(1));
}

void TestSpeechHostClient::languagesAreAnsweredAsTheEngineListsThem_data()
{
    QTest::addColumn<std::optional<QStringList>>("listed");
    QTest::newRow("engine order, duplicates kept")
        << std::optional<QStringList>(QStringList{"ta-IN", "en-US", "en-US", "af-ZA"});
    QTest::newRow("empty list") << std::optional<QStringList>(QStringList{});
    QTest::newRow("no list at all") << std::optional<QStringList>();
}

void TestSpeechHostClient::languagesAreAnsweredAsTheEngineListsThem()
{
    QFETCH(std::optional<QStringList>, listed);
    _hosts->last().ready();
    std::optional<std::optional<QStringList>> received;
    _tts->getLanguages(&_context, [&](const std::optional<QStringList> &l) { received = l; },
                       _answers.failed("languages"));
    SpeechAnswer answer;
    answer.languages = listed;
    _hosts->last().answer(answer);
    QVERIFY(received.has_value());
    QCOMPARE(*received, listed);
}

void TestSpeechHostClient::hostThatEndsIsRestartedAfterAGrowingCappedBackOff()
{
    // Each host ends right after it starts: waits of 0.5, 1, 2, 4 and again 4 s.
    const std::vector<std::chrono::milliseconds> waits{500ms, 1000ms, 2000ms, 4000ms, 4000ms};
    for (const auto wait : waits) {
        const size_t started = _hosts->started.size();
        _hosts->last().ended(QStringLiteral("it crashed"));
        QVERIFY(!_hosts->last().running);
        _clock->advance(wait - 1ms);
        QCOMPARE(_hosts->started.size(), started); // not before its back-off
        _clock->advance(1ms);
        QCOMPARE(_hosts->started.size(), started + 1);
    }
    // A host that answers well resets the back-off.
    _hosts->last().ready();
    _tts->speak(QStringLiteral("yes"), &_context, _answers.done("yes"), _answers.failed("yes"));
    _hosts->last().answer();
    const size_t started = _hosts->started.size();
    _hosts->last().ended(QStringLiteral("it crashed"));
    _clock->advance(500ms);
    QCOMPARE(_hosts->started.size(), started + 1);
    QCOMPARE(_answers.said, QStringList{"yes"});
}

void TestSpeechHostClient::requestInFlightFailsOnceWhenItsHostEnds()
{
    _hosts->last().ready();
    _tts->speak(QStringLiteral("yes"), &_context, _answers.done("yes"), _answers.failed("yes"));
    _tts->speak(QStringLiteral("no"), &_context, _answers.done("no"), _answers.failed("no"));
    _hosts->last().ended(QStringLiteral("it crashed"));
    QCOMPARE(_answers.said,
             QStringList{"yes failed: the speech service stopped (it crashed); it is being started again"});
    _tts->speak(QStringLiteral("help"), &_context, _answers.done("help"), _answers.failed("help"));
    _clock->advance(500ms);
    FakeHost &second = _hosts->last();
    second.ready();
    // The one that waited goes first, then the later one; the failed one is not sent again.
    QCOMPARE(second.operations(), QStringList{"speak no"});
    second.answer();
    second.answer();
    QCOMPARE(second.operations(), (QStringList{"speak no", "speak help"}));
    QCOMPARE(_answers.said.mid(1), (QStringList{"no", "help"}));
}

void TestSpeechHostClient::silentHostIsEndedAndReplaced_data()
{
    QTest::addColumn<bool>("startsUp");
    QTest::addColumn<int>("deadlineMs");
    QTest::addColumn<QString>("error");
    QTest::newRow("never ready") << false << 60000 << "it did not start within 60 seconds";
    QTest::newRow("never answers") << true << 30000 << "it did not answer within 30 seconds";
}

void TestSpeechHostClient::silentHostIsEndedAndReplaced()
{
    QFETCH(bool, startsUp);
    QFETCH(int, deadlineMs);
    QFETCH(QString, error);
    FakeHost &first = _hosts->last();
    if (startsUp)
        first.ready();
    _tts->speak(QStringLiteral("yes"), &_context, _answers.done("yes"), _answers.failed("yes"));
    _clock->advance(std::chrono::milliseconds(deadlineMs - 1));
    QVERIFY(!first.killed);
    _clock->advance(1ms);
    QVERIFY(first.killed);
    QCOMPARE(_hosts->started.size(), size_t(1)); // not before the old one has ended
    settle();
    QVERIFY(!first.running);
    _clock->advance(500ms);
    QCOMPARE(_hosts->started.size(), size_t(2));
    FakeHost &second = _hosts->last();
    second.ready();
    if (startsUp) {
        // It was under way: it fails once, with the reason.
        QCOMPARE(_answers.said,
                 QStringList{"yes failed: the speech service stopped (" + error + "); it is being started again"});
        QVERIFY(second.received.isEmpty());
    } else {
        // It had not been sent: the new host gets it.
        QVERIFY(_answers.said.isEmpty());
        QCOMPARE(second.operations(), QStringList{"speak yes"});
    }
}

void TestSpeechHostClient::wedgedEngineCostsABoundedAmount()
{
    _hosts->last().ready();
    _tts->speak(QStringLiteral("first"), &_context, _answers.done("first"), _answers.failed("first"));
    // Merely slow: every tap waits, none is dropped.
    for (int i = 0; i < 10; ++i) {
        const QString word = QStringLiteral("slow%1").arg(i);
        _tts->speak(word, &_context, _answers.done(word), _answers.failed(word));
    }
    _clock->advance(19s);
    settle();
    QVERIFY(_answers.said.isEmpty());

    // No answer for the watchdog's time: those waiting stay, but no more may join them.
    _clock->advance(1s);
    _tts->speak(QStringLiteral("more"), &_context, _answers.done("more"), _answers.failed("more"));
    QVERIFY(_answers.said.isEmpty()); // never inside the call
    settle();
    QCOMPARE(_answers.said, QStringList{"more failed: the speech service has not answered for 20 seconds; "
                                        "this request was not queued"});
    for (int i = 0; i < 100; ++i)
        _tts->speak(QStringLiteral("tap"), &_context, _answers.done("tap"), _answers.failed("tap"));
    settle();
    QCOMPARE(_answers.said.size(), 101);

    // Still nothing: the host is replaced, and the request under way fails.
    _clock->advance(10s);
    settle();
    QCOMPARE(_answers.said.size(), 102);
    QVERIFY(_answers.said.last().startsWith(QStringLiteral("first failed: the speech service stopped (it did not answer")));

    // The engine answers again: the waiting ones are spoken in order, and taps queue again.
    _clock->advance(500ms);
    FakeHost &second = _hosts->last();
    second.ready();
    second.answer();
    QCOMPARE(_answers.said.last(), QStringLiteral("slow0"));
    _tts->speak(QStringLiteral("later"), &_context, _answers.done("later"), _answers.failed("later"));
    while (second.received.size() < 11)
        second.answer();
    second.answer();
    QCOMPARE(_answers.said.mid(102), (QStringList{"slow0", "slow1", "slow2", "slow3", "slow4", "slow5", "slow6",
                                                  "slow7", "slow8", "slow9", "later"}));
}

void TestSpeechHostClient::unreadableAnswerFailsThatRequestOnly_data()
{
    QTest::addColumn<QByteArray>("garbage");
    QTest::newRow("not JSON") << QByteArray("speechd says hello");
    QTest::newRow("no id") << QByteArray("{}");
    QTest::newRow("neither a list nor an error") << QByteArray(R"({"id":1})");
    QTest::newRow("id not a number") << QByteArray(R"({"id":"1"})");
    QTest::newRow("negative id") << QByteArray(R"({"id":-1})");
    QTest::newRow("languages not a list") << QByteArray(R"({"id":1,"languages":"en-US"})");
    QTest::newRow("a language not a text") << QByteArray(R"({"id":1,"languages":["en-US",7]})");
    QTest::newRow("an array") << QByteArray("[1,2]");
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
}

void TestSpeechHostClient::unreadableAnswerFailsThatRequestOnly()
{
    QFETCH(QByteArray, garbage);
    FakeHost &host = _hosts->last();
    host.ready();
    _tts->speak(QStringLiteral("yes"), &_context, _answers.done("yes"), _answers.failed("yes"));
    _tts->speak(QStringLiteral("no"), &_context, _answers.done("no"), _answers.failed("no"));
    host.line(garbage);
    QCOMPARE(_answers.said, QStringList{"yes failed: the speech service answered something unreadable"});
    // Its real answer, late, belongs to nothing any more; the next request goes on as usual.
    host.line(speechprotocol::encodeReply({host.received.first().id, {}}));
    QCOMPARE(_answers.said.size(), 1);
    host.answer();
    QCOMPARE(_answers.said.last(), QStringLiteral("no"));
    QCOMPARE(_hosts->started.size(), size_t(1));
}

void TestSpeechHostClient::answersAreDroppedWithTheirContext()
{
    _hosts->last().ready();
    auto gone = std::make_unique<QObject>();
    int dropped = 0;
    _tts->getLanguages(gone.get(), [&](const auto &) { ++dropped; }, [&](const auto &) { ++dropped; });
    _tts->setVolume(1.0, gone.get(), [&] { ++dropped; }, [&](const auto &) { ++dropped; });
    gone.reset();
    _hosts->last().answer();
    _hosts->last().ended(QStringLiteral("it crashed"));
    settle();
    QCOMPARE(dropped, 0);

    // A handle that outlives the factory stays inert.
    _factory.reset();
    _tts->speak(QStringLiteral("hello"), &_context, [&] { ++dropped; }, [&](const auto &) { ++dropped; });
    settle();
    QCOMPARE(dropped, 0);
}

void TestSpeechHostClient::factoryEndsItsHost()
{
    _hosts->last().ready();
    _tts->speak(QStringLiteral("yes"), &_context, _answers.done("yes"), _answers.failed("yes"));
    _factory.reset();
    QCOMPARE(_hosts->running, 0);
    _clock->advance(60s);
    settle();
    QCOMPARE(_hosts->started.size(), size_t(1));
    QVERIFY(_answers.said.isEmpty());
}

void TestSpeechHostClient::protocolRefusesWhatItCannotRead_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("request");
    QTest::addColumn<bool>("reply");
    QTest::newRow("request") << QByteArray(R"({"id":3,"op":"speak","text":"a\nb"})") << true << false;
    QTest::newRow("reply") << QByteArray(R"({"id":3,"languages":null})") << false << true;
    QTest::newRow("failure reply") << QByteArray(R"({"id":3,"error":"gone"})") << false << true;
    QTest::newRow("fractional id") << QByteArray(R"({"id":1.5,"op":"speak"})") << false << false;
    QTest::newRow("huge id") << QByteArray(R"({"id":1e300,"op":"speak"})") << false << false;
    QTest::newRow("op not a text") << QByteArray(R"({"id":3,"op":7})") << false << false;
    QTest::newRow("truncated") << QByteArray(R"({"id":3,"op":"sp)") << false << false;
    QTest::newRow("empty") << QByteArray() << false << false;
}

void TestSpeechHostClient::protocolRefusesWhatItCannotRead()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, request);
    QFETCH(bool, reply);
    QCOMPARE(speechprotocol::decodeRequest(line).has_value(), request);
    QCOMPARE(speechprotocol::decodeReply(line).has_value(), reply);
    if (request) {
        const SpeechRequest decoded = *speechprotocol::decodeRequest(line);
        QCOMPARE(decoded.text, QStringLiteral("a\nb"));
        // A text with a newline still travels as one line.
        const QByteArray encoded = speechprotocol::encodeRequest(decoded);
        QCOMPARE(encoded.count('\n'), 1);
        QCOMPARE(speechprotocol::decodeRequest(encoded)->text, decoded.text);
    }
}

ORVANEL_TEST_MAIN(TestSpeechHostClient)
#include "tst_speechhostclient.moc"
