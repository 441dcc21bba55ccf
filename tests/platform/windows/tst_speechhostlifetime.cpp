// The real speech host on Windows: it answers on its standard output in lines ending in "\n"
// (never "\r\n"), and it never outlives the process that started it, whether that process ends
// while the host runs or had already ended when the host started. The "app" is this test program
// run again in a child process.
#include "speechprotocol.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

using namespace orvanel;

namespace {

constexpr int timeoutMs = 60000;

// A stand-in for the app: lives until it is killed.
int runAsTheApp(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    return QCoreApplication::exec();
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
    QTest::addColumn<bool>("appEndsFirst");
    QTest::newRow("app killed while the host runs") << false;
    QTest::newRow("app gone before the host starts") << true;
}

void TestSpeechHostLifetime::hostEndsWithTheApp()
{
    QFETCH(bool, appEndsFirst);
    QProcess app;
    app.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--as-the-app")});
    QVERIFY(app.waitForStarted(timeoutMs));
    const qint64 appPid = app.processId();
    if (appEndsFirst) {
        app.kill();
        QVERIFY(app.waitForFinished(timeoutMs));
    }

    QProcess host;
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.start(QStringLiteral(ORVANEL_SPEECH_HOST), {QStringLiteral("--parent"), QString::number(appPid)});
    QVERIFY(host.waitForStarted(timeoutMs));
    if (appEndsFirst) {
        QVERIFY2(host.waitForFinished(timeoutMs), "the host outlived an app that had already ended");
        return;
    }

    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += host.readAllStandardOutput()).contains('\n'), timeoutMs);
    const QByteArray first = said.left(said.indexOf('\n'));
    QVERIFY2(speechprotocol::isReadyLine(first), said.constData());
    QVERIFY2(!first.endsWith('\r'), "answers must end in a bare newline");
    QCOMPARE(host.state(), QProcess::Running);

    app.kill();
    QVERIFY(app.waitForFinished(timeoutMs));
    QVERIFY2(host.waitForFinished(10000), "the host outlived the app");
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
