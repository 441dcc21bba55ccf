// The real speech host on Windows: it answers on its standard output in lines ending in "\n"
// (never "\r\n"), and it never outlives the process that started it, whether that process ends
// while the host runs or had already ended when the host started. The "app" is this test program
// run again in a child process. What a library prints in the host never gets into the answers,
// also when the host has no standard error at all (a GUI app started from the Start menu has none,
// and neither has the host it starts).
#include "speechhostsystem.h"
#include "speechprotocol.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <windows.h>

#include <io.h>

#include <cstdio>
#include <iostream>

using namespace orvanel;

namespace {

constexpr int timeoutMs = 60000;

// A stand-in for the app: lives until it is killed.
int runAsTheApp(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    return QCoreApplication::exec();
}

// How the host's standard error looks when it was started without one. Windows gives such a
// process no standard error handle, and its C library keeps slot 2 without a file; Wine hands one
// anyway, so the host drops it itself.
enum class StandardError { Open, NoHandle, NoHandleNorSlot };

// A stand-in for the host: takes its answer channel, lets "libraries" print every way they can,
// then answers once.
int runAsAHost(StandardError standardError)
{
    if (standardError != StandardError::Open)
        ::SetStdHandle(STD_ERROR_HANDLE, nullptr);
    if (standardError == StandardError::NoHandleNorSlot)
        ::_close(2);
    std::FILE *answers = takeStandardOutput();
    std::printf("noise from printf\n");
    std::fflush(stdout);
    std::cout << "noise from iostream" << std::endl;
    ::_write(1, "noise from fd 1\n", 16);
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), "noise from the handle\n", 22, &written, nullptr);
    std::fputs("noise on standard error\n", stderr);
    std::fflush(stderr);
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), "noise on the error handle\n", 26, &written, nullptr);
    std::fputs("answer\n", answers);
    std::fflush(answers);
    return 0;
}

struct Pipe
{
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    ~Pipe()
    {
        if (read)
            ::CloseHandle(read);
        if (write)
            ::CloseHandle(write);
    }
};

QByteArray readAll(HANDLE handle)
{
    QByteArray all;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0)
        all.append(buffer, static_cast<qsizetype>(got));
    return all;
}

} // namespace

class TestSpeechHostLifetime : public QObject
{
    Q_OBJECT
private slots:
    void hostEndsWithTheApp_data();
    void hostEndsWithTheApp();
    void libraryOutputStaysOutOfTheAnswers_data();
    void libraryOutputStaysOutOfTheAnswers();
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

void TestSpeechHostLifetime::libraryOutputStaysOutOfTheAnswers_data()
{
    QTest::addColumn<int>("standardError");
    QTest::newRow("standard error open") << int(StandardError::Open);
    QTest::newRow("no standard error handle (started from the Start menu)") << int(StandardError::NoHandle);
    QTest::newRow("no handle, and slot 2 free in the C library") << int(StandardError::NoHandleNorSlot);
}

// Started the way Windows starts a GUI app's child: with handles given explicitly, standard error
// either a pipe or none at all.
void TestSpeechHostLifetime::libraryOutputStaysOutOfTheAnswers()
{
    QFETCH(int, standardError);
    const bool withStandardError = standardError == int(StandardError::Open);
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Pipe input, output, error;
    QVERIFY(::CreatePipe(&input.read, &input.write, &inheritable, 0));
    QVERIFY(::CreatePipe(&output.read, &output.write, &inheritable, 0));
    QVERIFY(::CreatePipe(&error.read, &error.write, &inheritable, 0));
    ::SetHandleInformation(input.write, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(output.read, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(error.read, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.read;
    startup.hStdOutput = output.write;
    startup.hStdError = withStandardError ? error.write : nullptr;
    std::wstring command = L"\"" + QCoreApplication::applicationFilePath().toStdWString() +
                                 L"\" --as-a-host " + std::to_wstring(standardError);
    PROCESS_INFORMATION process{};
    QVERIFY(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                             nullptr, &startup, &process));
    ::CloseHandle(process.hThread);
    // Only the child holds the writing ends now: reading ends when it ends.
    ::CloseHandle(output.write);
    output.write = nullptr;
    ::CloseHandle(error.write);
    error.write = nullptr;
    const QByteArray answers = readAll(output.read);
    const QByteArray errors = readAll(error.read);
    ::WaitForSingleObject(process.hProcess, timeoutMs);
    DWORD exitCode = 1;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hProcess);

    QCOMPARE(exitCode, DWORD(0));
    QCOMPARE(answers, QByteArray("answer\n"));
    if (withStandardError) {
        // Moved, not lost: where a caregiver's log would show it.
        for (const char *noise : {"noise from printf", "noise from iostream", "noise from fd 1", "noise from the handle",
                                  "noise on standard error", "noise on the error handle"})
            QVERIFY2(errors.contains(noise), errors.constData());
    }
}

int main(int argc, char *argv[])
{
    if (argc > 1 && QByteArray(argv[1]) == "--as-the-app")
        return runAsTheApp(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--as-a-host")
        return runAsAHost(static_cast<StandardError>(QByteArray(argv[2]).toInt()));
    QCoreApplication application(argc, argv);
    TestSpeechHostLifetime test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_speechhostlifetime.moc"
