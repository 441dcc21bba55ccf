// The real engine: Qt TextToSpeech on a private speech-dispatcher whose audio goes to a file, so
// the test needs no audio server and never touches a session's own daemon. Waiting here is for
// real I/O, always bounded.
#include "qttexttospeechfactory.h"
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

namespace {
// The upper bound for one wait, in milliseconds. The waits end as soon as their condition holds,
// so a large value costs time only in a run that fails.
constexpr int engineTimeoutMs = 60000;
}

// Qt Test runs the slots in the order they are declared, and this class relies on it:
// startsOffTheUiThreadAndListsEnglishAndTamil() builds the shared factory that
// speaksInTheChosenLanguage() and unknownTagIsPassedAndAnswered() use. The slots that need the
// daemon first look at _skipReason; the others run without one.
class TestQtSpeech : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void startsOffTheUiThreadAndListsEnglishAndTamil();
    void speaksInTheChosenLanguage_data();
    void speaksInTheChosenLanguage();
    void unknownTagIsPassedAndAnswered();
    void answersAreDroppedWithTheirContext();
    void missingEngineAnswersNothingAndFails();
    void voiceChoice_data();
    void voiceChoice();
    void rateHalfIsTheEnginesNormalPace();
    void serviceThatStartsLateIsReachedLater();
    void cleanupTestCase();

private:
    void _startDaemon(const QString &socket, const QString &pidFile);
    void _stopDaemon(const QString &pidFile);

private:
    // Holds the copied configuration, sockets, pid files, logs and raw audio, and deletes them
    // when the test object goes.
    QTemporaryDir _dir;
    // Stays empty until initTestCase() is about to start the daemon; cleanupTestCase() takes an
    // empty path to mean there is nothing to stop.
    QString _pidFile;
    QString _skipReason; // the real engine cannot be run here
    // Shared between slots so that the slow engine start is paid for once.
    std::unique_ptr<QtTextToSpeechFactory> _factory;
};

// Stores a reason instead of calling QSKIP, because a skip in initTestCase() would skip the whole
// class, including the slots that need no real engine.
void TestQtSpeech::initTestCase()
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
        // The relative path keeps the folder layout: /etc/speech-dispatcher/modules/a.conf becomes
        // config/modules/a.conf.
        const QString target = config + QLatin1Char('/') + system.relativeFilePath(source);
        // QFile::copy() does not create folders, so the target's folder has to exist first.
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        QVERIFY(QFile::copy(source, target));
    }
    QFile conf(config + QStringLiteral("/speechd.conf"));
    // Append keeps the copied settings; opening for writing alone would empty the file.
    QVERIFY(conf.open(QIODevice::Append | QIODevice::Text));
    conf.write(QStringLiteral("\nAudioOutputMethod \"alsa\"\nAudioALSADevice \"file:'%1',raw\"\n")
                   .arg(_dir.filePath(QStringLiteral("tts.raw")))
                   .toUtf8());
    // Closing flushes the added lines to disk before the daemon starts and reads them.
    conf.close();

    const QString socket = _dir.filePath(QStringLiteral("speechd.sock"));
    _pidFile = _dir.filePath(QStringLiteral("speechd.pid"));
    _startDaemon(socket, _pidFile);
    // libspeechd takes the address from this process's environment when it connects, so it must be
    // set before a slot creates a factory that uses the real engine.
    qputenv("SPEECHD_ADDRESS", "unix_socket:" + socket.toUtf8());
}

// Runs the daemon with its configuration, socket, pid file and logs at paths of the test's own,
// and returns once it can be reached. It is used for the shared daemon and again for the late one,
// which is why the socket and pid file are parameters.
void TestQtSpeech::_startDaemon(const QString &socket, const QString &pidFile)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher"));
    QVERIFY(QDir().mkpath(_dir.filePath(QStringLiteral("log"))));
    // A time-out, so that a crashed test leaves no daemon behind for long.
    const int started = QProcess::execute(
        daemon, {QStringLiteral("-d"), QStringLiteral("-C"), _dir.filePath(QStringLiteral("config")),
                 QStringLiteral("-c"), QStringLiteral("unix_socket"), QStringLiteral("-S"), socket,
                 QStringLiteral("-t"), QStringLiteral("120"), QStringLiteral("-P"), pidFile, QStringLiteral("-L"),
                 _dir.filePath(QStringLiteral("log"))});
    // With -d the daemon detaches, so execute() returns when the launching process ends. An exit
    // code of 0 therefore does not yet mean that the socket is there.
    QCOMPARE(started, 0);
    // The pid file can exist before anything is written to it, hence the check on its size rather
    // than on its existence.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket) && QFileInfo(pidFile).size() > 0, engineTimeoutMs);
}

// Asks the daemon to end with SIGTERM and does not wait until it has.
void TestQtSpeech::_stopDaemon(const QString &pidFile)
{
#ifdef Q_OS_LINUX
    // Read only now: the daemon rewrites the file once it has detached.
    QFile pid(pidFile);
    // A file that cannot be opened, or whose content is not a number, gives 0, which counts as no
    // daemon.
    const qint64 daemonPid = pid.open(QIODevice::ReadOnly) ? pid.readAll().trimmed().toLongLong() : 0;
    // The guard matters: kill() with 0 signals the test's own process group, and with -1 all
    // processes the user may signal.
    if (daemonPid > 0)
        ::kill(static_cast<pid_t>(daemonPid), SIGTERM);
#else
    Q_UNUSED(pidFile);
#endif
}

// Asks once while nothing listens on the socket, starts a daemon there, then asks the same handle
// until a list comes. It uses a factory of its own, because the shared one is already connected to
// the first daemon.
void TestQtSpeech::serviceThatStartsLateIsReachedLater()
{
    if (!_skipReason.isEmpty())
        QSKIP(qPrintable(_skipReason));
    // A speech service that is not there when the app starts (or went away) is looked for again
    // at a later request, so Tamil can still be chosen once it runs.
    const QByteArray address = qgetenv("SPEECHD_ADDRESS");
    const QString socket = _dir.filePath(QStringLiteral("late.sock"));
    const QString pidFile = _dir.filePath(QStringLiteral("late.pid"));
    // Set before the factory is created, so that its engine looks for the socket that does not
    // exist yet.
    qputenv("SPEECHD_ADDRESS", "unix_socket:" + socket.toUtf8());
    auto factory = std::make_unique<QtTextToSpeechFactory>();
    auto tts = factory->create();
    QObject context;
    // The engine's answer to one request (nothing for no list, or no answer in time).
    auto ask = [&]() -> std::optional<QStringList> {
        // The outer optional tells whether an answer has come at all, the inner one whether it
        // held a list. Without the two levels, "no list" could not be told from "still waiting".
        std::optional<std::optional<QStringList>> answer;
        tts->getLanguages(&context, [&](const std::optional<QStringList> &l) { answer = l; },
                          [&](const QString &) { answer = std::optional<QStringList>(); });
        (void)QTest::qWaitFor([&] { return answer.has_value(); }, engineTimeoutMs);
        // Folds both levels into one: a time-out and an answer without a list both become nullopt.
        return answer.value_or(std::nullopt);
    };
    QCOMPARE(ask(), std::optional<QStringList>());
    _startDaemon(socket, pidFile);
    std::optional<QStringList> later;
    // Each try sends a new request, since it is a later request that makes the engine look for the
    // service again. The assignment keeps the list for the check below.
    QTRY_VERIFY_WITH_TIMEOUT((later = ask()).has_value(), engineTimeoutMs);
    QVERIFY(later->contains(QStringLiteral("ta-IN")));
    // The handle goes first, then the factory, then the daemon, so the client is gone before its
    // service ends.
    tts.reset();
    factory.reset();
    _stopDaemon(pidFile);
    // Puts the shared daemon's address back for anything that runs after this slot.
    qputenv("SPEECHD_ADDRESS", address);
}

// Measures how long the UI thread's event loop stands still while the engine is built, then checks
// the language list it answers with.
void TestQtSpeech::startsOffTheUiThreadAndListsEnglishAndTamil()
{
    if (!_skipReason.isEmpty())
        QSKIP(qPrintable(_skipReason));
    // The engine takes seconds to build; all that time the UI thread's 10 ms timer must keep
    // firing.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    // Precise, so that a gap comes from a blocked thread and not from the slack a coarse timer is
    // allowed.
    ticker.setTimerType(Qt::PreciseTimer);
    connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        // Ticks at 10, 20 and 350 ms give gaps of 10, 10 and 330, so 330 is kept.
        longestGap = std::max(longestGap, now - last);
        last = now;
    });
    // The clock starts before the ticker because the first tick already reads it, and last = 0
    // stands for this moment.
    clock.start();
    ticker.start(10);

    // Created only once the ticker runs, so that time spent blocking in the constructor or in
    // create() shows up as a gap too.
    _factory = std::make_unique<QtTextToSpeechFactory>();
    auto tts = _factory->create();
    QObject context;
    std::optional<std::optional<QStringList>> answer;
    tts->getLanguages(&context, [&](const std::optional<QStringList> &l) { answer = l; },
                      [](const QString &e) { QFAIL(qPrintable(e)); });
    QVERIFY(!answer); // answers come later, never inside the call
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), engineTimeoutMs);
    ticker.stop();
    qInfo("engine ready after %lld ms; longest UI-thread gap %lld ms", clock.elapsed(), longestGap);
    // Far above the 10 ms interval, so a busy machine passes while an engine that takes seconds to
    // build on this thread does not.
    QVERIFY2(longestGap < 1000, qPrintable(QStringLiteral("UI thread blocked for %1 ms").arg(longestGap)));

    QVERIFY(answer->has_value());
    const QStringList tags = **answer;
    QVERIFY2(tags.contains(QStringLiteral("en-US")), qPrintable(tags.join(u' ')));
    QVERIFY2(tags.contains(QStringLiteral("ta-IN")), qPrintable(tags.join(u' ')));
    // The list must arrive sorted and without duplicates: sorting and thinning a copy may change
    // nothing. A list of ta-IN, en-US would fail here.
    QStringList sorted = tags;
    sorted.sort();
    sorted.removeDuplicates();
    QCOMPARE(tags, sorted);
    // "C" is Qt's name for its neutral locale, not a language anyone could choose.
    QVERIFY(!tags.contains(QStringLiteral("C")));
}

void TestQtSpeech::speaksInTheChosenLanguage_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("voice");
    // en-US must not be spoken by "English (Caribbean)", which Qt also files under en_US.
    QTest::newRow("English") << "en-US" << "water" << "English (America)";
    QTest::newRow("Tamil") << "ta-IN" << QStringLiteral("தண்ணீர்") << "Tamil";
}

// Sends language, rate, volume and text one after the other, then checks both the voice used and
// that audio was really written.
void TestQtSpeech::speaksInTheChosenLanguage()
{
    if (!_skipReason.isEmpty())
        QSKIP(qPrintable(_skipReason));
    QFETCH(QString, tag);
    QFETCH(QString, text);
    QFETCH(QString, voice);
    QVERIFY(_factory);
    auto tts = _factory->create();
    QObject context;
    QStringList steps;
    const auto failed = [&](const QString &e) { steps.append(QStringLiteral("failed: ") + e); };
    const QString audio = _dir.filePath(QStringLiteral("tts.raw"));
    // Taken before anything is spoken, for the comparison at the end. If the file does not exist
    // yet, the size is 0 and the time is invalid.
    const qint64 sizeBefore = QFileInfo(audio).size();
    const QDateTime writtenBefore = QFileInfo(audio).lastModified();

    // Each call is made from the success callback of the one before, so steps records the true
    // order and a failure ends the chain.
    tts->setLanguage(tag, &context, [&] {
        steps.append(QStringLiteral("language"));
        tts->setSpeechRate(0.5, &context, [&] {
            steps.append(QStringLiteral("rate"));
            tts->setVolume(1.0, &context, [&] {
                steps.append(QStringLiteral("volume"));
                tts->speak(text, &context, [&] { steps.append(QStringLiteral("spoken")); }, failed);
            }, failed);
        }, failed);
    }, failed);
    // A failure ends the wait at once instead of using up the time-out; the comparison below then
    // shows its message.
    QTRY_VERIFY_WITH_TIMEOUT(steps.size() == 4 || steps.join(u' ').contains(QStringLiteral("failed")),
                             engineTimeoutMs);
    QCOMPARE(steps, (QStringList{"language", "rate", "volume", "spoken"}));

    QString chosen;
    _factory->voiceName(&context, [&](const QString &name) { chosen = name; });
    QTRY_VERIFY_WITH_TIMEOUT(!chosen.isEmpty(), engineTimeoutMs);
    QCOMPARE(chosen, voice);

    // The daemon appends while its audio output stays open, and starts the file afresh when it
    // reopens it: either way the file changes.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(audio).size() > 0 && (QFileInfo(audio).size() != sizeBefore ||
                                                             QFileInfo(audio).lastModified() != writtenBefore),
                             engineTimeoutMs);
}

// A tag no voice has is still accepted without an error, and it must not turn up in the language
// list afterwards.
void TestQtSpeech::unknownTagIsPassedAndAnswered()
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
    // Sent without waiting for setLanguage(). Calls are answered in order, so when the list is
    // here, set must already be true.
    tts->getLanguages(&context, [&](const std::optional<QStringList> &l) { answer = l; },
                      [](const QString &e) { QFAIL(qPrintable(e)); });
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), engineTimeoutMs);
    QVERIFY(set);
    QVERIFY(answer->has_value());
    QVERIFY(!(*answer)->contains(QStringLiteral("xx-YY")));
}

void TestQtSpeech::answersAreDroppedWithTheirContext()
{
    // Engine-independent: an engine that does not exist answers at once, with failures.
    auto factory = std::make_unique<QtTextToSpeechFactory>(QStringLiteral("no-such-engine"));
    auto tts = factory->create();
    int droppedAnswers = 0;
    auto gone = std::make_unique<QObject>();
    tts->getLanguages(gone.get(), [&](const auto &) { ++droppedAnswers; }, [&](const auto &) { ++droppedAnswers; });
    tts->setVolume(1.0, gone.get(), [&] { ++droppedAnswers; }, [&](const auto &) { ++droppedAnswers; });
    // The context dies before the event loop has run, so the answers to both calls find it gone.
    gone.reset();
    // Calls run in order, so once a later call has answered the earlier ones have too.
    QObject alive;
    bool answered = false;
    tts->setVolume(1.0, &alive, [&] { answered = true; }, [&](const auto &) { answered = true; });
    QTRY_VERIFY_WITH_TIMEOUT(answered, engineTimeoutMs);
    QCOMPARE(droppedAnswers, 0);

    // A handle that outlives the engine stays inert.
    factory.reset();
    // Neither callback may run now, not even the one for failure.
    tts->speak(QStringLiteral("hello"), &alive, [&] { ++droppedAnswers; }, [&](const auto &) { ++droppedAnswers; });
    // Gives an answer that was queued by mistake the chance to arrive before the count is checked.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(droppedAnswers, 0);
}

// With no engine, setLanguage() and speak() report an error, while getLanguages() succeeds with
// nothing in it.
void TestQtSpeech::missingEngineAnswersNothingAndFails()
{
    QtTextToSpeechFactory factory(QStringLiteral("no-such-engine"));
    auto tts = factory.create();
    QObject context;
    std::optional<std::optional<QStringList>> languages;
    QStringList errors;
    bool spoken = false;
    tts->setLanguage(QStringLiteral("en-US"), &context, [] {}, [&](const QString &e) { errors.append(e); });
    tts->getLanguages(&context, [&](const std::optional<QStringList> &l) { languages = l; },
                      [&](const QString &e) { errors.append(e); });
    tts->speak(QStringLiteral("hello"), &context, [&] { spoken = true; },
               [&](const QString &e) { errors.append(e); });
    // Two errors are expected, from setLanguage() and speak(). Were one of them from
    // getLanguages() instead, languages would stay unset and the check below would fail. A wrong
    // success ends the wait early.
    QTRY_VERIFY_WITH_TIMEOUT(errors.size() == 2 || spoken, engineTimeoutMs);
    QVERIFY(!spoken);
    QVERIFY(languages.has_value());
    QVERIFY(!languages->has_value()); // nothing, not an empty list
    for (const QString &e : errors)
        QVERIFY(!e.isEmpty());
}

void TestQtSpeech::voiceChoice_data()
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
    // The match ignores case: en-us counts as en-US.
    QTest::newRow("code in another case") << english << QStringList{"English (America)=en-us", "English (Caribbean)=en-029"}
                                          << "en-US" << "English (America)";
    // The code ta has no region but still fits ta-IN. Both voices have it, so the plain Tamil wins
    // over Tamil+Max although it is listed second.
    QTest::newRow("bare language code") << QStringList{"Tamil+Max", "Tamil"}
                                        << QStringList{"Tamil+Max=ta", "Tamil=ta"} << "ta-IN" << "Tamil";
    // No candidate has exactly en-US. The second one's en-US-NYC extends the tag, so it beats
    // en-029, which shares only the language, despite the list order.
    QTest::newRow("sub-variant before another region")
        << QStringList{"English (Caribbean)", "English (America, New York City)"} << englishCodes << "en-US"
        << "English (America, New York City)";
    // Voice+x comes first but is a variant, marked by the plus sign, so the choice falls on Voice
    // A.
    QTest::newRow("codes unknown: first plain voice")
        << QStringList{"Voice+x", "Voice A", "Voice B"} << QStringList{} << "en-US" << "Voice A";
    // Known codes do not help without candidates; the result is an empty name.
    QTest::newRow("no candidates") << QStringList{} << englishCodes << "en-US" << "";
}

// Splits each pair at its first equals sign, so "English (America)=en-US" maps that name to en-US,
// and hands the map to chooseVoice().
void TestQtSpeech::voiceChoice()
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

// The app's scale of 0 to 1 maps onto Qt's -1 to 1 with 0.5 in the middle. A rate of 7.0 lies
// outside the scale and is held at Qt's upper end, 1.0.
void TestQtSpeech::rateHalfIsTheEnginesNormalPace()
{
    QCOMPARE(QtTextToSpeechFactory::qtRate(0.5), 0.0);
    QCOMPARE(QtTextToSpeechFactory::qtRate(0.0), -1.0);
    QCOMPARE(QtTextToSpeechFactory::qtRate(7.0), 1.0);
}

void TestQtSpeech::cleanupTestCase()
{
    // Released before the daemon is stopped, so that the engine does not lose its service while it
    // is still in use.
    _factory.reset();
    if (!_pidFile.isEmpty())
        _stopDaemon(_pidFile);
}

ORVANEL_TEST_MAIN(TestQtSpeech)
#include "tst_qtspeech.moc"
