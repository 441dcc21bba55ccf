// The app's side of the speech host, on the manual clock with scripted hosts: starting,
// ordering, restarts and their back-off, hosts that cannot start, die or fall silent, requests
// that wait too long or are given up after they were sent, settings and the engine's preparation
// told to a new host, and the bound on what a wedged engine costs. Then the host's side of a
// withdrawal, on a scripted engine.
#include "hostedtexttospeechfactory.h"
#include "speechengine.h"
#include "manualclock.h"
#include "recordingconsole.h"
#include "speechhostlauncher.h"
#include "speechprotocol.h"
#include "fakespeechhost.h"
#include "testmain.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace orvanel;
using namespace std::chrono_literals;
using test::FakeHost;
using test::FakeLauncher;
using test::Hosts;

namespace {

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

// An engine that records its calls; `during` runs inside the call that takes words, as a
// withdrawal read on the host's other thread meanwhile would.
class ScriptedEngine final : public SpeechEngine
{
public:
    QStringList calls;
    std::function<void()> during;

    SpeechAnswer setLanguage(const QString &tag) override { return _record(QStringLiteral("setLanguage ") + tag); }
    SpeechAnswer languages() override { return _record(QStringLiteral("languages")); }
    SpeechAnswer setRate(double) override { return _record(QStringLiteral("setRate")); }
    SpeechAnswer setVolume(double) override { return _record(QStringLiteral("setVolume")); }
    SpeechAnswer speak(const QString &text) override
    {
        if (during)
            std::exchange(during, {})();
        return _record(QStringLiteral("speak ") + text);
    }
    SpeechAnswer stop() override { return _record(QStringLiteral("stop")); }
    // As the cue voice's engine: asks `cut` while the words are spoken.
    SpeechAnswer speakToEnd(const QString &text, const std::function<bool()> &cut) override
    {
        _record(QStringLiteral("speakToEnd ") + text);
        if (during)
            std::exchange(during, {})();
        if (!cut())
            return {};
        _record(QStringLiteral("cut"));
        return SpeechAnswer::failure(QStringLiteral("The cue was cut."));
    }
    SpeechAnswer voiceName() override { return _record(QStringLiteral("voiceName")); }

private:
    SpeechAnswer _record(const QString &call)
    {
        calls.append(call);
        return {};
    }
};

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
    void requestDuringBackOffStartsAHostAtOnce();
    void hostThatCannotStartIsExplainedOnce_data();
    void hostThatCannotStartIsExplainedOnce();
    void waitingRequestExpiresAndIsNeverSent();
    void newHostIsToldTheLastSettings_data();
    void newHostIsToldTheLastSettings();
    void requestInFlightFailsOnceWhenItsHostEnds();
    void silentHostIsEndedAndReplaced();
    void wedgedEngineCostsABoundedAmount();
    void unreadableAnswerFailsThatRequestOnly_data();
    void unreadableAnswerFailsThatRequestOnly();
    void answersAreDroppedWithTheirContext();
    void factoryEndsItsHost();
    void requestGivenUpAfterItWasSentIsWithdrawn();
    void hostNeverSpeaksWhatWasWithdrawn_data();
    void hostNeverSpeaksWhatWasWithdrawn();
    void wordsSpokenToTheirEndAreCutWhenWithdrawn_data();
    void wordsSpokenToTheirEndAreCutWhenWithdrawn();
    void engineIsPreparedOncePerHostWhenAsked();
    void protocolRefusesWhatItCannotRead_data();
    void protocolRefusesWhatItCannotRead();

private:
    std::unique_ptr<test::ManualClock> _clock;
    test::RecordingConsole _console;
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
    _console = {};
    _factory = std::make_unique<HostedTextToSpeechFactory>(*_clock, _console, std::make_unique<FakeLauncher>(_hosts),
                                                           timing);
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

    _clock->advance(19s); // a slow start is no failure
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
    // A crash loop with requests waiting: each host takes one request and ends while the next
    // waits. Waits of 0.5, 1, 2, 4 and again 4 s.
    const std::vector<std::chrono::milliseconds> waits{500ms, 1000ms, 2000ms, 4000ms, 4000ms};
    _hosts->last().ready();
    for (int i = 0; i <= static_cast<int>(waits.size()); ++i) {
        const QString word = QStringLiteral("w%1").arg(i);
        _tts->speak(word, &_context, _answers.done(word), _answers.failed(word));
    }
    for (const auto wait : waits) {
        const size_t started = _hosts->started.size();
        _hosts->last().ended(QStringLiteral("it crashed"));
        QVERIFY(!_hosts->last().running);
        _clock->advance(wait - 1ms);
        QCOMPARE(_hosts->started.size(), started); // not before its back-off
        _clock->advance(1ms);
        QCOMPARE(_hosts->started.size(), started + 1);
        _hosts->last().ready();
    }
    // A host that answers well resets the back-off.
    _hosts->last().answer();
    QCOMPARE(_answers.said.size(), waits.size() + 1);
    QCOMPARE(_answers.said.last(), QStringLiteral("w5"));

    // While nothing waits, a host that keeps ending is started again only a few times.
    const std::vector<std::chrono::milliseconds> idle{500ms, 1000ms, 2000ms};
    static_assert(HostedTextToSpeechFactory::idleRestartLimit == 3);
    for (const auto wait : idle) {
        const size_t started = _hosts->started.size();
        _hosts->last().ended(QStringLiteral("it crashed"));
        _clock->advance(wait);
        QCOMPARE(_hosts->started.size(), started + 1);
        _hosts->last().ready();
    }
    const size_t started = _hosts->started.size();
    _hosts->last().ended(QStringLiteral("it crashed"));
    _clock->advance(10min);
    QCOMPARE(_hosts->started.size(), started);
    // The next request starts one.
    _tts->speak(QStringLiteral("yes"), &_context, _answers.done("yes"), _answers.failed("yes"));
    QCOMPARE(_hosts->started.size(), started + 1);
    _hosts->last().ready();
    _hosts->last().answer();
    QCOMPARE(_answers.said.last(), QStringLiteral("yes"));
    QVERIFY(_console.lines.isEmpty()); // they all started: nothing to explain
}

void TestSpeechHostClient::requestDuringBackOffStartsAHostAtOnce()
{
    // The back-off has grown while the speech service was away; the first tap after it is back
    // does not wait it out.
    _hosts->last().ready();
    for (int i = 0; i < 3; ++i) {
        _hosts->last().ended(QStringLiteral("it crashed"));
        _clock->advance(4s);
        _hosts->last().ready();
    }
    _tts->setVolume(1.0, &_context, _answers.done("volume"), _answers.failed("volume"));
    _hosts->last().answer(SpeechAnswer::failure(QStringLiteral("no service"))); // no reset
    _hosts->last().ended(QStringLiteral("it crashed"));
    const size_t started = _hosts->started.size();
    _tts->speak(QStringLiteral("yes"), &_context, _answers.done("yes"), _answers.failed("yes"));
    QCOMPARE(_hosts->started.size(), started + 1);
    _hosts->last().ready();
    QCOMPARE(_hosts->last().operations(), QStringList{"speak yes"});
    _hosts->last().answer();
    QCOMPARE(_answers.said.last(), QStringLiteral("yes"));
    // The back-off's own start does not come on top of it.
    _clock->advance(10s);
    QCOMPARE(_hosts->started.size(), started + 1);
    QVERIFY(_hosts->last().running);
}

// how the host fails before it is ready -> the tap's error, and the console's reason
void TestSpeechHostClient::hostThatCannotStartIsExplainedOnce_data()
{
    QTest::addColumn<QString>("ended"); // the launcher's reason, or empty for a host that hangs
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("line");
    const QString missing = "/opt/orvanel/orvanel-speech could not be started: No such file or directory";
    QTest::newRow("missing") << missing << "the speech service could not be started (" + missing + ")"
                             << "Speech is unavailable: " + missing;
    const QString denied = "/opt/orvanel/orvanel-speech could not be started: Permission denied";
    QTest::newRow("not executable") << denied << "the speech service could not be started (" + denied + ")"
                                    << "Speech is unavailable: " + denied;
    QTest::newRow("ends at once") << "it ended with code 1"
                                  << "the speech service could not be started (it ended with code 1)"
                                  << "Speech is unavailable: it ended with code 1";
    QTest::newRow("hangs") << QString() << "not sent within 20 seconds: the speech service was not ready"
                           << "Speech is unavailable: it did not start within 60 seconds";
}

void TestSpeechHostClient::hostThatCannotStartIsExplainedOnce()
{
    QFETCH(QString, ended);
    QFETCH(QString, error);
    QFETCH(QString, line);
    // Every tap gets its answer: at once when the failure is known, within the watchdog's time
    // when the host only hangs.
    const auto failStart = [&] {
        if (ended.isEmpty()) {
            const qsizetype before = _answers.said.size();
            _clock->advance(20s);
            settle();
            QCOMPARE(_answers.said.size(), before + 1);
            _clock->advance(40s);
        } else {
            _hosts->last().ended(ended);
        }
        settle();
    };
    for (int tap = 1; tap <= 3; ++tap) {
        _tts->speak(QStringLiteral("yes"), &_context, _answers.done("yes"), _answers.failed("yes"));
        QCOMPARE(_hosts->started.size(), size_t(tap)); // the first with the app, the others by the tap
        failStart();
        QCOMPARE(_answers.said, QStringList{"yes failed: " + error});
        _answers.said.clear();
        // The reason once, however often it is found again.
        QCOMPARE(_console.lines, QStringList{line});
        // Nothing waits: no host is started until the next request.
        _clock->advance(10min);
        QCOMPARE(_hosts->started.size(), size_t(tap));
        QCOMPARE(_hosts->running, 0);
    }
    // Once a host starts, a later failure is worth a line again.
    _tts->speak(QStringLiteral("yes"), &_context, _answers.done("yes"), _answers.failed("yes"));
    _hosts->last().ready();
    _hosts->last().answer();
    _hosts->last().ended(QStringLiteral("it crashed"));
    _tts->speak(QStringLiteral("no"), &_context, _answers.done("no"), _answers.failed("no"));
    failStart();
    QCOMPARE(_console.lines, (QStringList{line, line}));
}

void TestSpeechHostClient::waitingRequestExpiresAndIsNeverSent()
{
    FakeHost &host = _hosts->last();
    host.ready();
    _tts->speak(QStringLiteral("slow"), &_context, _answers.done("slow"), _answers.failed("slow"));
    _clock->advance(5s);
    _tts->speak(QStringLiteral("late"), &_context, _answers.done("late"), _answers.failed("late"));
    auto gone = std::make_unique<QObject>();
    _tts->speak(QStringLiteral("left"), gone.get(), _answers.done("left"), _answers.failed("left"));
    gone.reset();
    _clock->advance(19999ms);
    QVERIFY(_answers.said.isEmpty());
    _clock->advance(1ms);
    QCOMPARE(_answers.said,
             QStringList{"late failed: not sent within 20 seconds: the requests before it were not answered"});
    // The engine answers at last: what waited too long, or lost its screen, is not spoken.
    host.answer();
    QCOMPARE(host.operations(), QStringList{"speak slow"});
    QCOMPARE(_answers.said.last(), QStringLiteral("slow"));
    _tts->speak(QStringLiteral("next"), &_context, _answers.done("next"), _answers.failed("next"));
    QCOMPARE(host.operations(), (QStringList{"speak slow", "speak next"}));
}

// settings answered by the first host -> what a new host hears before the waiting request
void TestSpeechHostClient::newHostIsToldTheLastSettings_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("language only") << QStringList{"setLanguage ta-IN"}
                                   << QStringList{"setLanguage ta-IN", "speak yes"};
    QTest::newRow("language, rate and volume")
        << QStringList{"setLanguage ta-IN", "setRate", "setVolume"}
        << QStringList{"setLanguage ta-IN", "setRate", "setVolume", "speak yes"};
    QTest::newRow("the latest language") << QStringList{"setLanguage ta-IN", "setVolume", "setLanguage en-US"}
                                         << QStringList{"setLanguage en-US", "setVolume", "speak yes"};
    QTest::newRow("a failed setting is not told") << QStringList{"setLanguage ta-IN", "setLanguage xx-XX failed"}
                                                  << QStringList{"setLanguage ta-IN", "speak yes"};
    QTest::newRow("nothing set") << QStringList{} << QStringList{"speak yes"};
}

void TestSpeechHostClient::newHostIsToldTheLastSettings()
{
    QFETCH(QStringList, settings);
    QFETCH(QStringList, told);
    _hosts->last().ready();
    for (const QString &setting : settings) {
        const QStringList words = setting.split(u' ');
        if (words[0] == QLatin1String("setLanguage"))
            _tts->setLanguage(words[1], &_context, _answers.done(setting), _answers.failed(setting));
        else if (words[0] == QLatin1String("setRate"))
            _tts->setSpeechRate(0.5, &_context, _answers.done(setting), _answers.failed(setting));
        else
            _tts->setVolume(1.0, &_context, _answers.done(setting), _answers.failed(setting));
        _hosts->last().answer(words.last() == QLatin1String("failed") ? SpeechAnswer::failure(QStringLiteral("no"))
                                                                       : SpeechAnswer{});
    }
    // The host dies between the request's settings and its words.
    _hosts->last().ended(QStringLiteral("it crashed"));
    _tts->speak(QStringLiteral("yes"), &_context, _answers.done("yes"), _answers.failed("yes"));
    FakeHost &second = _hosts->last();
    second.ready();
    for (qsizetype i = 0; i < told.size() && i < second.received.size(); ++i)
        second.answer();
    QCOMPARE(second.operations(), told);
    for (const SpeechRequest &r : second.received) {
        if (r.operation != QLatin1String("speak") && r.operation != QLatin1String("setLanguage"))
            QCOMPARE(r.number, r.operation == QLatin1String("setRate") ? 0.5 : 1.0);
    }
    // No one hears the told settings' answers.
    QCOMPARE(_answers.said.size(), settings.size() + 1);
    QCOMPARE(_answers.said.last(), QStringLiteral("yes"));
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

void TestSpeechHostClient::silentHostIsEndedAndReplaced()
{
    FakeHost &first = _hosts->last();
    first.ready();
    _tts->speak(QStringLiteral("yes"), &_context, _answers.done("yes"), _answers.failed("yes"));
    _tts->speak(QStringLiteral("no"), &_context, _answers.done("no"), _answers.failed("no"));
    _clock->advance(29999ms);
    QVERIFY(!first.killed);
    _clock->advance(1ms);
    QVERIFY(first.killed);
    QCOMPARE(_hosts->started.size(), size_t(1)); // not before the old one has ended
    settle();
    QVERIFY(!first.running);
    // The one under way fails once, with the reason; the one behind it had waited too long.
    QCOMPARE(_answers.said,
             (QStringList{"no failed: not sent within 20 seconds: the requests before it were not answered",
                          "yes failed: the speech service stopped (it did not answer within 30 seconds); "
                          "it is being started again"}));
    _clock->advance(500ms);
    QCOMPARE(_hosts->started.size(), size_t(2));
    _hosts->last().ready();
    QVERIFY(_hosts->last().received.isEmpty());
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

    // No answer for the watchdog's time: those waiting have waited too long, and only a few more
    // may wait now.
    _clock->advance(1s);
    QCOMPARE(_answers.said.size(), 10);
    QVERIFY(_answers.said.last().startsWith(QStringLiteral("slow9 failed: not sent within 20 seconds")));
    for (int i = 0; i < 100; ++i) {
        const QString word = QStringLiteral("tap%1").arg(i);
        _tts->speak(word, &_context, _answers.done(word), _answers.failed(word));
    }
    QCOMPARE(_answers.said.size(), 10); // never inside the call
    settle();
    QCOMPARE(_answers.said.size(), 106);
    QCOMPARE(_answers.said.last(), QStringLiteral("tap99 failed: the speech service has not answered for 20 seconds; "
                                                  "this request was not queued"));

    // Still nothing: the host is replaced, and the request under way fails.
    _clock->advance(10s);
    settle();
    QCOMPARE(_answers.said.size(), 107);
    QVERIFY(_answers.said.last().startsWith(QStringLiteral("first failed: the speech service stopped (it did not answer")));

    // The engine answers again: the few that waited are spoken in order, and taps queue again.
    _clock->advance(500ms);
    FakeHost &second = _hosts->last();
    second.ready();
    _tts->speak(QStringLiteral("later"), &_context, _answers.done("later"), _answers.failed("later"));
    while (second.received.size() < 5)
        second.answer();
    second.answer();
    QCOMPARE(_answers.said.mid(107), (QStringList{"tap0", "tap1", "tap2", "tap3", "later"}));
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

void TestSpeechHostClient::requestGivenUpAfterItWasSentIsWithdrawn()
{
    FakeHost &host = _hosts->last();
    host.ready();
    auto answered = std::make_unique<QObject>();
    _tts->speak(QStringLiteral("early"), answered.get(), _answers.done("early"), _answers.failed("early"));
    host.answer();
    auto sent = std::make_unique<QObject>();
    auto waiting = std::make_unique<QObject>();
    _tts->speak(QStringLiteral("late"), sent.get(), _answers.done("late"), _answers.failed("late"));
    _tts->speak(QStringLiteral("never"), waiting.get(), _answers.done("never"), _answers.failed("never"));
    _tts->speak(QStringLiteral("next"), &_context, _answers.done("next"), _answers.failed("next"));
    const quint64 late = host.received.last().id;

    // The board's watchdog gives up both: the one the host has is taken back, the other is
    // simply never sent. One already answered needs nothing.
    answered.reset();
    sent.reset();
    waiting.reset();
    QCOMPARE(host.withdrawn, QList<quint64>{late});
    host.answer(SpeechAnswer::failure(QStringLiteral("withdrawn")));
    host.answer();
    QCOMPARE(host.operations(), (QStringList{"speak early", "speak late", "speak next"}));
    QCOMPARE(_answers.said, (QStringList{"early", "next"}));
    QCOMPARE(host.withdrawn, QList<quint64>{late});

    // A host being ended hears nothing more; its end fails the request as before.
    auto ending = std::make_unique<QObject>();
    _tts->speak(QStringLiteral("stuck"), ending.get(), _answers.done("stuck"), _answers.failed("stuck"));
    _clock->advance(30s);
    QVERIFY(host.killed);
    ending.reset();
    QCOMPARE(host.withdrawn, QList<quint64>{late});
    settle();
}

// when the withdrawal reaches the host -> what its engine is asked
void TestSpeechHostClient::hostNeverSpeaksWhatWasWithdrawn_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QStringList>("engine");
    QTest::newRow("before the engine had it") << "before" << QStringList{};
    QTest::newRow("while the engine takes the words") << "during" << QStringList{"speak yes", "stop"};
    QTest::newRow("after the words were taken") << "after" << QStringList{"speak yes", "stop"};
    QTest::newRow("after later words replaced them") << "replaced" << QStringList{"speak yes", "speak no"};
}

void TestSpeechHostClient::hostNeverSpeaksWhatWasWithdrawn()
{
    QFETCH(QString, when);
    QFETCH(QStringList, engine);
    ScriptedEngine scripted;
    SpeechHostQueue queue;
    const SpeechRequest yes{7, QStringLiteral("speak"), QStringLiteral("yes"), 0};
    if (when == QLatin1String("before"))
        queue.withdraw(yes.id);
    if (when == QLatin1String("during"))
        scripted.during = [&] { queue.withdraw(yes.id); };
    const SpeechReply reply = queue.run(scripted, yes);
    QCOMPARE(reply.id, yes.id);
    QCOMPARE(reply.answer.failed, when == QLatin1String("before"));
    if (when == QLatin1String("replaced"))
        QVERIFY(!queue.run(scripted, {8, QStringLiteral("speak"), QStringLiteral("no"), 0}).answer.failed);
    if (when == QLatin1String("after") || when == QLatin1String("replaced")) {
        queue.withdraw(yes.id);
        queue.stopWithdrawn(scripted);
    }
    // A stop is asked once, whatever else follows; other requests run as usual.
    queue.stopWithdrawn(scripted);
    QVERIFY(!queue.run(scripted, {9, QStringLiteral("setVolume"), {}, 1}).answer.failed);
    queue.stopWithdrawn(scripted);
    QCOMPARE(scripted.calls, engine + QStringList{"setVolume"});
}

void TestSpeechHostClient::wordsSpokenToTheirEndAreCutWhenWithdrawn_data()
{
    QTest::addColumn<bool>("withdrawn");
    QTest::addColumn<QStringList>("engine");
    QTest::newRow("withdrawn while spoken") << true << QStringList{"speakToEnd Home", "cut"};
    QTest::newRow("spoken to the end") << false << QStringList{"speakToEnd Home"};
}

void TestSpeechHostClient::wordsSpokenToTheirEndAreCutWhenWithdrawn()
{
    QFETCH(bool, withdrawn);
    QFETCH(QStringList, engine);
    // The engine's thread is busy until the words end: the withdrawal, read on the host's other
    // thread meanwhile, must reach the engine through `cut`, and the caller learns that it
    // should wake the engine.
    ScriptedEngine scripted;
    SpeechHostQueue queue;
    const SpeechRequest cue{7, QStringLiteral("speakToEnd"), QStringLiteral("Home"), 0};
    QVERIFY(!queue.withdraw(3)); // nothing running
    std::optional<bool> running;
    if (withdrawn)
        scripted.during = [&] { running = queue.withdraw(cue.id); };
    const SpeechReply reply = queue.run(scripted, cue);
    QCOMPARE(reply.answer.failed, withdrawn);
    QCOMPARE(running, withdrawn ? std::optional<bool>(true) : std::nullopt);
    // A cut cue costs nothing later: the next request runs as usual.
    queue.stopWithdrawn(scripted);
    QVERIFY(!queue.run(scripted, {9, QStringLiteral("setVolume"), {}, 1}).answer.failed);
    QCOMPARE(scripted.calls, engine + QStringList{"setVolume"});
}

void TestSpeechHostClient::engineIsPreparedOncePerHostWhenAsked()
{
    // Nothing at start: a start where nothing is said costs the engine nothing.
    FakeHost &first = _hosts->last();
    _factory->prepareToSpeak(); // still starting: asked once it is ready
    first.ready();
    QCOMPARE(first.operations(), QStringList{"prepare"});
    _factory->prepareToSpeak();
    _tts->speak(QStringLiteral("yes"), &_context, _answers.done("yes"), _answers.failed("yes"));
    first.answer();
    first.answer();
    QCOMPARE(first.operations(), (QStringList{"prepare", "speak yes"}));
    QCOMPARE(_answers.said, QStringList{"yes"});

    // A new host is prepared again, after the settings it is told.
    _tts->setLanguage(QStringLiteral("ta-IN"), &_context, _answers.done("ta"), _answers.failed("ta"));
    first.answer();
    first.ended(QStringLiteral("it crashed"));
    _clock->advance(500ms);
    FakeHost &second = _hosts->last();
    second.ready();
    second.answer();
    QCOMPARE(second.operations(), (QStringList{"setLanguage ta-IN", "prepare"}));
    second.answer();
    _factory->prepareToSpeak();
    QCOMPARE(second.received.size(), 2);

    // A host that could not start is not started again for it: only a word does that.
    second.ended(QStringLiteral("it crashed"));
    _clock->advance(1s);
    _hosts->last().ended(QStringLiteral("it ended with code 1"));
    settle();
    const size_t started = _hosts->started.size();
    _factory->prepareToSpeak();
    _clock->advance(10min);
    QCOMPARE(_hosts->started.size(), started);
    QCOMPARE(_answers.said, (QStringList{"yes", "ta"}));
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
    QTest::newRow("withdrawal") << QByteArray(R"({"withdraw":3})") << false << false;
}

void TestSpeechHostClient::protocolRefusesWhatItCannotRead()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, request);
    QFETCH(bool, reply);
    QCOMPARE(speechprotocol::decodeRequest(line).has_value(), request);
    QCOMPARE(speechprotocol::decodeReply(line).has_value(), reply);
    // Only a withdrawal reads as one.
    QCOMPARE(speechprotocol::decodeWithdrawal(line).has_value(), line.contains("withdraw"));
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
