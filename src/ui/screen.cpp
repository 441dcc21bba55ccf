/*
 * Ties a screen's timers, pending answers and taps to its time on the navigation stack. leave()
 * asks the navigator to pop the screen, and dispose() then ends its work ahead of the widget's
 * deletion.
 */
#include "screen.h"

#include "navigator.h"
#include "titlebar.h"

#include <QMouseEvent>

namespace orvanel {

Screen::Screen(const AppContext &app, Navigator &navigator, QWidget *parent)
    : QWidget(parent), _app(app), _navigator(navigator), _clock(app.clock),
      _lifetime(std::make_unique<QObject>())
{
    // A QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
}

Screen::~Screen() { _clock.shutdown(); }

void Screen::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    _clock.shutdown();
    _lifetime.reset();
    // Runs last and only once, when the clock is shut down and lifetime() is already null.
    onDisposed();
}

QString Screen::title() const { return _titleBar ? _titleBar->title() : QString(); }

PictureCache &Screen::pictures() const { return _navigator.pictures(); }

TitleBar *Screen::createTitleBar(const QString &title, bool showBack)
{
    _titleBar = new TitleBar(title, showBack, this);
    setAccessibleName(title);
    if (_titleBar->backButton())
        connect(_titleBar, &TitleBar::backRequested, this, &Screen::leave);
    return _titleBar;
}

void Screen::leave()
{
    _navigator.pop(this);
}

void Screen::mousePressEvent(QMouseEvent *event)
{
    // Presses that reach the screen itself landed outside the body (title bar, bottom bar).
    if (_tapScope == TapScope::WholeScreen && !_disposed) {
        event->accept();
        tapAnywhere();
        return;
    }
    // Ignored presses go on to the parent widget.
    event->ignore();
}

} // namespace orvanel
