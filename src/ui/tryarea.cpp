#include "tryarea.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace orvanel {

namespace {
bool isSwitchKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_1 ||
           key == Qt::Key_2;
}
int mouseSource(Qt::MouseButton button) { return button == Qt::RightButton ? -2 : -1; }
} // namespace

TryArea::TryArea(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("tryArea"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    setMinimumHeight(130);
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void TryArea::keyPressEvent(QKeyEvent *event)
{
    if (!isSwitchKey(event->key()))
        return QFrame::keyPressEvent(event);
    event->accept();
    if (!event->isAutoRepeat())
        emit pressed(event->key());
}

void TryArea::keyReleaseEvent(QKeyEvent *event)
{
    if (!isSwitchKey(event->key()))
        return QFrame::keyReleaseEvent(event);
    event->accept();
    if (!event->isAutoRepeat())
        emit released(event->key());
}

void TryArea::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    event->accept();
    emit pressed(mouseSource(event->button()));
}

void TryArea::mouseDoubleClickEvent(QMouseEvent *event) { mousePressEvent(event); }

void TryArea::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    emit released(mouseSource(event->button()));
}

} // namespace orvanel
