/*
 * Checks that runPlatformRegistrations() tries its named steps in order, turns an exception from
 * one into a single console line with the step's name and the reason, and goes on to the next.
 */
#include "platformregistration.h"
#include "recordingconsole.h"
#include "testmain.h"

#include <stdexcept>

using namespace orvanel;

class TestPlatformRegistration : public QObject
{
    Q_OBJECT
private slots:
    void aFailureIsOneLineAndStartUpGoesOn();
};

void TestPlatformRegistration::aFailureIsOneLineAndStartUpGoesOn()
{
    test::RecordingConsole console;
    QStringList ran;
    runPlatformRegistrations(
        console, {{QStringLiteral("the desktop directories service"),
                   [&] {
                       ran << QStringLiteral("directories");
                       throw std::runtime_error("no home directory");
                   }},
                  {QStringLiteral("the desktop URL opener"), [&] { ran << QStringLiteral("url opener"); }},
                  {QStringLiteral("a third service"), [] { throw 42; }}});
    // The first step notes itself before it throws, and "url opener" after it shows that the run
    // went on.
    QCOMPARE(ran, (QStringList{"directories", "url opener"}));
    QCOMPARE(console.lines.size(), 2);
    QCOMPARE(console.lines[0],
             QStringLiteral("Failed to register the desktop directories service: \"no home directory\". The app may "
                            "not work as expected until the desktop directories service is removed from the "
                            "build's list of dependencies."));
    // The third step throws an int, which has no what() to quote, so the line says "unknown
    // error".
    QVERIFY(console.lines[1].startsWith(QStringLiteral("Failed to register a third service: \"unknown error\".")));
}

ORVANEL_TEST_MAIN(TestPlatformRegistration)
#include "tst_platformregistration.moc"
