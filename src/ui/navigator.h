#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QStackedLayout;

namespace orvanel {

class AlertDialog;
class MessageModel;
class PictureCache;
class Screen;

// The one navigation stack of the app. Only the top screen is shown and takes input; screens
// below stay alive and keep scanning. The bottom screen is never popped.
class Navigator : public QWidget
{
    Q_OBJECT
public:
    using Builder = std::function<Screen *(Navigator &)>;
    using Route = QPair<QString, Builder>;

    Navigator(PictureCache &pictures, QWidget *parent = nullptr);
    ~Navigator() override;

    void setRoutes(QList<Route> routes);
    [[nodiscard]] QStringList routeNames() const;

    // Builds a new instance of the named route and puts it on top; nothing for an unknown name.
    Screen *pushNamed(const QString &route);
    // Puts a screen built by the caller on top; the navigator owns it from now on.
    Screen *push(Screen *screen);
    // Pops `screen` if it is the top screen and not the bottom one. It is disposed at once (its
    // timers stop) and deleted later.
    void pop(Screen *screen);
    // Pops the top screen unless it is the bottom one.
    void popTop();

    [[nodiscard]] Screen *top() const;
    [[nodiscard]] int depth() const { return static_cast<int>(_stack.size()); }
    [[nodiscard]] QList<Screen *> stack() const;

    // Opens a modal dialog over the whole window on behalf of `owner`; it closes with its owner.
    AlertDialog *showAlert(Screen *owner, const QString &title, const QString &content,
                           const QString &buttonLabel);
    // The most recently opened dialog that is still open, or nothing.
    [[nodiscard]] AlertDialog *openAlert() const;

    // One press of a switch: closes the open dialog if there is one, else taps the top screen.
    void switchPressed();
    // Step scanning's second switch: closes the open dialog if there is one, else moves the top
    // screen's highlight one position.
    void switchStep();
    // While the caregiver's window is open no screen scans; resuming starts every scan afresh.
    void pauseScanning();
    void resumeScanning();

    [[nodiscard]] PictureCache &pictures() const { return _pictures; }
    // The message the person is building, shared by every board for the whole run; none when the
    // app has none.
    void setMessage(MessageModel *message) { _message = message; }
    [[nodiscard]] MessageModel *message() const { return _message; }

signals:
    void topChanged(orvanel::Screen *top);

private:
    PictureCache &_pictures;
    MessageModel *_message = nullptr;
    QStackedLayout *_layout;
    QList<Route> _routes;
    QList<Screen *> _stack;
    QList<QPair<QPointer<AlertDialog>, QPointer<Screen>>> _alerts;
};

} // namespace orvanel
