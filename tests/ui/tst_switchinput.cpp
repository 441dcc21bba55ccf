#include "alertdialog.h"
#include "harness.h"
#include "homescreen.h"
#include "scanbutton.h"
#include "setupfile.h"
#include "testmain.h"
#include "tryarea.h"
#include "xylophonepage.h"

#include <QKeyEvent>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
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
    void aHeldPressTakesWhatWasLitWhenItWentDown_data();
    void aHeldPressTakesWhatWasLitWhenItWentDown();
    void theTryAreaJudgesAsTheAppDoes_data();
    void theTryAreaJudgesAsTheAppDoes();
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

// A 0.5 s scan of the home menu (Picture Communication, Xylophone, Settings). The switch goes down
// at `downMs` and up at `upMs` (Space, or a click on the body) -> the screen on top afterwards, and
// the position lit all the while the switch was held.
void TestSwitchInput::aHeldPressTakesWhatWasLitWhenItWentDown_data()
{
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<bool>("onRelease");
    QTest::addColumn<bool>("mouse");
    QTest::addColumn<int>("downMs");
    QTest::addColumn<int>("upMs");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<int>("litWhileHeld");

    const QString home = QStringLiteral("HomeScreen"), pictures = QStringLiteral("CategorySelection"),
                  xylophone = QStringLiteral("XylophonePage");
    // Picture Communication lights at 0.5 s, Xylophone at 1.0 s, Settings at 1.5 s.
    QTest::newRow("hold 1 s: counts on Picture Communication") << 1000 << false << false << 600 << 1900 << pictures << 0;
    QTest::newRow("hold 1 s, a click") << 1000 << false << true << 600 << 1900 << pictures << 0;
    QTest::newRow("hold 1 s, release mode") << 1000 << true << false << 600 << 2600 << pictures << 0;
    QTest::newRow("hold 1 s, release mode, a click") << 1000 << true << true << 1100 << 2600 << xylophone << 1;
    QTest::newRow("hold 1 s, let go too soon") << 1000 << false << false << 600 << 1400 << home << 0;
    // Without a hold time the release decides, on what is lit then.
    QTest::newRow("release mode, no hold time") << 0 << true << false << 600 << 1100 << xylophone << -2;
}

void TestSwitchInput::aHeldPressTakesWhatWasLitWhenItWentDown()
{
    QFETCH(int, holdMs);
    QFETCH(bool, onRelease);
    QFETCH(bool, mouse);
    QFETCH(int, downMs);
    QFETCH(int, upMs);
    QFETCH(QString, opened);
    QFETCH(int, litWhileHeld);

    Harness h;
    h.setup.timing.scanPeriod = 500ms;
    h.setup.timing.acceptanceTime = std::chrono::milliseconds(holdMs);
    h.setup.timing.activateOnRelease = onRelease;
    h.start();
    auto *home = h.topAs<HomeScreen>();
    QWidget *body = home->findChild<QWidget *>(QStringLiteral("body"));
    QVERIFY(body);
    std::chrono::milliseconds now{0};
    const auto until = [&](int ms) {
        h.advance(std::chrono::milliseconds(ms) - now);
        now = std::chrono::milliseconds(ms);
    };
    until(downMs);
    const int litAtDown = home->litScanPosition();
    if (mouse)
        QTest::mousePress(body, Qt::LeftButton, Qt::NoModifier, {5, 5});
    else
        press(h.app.get(), Qt::Key_Space);
    QList<int> litHeld;
    for (int t = downMs + 100; t < upMs; t += 100) {
        until(t);
        if (h.top() == home)
            litHeld.append(home->litScanPosition());
    }
    until(upMs);
    if (mouse) {
        QTest::mouseRelease(body, Qt::LeftButton, Qt::NoModifier, {5, 5});
        h.settle();
    } else {
        release(h.app.get(), Qt::Key_Space);
    }
    QCOMPARE(h.top()->objectName(), opened);
    if (litWhileHeld != -2) {
        QCOMPARE(litAtDown, litWhileHeld);
        for (int lit : std::as_const(litHeld))
            QCOMPARE(lit, litWhileHeld);
    }
    // Back on the home menu the scan goes on (a press let go too soon, or after Escape).
    if (h.top() != home)
        send(h.app.get(), QEvent::KeyPress, Qt::Key_Escape);
    const int before = home->litScanPosition();
    h.advance(500ms);
    QVERIFY(home->litScanPosition() != before);
}

// An input, with one switch or two -> whether it is a switch press. The set-up window's Try-it
// area must say "counted" exactly where the app acts, and nothing where the app ignores it.
void TestSwitchInput::theTryAreaJudgesAsTheAppDoes_data()
{
    QTest::addColumn<int>("key");    // 0: a mouse button
    QTest::addColumn<int>("button"); // with key 0
    QTest::addColumn<bool>("twoSwitches");
    QTest::addColumn<bool>("counts");

    const int none = 0;
    for (const bool two : {false, true}) {
        const char *mode = two ? "two switches" : "one switch";
        const auto row = [&](const char *what, int key, int button, bool counts) {
            QTest::addRow("%s: %s", mode, what) << key << button << two << counts;
        };
        row("space", Qt::Key_Space, none, true);
        row("return", Qt::Key_Return, none, true);
        row("keypad enter", Qt::Key_Enter, none, true);
        row("1", Qt::Key_1, none, two);
        row("2", Qt::Key_2, none, two);
        row("click", none, Qt::LeftButton, true);
        row("right button", none, Qt::RightButton, two);
        row("middle button", none, Qt::MiddleButton, false);
    }
}

void TestSwitchInput::theTryAreaJudgesAsTheAppDoes()
{
    QFETCH(int, key);
    QFETCH(int, button);
    QFETCH(bool, twoSwitches);
    QFETCH(bool, counts);

    AccessTiming timing;
    timing.stepScanning = twoSwitches;
    TryArea area;
    area.setTiming(&timing);
    QSignalSpy pressed(&area, &TryArea::pressed);
    QSignalSpy released(&area, &TryArea::released);
    QSignalSpy ignored(&area, &TryArea::notASwitch);
    if (key) {
        QTest::keyPress(&area, Qt::Key(key));
        QTest::keyRelease(&area, Qt::Key(key));
    } else {
        QTest::mousePress(&area, Qt::MouseButton(button));
        QTest::mouseRelease(&area, Qt::MouseButton(button));
    }
    QCOMPARE(pressed.size(), counts ? 1 : 0);
    QCOMPARE(released.size(), counts ? 1 : 0);
    QCOMPARE(ignored.size(), counts ? 0 : 1);

    // The app, with the home menu's first position lit (two switches: lit by a first move).
    Harness h;
    h.setup.timing = timing;
    h.start();
    auto *home = h.topAs<HomeScreen>();
    if (twoSwitches) {
        press(h.app.get(), Qt::Key_1);
        release(h.app.get(), Qt::Key_1);
    } else {
        h.advance(h.setup.timing.scanPeriod);
    }
    QCOMPARE(home->litScanPosition(), 0);
    if (key) {
        press(h.app.get(), key);
        release(h.app.get(), key);
    } else {
        QWidget *body = home->findChild<QWidget *>(QStringLiteral("body"));
        QTest::mouseClick(body, Qt::MouseButton(button), Qt::NoModifier, {5, 5});
        h.settle();
    }
    const bool acted = h.navigator().depth() > 1 || home->litScanPosition() != 0;
    QCOMPARE(acted, counts);
}

ORVANEL_TEST_MAIN(TestSwitchInput)
#include "tst_switchinput.moc"
