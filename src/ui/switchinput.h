#pragma once

#include <QObject>

namespace orvanel {

class Navigator;

// Keyboard switches: most switch interfaces send Space or Enter instead of a click. A press of
// Space, Return or keypad Enter anywhere in the app acts as one tap anywhere on the top screen
// (or closes an open dialog); held keys repeat nothing. Escape acts as the back control.
// The keys never reach a focused widget, so a key can only act on the lit position.
class SwitchInput final : public QObject
{
    Q_OBJECT
public:
    explicit SwitchInput(Navigator &navigator, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Navigator &_navigator;
};

} // namespace orvanel
