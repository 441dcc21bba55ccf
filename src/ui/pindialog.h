#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvanel {

class Clock;
class Timer;

// The wrong PINs of a run: five in a row make the lock wait a minute (on the clock port), however
// often the PIN dialog is closed and opened again meanwhile.
class CaregiverLockTries
{
public:
    explicit CaregiverLockTries(Clock &clock) : _clock(clock) {}

    enum class Result { Opened, Wrong, NowWaiting, Waiting, Broken };
    // Checks `pin` against the stored hash, unless the lock is waiting.
    Result attempt(const QString &stored, const QString &pin);
    [[nodiscard]] bool waiting() const;
    [[nodiscard]] int wrongInARow() const { return _wrong; }
    // Called when a wait is over.
    std::function<void()> onWaitOver;

private:
    Clock &_clock;
    int _wrong = 0;
    std::unique_ptr<Timer> _wait;
};

// Asks for the caregiver's PIN before the set-up window opens. A small dialog for the caregiver's
// mouse and keyboard: the keys a switch sends press none of its buttons (SetupKeyGuard), so it is
// opened with Alt+O or a click. Nothing said or shown gives away the PIN or how close a try was.
class PinDialog final : public QDialog
{
    Q_OBJECT
public:
    // `stored`: the hash in the set-up file; `file`: that file, named in the way out of a broken one.
    PinDialog(CaregiverLockTries &tries, QString stored, const QString &file, QWidget *parent = nullptr);
    ~PinDialog() override;

    // What the Open button does with what was typed.
    void tryPin();

signals:
    void unlocked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _say(const QString &text);
    void _showWaiting(bool waiting);

    CaregiverLockTries &_tries;
    QString _stored;
    QLineEdit *_pin;
    QLabel *_message;
    QPushButton *_open;
};

} // namespace orvanel
