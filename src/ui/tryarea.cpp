/*
 * Turns raw key and mouse events into pressed, released or notASwitch signals. Keys pass two
 * tests: isSwitchKey() decides whether the area keeps the event, then _takes() whether the current
 * set-up counts it. Mouse buttons are all kept and go straight to _takes().
 */
#include "tryarea.h"

#include "accesstiming.h"
#include "switchfilter.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace orvanel {

namespace {
// Keys that are a switch in one set-up or the other: kept inside the area whatever is tried.
bool isSwitchKey(int key)
{
    return switchAction(key, false) != SwitchAction::None || switchAction(key, true) != SwitchAction::None;
}
} // namespace

TryArea::TryArea(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("tryArea"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    setMinimumHeight(130);
    // Keeps right clicks coming as plain mouse events, here and not to a parent's menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

bool TryArea::_takes(int source) const
{
    return switchAction(source, _timing && _timing->stepScanning) != SwitchAction::None;
}

void TryArea::keyPressEvent(QKeyEvent *event)
{
    if (event->key() <= 0 || !isSwitchKey(event->key()))
        return QFrame::keyPressEvent(event);
    event->accept();
    // A held key's repeats are swallowed, so one long press emits pressed() once.
    if (event->isAutoRepeat())
        return;
    if (_takes(event->key()))
        emit pressed(event->key());
    else
        emit notASwitch(event->key());
}

void TryArea::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() <= 0 || !isSwitchKey(event->key()))
        return QFrame::keyReleaseEvent(event);
    event->accept();
    if (!event->isAutoRepeat() && _takes(event->key()))
        emit released(event->key());
}

void TryArea::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    event->accept();
    const int source = mouseSwitchSource(event->button());
    if (_takes(source))
        emit pressed(source);
    else
        emit notASwitch(source);
}

// Qt sends a quick second press as a double click; unhandled, its release would come without a
// press.
void TryArea::mouseDoubleClickEvent(QMouseEvent *event) { mousePressEvent(event); }

void TryArea::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const int source = mouseSwitchSource(event->button());
    if (_takes(source))
        emit released(source);
}

} // namespace orvanel
