#include "switchinput.h"

#include "alertdialog.h"
#include "navigator.h"
#include "scancycle.h"
#include "screen.h"
#include "switchfilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace orvanel {

namespace {
// Filter sources: keys by their key code, the mouse buttons below any key code.
constexpr int leftButtonSource = switchsource::leftButton;
constexpr int rightButtonSource = switchsource::rightButton;
} // namespace

SwitchInput::SwitchInput(Navigator &navigator, Clock &clock, const AccessTiming &timing, QObject *parent)
    : QObject(parent), _navigator(navigator), _timing(timing),
      _filter(std::make_unique<SwitchFilter>(clock, timing))
{
    _filter->onAccepted([this](int source) { _accepted(source); });
    _filter->onHolding([this](bool holding) { _holding(holding); });
}

SwitchInput::~SwitchInput() = default;

void SwitchInput::reset()
{
    _filter->reset();
    _pressTarget.clear();
}

bool SwitchInput::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::WindowDeactivate:
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    // Only input meant for our own window.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != _navigator.window())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::WindowDeactivate) {
        // The switch's release will not come here.
        if (widget->isWindow())
            reset();
        return QObject::eventFilter(watched, event);
    }
    const bool handled = (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
                          event->type() == QEvent::ShortcutOverride)
                             ? _filterKey(widget, event)
                             : _filterMouse(widget, event);
    return handled || QObject::eventFilter(watched, event);
}

bool SwitchInput::_filterKey(QWidget *, QEvent *event)
{
    auto *key = static_cast<QKeyEvent *>(event);
    // Key codes are positive, so no key is taken for a mouse button.
    const int code = key->key();
    if ((code <= 0 || switchAction(code, _timing.stepScanning) == SwitchAction::None) && code != Qt::Key_Escape)
        return false;
    // Held keys repeat; only the first press and the last release are the switch's.
    if (!key->isAutoRepeat()) {
        if (key->key() == Qt::Key_Escape) {
            if (event->type() == QEvent::KeyPress) {
                if (AlertDialog *dialog = _navigator.openAlert())
                    dialog->closeDialog();
                else
                    _navigator.popTop();
            }
        } else if (event->type() == QEvent::KeyPress) {
            _filter->press(key->key());
        } else if (event->type() == QEvent::KeyRelease) {
            _filter->release(key->key());
        }
    }
    event->accept();
    return true;
}

bool SwitchInput::_filterMouse(QWidget *widget, QEvent *event)
{
    if (_replaying)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const bool step = _timing.stepScanning;
    // A button that is no switch in this set-up (the middle one, the right one with one switch)
    // taps nothing: the screens would take any button as a tap, unfiltered.
    if (event->type() != QEvent::MouseMove &&
        switchAction(mouseSwitchSource(mouse->button()), step) == SwitchAction::None)
        return true;
    // Right button: the second switch in step scanning, nothing of ours otherwise.
    if (step && (mouse->button() == Qt::RightButton || (event->type() == QEvent::MouseMove &&
                                                        (mouse->buttons() & Qt::RightButton)))) {
        if (event->type() == QEvent::MouseButtonRelease)
            _filter->release(rightButtonSource);
        else if (event->type() != QEvent::MouseMove)
            _filter->press(rightButtonSource);
        return true;
    }
    // With nothing to filter, clicks and taps go to their widgets exactly as they come.
    if (_timing.passesEveryPress()) {
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
            emit choosing();
        return false;
    }
    if (event->type() == QEvent::MouseMove)
        return (mouse->buttons() & Qt::LeftButton) != 0;
    if (mouse->button() != Qt::LeftButton)
        return false;
    if (event->type() == QEvent::MouseButtonRelease) {
        _filter->release(leftButtonSource);
        return true;
    }
    if (!_filter->isDown(leftButtonSource)) {
        _pressTarget = widget;
        _pressAt = mouse->position().toPoint();
    }
    _filter->press(leftButtonSource);
    return true;
}

void SwitchInput::_accepted(int source)
{
    const bool step = switchAction(source, _timing.stepScanning) == SwitchAction::Move;
    if (!step)
        emit choosing();
    if (source == leftButtonSource) {
        _replayClick();
        return;
    }
    if (step)
        _navigator.switchStep();
    else
        _navigator.switchPressed();
}

void SwitchInput::_holding(bool holding)
{
    if (holding) {
        Screen *top = _navigator.top();
        if (!top || !top->isScanned() || !top->scanCycle())
            return;
        _frozen = top;
        top->scanCycle()->freeze();
        return;
    }
    // The screen held may have been closed meanwhile, or another put above it.
    QPointer<Screen> screen = _frozen;
    _frozen.clear();
    if (screen && !screen->isDisposed()) {
        if (ScanCycle *cycle = screen->scanCycle())
            cycle->unfreeze();
    }
}

void SwitchInput::_replayClick()
{
    QPointer<QWidget> target = _pressTarget;
    _pressTarget.clear();
    if (!target || !target->isVisible())
        return;
    const QPointF local(_pressAt);
    const QPointF global = target->mapToGlobal(local);
    _replaying = true;
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    if (target) {
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }
    _replaying = false;
}

} // namespace orvanel
