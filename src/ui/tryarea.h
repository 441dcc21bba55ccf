#pragma once

#include <QFrame>

namespace orvanel {

struct AccessTiming;

// Where the caregiver lets the person press the switch in the set-up window. It judges input by
// the app's own rule (switchAction) for the set-up being tried: it passes on the presses and
// releases the app would take as a switch, and says when something the app would ignore was
// pressed. The switch keys never reach the rest of the window from here.
class TryArea final : public QFrame
{
    Q_OBJECT
public:
    explicit TryArea(QWidget *parent = nullptr);

    // The set-up being tried (one switch or two); read at every press. None: one switch.
    void setTiming(const AccessTiming *timing) { _timing = timing; }

signals:
    // A source is a key code, or switchsource::leftButton / rightButton.
    void pressed(int source);
    void released(int source);
    // A switch key or mouse button that the app ignores in the set-up being tried (`1` with one
    // switch, the middle button...).
    void notASwitch(int source);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    [[nodiscard]] bool _takes(int source) const;

    const AccessTiming *_timing = nullptr;
};

} // namespace orvanel
