#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace orvanel {

// Keeps the person's switch from working the caregiver's set-up window or the dialogs it opens.
// A switch sends Space, Enter or the keys 1 and 2, which would press the focused button, toggle a
// box, pick an entry or accept a dialog. Inside the Try-it area they are the switch being tried;
// where text or numbers are typed, 1, 2 and Space are typing. The mouse and every other key (Tab,
// arrows, Alt+letter, Escape) work as in any dialog.
class SetupKeyGuard final : public QObject
{
    Q_OBJECT
public:
    // Watches the whole application's keys for as long as it lives.
    SetupKeyGuard(QWidget *window, QWidget *tryArea);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> _window;
    QPointer<QWidget> _tryArea;
};

} // namespace orvanel
