#include "caregiverlock.h"
#include "harness.h"
#include "homescreen.h"
#include "pindialog.h"
#include "scancycle.h"
#include "setupfile.h"
#include "setuplock.h"
#include "setupwindow.h"
#include "testmain.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace orvanel;
using namespace orvanel::test;

// With the caregiver lock on, the set-up window opens only after the PIN; the person's scan waits
// behind the dialog, and five wrong PINs make it wait a minute for the rest of the run.
class TestCaregiverLockDialog : public QObject
{
    Q_OBJECT
private slots:
    void theSetupOpensOnlyWithThePin();
    void aBrokenPinOpensNothingAndSaysTheWayOut();
    void aPinSetInTheWindowIsSaved();
};

namespace {
struct Locked
{
    explicit Locked(const QString &stored) : file(dir.filePath(QStringLiteral("orvanel.ini")), h.console)
    {
        h.setup.lockPin = stored;
        h.context.setupFile = &file;
        h.start();
        QApplication::setActiveWindow(h.app.get());
    }
    PinDialog *ask()
    {
        QTest::keyClick(h.app.get(), Qt::Key_Comma, Qt::ControlModifier);
        h.settle();
        return h.app->pinDialog();
    }
    void type(PinDialog *dialog, const QString &pin)
    {
        dialog->findChild<QLineEdit *>(QStringLiteral("pin"))->setText(pin);
        Harness::tap(dialog->findChild<QPushButton *>(QStringLiteral("open")));
    }
    QTemporaryDir dir;
    Harness h;
    SetupFile file;
};

QString said(PinDialog *dialog)
{
    auto *message = dialog->findChild<QLabel *>(QStringLiteral("message"));
    return message->isVisible() ? message->text() : QString();
}
} // namespace

void TestCaregiverLockDialog::theSetupOpensOnlyWithThePin()
{
    Locked s(caregiverlock::hash(QStringLiteral("2468")));
    int opened = 0;
    QVERIFY(!s.h.app->openSetup([&opened](SetupWindow &) { ++opened; }));
    PinDialog *dialog = s.h.app->pinDialog();
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(!s.h.app->setupWindow());
    auto *home = s.h.topAs<HomeScreen>();
    QVERIFY(home->scanCycle()->isPaused());
    // The switch's keys neither type into it usefully nor open it.
    QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("pin")), Qt::Key_Return);
    QVERIFY(!s.h.app->setupWindow());

    for (int i = 1; i < caregiverlock::maxTries; ++i) {
        s.type(dialog, QStringLiteral("1111"));
        QCOMPARE(said(dialog), QStringLiteral("That is not the PIN. Try again."));
    }
    s.type(dialog, QStringLiteral("1112"));
    QVERIFY(said(dialog).startsWith(QStringLiteral("Five wrong PINs: wait a minute")));
    QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("open"))->isEnabled());

    // Closed and asked again, it still waits; the scan goes on once it is closed.
    dialog->reject();
    s.h.settle();
    QVERIFY(!home->scanCycle()->isPaused());
    dialog = s.ask();
    QVERIFY(dialog);
    QVERIFY(said(dialog).startsWith(QStringLiteral("Five wrong PINs")));
    s.type(dialog, QStringLiteral("2468")); // even the right one waits
    QVERIFY(!s.h.app->setupWindow());
    s.h.advance(std::chrono::seconds(59));
    QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("open"))->isEnabled());
    s.h.advance(std::chrono::seconds(1));
    QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("open"))->isEnabled());
    QCOMPARE(said(dialog), QString());

    // A later start asking for the set-up while the dialog is up is done once the PIN is right.
    QVERIFY(!s.h.app->openSetup([&opened](SetupWindow &) { opened += 10; }));
    s.type(dialog, QStringLiteral("2468"));
    QVERIFY(s.h.app->setupWindow());
    QCOMPARE(opened, 10);
    QVERIFY(home->scanCycle()->isPaused());
    QVERIFY(!s.h.app->pinDialog());
}

void TestCaregiverLockDialog::aBrokenPinOpensNothingAndSaysTheWayOut()
{
    Locked s(QStringLiteral("2468"));
    PinDialog *dialog = s.ask();
    QVERIFY(dialog);
    QVERIFY(
        said(dialog).contains(QStringLiteral("remove the line starting with pin= from ") + s.file.path()));
    s.type(dialog, QStringLiteral("2468"));
    QVERIFY(!s.h.app->setupWindow());
}

// Set in the window, the lock is on from Save: the next Ctrl+, asks for the PIN.
void TestCaregiverLockDialog::aPinSetInTheWindowIsSaved()
{
    Locked s({});
    QVERIFY(!s.ask());
    SetupWindow *window = s.h.app->setupWindow();
    QVERIFY(window);
    auto *lock = window->findChild<SetupLock *>();
    QVERIFY(lock);
    QCOMPARE(lock->setPin(QStringLiteral("123"), QStringLiteral("123")),
             QStringLiteral("A PIN is 4 to 8 digits."));
    QCOMPARE(lock->setPin(QStringLiteral("1234"), QStringLiteral("1243")),
             QStringLiteral("The two PINs are not the same."));
    QCOMPARE(lock->setPin(QStringLiteral("1234"), QStringLiteral("1234")), QString());
    window->save();
    s.h.settle();
    QVERIFY(caregiverlock::matches(s.file.load().lockPin, QStringLiteral("1234")));
    PinDialog *dialog = s.ask();
    QVERIFY(dialog);
    s.type(dialog, QStringLiteral("1234"));
    QVERIFY(s.h.app->setupWindow());
}

ORVANEL_TEST_MAIN(TestCaregiverLockDialog)
#include "tst_caregiverlock.moc"
