#pragma once

#include <QGroupBox>

class QLabel;
class QPushButton;

namespace orvanel {

// The Caregiver lock part of the set-up window: set, change or remove the PIN that Ctrl+, and
// "Set up Orvanel" ask for. Off until a PIN is set; like the rest of the window, a change is kept
// by Save. Only the PIN's salted hash is ever kept.
class SetupLock final : public QGroupBox
{
    Q_OBJECT
public:
    // `stored`: the hash as the set-up file has it (empty: off).
    explicit SetupLock(QString stored, QWidget *parent = nullptr);

    // The hash to save; empty: the lock is off.
    [[nodiscard]] const QString &value() const { return _value; }
    // Sets a new PIN typed twice; the line saying why not, or empty when it was taken.
    QString setPin(const QString &pin, const QString &again);
    void removePin();

private:
    void _askNewPin();
    void _show();

    QString _value;
    QLabel *_state;
    QPushButton *_set;
    QPushButton *_remove;
};

} // namespace orvanel
