#include "alertdialog.h"
#include "harness.h"
#include "homescreen.h"
#include "scanbutton.h"
#include "testmain.h"

#include <QKeyEvent>
#include <QPointer>

using namespace orvanel;
using namespace orvanel::test;

class TestSwitchInput : public QObject
{
    Q_OBJECT
private slots:
    void keysActLikeATap_data();
    void keysActLikeATap();
    void heldKeyActivatesOnce();
    void escapeIsTheBackControl();
    void switchPressClosesDialogOnly();
    void clicksNeverGiveButtonsFocus();
};

static void send(QWidget *to, QEvent::Type type, int key, bool autoRepeat = false,
                 Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent event(type, key, mods, QString(), autoRepeat);
    QApplication::sendEvent(to, &event);
    Harness::settle();
}

// key (with modifiers), elapsed time -> stack depth afterwards (2 = something opened)
void TestSwitchInput::keysActLikeATap_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<int>("depth");
    QTest::newRow("space before first tick") << int(Qt::Key_Space) << 0 << 1000 << 1;
    QTest::newRow("space while lit") << int(Qt::Key_Space) << 0 << 2000 << 2;
    QTest::newRow("return while lit") << int(Qt::Key_Return) << 0 << 4000 << 2;
    QTest::newRow("keypad enter while lit") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 6000 << 2;
    QTest::newRow("other keys do nothing") << int(Qt::Key_A) << 0 << 2000 << 1;
    QTest::newRow("tab does nothing") << int(Qt::Key_Tab) << 0 << 2000 << 1;
}

void TestSwitchInput::keysActLikeATap()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, elapsedMs);
    QFETCH(int, depth);
    Harness h;
    h.start();
    h.advance(std::chrono::milliseconds(elapsedMs));
    send(h.app.get(), QEvent::KeyPress, key, false, Qt::KeyboardModifiers(modifiers));
    send(h.app.get(), QEvent::KeyRelease, key, false, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(h.navigator().depth(), depth);
}

void TestSwitchInput::heldKeyActivatesOnce()
{
    Harness h;
    h.start();
    h.advance(2s);
    // Held down: one press, then auto-repeated presses and releases while the scan moves on.
    send(h.app.get(), QEvent::KeyPress, Qt::Key_Space);
    Screen *opened = h.top();
    QCOMPARE(h.navigator().depth(), 2);
    for (int i = 0; i < 5; ++i) {
        send(h.app.get(), QEvent::KeyRelease, Qt::Key_Space, true);
        send(h.app.get(), QEvent::KeyPress, Qt::Key_Space, true);
    }
    send(h.app.get(), QEvent::KeyRelease, Qt::Key_Space);
    QCOMPARE(h.navigator().depth(), 2);
    QCOMPARE(h.top(), opened);
}

void TestSwitchInput::escapeIsTheBackControl()
{
    Harness h;
    h.start();
    h.navigator().pushNamed(QStringLiteral("about_us"));
    send(h.app.get(), QEvent::KeyPress, Qt::Key_Escape);
    QCOMPARE(h.navigator().depth(), 1);
    send(h.app.get(), QEvent::KeyPress, Qt::Key_Escape); // never the home menu
    QCOMPARE(h.navigator().depth(), 1);
    QVERIFY(qobject_cast<HomeScreen *>(h.top()));
}

void TestSwitchInput::switchPressClosesDialogOnly()
{
    Harness h;
    h.start();
    h.advance(2s); // "Picture Communication" lit
    QPointer<AlertDialog> dialog = h.navigator().showAlert(h.top(), "Language Not Supported", "text", "OK");
    send(h.app.get(), QEvent::KeyPress, Qt::Key_Space);
    QVERIFY(!dialog || !dialog->isOpen());
    QCOMPARE(h.navigator().depth(), 1);
    send(h.app.get(), QEvent::KeyPress, Qt::Key_Space); // the dialog is gone: now it activates
    QCOMPARE(h.navigator().depth(), 2);
}

void TestSwitchInput::clicksNeverGiveButtonsFocus()
{
    Harness h;
    h.assets.put(QStringLiteral("lib/assets/english_category.json"),
                 R"({"categories": [{"name": "Food", "imageIds": [{"id": "apple", "text": ["apple"]}]}]})");
    h.start();
    QApplication::setActiveWindow(h.app.get());
    // Every screen on the stack at once, so every kind of control is there.
    for (const char *route : {"settings_screen", "language_page", "xylophone_page", "category_selection", "about_us"})
        h.navigator().pushNamed(QLatin1String(route));
    h.settle();
    QList<QPointer<QAbstractButton>> buttons;
    for (QAbstractButton *b : h.app->findChildren<QAbstractButton *>()) {
        QVERIFY2(b->focusPolicy() == Qt::NoFocus,
                 qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(b->metaObject()->className()), b->objectName())));
        buttons.append(b);
    }
    for (const QPointer<QAbstractButton> &b : buttons) {
        if (b && b->isVisible())
            Harness::tap(b);
    }
    for (QWidget *w : h.app->findChildren<QWidget *>())
        QVERIFY2(!w->hasFocus() || !qobject_cast<QAbstractButton *>(w), qPrintable(w->objectName()));
}

ORVANEL_TEST_MAIN(TestSwitchInput)
#include "tst_switchinput.moc"
