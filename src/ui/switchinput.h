#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>

namespace orvanel {

struct AccessTiming;
class Clock;
class Navigator;
class Screen;
class SwitchFilter;

// The switches. Most switch interfaces send Space or Enter instead of a click: a press of Space,
// Return or keypad Enter anywhere in the app acts as one tap anywhere on the top screen (or closes
// an open dialog); held keys repeat nothing. Escape acts as the back control. The keys never
// reach a focused widget, so a key can only act on the lit position.
//
// The person's set-up filters every switch (keys, mouse button, touch): a press may have to be
// held for a while, may act when let go, and presses right after one that counted may be
// ignored. A mouse press held back this way reaches its widget only once it counts. With step
// scanning, Space, the key 1 and the right mouse button move the highlight one position, and
// Return, keypad Enter, the key 2 and a click activate (switchAction() decides, for the set-up
// window's Try-it area too). While a press waits for its hold time, the top screen's scan stands
// still, so the press takes what was lit when the switch went down.
class SwitchInput final : public QObject
{
    Q_OBJECT
public:
    SwitchInput(Navigator &navigator, Clock &clock, const AccessTiming &timing, QObject *parent = nullptr);
    ~SwitchInput() override;

    // Forgets presses under way (their releases went elsewhere).
    void reset();

signals:
    // A press is about to choose (a switch that counted, or a click): whatever is being said
    // about the highlight stops before the choice speaks.
    void choosing();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool _filterKey(QWidget *widget, QEvent *event);
    bool _filterMouse(QWidget *widget, QEvent *event);
    void _accepted(int source);
    void _replayClick();
    void _holding(bool holding);

    Navigator &_navigator;
    const AccessTiming &_timing;
    std::unique_ptr<SwitchFilter> _filter;
    // The held-back mouse press, replayed as a click on its widget once it counts.
    QPointer<QWidget> _pressTarget;
    QPoint _pressAt;
    bool _replaying = false;
    // The screen whose scan stands still while a press is held.
    QPointer<Screen> _frozen;
};

} // namespace orvanel
