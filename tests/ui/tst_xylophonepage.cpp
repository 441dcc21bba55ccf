/*
 * Drives the xylophone page inside a running app and checks its looks, the timing of its scan and
 * what taps, the switch and the step keys do. Each test builds its own Harness and goes in through
 * open(), so elapsed time counts from the tap on the home menu. Results are read from the page's
 * highlighted index, the sounds recorded in h.audio.played and the navigator's depth, which is 1
 * once the page is gone. Bar indexes run from 0 to 7 with Back as 7, while notes count from 1, so
 * bar 4 plays note5.wav.
 */
#include "harness.h"
#include "scanbutton.h"
#include "testmain.h"
#include "titlebar.h"
#include "xylophonepage.h"

#include <QPointer>

using namespace orvanel;
using namespace orvanel::test;

// Qt Test runs a slot once for each row that the slot of the same name ending in _data puts in its
// table.
class TestXylophonePage : public QObject
{
    Q_OBJECT
private slots:
    void barsLookRightAndFitTheWindow();
    void countRuleTimings_data();
    void countRuleTimings();
    void tapAnywhereActivatesLitBar_data();
    void tapAnywhereActivatesLitBar();
    void quickTapsOverlap();
    void directClickPlaysThatBarAndScanGoesOn();
    void leavingStopsTheScan_data();
    void leavingStopsTheScan();
    void everyStepMovesTheHighlight();
};

namespace {

// Opens the xylophone from the home menu's button; its scan starts there and then.
XylophonePage *open(Harness &h)
{
    // Starting the harness belongs to the first visit. A second visit on the same harness taps the
    // home button directly, as leavingStopsTheScan() does.
    h.start();
    Harness::tap(h.top()->findChild<ScanButton *>(QStringLiteral("homeButton1")));
    return h.topAs<XylophonePage>();
}

// Takes 0 to 6 for the notes and 7 for Back; findChild() gives null when no button has that name.
ScanButton *bar(Screen *screen, int i)
{
    return screen->findChild<ScanButton *>(QStringLiteral("xylophoneBar%1").arg(i));
}

} // namespace

void TestXylophonePage::barsLookRightAndFitTheWindow()
{
    Harness h;
    auto *page = open(h);
    QVERIFY(page);
    QCOMPARE(page->title(), QStringLiteral("Xylophone"));
    QVERIFY(page->titleBar()->backButton());
    const QStringList labels{"Note 1", "Note 2", "Note 3", "Note 4", "Note 5", "Note 6", "Note 7", "Back"};
    // Written as alpha, red, green, blue, in the same order as the labels, so one index serves
    // both lists and the bars.
    const QList<QRgb> colours{0xFFF44336, 0xFF0D47A1, 0xFF4CAF50, 0xFFFFEB3B,
                              0xFFFF9800, 0xFF795548, 0xFF9C27B0, 0xFFFF4081};
    QCOMPARE(page->scanWidgets().size(), 8);
    QWidget *body = page->findChild<QWidget *>(QStringLiteral("body"));
    for (int i = 0; i < 8; ++i) {
        ScanButton *b = bar(page, i);
        QCOMPARE(b->text(), labels[i]);
        QCOMPARE(b->background().rgba(), colours[i]);
        QCOMPARE(page->buttonColors()[i].rgba(), colours[i]);
        QCOMPARE(b->textColor().rgba(), 0xFFFFFFFFu);
        QCOMPARE(b->font().pixelSize(), 18); // logical pixels, like radius 30 and padding 15
        // lit from the start: bar 0 framed black 10, the others unframed
        QCOMPARE(b->borderWidth(), i == 0 ? 10 : 2);
        // The unlit frame still has a width of 2, but its colour has alpha 0, so nothing of it
        // shows.
        QCOMPARE(b->borderColor().rgba(), i == 0 ? 0xFF000000u : 0x00000000u);
        // full width, wholly inside the body of a 1280x800 window
        QCOMPARE(b->width(), body->width());
        // geometry() is in the parent's coordinates, so it can be held against body->rect() as
        // long as the bars are direct children of the body.
        QVERIFY2(body->rect().contains(b->geometry()), qPrintable(labels[i]));
    }
    QVERIFY(bar(page, 0)->geometry().top() > 0); // centred: room above and below
    // QRect::bottom() is top + height - 1. In a body 700 high a bar touching the lower edge has
    // bottom 699, so less than 699 means at least one free row.
    QVERIFY(bar(page, 7)->geometry().bottom() < body->height() - 1);
}

// time since opening -> lit bar (the first bar stays lit for two periods)
void TestXylophonePage::countRuleTimings_data()
{
    // With a tick every 2 s, tick n lights bar 0 for n up to 1 and bar (n - 1) % 8 after that: 16
    // s is tick 8 and bar 7, 34 s is tick 17 and bar 0. Only the opening gives bar 0 two periods;
    // from 18 s on it has one, like the others.
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<int>("lit");
    QTest::newRow("opening") << 0 << 0;
    QTest::newRow("first tick keeps bar 0") << 2000 << 0;
    QTest::newRow("just before 4 s") << 3999 << 0;
    QTest::newRow("4 s") << 4000 << 1;
    QTest::newRow("6 s") << 6000 << 2;
    QTest::newRow("just before Back") << 15999 << 6;
    QTest::newRow("Back at 16 s") << 16000 << 7;
    QTest::newRow("Back until 18 s") << 17999 << 7;
    QTest::newRow("wrap at 18 s") << 18000 << 0;
    QTest::newRow("second round") << 20000 << 1;
    QTest::newRow("second round, Back") << 32000 << 7;
    QTest::newRow("third round") << 34000 << 0;
}

void TestXylophonePage::countRuleTimings()
{
    QFETCH(int, elapsedMs);
    QFETCH(int, lit);
    Harness h;
    auto *page = open(h);
    h.advance(std::chrono::milliseconds(elapsedMs));
    QCOMPARE(page->highlightedIndex(), lit);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(bar(page, i)->borderWidth(), i == lit ? 10 : 2);
}

// where the tap lands, time since opening -> sounds played, or "" and the page popped
void TestXylophonePage::tapAnywhereActivatesLitBar_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<QString>("played");
    QTest::newRow("title bar right after opening") << "title" << 0 << "note1.wav";
    QTest::newRow("background right after opening") << "body" << 0 << "note1.wav";
    // The row names count bars from 1: at 8 s the highlighted index is 3, which plays note4.wav.
    QTest::newRow("title bar, bar 4 lit") << "title" << 8000 << "note4.wav";
    QTest::newRow("background, bar 7 lit") << "body" << 15000 << "note7.wav";
    QTest::newRow("title bar, Back lit") << "title" << 16000 << "";
    QTest::newRow("background, Back lit") << "body" << 17000 << "";
}

void TestXylophonePage::tapAnywhereActivatesLitBar()
{
    QFETCH(QString, where);
    QFETCH(int, elapsedMs);
    QFETCH(QString, played);
    Harness h;
    // Activating Back may delete the page, and a QPointer then turns null instead of dangling.
    QPointer<XylophonePage> page = open(h);
    h.advance(std::chrono::milliseconds(elapsedMs));
    // The body is tapped at 3, 3, close to its top left corner, because the centred bars leave
    // their room above and below and a tap in the middle would be over a bar.
    if (where == QLatin1String("title"))
        Harness::tap(page->titleBar()->findChild<QWidget *>(QStringLiteral("title")));
    else
        Harness::tap(page->findChild<QWidget *>(QStringLiteral("body")), {3, 3});
    if (played.isEmpty()) {
        QVERIFY(h.audio.played.isEmpty());
        QCOMPARE(h.navigator().depth(), 1);
        // Either state counts as gone: already deleted, or disposed and still waiting for
        // deletion.
        QVERIFY(!page || page->isDisposed());
    } else {
        QCOMPARE(h.audio.played, QStringList{played});
        QCOMPARE(h.top(), page.data());
    }
}

void TestXylophonePage::quickTapsOverlap()
{
    Harness h;
    auto *page = open(h);
    // Bar 0 is lit and no time passes between the taps, so two entries show that a direct tap
    // plays its own bar and that the second is not swallowed by the first.
    Harness::tap(bar(page, 4));
    Harness::tap(bar(page, 4));
    QCOMPARE(h.audio.played, (QStringList{"note5.wav", "note5.wav"}));
}

void TestXylophonePage::directClickPlaysThatBarAndScanGoesOn()
{
    Harness h;
    auto *page = open(h);
    h.advance(6s); // bar 2 lit
    Harness::tap(bar(page, 6));
    Harness::tap(bar(page, 0));
    QCOMPARE(h.audio.played, (QStringList{"note7.wav", "note1.wav"}));
    // Neither tap moved the highlight; one period later it goes from 2 to 3, just as it would have
    // without them.
    QCOMPARE(page->highlightedIndex(), 2);
    h.advance(2s); // the clicks restarted nothing
    QCOMPARE(page->highlightedIndex(), 3);
    Harness::tap(bar(page, 7)); // "Back" clicked directly while bar 3 is lit
    QCOMPARE(h.navigator().depth(), 1);
    QCOMPARE(h.audio.played.size(), 2);
}

void TestXylophonePage::leavingStopsTheScan_data()
{
    QTest::addColumn<bool>("byTitleBar");
    QTest::newRow("title bar back control") << true;
    QTest::newRow("switch while Back lit") << false;
}

void TestXylophonePage::leavingStopsTheScan()
{
    QFETCH(bool, byTitleBar);
    Harness h;
    QPointer<XylophonePage> page = open(h);
    const int homeTimers = 1;
    // The home menu's own timer keeps running underneath, so the open page makes it two.
    QCOMPARE(h.clock.activeTimerCount(), homeTimers + 1);
    int ticks = 0;
    connect(page, &Screen::scanTicked, [&] { ++ticks; });
    if (byTitleBar) {
        Harness::tap(page->titleBar()->backButton());
    } else {
        // At 16 s Back is lit, so the switch press activates it and leaves the page.
        h.advance(16s);
        h.navigator().switchPressed();
    }
    QCOMPARE(h.navigator().depth(), 1);
    QCOMPARE(h.clock.activeTimerCount(), homeTimers);
    const int before = ticks;
    // Ten seconds are five scan periods, enough for a timer still running to show up in ticks.
    h.advance(10s);
    QCOMPARE(ticks, before);
    QVERIFY(h.audio.played.isEmpty());
    // Deletion may need the event loop, so this waits for it. It also ends the connection whose
    // lambda refers to the local ticks.
    QTRY_VERIFY(page.isNull());
    // a new visit starts again on bar 0
    Harness::tap(h.top()->findChild<ScanButton *>(QStringLiteral("homeButton1")));
    QCOMPARE(h.topAs<XylophonePage>()->highlightedIndex(), 0);
}

// Step scanning: the first move goes to bar 1 (the timer's rule keeps bar 0 lit for two periods;
// a step that changes nothing would look lost to the person), and the moves go round.
void TestXylophonePage::everyStepMovesTheHighlight()
{
    Harness h;
    // Has to be set before open(), which starts the harness.
    h.setup.timing.stepScanning = true;
    auto *page = open(h);
    QVERIFY(page);
    QList<int> lit;
    for (int i = 0; i < 9; ++i) {
        QTest::keyClick(h.app.get(), Qt::Key_1);
        h.settle();
        lit.append(page->highlightedIndex());
    }
    // Nine steps go once round the eight bars and one further, past the wrap from 7 to 0.
    QCOMPARE(lit, (QList<int>{1, 2, 3, 4, 5, 6, 7, 0, 1}));
    QCOMPARE(bar(page, 1)->borderWidth(), 10);
    // Key 1 steps and key 2 selects: after the ninth step bar 1 is lit, hence note2.wav.
    QTest::keyClick(h.app.get(), Qt::Key_2);
    h.settle();
    QCOMPARE(h.audio.played, QStringList{QStringLiteral("note2.wav")});
}

ORVANEL_TEST_MAIN(TestXylophonePage)
#include "tst_xylophonepage.moc"
