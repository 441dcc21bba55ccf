/*
 * Drives the settings menu through the harness: the tests open it over the home menu, move the
 * harness's time forward by hand, tap a widget, then compare highlights, colours and preferences.
 * Two states must be kept apart: the highlight is a thick red border that moves with the scan,
 * while the marking is a red background that stays on a chosen option. A tap on a button works
 * that button, and a tap on the body works the lit one. Time passes only through advance(), so
 * ticks can be checked to the millisecond.
 */
#include "harness.h"
#include "homescreen.h"
#include "languagepage.h"
#include "scanbutton.h"
#include "settingsscreen.h"
#include "testmain.h"
#include "titlebar.h"

#include <QPointer>

using namespace orvanel;
using namespace orvanel::test;

namespace {
// Red serves both as the border of the lit button and as the background of a chosen option, so a
// check must name the property it means.
constexpr QRgb red = 0xFFF44336;
constexpr QRgb yellow = 0xFFFFFF8D; // light yellow: scan period group
constexpr QRgb green = 0xFFB9F6CA;  // light green: page size group
constexpr QRgb brown = 0xFFD7CCC8;
// One entry per button, in the order of the indexes passed to button(): two periods, three page
// sizes, then Language and Back.
const QList<QRgb> initialColours{yellow, yellow, green, green, green, brown, brown};

// Reduces each colour to its 32-bit value, so a comparison does not depend on how QColor holds it
// inside.
QList<QRgb> rgba(const QList<QColor> &colours)
{
    QList<QRgb> out;
    for (const QColor &c : colours)
        out.append(c.rgba());
    return out;
}

// Home menu with the settings menu opened on top of it.
SettingsScreen *openSettings(Harness &h)
{
    // The home menu has to be on the stack first, since the tests of "Back" expect to land on it.
    h.start();
    h.navigator().pushNamed(QStringLiteral("settings_screen"));
    return h.topAs<SettingsScreen>();
}

// Gives null when no button has that number. Valid numbers are 0 to 6, and looksAsSpecified()
// checks that they follow the scan order.
ScanButton *button(Screen *screen, int i)
{
    return screen->findChild<ScanButton *>(QStringLiteral("settingsButton%1").arg(i));
}

QWidget *body(Screen *screen) { return screen->findChild<QWidget *>(QStringLiteral("body")); }
} // namespace

class TestSettingsScreen : public QObject
{
    Q_OBJECT
private slots:
    void looksAsSpecified();
    void sevenButtonsFitCentredInTheWindow();
    void scanStepsEveryTwoSecondsWhateverThePeriodPreference();
    void activationsWritePreferencesAndMarkTheGroup_data();
    void activationsWritePreferencesAndMarkTheGroup();
    void tapAnywhereActivatesLitButton_data();
    void tapAnywhereActivatesLitButton();
    void titleBarIsNotTheSwitch();
    void directClickIgnoresHighlightAndLeavesScanAlone();
    void freshVisitShowsNoMarking();
    void coveredByLanguageMenuKeepsScanningAndMarking();
    void leavingStopsTheScan();
};

void TestSettingsScreen::looksAsSpecified()
{
    Harness h;
    SettingsScreen *settings = openSettings(h);
    QVERIFY(settings);
    QCOMPARE(settings->title(), QStringLiteral("AAC APP"));
    QVERIFY(settings->titleBar()->backButton());
    const QStringList labels{"2 seconds", "4 seconds", "4 icons", "9 icons", "16 icons", "Language", "Back"};
    // A failed QCOMPARE leaves the test function, so the loop below never indexes a list of
    // another length.
    QCOMPARE(settings->scanWidgets().size(), 7);
    for (int i = 0; i < 7; ++i) {
        ScanButton *b = button(settings, i);
        QCOMPARE(settings->scanWidgets()[i], b);
        QCOMPARE(b->text(), labels[i]);
        QCOMPARE(b->background().rgba(), initialColours[i]);
        QCOMPARE(b->textColor().rgba(), 0xFF000000u);
        QCOMPARE(b->borderColor().rgba(), 0xFF000000u);
        QCOMPARE(b->borderWidth(), 2);
        QCOMPARE(b->font().pixelSize(), 18);
    }
    // Opening lights nothing; the first highlight comes with the first tick.
    QCOMPARE(settings->highlighted(), QList<bool>(7, false));
}

void TestSettingsScreen::sevenButtonsFitCentredInTheWindow()
{
    Harness h;
    SettingsScreen *settings = openSettings(h);
    QWidget *area = body(settings);
    QVERIFY(area->geometry().bottom() < 800);
    // bottom() is the last pixel row inside a rectangle, so the next top must be strictly greater.
    // Starting at -1 lets the first button begin at row 0.
    int previousBottom = -1;
    for (int i = 0; i < 7; ++i) {
        const QRect r = button(settings, i)->geometry();
        QCOMPARE(r.width(), area->width());
        QVERIFY2(r.top() > previousBottom, "buttons overlap or are out of order");
        QVERIFY(area->rect().contains(r));
        previousBottom = r.bottom();
    }
    const int gapAbove = button(settings, 0)->geometry().top();
    // The area's rows run from 0 to height - 1. With a height of 700 and a last button ending at
    // row 689, 700 - 1 - 689 gives 10 free rows, which matches a first button whose top is 10.
    const int gapBelow = area->height() - 1 - button(settings, 6)->geometry().bottom();
    QVERIFY2(qAbs(gapAbove - gapBelow) <= 2, qPrintable(QStringLiteral("%1 above, %2 below").arg(gapAbove).arg(gapBelow)));
    QVERIFY(gapAbove > 0);
}

void TestSettingsScreen::scanStepsEveryTwoSecondsWhateverThePeriodPreference()
{
    Harness h;
    // Set apart from the menu's own 2 seconds, so a scan that followed the preference would fail
    // here.
    h.preferences.timerDuration = 4;
    SettingsScreen *settings = openSettings(h);
    // 1999 ms and then 1 ms in the first round pin the first tick to exactly 2000 ms after
    // opening.
    h.advance(1999ms);
    QCOMPARE(settings->highlighted(), QList<bool>(7, false));
    for (int tick = 1; tick <= 8; ++tick) {
        h.advance(tick == 1 ? 1ms : 2000ms);
        const int lit = (tick - 1) % 7; // the eighth tick wraps to "2 seconds"
        QList<bool> expected(7, false);
        expected[lit] = true;
        QCOMPARE(settings->highlighted(), expected);
        QCOMPARE(button(settings, lit)->borderColor().rgba(), red);
        QCOMPARE(button(settings, lit)->borderWidth(), 10);
        // Adding 6 modulo 7 steps back one button: 3 gives 2, and 0 gives 6. The button just left
        // must have its thin black border again.
        QCOMPARE(button(settings, (lit + 6) % 7)->borderColor().rgba(), 0xFF000000u);
        QCOMPARE(button(settings, (lit + 6) % 7)->borderWidth(), 2);
        // Tapped in the middle of the scan, so ticks 3 to 8 show that the choice changes neither
        // the pace nor the place of the highlight.
        if (tick == 2) {
            Harness::tap(button(settings, 1)); // "4 seconds": the menu itself stays at 2 s
            QCOMPARE(h.preferences.timerDuration, 4);
        }
    }
    QCOMPARE(settings->scanPeriod(), 2000ms);
}

// buttons clicked directly, in order -> preferences and colours afterwards
void TestSettingsScreen::activationsWritePreferencesAndMarkTheGroup_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<int>("timerDuration");
    QTest::addColumn<int>("iconsPerPage");
    QTest::addColumn<QList<QRgb>>("colours");
    // 2 and 4 are the values before any click, so a group that is not clicked expects them. Its
    // buttons stay unmarked all the same: red shows a choice made on this visit, not the current
    // preference.
    QTest::newRow("2 seconds") << QList<int>{0} << 2 << 4 << QList<QRgb>{red, yellow, green, green, green, brown, brown};
    QTest::newRow("4 seconds") << QList<int>{1} << 4 << 4 << QList<QRgb>{yellow, red, green, green, green, brown, brown};
    // A second choice in the same group takes the red from the first, which gets its group colour
    // back.
    QTest::newRow("4 seconds then 2 seconds") << QList<int>{1, 0} << 2 << 4 << QList<QRgb>{red, yellow, green, green, green, brown, brown};
    QTest::newRow("4 icons") << QList<int>{2} << 2 << 4 << QList<QRgb>{yellow, yellow, red, green, green, brown, brown};
    QTest::newRow("9 icons") << QList<int>{3} << 2 << 9 << QList<QRgb>{yellow, yellow, green, red, green, brown, brown};
    QTest::newRow("16 icons") << QList<int>{4} << 2 << 16 << QList<QRgb>{yellow, yellow, green, green, red, brown, brown};
    QTest::newRow("4 icons then 16 icons") << QList<int>{2, 4} << 2 << 16 << QList<QRgb>{yellow, yellow, green, green, red, brown, brown};
    // Choosing an option again does not switch it off.
    QTest::newRow("same option twice") << QList<int>{3, 3} << 2 << 9 << QList<QRgb>{yellow, yellow, green, red, green, brown, brown};
    QTest::newRow("one of each group") << QList<int>{1, 3} << 4 << 9 << QList<QRgb>{yellow, red, green, red, green, brown, brown};
}

void TestSettingsScreen::activationsWritePreferencesAndMarkTheGroup()
{
    QFETCH(QList<int>, clicks);
    QFETCH(int, timerDuration);
    QFETCH(int, iconsPerPage);
    QFETCH(QList<QRgb>, colours);
    Harness h;
    SettingsScreen *settings = openSettings(h);
    // No time passes between opening and these taps, so no button is lit: a direct tap needs no
    // highlight.
    for (int i : clicks)
        Harness::tap(button(settings, i));
    QCOMPARE(h.preferences.timerDuration, timerDuration);
    QCOMPARE(h.preferences.iconsPerPage, iconsPerPage);
    QCOMPARE(rgba(settings->buttonColors()), colours);
    for (int i = 0; i < 7; ++i)
        QCOMPARE(button(settings, i)->background().rgba(), colours[i]); // drawn at once
    QCOMPARE(h.top(), settings);
    QCOMPARE(h.preferences.ttsLocale, QStringLiteral("en-US")); // the language pair is not ours
}

// time since opening -> the screen on top after a tap on the body, and the button marked red
void TestSettingsScreen::tapAnywhereActivatesLitButton_data()
{
    // The lit button is elapsedMs / 2000, rounded down, minus 1, wrapped at 7. So 11900 gives 5 -
    // 1 = 4, still "16 icons", and 16000 gives 8 - 1 = 7, which wraps to 0. At 1990 nothing is lit
    // and the tap does nothing.
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<QString>("topTitle");
    QTest::addColumn<int>("marked");
    QTest::newRow("before the first tick") << 1990 << QStringLiteral("AAC APP") << -1;
    QTest::newRow("2 seconds") << 2000 << QStringLiteral("AAC APP") << 0;
    QTest::newRow("4 seconds") << 4000 << QStringLiteral("AAC APP") << 1;
    QTest::newRow("4 icons") << 6000 << QStringLiteral("AAC APP") << 2;
    QTest::newRow("9 icons") << 8000 << QStringLiteral("AAC APP") << 3;
    QTest::newRow("16 icons") << 11900 << QStringLiteral("AAC APP") << 4;
    // For Language and Back, -1 is only a filler: the marking is not looked at once another screen
    // is on top.
    QTest::newRow("Language") << 12000 << QStringLiteral("Language") << -1;
    QTest::newRow("Back") << 14000 << QStringLiteral("Orvanel") << -1;
    QTest::newRow("wrapped to 2 seconds") << 16000 << QStringLiteral("AAC APP") << 0;
}

void TestSettingsScreen::tapAnywhereActivatesLitButton()
{
    QFETCH(int, elapsedMs);
    QFETCH(QString, topTitle);
    QFETCH(int, marked);
    Harness h;
    SettingsScreen *settings = openSettings(h);
    h.advance(std::chrono::milliseconds(elapsedMs));
    const QList<bool> litBefore = settings->highlighted();
    Harness::tap(body(settings), {5, 5});
    QCOMPARE(h.top()->title(), topTitle);
    // After "Back" the settings screen may already be destroyed, so it is read only while it is
    // still on top.
    if (topTitle == QStringLiteral("AAC APP")) {
        QCOMPARE(settings->highlighted(), litBefore); // a tap never moves the highlight
        // Only the five options can be marked. A marked value of -1 matches no index and so
        // demands that none is red.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(settings->buttonColors()[i].rgba() == red, i == marked);
    }
}

void TestSettingsScreen::titleBarIsNotTheSwitch()
{
    Harness h;
    SettingsScreen *settings = openSettings(h);
    // If the title bar counted as the switch, the tap below would choose this button and set the
    // duration to 4.
    h.advance(4s); // "4 seconds" lit
    Harness::tap(settings->titleBar());
    QCOMPARE(h.preferences.timerDuration, 2);
    QCOMPARE(rgba(settings->buttonColors()), initialColours);
    Harness::tap(settings->titleBar()->backButton());
    QVERIFY(h.topAs<HomeScreen>());
}

void TestSettingsScreen::directClickIgnoresHighlightAndLeavesScanAlone()
{
    Harness h;
    SettingsScreen *settings = openSettings(h);
    h.advance(2s); // "2 seconds" lit
    Harness::tap(button(settings, 4));
    QCOMPARE(h.preferences.iconsPerPage, 16);
    QCOMPARE(h.preferences.timerDuration, 2);
    QVERIFY(settings->highlighted()[0]);
    h.advance(2s); // the scan goes on from where it was, not from a restart
    QVERIFY(settings->highlighted()[1]);
    Harness::tap(button(settings, 5));
    QVERIFY(h.topAs<LanguagePage>());
}

// The marking belongs to one screen object, while the choices live in the preferences. The second
// visit therefore starts with plain colours although 4 seconds and 16 icons are still in force.
void TestSettingsScreen::freshVisitShowsNoMarking()
{
    Harness h;
    SettingsScreen *first = openSettings(h);
    Harness::tap(button(first, 1));
    Harness::tap(button(first, 4));
    Harness::tap(button(first, 6)); // "Back"
    QVERIFY(h.topAs<HomeScreen>());
    h.navigator().pushNamed(QStringLiteral("settings_screen"));
    auto *second = h.topAs<SettingsScreen>();
    QVERIFY(second && second != first);
    QCOMPARE(rgba(second->buttonColors()), initialColours);
    for (int i = 0; i < 7; ++i)
        QCOMPARE(button(second, i)->background().rgba(), initialColours[i]);
    QCOMPARE(second->highlighted(), QList<bool>(7, false));
    QCOMPARE(h.preferences.timerDuration, 4);
    QCOMPARE(h.preferences.iconsPerPage, 16);
}

void TestSettingsScreen::coveredByLanguageMenuKeepsScanningAndMarking()
{
    Harness h;
    SettingsScreen *settings = openSettings(h);
    Harness::tap(button(settings, 3)); // "9 icons"
    // 12 s is the sixth tick, which lights index 5.
    h.advance(12s);                    // "Language" lit
    Harness::tap(body(settings), {5, 5});
    auto *language = h.topAs<LanguagePage>();
    QVERIFY(language);
    h.advance(6s); // settings goes on underneath: Language -> Back -> 2 seconds -> 4 seconds
    QVERIFY(settings->highlighted()[1]);
    Harness::tap(language->titleBar()->backButton());
    QCOMPARE(h.top(), settings);
    QVERIFY(button(settings, 1)->borderWidth() == 10);
    // The same screen object comes back into view, so its marking is still there, unlike on a
    // fresh visit.
    QCOMPARE(button(settings, 3)->background().rgba(), red);
}

void TestSettingsScreen::leavingStopsTheScan()
{
    Harness h;
    // A QPointer turns null when the screen is destroyed, so the last check can watch for that
    // without touching a dead object.
    QPointer<SettingsScreen> settings = openSettings(h);
    int ticks = 0;
    connect(settings, &Screen::scanTicked, [&] { ++ticks; });
    h.advance(4s);
    QCOMPARE(ticks, 2);
    Harness::tap(button(settings, 6)); // "Back"
    QVERIFY(h.topAs<HomeScreen>());
    // Long enough for ten more ticks if the scan were still running.
    h.advance(20s);
    QCOMPARE(ticks, 2);
    // Runs the event loop while it waits, since the screen may be deleted only some time after it
    // is popped.
    QTRY_VERIFY(settings.isNull());
}

ORVANEL_TEST_MAIN(TestSettingsScreen)
#include "tst_settingsscreen.moc"
