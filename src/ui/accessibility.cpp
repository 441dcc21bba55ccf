#include "accessibility.h"

#include "scanbutton.h"
#include "screen.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

namespace orvanel::accessibility {

namespace {

const char *const scanItemProperty = "orvanelScanItem";
const char *const appWindowProperty = "orvanelAppWindow";
const char *const litProperty = "orvanelLit";
const char *const scanGroupProperty = "orvanelScanGroup";

// The one object that assistive technology is told has the focus: the lit control, or the
// screen just shown. It is never the keyboard focus, which stays with the window.
QPointer<QWidget> focusHolder;
// The name the focus holder had when it was told: one widget can stand for several things in
// turn (the frame of a lit row), and each of them is told as it comes.
QString focusName;
QPointer<QWidget> appWindow;

// A scanned control's name: its accessible name, else a button's text.
QString itemName(const QWidget *widget)
{
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    return {};
}

class ScanItemAccessible final : public QAccessibleWidget
{
public:
    explicit ScanItemAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Button) {}

    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = itemName(widget());
            if (!name.isEmpty())
                return name;
        }
        return QAccessibleWidget::text(t);
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = isLit(widget());
        s.focusable = true;
        s.focused = hasFocus(widget());
        return s;
    }

    [[nodiscard]] QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &actionName) override
    {
        if (actionName != pressAction())
            return;
        if (auto *button = qobject_cast<QAbstractButton *>(widget())) {
            button->click();
            return;
        }
        // Cards that are not buttons react to a click at their centre, as a pointer would.
        QPointer<QWidget> target = widget();
        const QPointF centre = QRectF(target->rect()).center();
        const QPointF global = target->mapToGlobal(centre);
        QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        if (target) {
            QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(target, &release);
        }
    }
};

// A group of scanned controls lit as a whole: "Row 2: cat, dog, fish", selected while lit.
class ScanGroupAccessible final : public QAccessibleWidget
{
public:
    explicit ScanGroupAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Grouping) {}

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = isLit(widget());
        s.focusable = true;
        s.focused = hasFocus(widget());
        return s;
    }
};

// A screen is a panel named by its title: the context a screen reader gives for its controls.
class ScreenAccessible final : public QAccessibleWidget
{
public:
    explicit ScreenAccessible(Screen *screen) : QAccessibleWidget(screen, QAccessible::Pane) {}

    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const Screen *>(widget())->title();
        return QAccessibleWidget::text(t);
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = true;
        s.focused = hasFocus(widget());
        return s;
    }
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    // Every ScanButton, and any other widget marked as a scanned control before its first
    // accessibility query (interfaces are cached from then on).
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (qobject_cast<ScanButton *>(widget) || widget->property(scanItemProperty).toBool())
        return new ScanItemAccessible(widget);
    if (widget->property(scanGroupProperty).toBool())
        return new ScanGroupAccessible(widget);
    if (auto *screen = qobject_cast<Screen *>(widget))
        return new ScreenAccessible(screen);
    if (widget->property(appWindowProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

void notifyState(QWidget *widget, void (*mark)(QAccessible::State &))
{
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    mark(changed);
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

void setLit(QWidget *widget, bool lit)
{
    if (widget->property(litProperty).toBool() == lit)
        return;
    widget->setProperty(litProperty, lit);
    if (!QAccessible::isActive())
        return;
    // Qt's AT-SPI bridge passes a control's selected state on for selection events only (it
    // drops a state change event for it), and clients that keep states rely on the event.
    QAccessibleEvent event(widget, lit ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
    QAccessible::updateAccessibility(&event);
}

void moveFocus(QWidget *to)
{
    QWidget *from = focusHolder;
    if (from == to) {
        if (to && to->accessibleName() != focusName && QAccessible::isActive()) {
            focusName = to->accessibleName();
            QAccessibleEvent event(to, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
        }
        return;
    }
    focusHolder = to;
    focusName = to ? to->accessibleName() : QString();
    if (from)
        notifyState(from, [](QAccessible::State &s) { s.focused = true; });
    if (!to)
        return;
    notifyState(to, [](QAccessible::State &s) { s.focused = true; });
    if (QAccessible::isActive()) {
        QAccessibleEvent event(to, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

// The lit control, or the lit group, if it is shown; `items` gets every scanned widget.
QWidget *litWidget(Screen &screen, QList<QWidget *> &items)
{
    items = screen.scanWidgets();
    const int lit = screen.litScanPosition();
    QWidget *shown = lit >= 0 && lit < items.size() ? items[lit] : nullptr;
    if (QWidget *group = screen.scanGroupWidget()) {
        items.append(group);
        if (screen.isGroupLit())
            shown = group;
    }
    return shown && shown->isVisible() ? shown : nullptr;
}

// Returns the lit control, or the lit group, if it is shown.
QWidget *updateLit(Screen &screen)
{
    QList<QWidget *> items;
    QWidget *shownLit = litWidget(screen, items);
    // The previous control goes out before the next comes in: never two lit at once.
    for (QWidget *item : items) {
        if (item && item != shownLit)
            setLit(item, false);
    }
    if (shownLit)
        setLit(shownLit, true);
    return shownLit;
}

// The platform's accessibility bridge may come up after the window has been activated and the
// first screen shown, and what was sent before it is lost: a screen reader would not hear the
// app start. So the window's activation and the focus are told again once the bridge is up.
class Reannouncer final : public QAccessible::ActivationObserver
{
public:
    Reannouncer() { QAccessible::installActivationObserver(this); }
    ~Reannouncer() override { QAccessible::removeActivationObserver(this); }
    Reannouncer(const Reannouncer &) = delete;
    Reannouncer &operator=(const Reannouncer &) = delete;

    void accessibilityActiveChanged(bool active) override
    {
        if (!active)
            return;
        if (appWindow && appWindow->isActiveWindow())
            notifyState(appWindow, [](QAccessible::State &s) { s.active = true; });
        if (focusHolder) {
            QAccessibleEvent event(focusHolder, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
        }
    }
};

} // namespace

void install()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(factory);
        installed = true;
    }
    static Reannouncer reannouncer;
}

void markScanGroup(QWidget *widget)
{
    widget->setProperty(scanGroupProperty, true);
}

void markAppWindow(QWidget *window, const QString &name)
{
    window->setProperty(appWindowProperty, true);
    window->setAccessibleName(name);
    appWindow = window;
}

void markScanItem(QWidget *widget, const QString &name)
{
    // Set before any interface exists for the widget, so the factory sees it.
    widget->setProperty(scanItemProperty, true);
    // Every name set reaches a screen reader as a change, even an unchanged one.
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

void announceTop(Screen *left, Screen &top)
{
    if (left) {
        QList<QWidget *> items = left->scanWidgets();
        items.append(left->scanGroupWidget());
        for (QWidget *item : items) {
            if (item)
                setLit(item, false);
        }
    }
    updateLit(top);
    moveFocus(&top);
}

void announceLit(Screen &screen)
{
    QWidget *lit = updateLit(screen);
    if (lit) {
        moveFocus(lit);
        return;
    }
    // Nothing lit on this screen any more: its last lit control no longer has the focus.
    if (focusHolder && focusHolder != &screen && screen.isAncestorOf(focusHolder))
        moveFocus(nullptr);
}

QWidget *litControl(Screen &screen)
{
    QList<QWidget *> items;
    return litWidget(screen, items);
}

QString litName(const QWidget *lit)
{
    return lit ? itemName(lit) : QString();
}

bool isLit(const QWidget *widget)
{
    return widget && widget->property(litProperty).toBool();
}

bool hasFocus(const QWidget *widget)
{
    return widget && widget == focusHolder;
}

} // namespace orvanel::accessibility
