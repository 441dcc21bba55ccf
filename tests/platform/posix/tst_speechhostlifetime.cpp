// The real speech host never outlives the app: when the app quits, and when it is killed, also
// while the host is blocked inside its engine (here: a speech service that takes the connection
// and never answers). This test runs itself as the "app" in a child process.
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
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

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

} // namespace

class TestSpeechHostLifetime : public QObject
{
    Q_OBJECT
private slots:
    void hostEndsWithTheApp_data();
    void hostEndsWithTheApp();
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
