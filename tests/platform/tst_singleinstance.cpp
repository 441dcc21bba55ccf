#include "manualclock.h"
#include "recordingconsole.h"
#include "singleinstance.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace orvanel;
using orvanel::test::RecordingConsole;
using namespace std::chrono_literals;

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void aLaterStartHandsItsRequestOver_data();
    void aLaterStartHandsItsRequestOver();
    void whatIsNotALaterStartsRequestIsDropped_data();
    void whatIsNotALaterStartsRequestIsDropped();
    void aStalledConnectionIsDroppedAndBlocksNobody();
};

namespace {
SingleInstance::Place placeIn(const QTemporaryDir &dir)
{
    return {dir.filePath(QStringLiteral("instance")), dir.filePath(QStringLiteral("instance.lock"))};
}

// A later start's claim runs in a thread of its own, as in another process: it blocks until the
// running one (this thread's event loop) answers.
SingleInstance::Claim claimFromElsewhere(const SingleInstance::Place &place, const QStringList &request)
{
    std::atomic<bool> done = false;
    auto claim = SingleInstance::Claim::Alone;
    std::thread later([&] {
        test::ManualClock clock;
        RecordingConsole console;
        SingleInstance instance(place, clock, console);
        claim = instance.claim(request);
        done = true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    later.join();
    return claim;
}
} // namespace

// Requests as a later start gives them -> the running one gets exactly that.
void TestSingleInstance::aLaterStartHandsItsRequestOver_data()
{
    QTest::addColumn<QStringList>("request");
    QTest::newRow("nothing: come to the front") << QStringList{};
    QTest::newRow("the set-up window") << QStringList{"--setup"};
    QTest::newRow("a board file of any name") << QStringList{"--setup", "/home/a/Éco le\nnew,\"x\" தமிழ்.obz"};
    QTest::newRow("an empty word") << QStringList{""};
}

void TestSingleInstance::aLaterStartHandsItsRequestOver()
{
    QFETCH(QStringList, request);
    QTemporaryDir dir;
    test::ManualClock clock;
    RecordingConsole console;
    SingleInstance first(placeIn(dir), clock, console);
    QCOMPARE(first.claim({}), SingleInstance::Claim::First);
    QSignalSpy requested(&first, &SingleInstance::requested);

    QCOMPARE(claimFromElsewhere(placeIn(dir), request), SingleInstance::Claim::HandedOver);
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.at(0).at(0).toStringList(), request);
    // And again: the running one keeps listening.
    QCOMPARE(claimFromElsewhere(placeIn(dir), {"--setup"}), SingleInstance::Claim::HandedOver);
    QCOMPARE(requested.size(), 2);
    QVERIFY2(console.lines.isEmpty(), qPrintable(console.lines.join(u'\n')));

    // Without a private place to meet, each start runs on its own, with one line.
    RecordingConsole nowhere;
    SingleInstance alone({QString(), QString()}, clock, nowhere);
    QCOMPARE(alone.claim({}), SingleInstance::Claim::Alone);
    QCOMPARE(nowhere.lines.size(), 1);
}

// Bytes another program writes to the socket -> one console line, no request, and the socket
// still serves the next start.
void TestSingleInstance::whatIsNotALaterStartsRequestIsDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("another protocol") << QByteArray("GET / HTTP/1.0\r\n\r\n");
    QTest::newRow("a header without end") << QByteArray(200, 'x');
    QTest::newRow("a size beyond the limit") << QByteArray("orvanel-start 1 99999999999\n");
    QTest::newRow("a negative size") << QByteArray("orvanel-start 1 -5\n");
    QTest::newRow("an argument without its end") << QByteArray("orvanel-start 1 3\nabc");
    QTest::newRow("not UTF-8") << QByteArray("orvanel-start 1 3\n\xc3\x28\0", 21);
}

void TestSingleInstance::whatIsNotALaterStartsRequestIsDropped()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    test::ManualClock clock;
    RecordingConsole console;
    SingleInstance first(placeIn(dir), clock, console);
    QCOMPARE(first.claim({}), SingleInstance::Claim::First);
    QSignalSpy requested(&first, &SingleInstance::requested);

    QLocalSocket other;
    other.connectToServer(placeIn(dir).serverName);
    QVERIFY(other.waitForConnected(5000));
    other.write(bytes);
    // Whether a wait is needed depends on the system (a Windows pipe may have taken it all
    // already, and then the wait says false); what the server does with it is checked below.
    other.flush();
    QTRY_COMPARE(console.lines.size(), 1);
    QVERIFY2(console.lines.at(0).contains(QLatin1String("not one of a later start")), qPrintable(console.lines.at(0)));
    QTRY_COMPARE(other.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(requested.size(), 0);

    QCOMPARE(claimFromElsewhere(placeIn(dir), {"--setup"}), SingleInstance::Claim::HandedOver);
    QCOMPARE(requested.size(), 1);
}

// A program that connects and says nothing holds a place for the request time only; no more than
// a few such connections are kept at once.
void TestSingleInstance::aStalledConnectionIsDroppedAndBlocksNobody()
{
    QTemporaryDir dir;
    test::ManualClock clock;
    RecordingConsole console;
    SingleInstance first(placeIn(dir), clock, console);
    QCOMPARE(first.claim({}), SingleInstance::Claim::First);

    std::vector<std::unique_ptr<QLocalSocket>> stalled;
    for (int i = 0; i < 12; ++i) {
        stalled.push_back(std::make_unique<QLocalSocket>());
        stalled.back()->connectToServer(placeIn(dir).serverName);
        QVERIFY(stalled.back()->waitForConnected(5000));
        stalled.back()->write("orvanel-start 1 4\nab");
    }
    const auto open = [&stalled] {
        QCoreApplication::processEvents();
        return std::count_if(stalled.begin(), stalled.end(),
                             [](const auto &s) { return s->state() == QLocalSocket::ConnectedState; });
    };
    QTRY_COMPARE(open(), 8);
    QCOMPARE(clock.activeTimerCount(), 8);
    clock.advance(10s);
    QTRY_COMPARE(open(), 0);
    QCOMPARE(clock.activeTimerCount(), 0);

    QCOMPARE(claimFromElsewhere(placeIn(dir), {}), SingleInstance::Claim::HandedOver);
}

ORVANEL_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
