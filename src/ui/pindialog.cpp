/*
 * Keeps the set-up behind a PIN: the dialog collects the digits and CaregiverLockTries judges
 * them. A click on the open button runs tryPin(), which hands the text to attempt() and turns the
 * result into unlocking, a message or the disabled waiting state. The tries object is borrowed by
 * reference and must outlive the dialog, because the count and the running wait live there. It
 * reports the end of a wait through onWaitOver, which the dialog sets when built and clears when
 * destroyed.
 */
#include "pindialog.h"

#include "caregiverlock.h"
#include "clock.h"
#include "setupkeyguard.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace orvanel {

// The order of the checks matters: a running wait is answered before the PIN is compared, so even
// the right PIN is refused until the wait ends, and a try made meanwhile is not counted.
CaregiverLockTries::Result CaregiverLockTries::attempt(const QString &stored, const QString &pin)
{
    if (caregiverlock::state(stored) == caregiverlock::State::Broken)
        return Result::Broken;
    if (waiting())
        return Result::Waiting;
    if (caregiverlock::matches(stored, pin)) {
        _wrong = 0;
        return Result::Opened;
    }
    // With maxTries at five, wrong tries one to four return here and the fifth goes on to start
    // the wait.
    if (++_wrong < caregiverlock::maxTries)
        return Result::Wrong;
    _wait = _clock.startSingleShot(std::chrono::seconds(caregiverlock::waitSeconds), [this] {
        _wrong = 0;
        _wait.reset();
        // The wait may end with no dialog open; the count is cleared all the same.
        if (onWaitOver)
            onWaitOver();
    });
    return Result::NowWaiting;
}

bool CaregiverLockTries::waiting() const
{
    return _wait && _wait->isActive();
}

PinDialog::PinDialog(CaregiverLockTries &tries, QString stored, const QString &file, QWidget *parent)
    : QDialog(parent), _tries(tries), _stored(std::move(stored))
{
    setObjectName(QStringLiteral("PinDialog"));
    setWindowTitle(QStringLiteral("Set-up is locked"));
    setAccessibleName(windowTitle());
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral("Type the caregiver PIN to open the set-up."));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    _pin = new QLineEdit;
    _pin->setObjectName(QStringLiteral("pin"));
    _pin->setAccessibleName(QStringLiteral("Caregiver PIN"));
    _pin->setEchoMode(QLineEdit::Password);
    _pin->setMaxLength(8);
    _pin->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), _pin));
    intro->setBuddy(_pin);
    layout->addWidget(_pin);
    _message = new QLabel;
    _message->setObjectName(QStringLiteral("message"));
    _message->setWordWrap(true);
    // The message can contain a file path, which must not be read as markup.
    _message->setTextFormat(Qt::PlainText);
    _message->setStyleSheet(QStringLiteral("color: #b71c1c; font-weight: bold;"));
    _message->hide();
    layout->addWidget(_message);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    // The action role does not close the dialog on a click, so a wrong PIN leaves it open for
    // another try.
    _open = buttons->addButton(QStringLiteral("&Open the set-up"), QDialogButtonBox::ActionRole);
    _open->setObjectName(QStringLiteral("open"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    connect(_open, &QPushButton::clicked, this, &PinDialog::tryPin);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    new SetupKeyGuard(this, nullptr);

    if (caregiverlock::state(_stored) == caregiverlock::State::Broken) {
        _pin->setEnabled(false);
        _open->setEnabled(false);
        _say(QStringLiteral(
                 "The PIN kept in the set-up file cannot be read, so no PIN opens the set-up. To open it, "
                 "remove the line starting with pin= from %1.")
                 .arg(file));
    } else if (_tries.waiting()) {
        _showWaiting(true);
    }
    _tries.onWaitOver = [this] { _showWaiting(false); };
}

PinDialog::~PinDialog()
{
    // The wait can end after the dialog is gone, and the callback holds a pointer to it.
    _tries.onWaitOver = nullptr;
}

void PinDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Enter never opens the set-up, as the switch may send it; nothing is drawn as the default.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        // Push buttons in a dialog are auto-default, so Enter in the PIN field would otherwise
        // press one.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

void PinDialog::_say(const QString &text)
{
    _message->setText(text);
    _message->setAccessibleName(text);
    _message->setVisible(!text.isEmpty());
}

void PinDialog::_showWaiting(bool waiting)
{
    _pin->setEnabled(!waiting);
    _open->setEnabled(!waiting);
    _say(waiting ? QStringLiteral("Five wrong PINs: wait a minute, then try again.") : QString());
    // Disabling the field took the focus from it, so typing could not go on without this.
    if (!waiting)
        _pin->setFocus();
}

void PinDialog::tryPin()
{
    const QString typed = _pin->text();
    // Cleared before the result is known, so the typed PIN does not stay in the field after any
    // answer.
    _pin->clear();
    switch (_tries.attempt(_stored, typed)) {
    case CaregiverLockTries::Result::Opened:
        // QuilletApp opens the set-up window on this signal, while the dialog is still up.
        // accept() then closes it without rejected(), on which the scan would resume.
        emit unlocked();
        accept();
        return;
    case CaregiverLockTries::Result::Wrong:
        _say(QStringLiteral("That is not the PIN. Try again."));
        _pin->setFocus();
        return;
    case CaregiverLockTries::Result::NowWaiting:
    case CaregiverLockTries::Result::Waiting:
        _showWaiting(true);
        return;
    case CaregiverLockTries::Result::Broken:
        return;
    }
}

} // namespace orvanel
