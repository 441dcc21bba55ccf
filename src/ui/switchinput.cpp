#include "switchinput.h"

#include "alertdialog.h"
#include "navigator.h"

#include <QKeyEvent>
#include <QWidget>

namespace orvanel {

namespace {
bool isSwitchKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

SwitchInput::SwitchInput(Navigator &navigator, QObject *parent) : QObject(parent), _navigator(navigator) {}

bool SwitchInput::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease &&
        event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (!isSwitchKey(key->key()) && key->key() != Qt::Key_Escape)
        return QObject::eventFilter(watched, event);
    // Only keys meant for our own window.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != _navigator.window())
        return QObject::eventFilter(watched, event);

    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) {
        if (isSwitchKey(key->key())) {
            _navigator.switchPressed();
        } else if (AlertDialog *dialog = _navigator.openAlert()) {
            dialog->closeDialog();
        } else {
            _navigator.popTop();
        }
    }
    event->accept();
    return true;
}

} // namespace orvanel
