/*
 * Checks what screen readers and similar tools learn from the widgets through Qt's accessibility
 * interfaces: names, roles, selected and focused states, and the press action. A test starts its
 * own Harness, opens screens through the navigator, moves the scan on with advance() and then
 * reads the interfaces through iface(). The focus reported there follows the scan and the shown
 * screen, while the real keyboard focus stays off the scanned buttons, so the two are checked
 * separately. Scan positions are indexes into scanWidgets(), so the order of that list is part of
 * what is tested.
 */
#include "accessibility.h"
#include "alertdialog.h"
#include "harness.h"
#include "homescreen.h"
#include "scanbutton.h"
#include "testmain.h"
#include "titlebar.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>

using namespace orvanel;
using namespace orvanel::test;

class TestAccessibility : public QObject
{
    Q_OBJECT
private slots:
    void homeMenuIsNamedAndLitStateFollowsScan();
    void pressThroughAssistiveTechnologyActivates();
    void titleAndBackControlAreNamed();
    void menusExposeTheirLitButton();
    void categoryCardsAndArrowsAreNamed();
    void xylophoneAndAboutPage();
    void symbolCardsSayTheirWords();
    void windowIsANamedActiveFrame();
    void shownScreenTakesTheFocusFromTheScreenItCoversOrReplaces();
};

// Qt caches and owns the returned interface, so callers must not delete it. It is null when Qt has
// none for the widget.
static QAccessibleInterface *iface(QWidget *w) { return QAccessible::queryAccessibleInterface(w); }

// Every widget of the window that assistive technology is told has the focus.
static QList<QWidget *> focusedForAssistiveTechnology(QWidget *window)
{
    // findChildren() walks the whole tree below the window but leaves out the window itself, so a
    // focused window would not be listed. Returning a list rather than the first hit lets a test
    // prove that exactly one widget claims the focus.
    QList<QWidget *> focused;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (QAccessibleInterface *a = iface(w); a && a->state().focused)
            focused.append(w);
    }
    return focused;
}

// Nothing is selected until the first two-second step. At 2 s item 0 is selected and focused, and
// at 4 s the selection has moved to item 1.
void TestAccessibility::homeMenuIsNamedAndLitStateFollowsScan()
{
    Harness h;
    h.start();
    const QList<QWidget *> items = h.top()->scanWidgets();
    QCOMPARE(items.size(), 3);
    const QStringList names{"Picture Communication", "Xylophone", "Settings"};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface *a = iface(items[i]);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::Button);
        QCOMPARE(a->text(QAccessible::Name), names[i]);
        QVERIFY(!a->state().selected);
    }
    h.advance(2s);
    QVERIFY(iface(items[0])->state().selected);
    QVERIFY(iface(items[0])->state().focused);
    h.advance(2s);
    QVERIFY(!iface(items[0])->state().selected);
    QVERIFY(iface(items[1])->state().selected);
    QVERIFY(!items[1]->hasFocus()); // the real keyboard focus never moves to a button
}

// Presses item 2, "Settings", before the scan has lit anything, so the action has to work on the
// widget it is sent to and not on a lit one. The depth of 2 is the home menu plus the pushed
// screen.
void TestAccessibility::pressThroughAssistiveTechnologyActivates()
{
    Harness h;
    h.start();
    QAccessibleInterface *a = iface(h.top()->scanWidgets().at(2));
    QVERIFY(a->actionInterface());
    QVERIFY(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    Harness::settle();
    QCOMPARE(h.navigator().depth(), 2);
    QCOMPARE(h.top()->title(), QStringLiteral("AAC APP"));
}

void TestAccessibility::titleAndBackControlAreNamed()
{
    Harness h;
    h.start();
    QCOMPARE(iface(h.top())->text(QAccessible::Name), QStringLiteral("Orvanel"));
    Screen *pushed = h.navigator().pushNamed(QStringLiteral("xylophone_page"));
    QCOMPARE(iface(pushed)->text(QAccessible::Name), QStringLiteral("Xylophone"));
    QAccessibleInterface *back = iface(pushed->titleBar()->backButton());
    QCOMPARE(back->text(QAccessible::Name), QStringLiteral("Back"));
    QCOMPARE(back->role(), QAccessible::Button);
}

// The two menus start differently: the settings screen lights its first button after one period of
// 2 s, while the language page has its first button lit on opening and moves to the second after
// that period.
void TestAccessibility::menusExposeTheirLitButton()
{
    Harness h;
    h.start();
    Screen *settings = h.navigator().pushNamed(QStringLiteral("settings_screen"));
    h.advance(2s);
    QCOMPARE(iface(settings->scanWidgets().at(0))->text(QAccessible::Name), QStringLiteral("2 seconds"));
    QVERIFY(iface(settings->scanWidgets().at(0))->state().selected);
    Screen *language = h.navigator().pushNamed(QStringLiteral("language_page"));
    // "English" is lit from the moment the screen opens.
    QVERIFY(iface(language->scanWidgets().at(0))->state().selected);
    h.advance(2s);
    QVERIFY(!iface(language->scanWidgets().at(0))->state().selected);
    QVERIFY(iface(language->scanWidgets().at(1))->state().selected);
    QCOMPARE(iface(language->scanWidgets().at(1))->text(QAccessible::Name), QStringLiteral("Tamil"));
}

void TestAccessibility::categoryCardsAndArrowsAreNamed()
{
    Harness h;
    h.assets.put(QStringLiteral("lib/assets/english_category.json"),
                 R"({"categories": [{"name": "Food", "imageIds": []}, {"name": "தண்ணீர்", "imageIds": []}]})");
    h.start();
    Screen *board = h.navigator().pushNamed(QStringLiteral("category_selection"));
    h.settle();
    const QList<QWidget *> items = board->scanWidgets();
    // Two categories still give seven scan positions: four card places, of which 2 and 3 are empty
    // here, then forward, back and home at 4, 5 and 6.
    QCOMPARE(items.size(), 7);
    QCOMPARE(iface(items[0])->text(QAccessible::Name), QStringLiteral("Food"));
    QCOMPARE(iface(items[1])->text(QAccessible::Name), QStringLiteral("தண்ணீர்"));
    QCOMPARE(iface(items[4])->text(QAccessible::Name), QStringLiteral("Next page"));
    QCOMPARE(iface(items[5])->text(QAccessible::Name), QStringLiteral("Previous page"));
    QCOMPARE(iface(items[6])->text(QAccessible::Name), QStringLiteral("Home"));
    h.advance(4s);
    QVERIFY(iface(items[1])->state().selected);
    QVERIFY(!iface(items[0])->state().selected);
    // Card 1 is lit at this moment but card 0 is pressed, so the title "Food" below shows that the
    // press went to its own card. The symbol board opens one second after the press, hence the
    // advance.
    iface(items[0])->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    h.advance(1s);
    QCOMPARE(h.top()->title(), QStringLiteral("Food"));
}

void TestAccessibility::xylophoneAndAboutPage()
{
    Harness h;
    h.start();
    Screen *xylophone = h.navigator().pushNamed(QStringLiteral("xylophone_page"));
    QCOMPARE(xylophone->scanWidgets().size(), 8);
    QVERIFY(iface(xylophone->scanWidgets().at(0))->state().selected); // lit from opening
    QCOMPARE(iface(xylophone->scanWidgets().at(7))->text(QAccessible::Name), QStringLiteral("Back"));
    // Popped first, so that the about page opens directly above the home menu.
    h.navigator().pop(xylophone);
    Screen *about = h.navigator().pushNamed(QStringLiteral("about_us"));
    QStringList names;
    // Names are gathered from every button below the page, so the check does not depend on the
    // order of the buttons. The list is also the failure message, which shows what was found
    // instead.
    for (QAbstractButton *b : about->findChildren<QAbstractButton *>())
        names << iface(b)->text(QAccessible::Name);
    QVERIFY2(names.contains(QStringLiteral("License")) && names.contains(QStringLiteral("Credits")),
             qPrintable(names.join(QStringLiteral(", "))));
}

void TestAccessibility::symbolCardsSayTheirWords()
{
    Harness h;
    h.assets.put(QStringLiteral("lib/assets/english_category.json"),
                 R"({"categories": [{"name": "Drinks", "imageIds": [{"id": "water", "text": ["தண்ணீர்"]},
                                                                    {"id": "milk", "text": ["I want", "milk"]}]}]})");
    h.start();
    Screen *board = h.navigator().pushNamed(QStringLiteral("category_selection"));
    h.settle();
    h.advance(2s);
    Harness::tap(board->findChild<QWidget *>(QStringLiteral("body")), {2, 2}); // "Drinks" is lit
    h.advance(1s);
    Screen *symbols = h.top();
    QCOMPARE(symbols->title(), QStringLiteral("Drinks"));
    const QList<QWidget *> items = symbols->scanWidgets();
    QCOMPARE(items.size(), 7);
    QCOMPARE(iface(items[0])->text(QAccessible::Name), QStringLiteral("தண்ணீர்"));
    QCOMPARE(iface(items[1])->text(QAccessible::Name), QStringLiteral("I want, milk"));
    QCOMPARE(iface(items[6])->text(QAccessible::Name), QStringLiteral("Home"));
    // The symbol board counts from its own opening: 2 s lights card 0 and 4 s lights card 1.
    h.advance(4s);
    QVERIFY(iface(items[1])->state().selected);
    iface(items[1])->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The fake speech engine keeps its requests open until told to answer, so this comes before
    // the search for the "speak" line.
    h.speech.answerAll();
    QVERIFY(h.speech.calls.contains(QStringLiteral("speak I want, milk")));
}

void TestAccessibility::windowIsANamedActiveFrame()
{
    Harness h;
    h.start();
    QAccessibleInterface *window = iface(h.app.get());
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Orvanel"));
    QVERIFY(h.app->windowTitle().isEmpty()); // the title bar text is not changed
    // A screen reader follows only the active window; the app asks to be it when shown.
    QVERIFY(QTest::qWaitForWindowActive(h.app.get()));
    QVERIFY(window->state().active);
    // A dialog is drawn inside the window: closing it leaves the window the active one.
    h.navigator().showAlert(h.top(), QStringLiteral("Language Not Supported"), QStringLiteral("-"), QStringLiteral("OK"))
        ->closeDialog();
    Harness::settle();
    QVERIFY(h.app->isActiveWindow());
}

// Follows the reported focus through covering and uncovering a screen. At each stop the whole list
// is compared, so a control that kept an old focus would fail the test as well as a missing one.
void TestAccessibility::shownScreenTakesTheFocusFromTheScreenItCoversOrReplaces()
{
    Harness h;
    h.start();
    Screen *home = h.top();
    QCOMPARE(iface(home)->role(), QAccessible::Pane);
    QCOMPARE(iface(home)->text(QAccessible::Name), QStringLiteral("Orvanel"));
    h.advance(2s);
    QWidget *homeLit = home->scanWidgets().at(0);
    QCOMPARE(focusedForAssistiveTechnology(h.app.get()), QList<QWidget *>{homeLit});
    QVERIFY(iface(homeLit)->state().focusable);

    // Covered: the new screen takes the focus at once (a screen reader says its title) and the
    // covered one's control loses it.
    Screen *settings = h.navigator().pushNamed(QStringLiteral("settings_screen"));
    QCOMPARE(focusedForAssistiveTechnology(h.app.get()), QList<QWidget *>{settings});
    QVERIFY(!accessibility::isLit(homeLit));
    QVERIFY(iface(settings)->state().focusable);
    h.advance(2s); // home keeps scanning underneath, unseen
    QWidget *settingsLit = settings->scanWidgets().at(0);
    QCOMPARE(focusedForAssistiveTechnology(h.app.get()), QList<QWidget *>{settingsLit});
    // The home scan has taken another step while covered, so every item is checked and not just
    // the one lit before.
    for (QWidget *item : home->scanWidgets())
        QVERIFY(!accessibility::isLit(item));

    // Popped: the uncovered screen takes the focus, the popped one's control is neither lit nor
    // focused (before it is even deleted).
    h.navigator().pop(settings);
    QVERIFY(!accessibility::isLit(settingsLit) && !accessibility::hasFocus(settingsLit));
    QCOMPARE(focusedForAssistiveTechnology(h.app.get()), QList<QWidget *>{home});
    // Its lit control is reported selected at once and takes the focus at the next step.
    QVERIFY(accessibility::isLit(home->scanWidgets().at(home->litScanPosition())));
    h.advance(2s);
    QCOMPARE(focusedForAssistiveTechnology(h.app.get()),
             QList<QWidget *>{home->scanWidgets().at(home->litScanPosition())});

    // Switch keys still reach the window: no control took the keyboard focus.
    QWidget *keyboardFocus = QApplication::focusWidget();
    // focusWidget() is null when nothing has the keyboard focus, and that is accepted too.
    QVERIFY(!keyboardFocus || !home->scanWidgets().contains(keyboardFocus));
}

// The test class is declared in a source file, so the moc output included below has to follow it
// for the Q_OBJECT code to be compiled in.
ORVANEL_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
