// The real engine: speech-dispatcher through its client library in the real speech host, on a
// private speech-dispatcher whose
// audio goes to a file, so the test needs no audio server and never touches a session's own
// daemon. Waiting here is for real I/O, always bounded; the app's own timers run on the manual
// clock.
#include "hostedcuevoice.h"
#include "hostedtexttospeechfactory.h"
#include "manualclock.h"
#include "processspeechhostlauncher.h"
#include "processstate.h"
#include "speechdengine.h"
#include "speechdvoices.h"
#include "recordingconsole.h"
#include "testmain.h"
#include "voicechoice.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <memory>
#include <optional>

using namespace orvanel;

using namespace std::chrono_literals;

namespace {
constexpr int engineTimeoutMs = 60000;

std::unique_ptr<HostedTextToSpeechFactory> hostedEngine(Clock &clock)
{
    static test::RecordingConsole console;
    return std::make_unique<HostedTextToSpeechFactory>(
        clock, console, std::make_unique<ProcessSpeechHostLauncher>(QStringLiteral(ORVANEL_SPEECH_HOST)),
        SpeechHostTiming{});
}

// One request as the symbol board makes it, step by step: the steps that answered, then
// "failed: …" if one failed.
QStringList speakAsTheBoardDoes(TextToSpeech &tts, const QString &tag, const QString &text)
{
    QObject context;
    QStringList steps;
    bool over = false;
    const auto failed = [&](const QString &e) {
        steps.append(QStringLiteral("failed: ") + e);
        over = true;
    };
    tts.setLanguage(tag, &context, [&] {
        steps.append(QStringLiteral("language"));
        tts.setSpeechRate(0.5, &context, [&] {
            steps.append(QStringLiteral("rate"));
            tts.setVolume(1.0, &context, [&] {
                steps.append(QStringLiteral("volume"));
                tts.speak(text, &context, [&] {
                    steps.append(QStringLiteral("spoken"));
                    over = true;
                }, failed);
            }, failed);
        }, failed);
    }, failed);
    if (!QTest::qWaitFor([&] { return over; }, engineTimeoutMs))
        steps.append(QStringLiteral("no answer"));
    return steps;
}

// The audio file's size and time, to see that something was spoken since.
struct AudioMark
{
    explicit AudioMark(const QString &path) : file(path), size(QFileInfo(path).size()), written(QFileInfo(path).lastModified()) {}
    // The daemon appends while its audio output stays open, and starts the file afresh when it
    // reopens it: either way the file changes.
    [[nodiscard]] bool changed() const
    {
        const QFileInfo now(file);
        return now.size() > 0 && (now.size() != size || now.lastModified() != written);
    }
    QString file;
    qint64 size;
    QDateTime written;
};
} // namespace

class TestSpeechdEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void startsOffTheUiThreadAndListsEnglishAndTamil();
    void speaksInTheChosenLanguage_data();
    void speaksInTheChosenLanguage();
    void unknownTagIsPassedAndAnswered();
    void cueIsFinishedOnceSpokenToItsEnd();
    void cutCueStopsAndTheNextIsSpoken();
    void cueVoicesAreTheLanguagesOwn();
    void personsWordsCutTheCueOff();
    void serviceKilledMidRunFailsThenSpeaksAgain();
    void missingServiceAnswersNothingAndFails();
    void voiceListing_data();
    void voiceListing();
    void voiceChoice_data();
    void voiceChoice();
    void scalesOfTheService_data();
    void scalesOfTheService();
    void serviceThatStartsLateIsReachedLater();
    void cleanupTestCase();

private:
    void _startDaemon(const QString &socket, const QString &pidFile);
    void _stopDaemon(const QString &pidFile);

private:
    QTemporaryDir _dir;
    QString _pidFile;
    QString _socket;
    QString _skipReason; // the real engine cannot be run here
    test::ManualClock _clock;
    std::unique_ptr<HostedTextToSpeechFactory> _factory;
};

void TestSpeechdEngine::initTestCase()
{
#ifndef Q_OS_LINUX
    _skipReason = QStringLiteral("The private speech-dispatcher set-up exists on Linux only.");
    return;
#endif
#if defined(__SANITIZE_ADDRESS__)
    // libspeechd parses the voice list (13,000 lines) with strlen over the rest of the buffer at
    // every line; under the sanitizer's interceptors that takes longer than a test may run.
    _skipReason = QStringLiteral("Listing speech-dispatcher's voices takes minutes under AddressSanitizer.");
    return;
#endif
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher"));
    if (daemon.isEmpty()) {
        _skipReason = QStringLiteral("speech-dispatcher is not installed (tools/install-deps.sh installs it).");
        return;
    }
    QVERIFY(_dir.isValid());

    // Its own configuration: the system's, with the audio written raw to a file.
    const QString config = _dir.filePath(QStringLiteral("config"));
    const QDir system(QStringLiteral("/etc/speech-dispatcher"));
    QVERIFY2(system.exists(), "speech-dispatcher's configuration is missing from /etc");
    QDirIterator it(system.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = config + QLatin1Char('/') + system.relativeFilePath(source);
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        QVERIFY(QFile::copy(source, target));
        // Copies keep the system's read-only modes; the folder must be removable afterwards.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    }
    QFile conf(config + QStringLiteral("/speechd.conf"));
    QVERIFY(conf.open(QIODevice::Append | QIODevice::Text));
    conf.write(QStringLiteral("\nAudioOutputMethod \"alsa\"\nAudioALSADevice \"file:'%1',raw\"\n")
                   .arg(_dir.filePath(QStringLiteral("tts.raw")))
                   .toUtf8());
    conf.close();

    _socket = _dir.filePath(QStringLiteral("speechd.sock"));
    _pidFile = _dir.filePath(QStringLiteral("speechd.pid"));
    _startDaemon(_socket, _pidFile);
    qputenv("SPEECHD_ADDRESS", "unix_socket:" + _socket.toUtf8());
}

void TestSpeechdEngine::_startDaemon(const QString &socket, const QString &pidFile)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher"));
    QVERIFY(QDir().mkpath(_dir.filePath(QStringLiteral("log"))));
    // A time-out, so that a crashed test leaves no daemon behind for long.
    const int started = QProcess::execute(
        daemon, {QStringLiteral("-d"), QStringLiteral("-C"), _dir.filePath(QStringLiteral("config")),
                 QStringLiteral("-c"), QStringLiteral("unix_socket"), QStringLiteral("-S"), socket,
                 QStringLiteral("-t"), QStringLiteral("120"), QStringLiteral("-P"), pidFile, QStringLiteral("-L"),
                 _dir.filePath(QStringLiteral("log"))});
    QCOMPARE(started, 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket) && QFileInfo(pidFile).size() > 0, engineTimeoutMs);
}

void TestSpeechdEngine::_stopDaemon(const QString &pidFile)
{
#ifdef Q_OS_LINUX
    // Read only now: the daemon rewrites the file once it has detached.
    QFile pid(pidFile);
    const qint64 daemonPid = pid.open(QIODevice::ReadOnly) ? pid.readAll().trimmed().toLongLong() : 0;
    if (daemonPid > 0)
        ::kill(static_cast<pid_t>(daemonPid), SIGTERM);
#else
    Q_UNUSED(pidFile);
#endif
}

void TestSpeechdEngine::serviceThatStartsLateIsReachedLater()
{
    if (!_skipReason.isEmpty())
        QSKIP(qPrintable(_skipReason));
    // A speech service that is not there when the app starts (or went away) is looked for again
    // at a later request, so Tamil can still be chosen once it runs.
    const QByteArray address = qgetenv("SPEECHD_ADDRESS");
    const QString socket = _dir.filePath(QStringLiteral("late.sock"));
    const QString pidFile = _dir.filePath(QStringLiteral("late.pid"));
    qputenv("SPEECHD_ADDRESS", "unix_socket:" + socket.toUtf8());
    test::ManualClock clock;
    auto factory = hostedEngine(clock);
    auto tts = factory->create();
    QObject context;
    // The engine's answer to one request (nothing for no list, or no answer in time).
    auto ask = [&]() -> std::optional<QStringList> {
        std::optional<std::optional<QStringList>> answer;
        tts->getLanguages(&context, [&](const std::optional<QStringList> &l) { answer = l; },
                          [&](const QString &) { answer = std::optional<QStringList>(); });
        (void)QTest::qWaitFor([&] { return answer.has_value(); }, engineTimeoutMs);
        return answer.value_or(std::nullopt);
    };
    QCOMPARE(ask(), std::optional<QStringList>());
    _startDaemon(socket, pidFile);
    std::optional<QStringList> later;
    QTRY_VERIFY_WITH_TIMEOUT((later = ask()).has_value(), engineTimeoutMs);
    QVERIFY(later->contains(QStringLiteral("ta-IN")));
    tts.reset();
    factory.reset();
    _stopDaemon(pidFile);
    qputenv("SPEECHD_ADDRESS", address);
}

void TestSpeechdEngine::startsOffTheUiThreadAndListsEnglishAndTamil()
{
    if (!_skipReason.isEmpty())
        QSKIP(qPrintable(_skipReason));
    // The engine takes seconds to build; all that time the UI thread's 10 ms timer must keep
    // firing.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - last);
        last = now;
    });
    clock.start();
    ticker.start(10);

    _factory = hostedEngine(_clock);
    auto tts = _factory->create();
    QObject context;
    std::optional<std::optional<QStringList>> answer;
    tts->getLanguages(&context, [&](const std::optional<QStringList> &l) { answer = l; },
                      [](const QString &e) { QFAIL(qPrintable(e)); });
    QVERIFY(!answer); // answers come later, never inside the call
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), engineTimeoutMs);
    ticker.stop();
    qInfo("engine ready after %lld ms; longest UI-thread gap %lld ms", clock.elapsed(), longestGap);
    QVERIFY2(longestGap < 1000, qPrintable(QStringLiteral("UI thread blocked for %1 ms").arg(longestGap)));

    QVERIFY(answer->has_value());
    const QStringList tags = **answer;
    QVERIFY2(tags.contains(QStringLiteral("en-US")), qPrintable(tags.join(u' ')));
    QVERIFY2(tags.contains(QStringLiteral("ta-IN")), qPrintable(tags.join(u' ')));
    QVERIFY(!tags.contains(QStringLiteral("C")));
}

void TestSpeechdEngine::speaksInTheChosenLanguage_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("voice");
    // en-US must not be spoken by "English (Caribbean)", which Qt also files under en_US.
    QTest::newRow("English") << "en-US" << "water" << "English (America)";
    QTest::newRow("Tamil") << "ta-IN" << QStringLiteral("தண்ணீர்") << "Tamil";
}

void TestSpeechdEngine::speaksInTheChosenLanguage()
{
    if (!_skipReason.isEmpty())
        QSKIP(qPrintable(_skipReason));
    QFETCH(QString, tag);
    QFETCH(QString, text);
    QFETCH(QString, voice);
    QVERIFY(_factory);
    auto tts = _factory->create();
    QObject context;
    const AudioMark before(_dir.filePath(QStringLiteral("tts.raw")));
    QCOMPARE(speakAsTheBoardDoes(*tts, tag, text), (QStringList{"language", "rate", "volume", "spoken"}));

    QString chosen;
    _factory->voiceName(&context, [&](const QString &name) { chosen = name; });
    QTRY_VERIFY_WITH_TIMEOUT(!chosen.isEmpty(), engineTimeoutMs);
    QCOMPARE(chosen, voice);
    QTRY_VERIFY_WITH_TIMEOUT(before.changed(), engineTimeoutMs);
}

void TestSpeechdEngine::unknownTagIsPassedAndAnswered()
{
    if (!_skipReason.isEmpty())
        QSKIP(qPrintable(_skipReason));
    QVERIFY(_factory);
    auto tts = _factory->create();
    QObject context;
    bool set = false;
    std::optional<std::optional<QStringList>> answer;
    tts->setLanguage(QStringLiteral("xx-YY"), &context, [&] { set = true; },
                     [](const QString &e) { QFAIL(qPrintable(e)); });
    tts->getLanguages(&context, [&](const std::optional<QStringList> &l) { answer = l; },
                      [](const QString &e) { QFAIL(qPrintable(e)); });
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), engineTimeoutMs);
    QVERIFY(set);
    QVERIFY(answer->has_value());
    QVERIFY(!(*answer)->contains(QStringLiteral("xx-YY")));
}

namespace {
std::unique_ptr<HostedCueVoice> cueVoice(Clock &clock, Console &console)
{
    auto cues = std::make_unique<HostedCueVoice>(
        clock, console,
        std::make_unique<ProcessSpeechHostLauncher>(QStringLiteral(ORVANEL_SPEECH_HOST),
                                                    QStringList{QStringLiteral("--role"), QStringLiteral("cues")}));
    cues->configure({QStringLiteral("en-US"), 0.75, 0.5, {}, {}});
    return cues;
}

// Long enough that its audio is still being written seconds after it starts (the service
// writes the file at about the pace of speaking), and short enough to end well before the
// engine gives up on it.
QString longCue()
{
    QStringList words;
    for (int i = 0; i < 20; ++i)
        words.append(QStringLiteral("Picture Communication, Symbol board, Next page"));
    return words.join(QStringLiteral(", "));
}

// Waits (bounded) until the file has not changed for a second: how long after the call its
// last change came, in ms.
qint64 lastChange(const QString &path)
{
    QElapsedTimer overall;
    overall.start();
    qint64 size = QFileInfo(path).size();
    qint64 changed = 0;
    while (overall.elapsed() < engineTimeoutMs && overall.elapsed() - changed < 1000) {
        QTest::qWait(20);
        if (const qint64 now = QFileInfo(path).size(); now != size) {
            size = now;
            changed = overall.elapsed();
        }
    }
    return changed;
}
} // namespace

void TestSpeechdEngine::cueIsFinishedOnceSpokenToItsEnd()
{
    if (!_skipReason.isEmpty())
        QSKIP(qPrintable(_skipReason));
    // The end comes from the service's notice that the words were spoken, not when they were
    // queued: by then all of the cue's audio has been written.
    test::RecordingConsole console;
    test::ManualClock clock;
    auto cues = cueVoice(clock, console);
    const QString audio = _dir.filePath(QStringLiteral("tts.raw"));
    for (const QString &text : {QStringLiteral("Picture Communication"), longCue()}) {
        const AudioMark before(audio);
        std::optional<QString> finished;
        cues->say(text, [&](const QString &error) { finished = error; });
        QVERIFY(!finished);
        QTRY_VERIFY_WITH_TIMEOUT(finished.has_value(), engineTimeoutMs);
        QCOMPARE(*finished, QString());
        QVERIFY(before.changed());
        QVERIFY2(lastChange(audio) < 200, "audio was still written after the cue had finished");
    }
    QCOMPARE(console.lines, QStringList());
}

void TestSpeechdEngine::cutCueStopsAndTheNextIsSpoken()
{
    if (!_skipReason.isEmpty())
        QSKIP(qPrintable(_skipReason));
    test::RecordingConsole console;
    test::ManualClock clock;
    auto cues = cueVoice(clock, console);
    const QString audio = _dir.filePath(QStringLiteral("tts.raw"));

    std::optional<QString> finished;
    const auto sayAndWait = [&](const QString &text) {
        finished.reset();
        cues->say(text, [&](const QString &error) { finished = error; });
        QTRY_VERIFY_WITH_TIMEOUT(finished.has_value(), engineTimeoutMs);
        QCOMPARE(*finished, QString());
    };
    // The whole long cue from a host that is ready, for comparison.
    sayAndWait(QStringLiteral("Home"));
    QElapsedTimer took;
    took.start();
    sayAndWait(longCue());
    const qint64 whole = took.elapsed();
    (void)lastChange(audio);

    // Cut a quarter of the way through: it never finishes, and the rest of its audio is never
    // written. (The service may write a cue's audio in bursts, so its start cannot be watched.)
    bool cutFinished = false;
    cues->say(longCue(), [&](const QString &) { cutFinished = true; });
    QTest::qWait(static_cast<int>(whole / 4));
    cues->cut();
    const qint64 after = lastChange(audio);
    qInfo("the whole cue took %lld ms; audio stopped %lld ms after the cut", whole, after);
    QVERIFY2(after < whole / 2, qPrintable(QStringLiteral("%1 ms of %2").arg(after).arg(whole)));

    // The host is free again at once: the next cue is spoken to its end.
    sayAndWait(QStringLiteral("Home"));
    QVERIFY(!cutFinished);
    QCOMPARE(console.lines, QStringList());
}

void TestSpeechdEngine::cueVoicesAreTheLanguagesOwn()
{
    if (!_skipReason.isEmpty())
        QSKIP(qPrintable(_skipReason));
    test::RecordingConsole console;
    test::ManualClock clock;
    auto cues = cueVoice(clock, console);
    QObject context;
    std::optional<QStringList> english;
    std::optional<QList<CueVoice::Output>> outputs;
    cues->voices(QStringLiteral("en-US"), &context, [&](const QStringList &names) { english = names; });
    cues->outputs(&context, [&](const QList<CueVoice::Output> &o) { outputs = o; });
    QTRY_VERIFY_WITH_TIMEOUT(english.has_value() && outputs.has_value(), engineTimeoutMs);
    QVERIFY2(english->contains(QStringLiteral("English (America)")), qPrintable(english->join(u'|')));
    QVERIFY(!english->contains(QStringLiteral("Tamil")));
    // speech-dispatcher cannot send one connection elsewhere: only the default output.
    QCOMPARE(*outputs, QList<CueVoice::Output>{HostedCueVoice::defaultOutput()});

    // A chosen voice that has gone: one console line, and the cue is spoken all the same.
    cues->configure({QStringLiteral("en-US"), 0.75, 0.5, QStringLiteral("No Such Voice"), {}});
    for (int i = 0; i < 2; ++i) {
        std::optional<QString> finished;
        cues->say(QStringLiteral("Home"), [&](const QString &error) { finished = error; });
        QTRY_VERIFY_WITH_TIMEOUT(finished.has_value(), engineTimeoutMs);
        QCOMPARE(*finished, QString());
    }
    QCOMPARE(console.lines.size(), 1);
    QVERIFY2(console.lines.first().contains(QStringLiteral("No Such Voice")),
             qPrintable(console.lines.first()));
}

void TestSpeechdEngine::personsWordsCutTheCueOff()
{
    if (!_skipReason.isEmpty())
        QSKIP(qPrintable(_skipReason));
    // Words never wait behind a cue: the service drops the cue for them, and the cue counts as
    // over, not failed.
    QVERIFY(_factory);
    test::RecordingConsole console;
    test::ManualClock clock;
    auto cues = cueVoice(clock, console);
    std::optional<QString> finished;
    QElapsedTimer took;
    const auto say = [&](const QString &text) {
        finished.reset();
        took.start();
        cues->say(text, [&](const QString &error) { finished = error; });
    };
    say(QStringLiteral("Home"));
    QTRY_VERIFY_WITH_TIMEOUT(finished.has_value(), engineTimeoutMs);
    say(longCue());
    QTRY_VERIFY_WITH_TIMEOUT(finished.has_value(), engineTimeoutMs);
    const qint64 whole = took.elapsed();

    say(longCue());
    QTest::qWait(static_cast<int>(whole / 4));
    auto tts = _factory->create();
    QCOMPARE(speakAsTheBoardDoes(*tts, QStringLiteral("en-US"), QStringLiteral("water")).last(),
             QStringLiteral("spoken"));
    QTRY_VERIFY_WITH_TIMEOUT(finished.has_value(), engineTimeoutMs);
    qInfo("the whole cue took %lld ms; cut off by the words after %lld ms", whole, took.elapsed());
    QCOMPARE(*finished, QString());
    QVERIFY2(took.elapsed() < whole * 3 / 4, "the cue went on over the words");
    QCOMPARE(console.lines, QStringList());
}

void TestSpeechdEngine::serviceKilledMidRunFailsThenSpeaksAgain()
{
    if (!_skipReason.isEmpty())
        QSKIP(qPrintable(_skipReason));
    // speech-dispatcher killed as when it crashes: the engine's libraries may then crash at the
    // next call (they did, in the app itself). The request fails with an error, the app lives on,
    // and once the service is back the next request is spoken, without a new factory.
    QVERIFY(_factory);
    auto tts = _factory->create();
    const QString audio = _dir.filePath(QStringLiteral("tts.raw"));
    QCOMPARE(speakAsTheBoardDoes(*tts, QStringLiteral("en-US"), QStringLiteral("yes")).last(), QStringLiteral("spoken"));

    QFile pid(_pidFile);
    QVERIFY(pid.open(QIODevice::ReadOnly));
    const auto daemonPid = static_cast<pid_t>(pid.readAll().trimmed().toLongLong());
    QVERIFY(daemonPid > 0);
    QCOMPARE(::kill(daemonPid, SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(test::hasEnded(daemonPid), engineTimeoutMs);

    const QStringList steps = speakAsTheBoardDoes(*tts, QStringLiteral("en-US"), QStringLiteral("no"));
    QVERIFY2(steps.last().startsWith(QStringLiteral("failed: ")), qPrintable(steps.join(QStringLiteral(" / "))));
    QVERIFY(steps.last().size() > QStringLiteral("failed: ").size());
    qInfo("with the service gone: %s", qPrintable(steps.join(QStringLiteral(" / "))));

    QFile::remove(_socket);
    QFile::remove(_pidFile);
    _startDaemon(_socket, _pidFile);
    const AudioMark before(audio);
    // A host that ended is started again after its back-off on the app's clock; an engine that
    // lost its service looks for it again within seconds.
    QStringList again;
    QElapsedTimer waited;
    waited.start();
    do {
        _clock.advance(1s);
        again = speakAsTheBoardDoes(*tts, QStringLiteral("en-US"), QStringLiteral("help"));
    } while (again.last() != QStringLiteral("spoken") && waited.elapsed() < engineTimeoutMs);
    QCOMPARE(again.last(), QStringLiteral("spoken"));
    QTRY_VERIFY_WITH_TIMEOUT(before.changed(), engineTimeoutMs);
}

void TestSpeechdEngine::missingServiceAnswersNothingAndFails()
{
    // The engine itself, without a host: with no service at its address it fails every call that
    // needs it and answers the list with nothing, not an empty list.
    const QByteArray address = qgetenv("SPEECHD_ADDRESS");
    qputenv("SPEECHD_ADDRESS", "unix_socket:" + QFile::encodeName(_dir.filePath(QStringLiteral("nobody.sock"))));
    SpeechdEngine engine;
    qputenv("SPEECHD_ADDRESS", address);
    QVERIFY(engine.setLanguage(QStringLiteral("en-US")).failed);
    const SpeechAnswer languages = engine.languages();
    QVERIFY(!languages.failed);
    QVERIFY(!languages.languages.has_value());
    const SpeechAnswer spoken = engine.speak(QStringLiteral("hello"));
    QVERIFY(spoken.failed);
    QVERIFY(!spoken.error.isEmpty());
}

// a listing as speech-dispatcher sends it -> the locales, and the voices kept under one of them
void TestSpeechdEngine::voiceListing_data()
{
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<QStringList>("locales");
    QTest::addColumn<QString>("under");
    QTest::addColumn<QStringList>("kept");
    const QByteArray espeak = "249-English (Caribbean)\ten-029\tnone\r\n"
                              "249-English (Caribbean)+Adam\ten-029\tAdam\r\n"
                              "249-English (America)\ten-us\tnone\r\n"
                              "249-English (America)+Max\ten-us\tMax\r\n"
                              "249-Tamil\tta\tnone\r\n"
                              "249-Tamil+Max\tta\tMax\r\n"
                              "249-Tamil+Anika\tta\tAnika\r\n"
                              "249 OK VOICE LIST SENT\r\n";
    QTest::newRow("mixes of a plain voice are left out")
        << espeak << QStringList{"en_US", "ta_IN"} << "en_US" << QStringList{"English (Caribbean)", "English (America)"};
    QTest::newRow("Tamil") << espeak << QStringList{"en_US", "ta_IN"} << "ta_IN" << QStringList{"Tamil"};
    QTest::newRow("a mix with no plain voice is kept")
        << QByteArray("249-Tamil+Max\tta\tMax\r\n249-Tamil+Anika\tta\tAnika\r\n249 OK\r\n")
        << QStringList{"ta_IN"} << "ta_IN" << QStringList{"Tamil+Max", "Tamil+Anika"};
    QTest::newRow("lines of another shape are skipped")
        << QByteArray("249-Tamil\tta\r\n250-English\ten\tnone\r\ngarbage\r\n249-\ten\tnone\r\n"
                      "249-Tamil\tta\tnone\r\n249 OK\r\n")
        << QStringList{"ta_IN"} << "ta_IN" << QStringList{"Tamil"};
    QTest::newRow("empty") << QByteArray() << QStringList{} << "en_US" << QStringList{};
}

void TestSpeechdEngine::voiceListing()
{
    QFETCH(QByteArray, listing);
    QFETCH(QStringList, locales);
    QFETCH(QString, under);
    QFETCH(QStringList, kept);
    SpeechdVoices voices;
    addVoices(voices, listing, QStringLiteral("espeak-ng"));
    QStringList names;
    for (const SpeechdVoices::Filed &filed : voices.locales)
        names.append(filed.locale.name());
    QCOMPARE(names, locales);
    QStringList voiceNames;
    for (const SpeechdVoices::Voice &voice : voices.filedUnder(under)) {
        voiceNames.append(voice.name);
        QCOMPARE(voice.module, QStringLiteral("espeak-ng"));
    }
    QCOMPARE(voiceNames, kept);
}

void TestSpeechdEngine::voiceChoice_data()
{
    QTest::addColumn<QStringList>("candidates");
    QTest::addColumn<QStringList>("codes"); // name=code pairs the engine told
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("chosen");
    // As speech-dispatcher with espeak-ng lists them.
    const QStringList english{"English (Caribbean)", "English (Caribbean)+Adam", "English (America)",
                              "English (America, New York City)", "English (America)+Max"};
    const QStringList englishCodes{"English (Caribbean)=en-029", "English (Caribbean)+Adam=en-029",
                                   "English (America)=en-US", "English (America, New York City)=en-US-NYC",
                                   "English (America)+Max=en-US"};
    QTest::newRow("exact code, plain voice") << english << englishCodes << "en-US" << "English (America)";
    QTest::newRow("code in another case") << english << QStringList{"English (America)=en-us", "English (Caribbean)=en-029"}
                                          << "en-US" << "English (America)";
    QTest::newRow("bare language code") << QStringList{"Tamil+Max", "Tamil"}
                                        << QStringList{"Tamil+Max=ta", "Tamil=ta"} << "ta-IN" << "Tamil";
    QTest::newRow("sub-variant before another region")
        << QStringList{"English (Caribbean)", "English (America, New York City)"} << englishCodes << "en-US"
        << "English (America, New York City)";
    QTest::newRow("codes unknown: first plain voice")
        << QStringList{"Voice+x", "Voice A", "Voice B"} << QStringList{} << "en-US" << "Voice A";
    QTest::newRow("no candidates") << QStringList{} << englishCodes << "en-US" << "";
}

void TestSpeechdEngine::voiceChoice()
{
    QFETCH(QStringList, candidates);
    QFETCH(QStringList, codes);
    QFETCH(QString, tag);
    QFETCH(QString, chosen);
    QHash<QString, QString> languages;
    for (const QString &pair : codes)
        languages.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    QCOMPARE(chooseVoice(candidates, languages, tag), chosen);
}

void TestSpeechdEngine::scalesOfTheService_data()
{
    QTest::addColumn<double>("app");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("volume");
    QTest::newRow("the app's rate and volume") << 0.5 << 0 << 0;
    QTest::newRow("lowest") << 0.0 << -100 << -100;
    QTest::newRow("highest") << 1.0 << 100 << 100;
    QTest::newRow("out of range") << 7.0 << 100 << 100;
    QTest::newRow("below range") << -3.0 << -100 << -100;
}

void TestSpeechdEngine::scalesOfTheService()
{
    QFETCH(double, app);
    QFETCH(int, rate);
    QFETCH(int, volume);
    // Rate 0.5 is the voice's own normal pace; volume 1.0 the loudest.
    QCOMPARE(SpeechdEngine::serviceRate(app), rate);
    QCOMPARE(SpeechdEngine::serviceVolume(app), volume);
}

void TestSpeechdEngine::cleanupTestCase()
{
    _factory.reset();
    if (!_pidFile.isEmpty())
        _stopDaemon(_pidFile);
}

ORVANEL_TEST_MAIN(TestSpeechdEngine)
#include "tst_speechdengine.moc"
