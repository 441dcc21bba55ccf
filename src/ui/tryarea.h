#pragma once

#include <QFrame>

namespace orvanel {

// Where the caregiver lets the person press the switch in the set-up window: it passes on the
// presses and releases of the switch keys and of mouse buttons and taps, nothing else.
class TryArea final : public QFrame
{
    Q_OBJECT
public:
    explicit TryArea(QWidget *parent = nullptr);

signals:
    // A source is a key code, or -1 / -2 for the left / right mouse button.
    void pressed(int source);
    void released(int source);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

} // namespace orvanel
