/*
 * Keeps the stack of screens and decides who gets a switch press: an open dialog first, otherwise
 * the top screen. _stack and _layout hold the same screens and must change together, which push()
 * and pop() see to before they announce the new top and emit topChanged(). Dialogs are tracked
 * apart, each with its owner, through guarded pointers that turn null when the object is deleted.
 */
#include "navigator.h"

#include "accessibility.h"
#include "alertdialog.h"
#include "scancycle.h"
#include "screen.h"

#include <QStackedLayout>

namespace orvanel {

Navigator::Navigator(PictureCache &pictures, QWidget *parent)
    : QWidget(parent), _pictures(pictures), _layout(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("navigator"));
}

Navigator::~Navigator()
{
    // Stop every screen's timers before the widgets go, top first.
    for (auto it = _stack.rbegin(); it != _stack.rend(); ++it)
        (*it)->dispose();
}

void Navigator::setRoutes(QList<Route> routes) { _routes = std::move(routes); }

QStringList Navigator::routeNames() const
{
    QStringList names;
    for (const Route &r : _routes)
        names.append(r.first);
    return names;
}

Screen *Navigator::pushNamed(const QString &route)
{
    // If a name occurs twice, the first route wins. A builder that returns null ends in push(),
    // which then changes nothing.
    for (const Route &r : _routes) {
        if (r.first == route)
            return push(r.second(*this));
    }
    return nullptr;
}

Screen *Navigator::push(Screen *screen)
{
    if (!screen)
        return nullptr;
    // Read before the append, since top() would return the new screen afterwards.
    Screen *covered = top();
    _stack.append(screen);
    // The screen is also the connection's context, so the lambda can't run after the screen is
    // gone.
    connect(screen, &Screen::scanTicked, screen, [screen] { accessibility::announceLit(*screen); });
    _layout->addWidget(screen);
    _layout->setCurrentWidget(screen);
    // A dialog still open stays above a screen pushed after it (a board's delayed push): the next
    // switch press closes the dialog, so the user must be able to see it.
    for (const auto &alert : std::as_const(_alerts)) {
        if (alert.first && alert.first->isOpen())
            alert.first->raise();
    }
    accessibility::announceTop(covered, *screen);
    emit topChanged(screen);
    return screen;
}

void Navigator::pop(Screen *screen)
{
    // This also stops a second pop of the same screen: after the first it is no longer last in the
    // stack, so it is disposed only once here.
    if (_stack.size() <= 1 || _stack.last() != screen)
        return;
    // Removed before its dialogs close, so that anything run by the closing already sees the
    // screen below as top().
    _stack.removeLast();
    for (auto &alert : _alerts) {
        if (alert.second == screen && alert.first)
            alert.first->closeDialog();
    }
    screen->dispose();
    _layout->removeWidget(screen);
    screen->hide();
    // Deletion waits for the event loop, because the pop may come from one of this screen's own
    // handlers.
    screen->deleteLater();
    _layout->setCurrentWidget(_stack.last());
    accessibility::announceTop(screen, *_stack.last());
    emit topChanged(_stack.last());
}

void Navigator::popTop()
{
    if (!_stack.isEmpty())
        pop(_stack.last());
}

Screen *Navigator::top() const { return _stack.isEmpty() ? nullptr : _stack.last(); }

QList<Screen *> Navigator::stack() const { return _stack; }

AlertDialog *Navigator::showAlert(Screen *owner, const QString &title, const QString &content,
                                  const QString &buttonLabel)
{
    // Entries of closed or deleted dialogs are dropped only here, so openAlert() has to skip them
    // as well.
    _alerts.removeIf([](const auto &a) { return !a.first || !a.first->isOpen(); });
    auto *dialog = new AlertDialog(this, title, content, buttonLabel);
    _alerts.append({dialog, owner});
    return dialog;
}

AlertDialog *Navigator::openAlert() const
{
    // Searched from the back, so with two dialogs open the newer one is found first.
    for (auto it = _alerts.crbegin(); it != _alerts.crend(); ++it) {
        if (it->first && it->first->isOpen())
            return it->first;
    }
    return nullptr;
}

void Navigator::switchPressed()
{
    // A press that closes a dialog is used up and doesn't reach the screen. Two open dialogs take
    // two presses.
    if (AlertDialog *dialog = openAlert()) {
        dialog->closeDialog();
        return;
    }
    if (Screen *screen = top(); screen && screen->isScanned())
        screen->tapAnywhere();
}

void Navigator::switchStep()
{
    if (AlertDialog *dialog = openAlert()) {
        dialog->closeDialog();
        return;
    }
    if (Screen *screen = top(); screen && screen->isScanned()) {
        if (ScanCycle *cycle = screen->scanCycle())
            cycle->step();
    }
}

void Navigator::pauseScanning()
{
    // Covers the whole stack, since screens below the top one keep scanning too. A screen without
    // a cycle is skipped.
    for (Screen *screen : std::as_const(_stack)) {
        if (ScanCycle *cycle = screen->scanCycle())
            cycle->pause();
    }
}

void Navigator::resumeScanning()
{
    for (Screen *screen : std::as_const(_stack)) {
        if (ScanCycle *cycle = screen->scanCycle())
            cycle->resume();
    }
}

} // namespace orvanel
