/*
 * Checks the home menu: its look, the scan that lights its three buttons in turn, what taps do,
 * and how screens are pushed over it and popped. Each test starts its own Harness and moves its
 * clock; every 2 s the highlight goes one button on. A tap on the body acts on the lit button,
 * while a tap on a button acts on that button. The later tests follow a screen's life: a covered
 * one goes on ticking, a popped one is disposed and then deleted by the event loop.
 */
#include "harness.h"
#include "homescreen.h"
#include "scanbutton.h"
#include "testmain.h"
#include "titlebar.h"

#include <QPointer>

using namespace orvanel;
using namespace orvanel::test;

class TestHomeScreen : public QObject
{
    Q_OBJECT
private slots:
    void looksAsSpecified();
    void tapAnywhereActivatesLitButton_data();
    void tapAnywhereActivatesLitButton();
    void tapsOutsideBodyNeverActivate();
    void directClickIgnoresHighlight();
    void aboutIsNeverLitAndOpensAbout();
    void coveredScreenKeepsTickingAndPoppedScreenStops();
    void sameRouteTwiceGivesFreshInstances();
    void homeIsNeverPopped();
};

static ScanButton *homeButton(Harness &h, int i)
{
    // Looks on the top screen, so it finds the home buttons while home is in front.
    return h.top()->findChild<ScanButton *>(QStringLiteral("homeButton%1").arg(i));
}

void TestHomeScreen::looksAsSpecified()
{
    Harness h;
    h.start();
    auto *home = h.topAs<HomeScreen>();
    QVERIFY(home);
    QCOMPARE(home->title(), QStringLiteral("Orvanel"));
    QVERIFY(!home->titleBar()->backButton());
    const QStringList labels{"Picture Communication", "Xylophone", "Settings"};
    const QList<QRgb> colours{0xFFFFFF8D, 0xFF448AFF, 0xFF69F0AE};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(homeButton(h, i)->text(), labels[i]);
        QCOMPARE(homeButton(h, i)->background().rgba(), colours[i]);
        QCOMPARE(homeButton(h, i)->borderWidth(), 2);
        // Unlit, the border keeps its width of 2 but is fully transparent.
        QCOMPARE(homeButton(h, i)->borderColor().alpha(), 0);
        QCOMPARE(homeButton(h, i)->font().pixelSize(), 18);
    }
    h.advance(2s);
    QCOMPARE(homeButton(h, 0)->borderColor().rgba(), 0xFFF44336u);
    QCOMPARE(homeButton(h, 0)->borderWidth(), 10);
    QCOMPARE(homeButton(h, 1)->borderWidth(), 2);
    h.advance(2s);
    QCOMPARE(homeButton(h, 0)->borderWidth(), 2);
    QCOMPARE(homeButton(h, 1)->borderWidth(), 10);
}

// elapsed time before the tap -> the screen on top afterwards ("" = still home)
void TestHomeScreen::tapAnywhereActivatesLitButton_data()
{
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<QString>("opened");
    QTest::newRow("before first tick") << 1000 << QString();
    QTest::newRow("Picture Communication") << 2000 << QStringLiteral("Category Selection");
    QTest::newRow("Xylophone") << 4000 << QStringLiteral("Xylophone");
    QTest::newRow("Settings") << 6000 << QStringLiteral("AAC APP");
    // Ticks at 2, 4, 6 and 8 s: the fourth goes from position 2 back to 0.
    QTest::newRow("wrapped to Picture Communication") << 8500 << QStringLiteral("Category Selection");
}

void TestHomeScreen::tapAnywhereActivatesLitButton()
{
    QFETCH(int, elapsedMs);
    QFETCH(QString, opened);
    Harness h;
    h.start();
    h.advance(std::chrono::milliseconds(elapsedMs));
    // What opens depends on the lit button, not on the point tapped; before the first tick nothing
    // is lit and home stays alone on the stack.
    Harness::tap(h.top()->findChild<QWidget *>(QStringLiteral("body")), {5, 5});
    if (opened.isEmpty()) {
        QCOMPARE(h.navigator().depth(), 1);
    } else {
        QCOMPARE(h.navigator().depth(), 2);
        QCOMPARE(h.top()->title(), opened);
    }
}

void TestHomeScreen::tapsOutsideBodyNeverActivate()
{
    Harness h;
    h.start();
    h.advance(6s); // "Settings" lit
    Harness::tap(h.top()->titleBar());
    Harness::tap(h.top()->findChild<QWidget *>(QStringLiteral("bottomBar")), {2, 2});
    // With "Settings" lit, a tap taken as the switch would have made the depth 2.
    QCOMPARE(h.navigator().depth(), 1);
}

void TestHomeScreen::directClickIgnoresHighlight()
{
    Harness h;
    h.start();
    h.advance(2s); // "Picture Communication" lit
    Harness::tap(homeButton(h, 1));
    QCOMPARE(h.top()->title(), QStringLiteral("Xylophone"));
}

void TestHomeScreen::aboutIsNeverLitAndOpensAbout()
{
    Harness h;
    h.start();
    auto *about = h.top()->findChild<ScanButton *>(QStringLiteral("aboutButton"));
    QCOMPARE(about->background().rgba(), 0xFF69F0AEu);
    // Six ticks are two full rounds of the three buttons, so a place for About in the scan would
    // show.
    for (int i = 0; i < 6; ++i) {
        h.advance(2s);
        QCOMPARE(about->borderWidth(), 0);
    }
    Harness::tap(about);
    QCOMPARE(h.top()->title(), QStringLiteral("About Us"));
}

void TestHomeScreen::coveredScreenKeepsTickingAndPoppedScreenStops()
{
    Harness h;
    h.start();
    auto *home = h.topAs<HomeScreen>();
    h.advance(2s);
    Harness::tap(homeButton(h, 1)); // open the xylophone route
    // Popping leads to deletion, so the pointer has to turn null by itself when the screen goes.
    QPointer<Screen> pushed = h.top();
    int pushedTicks = 0;
    connect(pushed, &Screen::scanTicked, [&] { ++pushedTicks; });
    h.advance(4s); // home goes on: 0 -> 1 -> 2
    QCOMPARE(home->highlighted(), (QList<bool>{false, false, true}));
    Harness::tap(pushed->titleBar()->backButton());
    QCOMPARE(h.top(), home);
    // Deletion may wait for the event loop; until then the screen must at least be disposed.
    QVERIFY(pushed.isNull() || pushed->isDisposed());
    const int before = pushedTicks;
    h.advance(20s);
    QCOMPARE(pushedTicks, before);
    QTRY_VERIFY(pushed.isNull()); // deleted once the event loop ran
    QCOMPARE(home->buttonColors(), (QList<QColor>{QColor(0xFFFFFF8D), QColor(0xFF448AFF), QColor(0xFF69F0AE)}));
}

void TestHomeScreen::sameRouteTwiceGivesFreshInstances()
{
    Harness h;
    h.start();
    QPointer<Screen> first = h.navigator().pushNamed(QStringLiteral("settings_screen"));
    h.navigator().pop(first);
    Screen *second = h.navigator().pushNamed(QStringLiteral("settings_screen"));
    // That first is not null matters: while it lives its address cannot be reused, so unequal
    // pointers do mean a new screen.
    QVERIFY(second && first && second != first);
    QVERIFY(first->isDisposed());
    QVERIFY(!second->isDisposed());
    QCOMPARE(h.navigator().depth(), 2);
    // These are the routes that can be opened, not the stack, which holds two screens.
    QCOMPARE(h.navigator().routeNames(),
             (QStringList{"home_screen", "category_selection", "xylophone_page", "settings_screen",
                          "language_page", "about_us"}));
}

void TestHomeScreen::homeIsNeverPopped()
{
    Harness h;
    h.start();
    Screen *home = h.top();
    h.navigator().pop(home);
    h.navigator().popTop();
    // Both ways of popping leave the bottom screen in place and undisposed.
    QCOMPARE(h.navigator().depth(), 1);
    QCOMPARE(h.top(), home);
    QVERIFY(!home->isDisposed());
}

ORVANEL_TEST_MAIN(TestHomeScreen)
#include "tst_homescreen.moc"
