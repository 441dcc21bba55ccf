// The cue voice's side of its speech host, on the manual clock with scripted hosts: no host before
// the first use, a new cue withdrawing the one before, a cut cue never finishing, settings told
// once per change, failures finishing each cue with one console line per run, the bound on a cue
// whose end never comes, and the lists for the set-up window.
#include "fakespeechhost.h"
#include "hostedcuevoice.h"
#include "manualclock.h"
#include "recordingconsole.h"
#include "testmain.h"

#include <functional>
#include <memory>
#include <optional>

using namespace orvanel;
using namespace std::chrono_literals;
using test::FakeHost;
using test::FakeLauncher;
using test::Hosts;

// Puts CueVoiceSettings into QVariant, which the "next" test column needs to be stored by
// addColumn() and fetched by QFETCH.
Q_DECLARE_METATYPE(orvanel::CueVoiceSettings)

namespace {

// The starting point of each test: init() configures it, and rows that need something else copy it
// and change a field. Rate and volume differ so that noHostBeforeFirstUse() can tell one number
// from the other. Voice and output are empty, which is why no setVoice or setOutput is expected
// for it.
const CueVoiceSettings english{QStringLiteral("en-US"), 0.75, 0.5, {}, {}};

// Delivers the events already posted to this thread without waiting for new ones. A result may be
// posted rather than handed over inside the call that caused it, so tests settle before comparing.
void settle()
{
    QCoreApplication::sendPostedEvents();
}

// How a scripted engine answers each call: the languages it speaks, and which calls fail.
struct Engine
{
    QStringList languages{QStringLiteral("en-US"), QStringLiteral("ta-IN")};
    // The key is the bare operation, such as "setVoice", not the "setVoice Max" form that
    // operations() lists.
    QHash<QString, QString> failing; // operation -> error
    QStringList list;                // what "voices" and "outputs" answer
    // False leaves a cue in the middle of being spoken until the test changes the flag or the cue
    // is withdrawn.
    bool endsCues = true;            // answers "speakToEnd"

    // Gives nothing when the engine is still speaking, which is different from a failure: _run()
    // stops at such a request and looks at it again next time.
    [[nodiscard]] std::optional<SpeechAnswer> answerTo(const SpeechRequest &request) const
    {
        // Checked first, so a failing operation is answered even when endsCues would hold it back.
        if (failing.contains(request.operation))
            return SpeechAnswer::failure(failing.value(request.operation));
        // Left as it is for the settings operations and for a cue that ends: they succeed and have
        // no list to give.
        SpeechAnswer answer;
        if (request.operation == QLatin1String("languages"))
            answer.languages = languages;
        else if (request.operation == QLatin1String("voices") ||
                 request.operation == QLatin1String("outputs"))
            answer.languages = list;
        else if (request.operation == QLatin1String("speakToEnd") && !endsCues)
            return std::nullopt;
        return answer;
    }
};

// What each cue's `finished` said, in order: "" for spoken to its end, else the error.
struct Finishes
{
    QStringList said;
    // An empty error records the bare cue, "Home"; an error records "Home failed: " and the error.
    // The callback keeps a pointer to this object, so the object must still exist when the
    // callback runs.
    CueVoice::Finished of(const QString &cue)
    {
        return [this, cue](const QString &error) {
            said.append(error.isEmpty() ? cue : cue + QStringLiteral(" failed: ") + error);
        };
    }
};

} // namespace

// Each test plays both sides: it calls the voice, then _run() answers what reached the scripted
// host, then the results and the console are compared. init() and cleanup() give each test its own
// clock, hosts and voice, so counts of hosts and lines start from zero.
class TestCueVoice : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void noHostBeforeFirstUse();
    void newCueWithdrawsTheOneBefore();
    void cueCutWhileSpokenNeverFinishes();
    void settingsAreToldOncePerChange_data();
    void settingsAreToldOncePerChange();
    void newHostIsToldTheCueSettings();
    void failingCuesFinishWithOneConsoleLinePerRun_data();
    void failingCuesFinishWithOneConsoleLinePerRun();
    void cueWhoseEndNeverComesFailsAfterTheBound();
    void goneVoiceIsOneLineAndTheCuesGoOn();
    void outputsForTheSetUpWindow_data();
    void outputsForTheSetUpWindow();

private:
    // Answers every request the host has been sent and not yet answered, as `_engine` would.
    void _run();
    // The newest host. After a restart this is another object with its own list of requests, so
    // _answered has to go back to 0 with it.
    [[nodiscard]] FakeHost &_host() const { return _hosts->last(); }
    // A voice whose host has started and said it is ready.
    void _ready();

    // The voice is built from the clock and the console. Members are destroyed in reverse order,
    // so _voice has to stay declared below both.
    std::unique_ptr<test::ManualClock> _clock;
    test::RecordingConsole _console;
    // Shared with the launcher that the voice takes over, so the test can still see which hosts
    // were started.
    std::shared_ptr<Hosts> _hosts;
    std::unique_ptr<HostedCueVoice> _voice;
    Engine _engine;
    // Index into the newest host's received requests of the first one that has no answer yet.
    qsizetype _answered = 0;
};

void TestCueVoice::init()
{
    _clock = std::make_unique<test::ManualClock>();
    _console.lines.clear();
    _hosts = std::make_shared<Hosts>();
    _engine = Engine{};
    _answered = 0;
    _voice = std::make_unique<HostedCueVoice>(*_clock, _console, std::make_unique<FakeLauncher>(_hosts),
                                              SpeechHostTiming{60s, 30s, 20s, 500ms, 4s});
    // Configuring starts no host, as noHostBeforeFirstUse() checks, so tests can still count
    // starts from zero.
    _voice->configure(english);
}

void TestCueVoice::cleanup()
{
    // The voice goes before the clock is replaced by the next init(), and what its end posts is
    // delivered here, not in the next test.
    _voice.reset();
    settle();
}

void TestCueVoice::_ready()
{
    // Asking for voices is a first use too, as the set-up window makes it.
    QObject context;
    // The callback is empty because the list does not matter here; the request is made to get the
    // host started.
    _voice->voices(QStringLiteral("en-US"), &context, {});
    // A failure here returns from _ready() alone; the calling test carries on.
    QCOMPARE(_hosts->started.size(), size_t(1));
    _host().ready();
    _run();
    // Marks the requests made so far as done, so the next _run() begins with what the test itself
    // causes.
    _answered = _host().received.size();
}

// Feeds replies in the order the requests came and stops at a cue that is still being spoken.
// Tests call it again after changing the engine or cutting the cue.
void TestCueVoice::_run()
{
    // The size is read again on each turn because a reply may make the voice send its next
    // request.
    while (_answered < _host().received.size()) {
        // A copy, since feeding the reply below may add to the list and move its elements.
        const SpeechRequest request = _host().received.at(_answered);
        std::optional<SpeechAnswer> answer = _engine.answerTo(request);
        // Comes after answerTo() to replace its result: a withdrawn cue gets an answer even when
        // endsCues is false. Otherwise the loop would stop at it and the requests behind it would
        // wait.
        if (_host().withdrawn.contains(request.id))
            answer = SpeechAnswer::failure(QStringLiteral("cut"));
        if (!answer)
            break; // the engine is still speaking it
        ++_answered;
        // The reply takes the form of an encoded protocol line, so the voice's reading of such
        // lines is tested too.
        _host().line(speechprotocol::encodeReply({request.id, *answer}));
    }
    settle();
}

void TestCueVoice::noHostBeforeFirstUse()
{
    // With cues off the app never asks, and no second speech process runs.
    _voice->configure(english);
    // Cutting when nothing was said must not count as a first use either.
    _voice->cut();
    settle();
    QCOMPARE(_hosts->started.size(), size_t(0));

    Finishes finishes;
    _voice->say(QStringLiteral("Home"), finishes.of(QStringLiteral("Home")));
    QCOMPARE(_hosts->started.size(), size_t(1));
    _host().ready();
    _run();
    QCOMPARE(_host().operations(),
             (QStringList{"languages", "setLanguage en-US", "setRate", "setVolume", "speakToEnd Home"}));
    // Index 2 is setRate and index 3 is setVolume in the list above, which shows the operations
    // without their numbers.
    QCOMPARE(_host().received.at(2).number, 0.75);
    QCOMPARE(_host().received.at(3).number, 0.5);
    QCOMPARE(finishes.said, QStringList{"Home"});
    QCOMPARE(_hosts->started.size(), size_t(1));
}

void TestCueVoice::newCueWithdrawsTheOneBefore()
{
    _ready();
    Finishes finishes;
    _engine.endsCues = false; // every cue is still being spoken when the next comes
    _voice->say(QStringLiteral("Home"), finishes.of(QStringLiteral("Home")));
    _run();
    _voice->say(QStringLiteral("Next page"), finishes.of(QStringLiteral("Next page")));
    _voice->say(QStringLiteral("Settings"), finishes.of(QStringLiteral("Settings")));
    QVERIFY(finishes.said.isEmpty()); // never inside say()
    // The cue being spoken is taken back at once; the one that never reached the host is never
    // sent at all.
    QCOMPARE(_host().withdrawn.size(), 1);
    // The last request received is still "Home", so neither later cue has been sent yet.
    QCOMPARE(_host().withdrawn.first(), _host().received.last().id);
    _engine.endsCues = true;
    // Answers the withdrawn "Home" with "cut", then speaks "Settings". That "cut" must reach
    // neither the callback nor the console.
    _run();
    QCOMPARE(_host().operations().filter(QStringLiteral("speakToEnd")),
             (QStringList{"speakToEnd Home", "speakToEnd Settings"}));
    QCOMPARE(finishes.said, QStringList{"Settings"});
    QCOMPARE(_console.lines, QStringList());
}

void TestCueVoice::cueCutWhileSpokenNeverFinishes()
{
    _ready();
    Finishes finishes;
    _engine.endsCues = false;
    _voice->say(QStringLiteral("Home"), finishes.of(QStringLiteral("Home")));
    _run();
    _voice->cut();
    QCOMPARE(_host().withdrawn, QList<quint64>{_host().received.last().id});
    _run(); // the host's answer to the withdrawn cue
    // Twice the bound, so a time limit left running for the cut cue would show up as a failure.
    _clock->advance(HostedCueVoice::longestCue * 2);
    settle();
    QCOMPARE(finishes.said, QStringList());
    QCOMPARE(_console.lines, QStringList());
}

void TestCueVoice::settingsAreToldOncePerChange_data()
{
    QTest::addColumn<CueVoiceSettings>("next");
    QTest::addColumn<QStringList>("told");
    // Copies the baseline and changes one field, so each row shows what that setting alone causes
    // to be sent.
    const auto with = [](const std::function<void(CueVoiceSettings &)> &change) {
        CueVoiceSettings s = english;
        change(s);
        return s;
    };
    QTest::newRow("nothing changed") << english << QStringList();
    QTest::newRow("rate") << with([](CueVoiceSettings &s) { s.rate = 0.9; }) << QStringList{"setRate"};
    QTest::newRow("volume") << with([](CueVoiceSettings &s) { s.volume = 0.2; }) << QStringList{"setVolume"};
    // A change of language asks what the engine speaks before setting it.
    QTest::newRow("language") << with([](CueVoiceSettings &s) { s.localeTag = QStringLiteral("ta-IN"); })
                              << QStringList{"languages", "setLanguage ta-IN"};
    QTest::newRow("voice") << with([](CueVoiceSettings &s) { s.voice = QStringLiteral("Max"); })
                           << QStringList{"setVoice Max"};
    QTest::newRow("output") << with([](CueVoiceSettings &s) { s.output = QStringLiteral("{headphones}"); })
                            << QStringList{"setOutput {headphones}"};
}

void TestCueVoice::settingsAreToldOncePerChange()
{
    QFETCH(CueVoiceSettings, next);
    QFETCH(QStringList, told);
    _ready();
    Finishes finishes;
    // The first cue gets the starting settings out of the way, so the requests after `before` come
    // from the change alone.
    _voice->say(QStringLiteral("one"), finishes.of(QStringLiteral("one")));
    _run();
    const qsizetype before = _host().received.size();
    _voice->configure(next);
    // Two cues, to show the change is told once. For the rate row the requests are setRate,
    // speakToEnd two, speakToEnd three.
    for (const QString &cue : {QStringLiteral("two"), QStringLiteral("three")}) {
        _voice->say(cue, finishes.of(cue));
        _run();
    }
    QCOMPARE(_host().operations().mid(before), told + QStringList({"speakToEnd two", "speakToEnd three"}));
    QCOMPARE(finishes.said, (QStringList{"one", "two", "three"}));
}

void TestCueVoice::newHostIsToldTheCueSettings()
{
    CueVoiceSettings settings = english;
    settings.voice = QStringLiteral("Max");
    settings.output = QStringLiteral("{headphones}");
    _voice->configure(settings);
    Finishes finishes;
    _voice->say(QStringLiteral("one"), finishes.of(QStringLiteral("one")));
    _host().ready();
    _run();
    // The host ends after "one" has finished, so no cue is lost with it; the next say() has to
    // start another.
    _host().ended(QStringLiteral("it crashed"));
    _voice->say(QStringLiteral("two"), finishes.of(QStringLiteral("two")));
    QCOMPARE(_hosts->started.size(), size_t(2));
    // The new host's list begins at 0; the old index would skip its first requests.
    _answered = 0;
    _host().ready();
    // The list expected below has no "languages": the voice does not ask the second host again,
    // though it does repeat each setting.
    _run();
    // Nothing of the cue voice's is lost with its host: the cues keep their voice and output.
    QCOMPARE(_host().operations(), (QStringList{"setLanguage en-US", "setRate", "setVolume", "setVoice Max",
                                                "setOutput {headphones}", "speakToEnd two"}));
    QCOMPARE(finishes.said, (QStringList{"one", "two"}));
}

void TestCueVoice::failingCuesFinishWithOneConsoleLinePerRun_data()
{
    // An operation the engine fails, "no host" for a launch that fails, or empty when the language
    // alone is the trouble.
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("error");
    QTest::newRow("no host") << "no host"
                             << "en-US"
                             << "could not be started";
    QTest::newRow("engine fails the cue") << "speakToEnd"
                                          << "en-US"
                                          << "audio device lost";
    QTest::newRow("engine cannot list") << "languages"
                                        << "en-US"
                                        << "audio device lost";
    QTest::newRow("language not spoken") << ""
                                         << "xx-YY"
                                         << "does not speak xx-YY";
}

void TestCueVoice::failingCuesFinishWithOneConsoleLinePerRun()
{
    QFETCH(QString, failing);
    QFETCH(QString, language);
    QFETCH(QString, error);
    // "no host" lands here as well, but no request has that name, so it changes nothing.
    if (!failing.isEmpty())
        _engine.failing.insert(failing, QStringLiteral("audio device lost"));
    CueVoiceSettings settings = english;
    settings.localeTag = language;
    _voice->configure(settings);
    Finishes finishes;
    for (int tick = 0; tick < 3; ++tick) {
        _voice->say(QStringLiteral("Home"), finishes.of(QStringLiteral("Home")));
        // A failed launch is reported for each cue, in place of ready(). In the other rows one
        // host serves all three cues and is made ready once.
        if (failing == QLatin1String("no host"))
            _host().ended(QStringLiteral("orvanel-speech could not be started"));
        else if (tick == 0)
            _host().ready();
        _run();
        settle();
    }
    QCOMPARE(finishes.said.size(), 3);
    for (const QString &said : finishes.said)
        QVERIFY2(said.startsWith(QStringLiteral("Home failed: ")) && said.contains(error), qPrintable(said));
    // Three failures with the same cause share one line.
    QCOMPARE(_console.lines.size(), 1);
    QVERIFY2(_console.lines.first().contains(error), qPrintable(_console.lines.first()));
    // A language the engine does not speak is never spoken in another.
    if (failing.isEmpty())
        QCOMPARE(_host().operations().filter(QStringLiteral("speakToEnd")), QStringList());
}

void TestCueVoice::cueWhoseEndNeverComesFailsAfterTheBound()
{
    _ready();
    Finishes finishes;
    _engine.endsCues = false;
    _voice->say(QStringLiteral("Home"), finishes.of(QStringLiteral("Home")));
    _run();
    // One millisecond short of the bound nothing may be reported; the millisecond added below
    // reaches it.
    _clock->advance(HostedCueVoice::longestCue - 1ms);
    settle();
    QCOMPARE(finishes.said, QStringList());
    _clock->advance(1ms);
    settle();
    QCOMPARE(finishes.said.size(), 1);
    QVERIFY2(finishes.said.first().startsWith(QStringLiteral("Home failed: ")),
             qPrintable(finishes.said.first()));
    // Its words are stopped, and the next cue is not held up behind them.
    QCOMPARE(_host().withdrawn, QList<quint64>{_host().received.last().id});
    _engine.endsCues = true;
    _voice->say(QStringLiteral("Next"), finishes.of(QStringLiteral("Next")));
    _run();
    QCOMPARE(finishes.said.last(), QStringLiteral("Next"));
    // The bound wrote the one line; the late "cut" answer to "Home" adds none.
    QCOMPARE(_console.lines.size(), 1);
}

void TestCueVoice::goneVoiceIsOneLineAndTheCuesGoOn()
{
    _ready();
    _engine.failing.insert(QStringLiteral("setVoice"),
                           QStringLiteral("The voice \"Max\" is not offered for en-US."));
    CueVoiceSettings settings = english;
    settings.voice = QStringLiteral("Max");
    _voice->configure(settings);
    Finishes finishes;
    for (const QString &cue : {QStringLiteral("one"), QStringLiteral("two")}) {
        _voice->say(cue, finishes.of(cue));
        _run();
    }
    QCOMPARE(finishes.said, (QStringList{"one", "two"}));
    // The refused voice is tried once and not again before "two".
    QCOMPARE(_host().operations().filter(QStringLiteral("setVoice")), QStringList{"setVoice Max"});
    QCOMPARE(_console.lines.size(), 1);
    QVERIFY(_console.lines.first().contains(QStringLiteral("standard voice")));
}

void TestCueVoice::outputsForTheSetUpWindow_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QStringList>("offered"); // "id=name"
    // An entry is an id, a tab and a name. "\tDefault output" has an empty id, so it is offered as
    // "=Default output".
    QTest::newRow("the engine's outputs")
        << QStringList{"\tDefault output", "{a}\tSpeakers", "{b}\tHeadphones"} << false
        << QStringList{"=Default output", "{a}=Speakers", "{b}=Headphones"};
    // The default output is added in front when the engine leaves it out, so there is something to
    // choose in each row.
    QTest::newRow("no default listed")
        << QStringList{"{b}\tHeadphones"} << false << QStringList{"=Default output", "{b}=Headphones"};
    // Neither entry has a tab to split at, so both are dropped and the default remains.
    QTest::newRow("unreadable entries") << QStringList{"junk", ""} << false << QStringList{"=Default output"};
    QTest::newRow("engine fails") << QStringList() << true << QStringList{"=Default output"};
}

void TestCueVoice::outputsForTheSetUpWindow()
{
    QFETCH(QStringList, listed);
    QFETCH(bool, fails);
    QFETCH(QStringList, offered);
    _engine.list = listed;
    if (fails)
        _engine.failing.insert(QStringLiteral("outputs"), QStringLiteral("no audio"));
    QObject context;
    // Stays unset until the callback runs, so an answer with no outputs can be told from no
    // answer.
    std::optional<QStringList> got;
    _voice->outputs(&context, [&](const QList<CueVoice::Output> &outputs) {
        got = QStringList();
        for (const CueVoice::Output &o : outputs)
            got->append(o.id + QLatin1Char('=') + o.name);
    });
    // Asking for outputs has already started the host, so this test does not need _ready().
    _host().ready();
    _run();
    QCOMPARE(got, std::optional<QStringList>(offered));
}

ORVANEL_TEST_MAIN(TestCueVoice)
#include "tst_cuevoice.moc"
