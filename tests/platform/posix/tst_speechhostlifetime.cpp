// The real speech host as a process: it never outlives the app, when the app quits and when it is
// killed, also while the host is blocked inside its engine (here: a speech service that takes the
// connection and never answers; the test runs itself as the "app" in a child process). A speech
// service that hangs up does not kill it, and the processes it starts do not inherit its answer
// channel.
#include "hostedtexttospeechfactory.h"
#include "manualclock.h"
#include "processspeechhostlauncher.h"
#include "processstate.h"
#include "recordingconsole.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSet>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace orvanel;

namespace {

constexpr int timeoutMs = 60000;

// The app's part: starts its speech host as the app does, says so, and quits when its input
// has something to read.
int runAsTheApp(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    test::ManualClock clock;
    test::RecordingConsole console;
    HostedTextToSpeechFactory speech(
        clock, console, std::make_unique<ProcessSpeechHostLauncher>(QStringLiteral(ORVANEL_SPEECH_HOST)),
        SpeechHostTiming{});
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, &QCoreApplication::quit);
    std::printf("started\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// The host processes started by `pid`.
QList<qint64> childrenOf(qint64 pid)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    QList<qint64> pids;
    if (children.open(QIODevice::ReadOnly)) {
        for (const QByteArray &child : children.readAll().split(' ')) {
            if (child.trimmed().toLongLong() > 0)
                pids.append(child.trimmed().toLongLong());
        }
    }
    return pids;
}

// The pipes a process holds past its standard three: "pipe:[inode]" by descriptor.
QHash<int, QByteArray> pipesOf(qint64 pid)
{
    QHash<int, QByteArray> pipes;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &name : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        // The link itself names the pipe, which QFile cannot resolve.
        char target[256] = {};
        const ssize_t length = ::readlink(QFile::encodeName(fds.filePath(name)).constData(), target, sizeof target - 1);
        if (name.toInt() >= 3 && length > 0 && QByteArray(target, length).startsWith("pipe:"))
            pipes.insert(name.toInt(), QByteArray(target, length));
    }
    return pipes;
}

// The open flags of one descriptor of a process.
qint64 flagsOf(qint64 pid, int fd)
{
    QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
    if (info.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : info.readAll().split('\n')) {
            if (line.startsWith("flags:"))
                return line.mid(6).trimmed().toLongLong(nullptr, 8);
        }
    }
    return -1;
}

// A speech service on a local socket, as speech-dispatcher's clients find it.
class FakeService
{
public:
    explicit FakeService(const QString &path) : _address(qgetenv("SPEECHD_ADDRESS"))
    {
        QVERIFY(_server.listen(path));
        qputenv("SPEECHD_ADDRESS", "unix_socket:" + _server.fullServerName().toUtf8());
    }
    ~FakeService() { qputenv("SPEECHD_ADDRESS", _address); }
    FakeService(const FakeService &) = delete;
    FakeService &operator=(const FakeService &) = delete;
    QLocalServer &server() { return _server; }

private:
    QByteArray _address;
    QLocalServer _server;
};

// A speech service that takes every connection and closes it at once, as speech-dispatcher does
// when it crashes or restarts; on a thread of its own, so that it closes before the client
// writes whatever the test is doing.
class HangingUpService
{
public:
    explicit HangingUpService(const QString &path) : _address(qgetenv("SPEECHD_ADDRESS"))
    {
        _listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), std::min<size_t>(name.size(), sizeof address.sun_path - 1));
        QVERIFY(::bind(_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
        QVERIFY(::listen(_listener, 64) == 0);
        qputenv("SPEECHD_ADDRESS", "unix_socket:" + name);
        _thread = std::thread([this] {
            while (!_stop) {
                pollfd wait{_listener, POLLIN, 0};
                if (::poll(&wait, 1, 50) > 0) {
                    const int client = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
                    if (client >= 0) {
                        ++connections;
                        ::close(client);
                    }
                }
            }
        });
    }
    ~HangingUpService()
    {
        _stop = true;
        _thread.join();
        ::close(_listener);
        qputenv("SPEECHD_ADDRESS", _address);
    }
    HangingUpService(const HangingUpService &) = delete;
    HangingUpService &operator=(const HangingUpService &) = delete;

    std::atomic<int> connections = 0;

private:
    QByteArray _address;
    int _listener = -1;
    std::atomic<bool> _stop = false;
    std::thread _thread;
};

} // namespace

class TestSpeechHostLifetime : public QObject
{
    Q_OBJECT
private slots:
    void hostEndsWithTheApp_data();
    void hostEndsWithTheApp();
    void serviceThatHangsUpIsAnErrorNotAnEnd();
    void answerChannelIsNotInherited();
};

void TestSpeechHostLifetime::hostEndsWithTheApp_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("app quits") << false;
    QTest::newRow("app killed") << true;
}

void TestSpeechHostLifetime::hostEndsWithTheApp()
{
#ifndef Q_OS_LINUX
    QSKIP("The blocked speech service is speech-dispatcher's, on Linux.");
#endif
    QFETCH(bool, killed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A speech service that takes every connection and never says a word.
    QLocalServer silent;
    QVERIFY(silent.listen(dir.filePath(QStringLiteral("silent.sock"))));
    int connections = 0;
    connect(&silent, &QLocalServer::newConnection, this, [&] {
        while (silent.nextPendingConnection())
            ++connections;
    });

    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SPEECHD_ADDRESS"), QStringLiteral("unix_socket:") + silent.fullServerName());
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--as-the-app")});
    QVERIFY(app.waitForStarted(timeoutMs));
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += app.readAllStandardOutput()).contains("started"), timeoutMs);
    QList<qint64> hosts;
    QTRY_VERIFY_WITH_TIMEOUT(!(hosts = childrenOf(app.processId())).isEmpty(), timeoutMs);
    QCOMPARE(hosts.size(), 1);
    const qint64 host = hosts.first();
    // The host is now inside its engine, waiting for the service's answer.
    QTRY_VERIFY_WITH_TIMEOUT(connections > 0, timeoutMs);
    QVERIFY(!test::hasEnded(host));

    if (killed) {
        app.kill();
    } else {
        app.write("quit\n");
    }
    QVERIFY(app.waitForFinished(timeoutMs));
    if (!killed) {
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(test::hasEnded(host), 10000);
}

void TestSpeechHostLifetime::serviceThatHangsUpIsAnErrorNotAnEnd()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    HangingUpService service(dir.filePath(QStringLiteral("hangs-up.sock")));
    test::ManualClock clock;
    test::RecordingConsole console;
    HostedTextToSpeechFactory speech(
        clock, console, std::make_unique<ProcessSpeechHostLauncher>(QStringLiteral(ORVANEL_SPEECH_HOST)),
        SpeechHostTiming{});
    auto tts = speech.create();
    QObject context;
    QStringList answers;
    // Both reach the engine: the language needs the service's voices, the words its connection.
    tts->setLanguage(QStringLiteral("en-US"), &context, [&] { answers.append(QStringLiteral("language set")); },
                     [&](const QString &e) { answers.append(e); });
    tts->speak(QStringLiteral("yes"), &context, [&] { answers.append(QStringLiteral("spoken")); },
               [&](const QString &e) { answers.append(e); });
    QTRY_VERIFY_WITH_TIMEOUT(answers.size() == 2, timeoutMs);
    QVERIFY(service.connections > 0);
    // The words fail with the engine's error; the host lives on, as one and the same process.
    QVERIFY2(!answers.join(u' ').contains(QStringLiteral("stopped")), qPrintable(answers.join(QStringLiteral(" / "))));
    QVERIFY2(answers.last() != QStringLiteral("spoken"), qPrintable(answers.last()));
    QVERIFY2(console.lines.isEmpty(), qPrintable(console.lines.join(u'\n')));
    const QList<qint64> hosts = childrenOf(QCoreApplication::applicationPid());
    QCOMPARE(hosts.size(), 1);
    QVERIFY(!test::hasEnded(hosts.first()));
}

void TestSpeechHostLifetime::answerChannelIsNotInherited()
{
    // A service that never answers keeps the host inside its engine, after it has set up its
    // channels.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeService service(dir.filePath(QStringLiteral("silent.sock")));
    // Pipes this test was itself given from outside reach the host too; they are not the host's.
    QSet<QByteArray> given;
    for (const QByteArray &pipe : pipesOf(QCoreApplication::applicationPid()))
        given.insert(pipe);
    test::ManualClock clock;
    test::RecordingConsole console;
    HostedTextToSpeechFactory speech(
        clock, console, std::make_unique<ProcessSpeechHostLauncher>(QStringLiteral(ORVANEL_SPEECH_HOST)),
        SpeechHostTiming{});
    auto tts = speech.create();
    QObject context;
    tts->speak(QStringLiteral("yes"), &context, [] {}, [](const QString &) {});
    QList<qint64> hosts;
    QTRY_VERIFY_WITH_TIMEOUT((hosts = childrenOf(QCoreApplication::applicationPid())).size() == 1, timeoutMs);
    const qint64 host = hosts.first();
    // The answer channel: the host's one pipe past its standard three that came with it.
    const auto answerChannel = [&] {
        QList<int> found;
        const QHash<int, QByteArray> pipes = pipesOf(host);
        for (auto it = pipes.cbegin(); it != pipes.cend(); ++it) {
            if (!given.contains(it.value()))
                found.append(it.key());
        }
        return found;
    };
    QList<int> channel;
    QTRY_VERIFY_WITH_TIMEOUT((channel = answerChannel()).size() == 1, timeoutMs);
    QVERIFY2(flagsOf(host, channel.first()) & O_CLOEXEC,
             qPrintable(QStringLiteral("descriptor %1 would be inherited").arg(channel.first())));
}

int main(int argc, char *argv[])
{
    if (argc > 1 && QByteArray(argv[1]) == "--as-the-app")
        return runAsTheApp(argc, argv);
    QCoreApplication application(argc, argv);
    TestSpeechHostLifetime test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_speechhostlifetime.moc"
