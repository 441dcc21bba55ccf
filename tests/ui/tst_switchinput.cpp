#include "alertdialog.h"
#include "harness.h"
#include "homescreen.h"
#include "scanbutton.h"
#include "setupfile.h"
#include "testmain.h"
#include "xylophonepage.h"

#include <QKeyEvent>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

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
    void setUpFromAFile();
    void holdTimeFiltersTheMouseToo();
    void ignoreTimeDropsBounces();
    void stepScanningWithTwoSwitches();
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

static void press(QWidget *to, int key) { send(to, QEvent::KeyPress, key); }
static void release(QWidget *to, int key) { send(to, QEvent::KeyRelease, key); }

// The set-up as a caregiver leaves it in the file: a 3.5 s scan and a 0.3 s hold time.
void TestSwitchInput::setUpFromAFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvanel.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[scan]\nperiod=3.5\n[switch]\nacceptance_time=0.3\n");
    file.close();

    Harness h;
    h.setup = SetupFile(path, h.console).load();
    QVERIFY(h.console.lines.isEmpty());
    h.start();
    auto *home = h.topAs<HomeScreen>();
    h.advance(3499ms);
    QCOMPARE(home->litScanPosition(), -1);
    h.advance(1ms);
    QCOMPARE(home->litScanPosition(), 0);
    h.advance(3500ms);
    QCOMPARE(home->litScanPosition(), 1); // "Xylophone"

    // 0.1 s down: not a press.
    press(h.app.get(), Qt::Key_Space);
    h.advance(100ms);
    release(h.app.get(), Qt::Key_Space);
    QCOMPARE(h.navigator().depth(), 1);
    // 0.5 s down: it counts once the hold time is reached, while still down.
    press(h.app.get(), Qt::Key_Space);
    h.advance(299ms);
    QCOMPARE(h.navigator().depth(), 1);
    h.advance(1ms);
    QCOMPARE(h.navigator().depth(), 2);
    QVERIFY(h.topAs<XylophonePage>());
    h.advance(200ms);
    release(h.app.get(), Qt::Key_Space);
    QCOMPARE(h.navigator().depth(), 2);
    QVERIFY(h.audio.played.isEmpty());
}

// A held-back click reaches its widget only once it counts: a tap on the body taps anywhere,
// a click on a button clicks that button.
void TestSwitchInput::holdTimeFiltersTheMouseToo()
{
    Harness h;
    h.setup.timing.acceptanceTime = 300ms;
    h.start();
    h.advance(2s); // "Picture Communication" lit
    auto *body = h.top()->findChild<QWidget *>(QStringLiteral("body"));
    QVERIFY(body);
    const QPoint corner(5, 5);
    QTest::mousePress(body, Qt::LeftButton, Qt::NoModifier, corner);
    h.advance(100ms);
    QTest::mouseRelease(body, Qt::LeftButton, Qt::NoModifier, corner);
    h.settle();
    QCOMPARE(h.navigator().depth(), 1);

    auto *settings = h.top()->findChild<QWidget *>(QStringLiteral("homeButton2"));
    QVERIFY(settings);
    QTest::mousePress(settings, Qt::LeftButton);
    h.advance(300ms);
    QCOMPARE(h.navigator().depth(), 2);
    QCOMPARE(h.top()->objectName(), QStringLiteral("SettingsScreen"));
    QTest::mouseRelease(settings, Qt::LeftButton);
    h.settle();
    QCOMPARE(h.navigator().depth(), 2);
}

void TestSwitchInput::ignoreTimeDropsBounces()
{
    Harness h;
    h.setup.timing.ignoreAfterActivation = 1000ms;
    h.start();
    Harness::tap(h.top()->findChild<QWidget *>(QStringLiteral("homeButton1"))); // Xylophone
    QVERIFY(h.topAs<XylophonePage>());
    // The whole xylophone is its tap area, and the first bar is lit from the start.
    h.advance(200ms);
    Harness::tap(h.top(), {5, 5});
    QVERIFY(h.audio.played.isEmpty());
    press(h.app.get(), Qt::Key_Return);
    release(h.app.get(), Qt::Key_Return);
    QVERIFY(h.audio.played.isEmpty());
    h.advance(800ms);
    Harness::tap(h.top(), {5, 5});
    QCOMPARE(h.audio.played.size(), 1);
}

void TestSwitchInput::stepScanningWithTwoSwitches()
{
    Harness h;
    h.setup.timing.stepScanning = true;
    h.start();
    auto *home = h.topAs<HomeScreen>();
    h.advance(60s);
    QCOMPARE(home->litScanPosition(), -1);
    press(h.app.get(), Qt::Key_1);
    release(h.app.get(), Qt::Key_1);
    QCOMPARE(home->litScanPosition(), 0);
    press(h.app.get(), Qt::Key_Space);
    release(h.app.get(), Qt::Key_Space);
    QCOMPARE(home->litScanPosition(), 1);
    QTest::mouseClick(h.app.get(), Qt::RightButton, Qt::NoModifier, {5, 5});
    h.settle();
    QCOMPARE(home->litScanPosition(), 2);
    QCOMPARE(h.navigator().depth(), 1);
    press(h.app.get(), Qt::Key_2); // "Settings"
    release(h.app.get(), Qt::Key_2);
    QCOMPARE(h.navigator().depth(), 2);
    // The settings menu: Return selects what the moves lit, and never moves.
    for (int i = 0; i < 7; ++i) {
        press(h.app.get(), Qt::Key_Space);
        release(h.app.get(), Qt::Key_Space);
    }
    QCOMPARE(h.top()->litScanPosition(), 6); // "Back"
    press(h.app.get(), Qt::Key_Enter);
    release(h.app.get(), Qt::Key_Enter);
    QCOMPARE(h.navigator().depth(), 1);
    // The home menu kept its place.
    QCOMPARE(home->litScanPosition(), 2);
}

ORVANEL_TEST_MAIN(TestSwitchInput)
#include "tst_switchinput.moc"
