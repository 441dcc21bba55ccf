/*
 * Swallows the key events a switch sends when they land in the guarded window but outside the
 * Try-it area, judging each event by the widget it is delivered to.
 */
#include "setupkeyguard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace orvanel {

namespace {

// Whether `widget` is `outer` or lies inside it, dialogs opened over it included.
bool within(const QWidget *widget, const QWidget *outer)
{
    // parentWidget() also leads out of a dialog to the widget that opened it. A null `outer`, as
    // when a QPointer's widget is gone, matches nothing.
    for (; widget; widget = widget->parentWidget()) {
        if (widget == outer)
            return true;
    }
    return false;
}

bool takesTyping(QObject *widget)
{
    return qobject_cast<QLineEdit *>(widget) || qobject_cast<QAbstractSpinBox *>(widget) ||
           qobject_cast<QTextEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget);
}

} // namespace

SetupKeyGuard::SetupKeyGuard(QWidget *window, QWidget *tryArea) : QObject(window), _window(window), _tryArea(tryArea)
{
    qApp->installEventFilter(this);
}

bool SetupKeyGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !within(widget, _window) || within(widget, _tryArea))
        return false;
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Swallowed in typing fields too: Enter in a line edit would otherwise go on to the
        // dialog's default button.
        return true;
    case Qt::Key_Space:
    case Qt::Key_1:
    case Qt::Key_2:
        return !takesTyping(watched);
    default:
        return false;
    }
}

} // namespace orvanel
