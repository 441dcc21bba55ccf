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
const char *const litProperty = "orvanelLit";

class ScanItemAccessible final : public QAccessibleWidget
{
public:
    explicit ScanItemAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Button) {}

    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            if (!widget()->accessibleName().isEmpty())
                return widget()->accessibleName();
            if (auto *button = qobject_cast<QAbstractButton *>(widget()))
                return button->text();
        }
        return QAccessibleWidget::text(t);
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        if (widget()->property(litProperty).toBool()) {
            s.selected = true;
            s.focused = true;
        }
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

QAccessibleInterface *factory(const QString &, QObject *object)
{
    // Every ScanButton, and any other widget marked as a scanned control before its first
    // accessibility query (interfaces are cached from then on).
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && (qobject_cast<ScanButton *>(widget) || widget->property(scanItemProperty).toBool()))
        return new ScanItemAccessible(widget);
    return nullptr;
}

void setLit(QWidget *widget, bool lit)
{
    if (widget->property(litProperty).toBool() == lit)
        return;
    widget->setProperty(litProperty, lit);
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.selected = true;
    changed.focused = true;
    QAccessibleStateChangeEvent stateEvent(widget, changed);
    QAccessible::updateAccessibility(&stateEvent);
    if (lit) {
        QAccessibleEvent focusEvent(widget, QAccessible::Focus);
        QAccessible::updateAccessibility(&focusEvent);
    }
}

} // namespace

void install()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(factory);
        installed = true;
    }
}

void markScanItem(QWidget *widget, const QString &name)
{
    // Set before any interface exists for the widget, so the factory sees it.
    widget->setProperty(scanItemProperty, true);
    widget->setAccessibleName(name);
}

void announceLit(Screen &screen)
{
    const QList<QWidget *> items = screen.scanWidgets();
    const int lit = screen.litScanPosition();
    for (int i = 0; i < items.size(); ++i) {
        if (items[i])
            setLit(items[i], i == lit && items[i]->isVisible());
    }
}

bool isLit(const QWidget *widget) { return widget && widget->property(litProperty).toBool(); }

} // namespace orvanel::accessibility
