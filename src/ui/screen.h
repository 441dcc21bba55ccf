#pragma once

#include "appcontext.h"
#include "scopedclock.h"

#include <QWidget>

#include <memory>

namespace orvanel {

class Navigator;
class PictureCache;
class ScanCycle;
class TitleBar;

// Base of every screen on the navigation stack. It owns the screen's clock, so that closing the
// screen cancels every timer it started, and a lifetime token that asynchronous work (asset
// reads, speech) binds to, so that nothing answers into a closed screen.
class Screen : public QWidget
{
    Q_OBJECT
public:
    // Where a tap anywhere counts.
    enum class TapScope { None, Body, WholeScreen };

    Screen(const AppContext &app, Navigator &navigator, QWidget *parent = nullptr);
    ~Screen() override;

    // Called by the navigator when the screen is popped: every timer stops at once and pending
    // answers are dropped. The widget itself is deleted later.
    void dispose();
    [[nodiscard]] bool isDisposed() const { return _disposed; }

    // The single switch: activates whatever the scan has lit (a tap anywhere).
    virtual void tapAnywhere() {}
    [[nodiscard]] virtual bool isScanned() const { return false; }
    // The screen's scan (paused while the caregiver's window is open, stepped by a second
    // switch); none on a screen that is not scanned.
    [[nodiscard]] virtual ScanCycle *scanCycle() { return nullptr; }
    [[nodiscard]] TapScope tapScope() const { return _tapScope; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] TitleBar *titleBar() const { return _titleBar; }

    // Widgets of the screen's scanned positions, in scan order (for accessibility and tests);
    // a position without a widget (an empty card place) is a null entry.
    [[nodiscard]] virtual QList<QWidget *> scanWidgets() const { return {}; }
    // The lit position (an index into scanWidgets()), or -1 when nothing is lit.
    [[nodiscard]] virtual int litScanPosition() const { return -1; }
    // The widget that shows a group of positions lit as a whole (boards only), and whether a
    // group is lit now.
    [[nodiscard]] virtual QWidget *scanGroupWidget() const { return nullptr; }
    [[nodiscard]] virtual bool isGroupLit() const { return false; }

signals:
    // Emitted after each scan tick has been drawn.
    void scanTicked();

protected:
    [[nodiscard]] const AppContext &app() const { return _app; }
    [[nodiscard]] Navigator &navigator() const { return _navigator; }
    [[nodiscard]] PictureCache &pictures() const;
    [[nodiscard]] ScopedClock &clock() { return _clock; }
    // Context object for asynchronous answers; destroyed when the screen is disposed.
    [[nodiscard]] const QObject *lifetime() const { return _lifetime.get(); }

    // Builds the title bar; its back control pops this screen.
    TitleBar *createTitleBar(const QString &title, bool showBack = true);
    void setTapScope(TapScope scope) { _tapScope = scope; }
    // Pops this screen if it is on top.
    void leave();

    virtual void onDisposed() {}
    void mousePressEvent(QMouseEvent *event) override;

private:
    const AppContext &_app;
    Navigator &_navigator;
    ScopedClock _clock;
    std::unique_ptr<QObject> _lifetime;
    TitleBar *_titleBar = nullptr;
    TapScope _tapScope = TapScope::None;
    bool _disposed = false;
};

} // namespace orvanel
