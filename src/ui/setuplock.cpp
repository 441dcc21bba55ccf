/*
 * Holds the PIN's hash in one string and derives everything the group box shows from it. The
 * new-PIN dialog hands both entries to setPin(), which checks them and replaces the string;
 * removePin() empties it. Both then call _show() to bring the text and buttons into line. Nothing
 * is written to a file here: the new hash takes effect only when the owner reads value() and saves
 * it.
 */
#include "setuplock.h"

#include "caregiverlock.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace orvanel {

SetupLock::SetupLock(QString stored, QWidget *parent)
    : QGroupBox(QStringLiteral("Caregiver lock"), parent), _value(std::move(stored))
{
    setObjectName(QStringLiteral("lock"));
    auto *layout = new QVBoxLayout(this);
    _state = new QLabel;
    _state->setObjectName(QStringLiteral("lockState"));
    _state->setWordWrap(true);
    layout->addWidget(_state);
    auto *row = new QHBoxLayout;
    _set = new QPushButton;
    _set->setObjectName(QStringLiteral("setPin"));
    _remove = new QPushButton(QStringLiteral("Remove the PI&N"));
    _remove->setObjectName(QStringLiteral("removePin"));
    row->addWidget(_set);
    row->addWidget(_remove);
    row->addStretch();
    layout->addLayout(row);
    connect(_set, &QPushButton::clicked, this, &SetupLock::_askNewPin);
    connect(_remove, &QPushButton::clicked, this, &SetupLock::removePin);
    // _set was made without a label; this gives it one that fits the stored hash.
    _show();
}

// The form is checked before the match, so two entries that are both malformed and different get
// the message about digits. On either error the old hash and the shown state stay as they were.
QString SetupLock::setPin(const QString &pin, const QString &again)
{
    if (!caregiverlock::isValidPin(pin))
        return QStringLiteral("A PIN is 4 to 8 digits.");
    if (pin != again)
        return QStringLiteral("The two PINs are not the same.");
    _value = caregiverlock::hash(pin);
    _show();
    return {};
}

void SetupLock::removePin()
{
    _value.clear();
    _show();
}

void SetupLock::_show()
{
    // The state is worked out from the hash each time, so no separate flag can disagree with it.
    switch (caregiverlock::state(_value)) {
    case caregiverlock::State::Off:
        _state->setText(QStringLiteral("Off: Ctrl+, and Set up Orvanel open this window at once."));
        _set->setText(QStringLiteral("Set a &PIN…"));
        break;
    case caregiverlock::State::On:
        _state->setText(
            QStringLiteral("On: Ctrl+, and Set up Orvanel ask for the PIN first (5 wrong PINs wait a "
                           "minute). Kept when you Save."));
        _set->setText(QStringLiteral("Change the &PIN…"));
        break;
    case caregiverlock::State::Broken:
        _state->setText(
            QStringLiteral("The PIN kept in the set-up file cannot be read: set a new one or remove it."));
        _set->setText(QStringLiteral("Set a new &PIN…"));
        break;
    }
    _state->setAccessibleName(_state->text());
    // Goes by the string, not by the state, so a hash that cannot be read can still be removed.
    _remove->setEnabled(!_value.isEmpty());
}

void SetupLock::_askNewPin()
{
    QDialog ask(this);
    ask.setObjectName(QStringLiteral("newPinDialog"));
    ask.setWindowTitle(QStringLiteral("Caregiver PIN"));
    auto *layout = new QVBoxLayout(&ask);
    auto *form = new QFormLayout;
    const auto field = [&ask](const QString &name, const QString &accessible) {
        auto *edit = new QLineEdit(&ask);
        edit->setObjectName(name);
        edit->setAccessibleName(accessible);
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(8);
        // Lets an empty or short entry stand while it is being typed; setPin() enforces the lower
        // limit on OK.
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), edit));
        return edit;
    };
    QLineEdit *pin = field(QStringLiteral("newPin"), QStringLiteral("New PIN, 4 to 8 digits"));
    QLineEdit *again = field(QStringLiteral("repeatPin"), QStringLiteral("The new PIN again"));
    form->addRow(QStringLiteral("New PIN (4 to 8 digits):"), pin);
    form->addRow(QStringLiteral("Again:"), again);
    layout->addLayout(form);
    auto *why = new QLabel(&ask);
    why->setWordWrap(true);
    why->setTextFormat(Qt::PlainText);
    why->hide();
    layout->addWidget(why);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ask);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Set the PIN"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    // On an error the dialog stays open with both entries kept. The lambda may refer to this
    // function's locals because exec() does not return until the dialog has closed.
    connect(buttons, &QDialogButtonBox::accepted, &ask, [&] {
        if (const QString error = setPin(pin->text(), again->text()); !error.isEmpty()) {
            why->setText(error);
            why->setAccessibleName(error);
            why->show();
            return;
        }
        ask.accept();
    });
    // The result is not needed: by the time the dialog accepts, setPin() has stored the hash, and
    // Cancel never reaches it.
    ask.exec();
}

} // namespace orvanel
