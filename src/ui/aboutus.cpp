/*
 * Builds a screen with a row of tab buttons in its title bar and a stack of pages below. Clicks on
 * a tab and sideways drags over the pages both end in setCurrentTab, which checks the button and
 * shows the page, so the two cannot drift apart. One index serves as the Tab value, the position
 * in _tabs, the button group's id and the page's place in the stack. The credits page gets its
 * vocabulary record once, while the screen is built.
 */
#include "aboutus.h"

#include "argb.h"
#include "assetbundle.h"
#include "colors.h"
#include "creditstab.h"
#include "licensetab.h"
#include "preferences.h"
#include "setup.h"
#include "titlebar.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace orvanel {

namespace {

// Picks the drawing in _paintIcon, where whatever is not Document is drawn as the group.
enum class TabIcon { Document, Group };

// A tab of the title bar: icon above label, green with a green indicator when selected.
class AboutTabButton final : public QAbstractButton
{
public:
    AboutTabButton(const QString &text, TabIcon icon) : _icon(icon)
    {
        setText(text);
        setAccessibleName(text);
        setCheckable(true);
        // A click on a tab leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QFont f = font();
        f.setPointSize(12);
        f.setWeight(QFont::Medium);
        setFont(f);
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        // The height must match paintEvent: 8 pixels above the icon, 4 between icon and label, and
        // 14 below the label, the lowest 3 of them for the indicator.
        return {fontMetrics().horizontalAdvance(text()) + 32, IconSide + fontMetrics().height() + 26};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = isChecked() ? argb(colors::green) : QColor(255, 255, 255, 190);
        const QRectF iconBox(width() / 2.0 - IconSide / 2.0, 8, IconSide, IconSide);
        _paintIcon(p, iconBox, colour);
        p.setPen(colour);
        p.setFont(font());
        p.drawText(QRectF(0, iconBox.bottom() + 4, width(), fontMetrics().height()), Qt::AlignCenter, text());
        if (isChecked())
            p.fillRect(QRectF(0, height() - IndicatorHeight, width(), IndicatorHeight), argb(colors::green));
    }

private:
    static constexpr int IconSide = 24;
    static constexpr int IndicatorHeight = 3;

    void _paintIcon(QPainter &p, const QRectF &box, const QColor &colour) const
    {
        // The icons are drawn on a grid of 24 by 24 units; u is the size of one unit in pixels, so
        // shapes and pen width scale with the box.
        const qreal u = box.width() / 24.0;
        auto at = [&](qreal x, qreal y) { return QPointF(box.left() + x * u, box.top() + y * u); };
        if (_icon == TabIcon::Document) {
            // A page with a folded corner and three lines of text.
            QPainterPath page;
            page.moveTo(at(5, 2));
            page.lineTo(at(14, 2));
            page.lineTo(at(20, 8));
            page.lineTo(at(20, 22));
            page.lineTo(at(5, 22));
            page.closeSubpath();
            p.setPen(QPen(colour, 1.8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(page);
            // The fold: down from the start of the cut corner, then right to its end.
            p.drawPolyline(QPolygonF{at(14, 2), at(14, 8), at(20, 8)});
            for (qreal y : {12.0, 15.5, 19.0})
                p.drawLine(at(8, y), at(17, y));
            return;
        }
        // Three people: one in front, two a step behind on either side.
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        auto person = [&](qreal cx, qreal headY, qreal headR, qreal shoulderW, qreal bottom) {
            p.drawEllipse(at(cx, headY), headR * u, headR * u);
            QPainterPath body;
            const QPointF left = at(cx - shoulderW / 2, bottom);
            body.moveTo(left);
            // Both control points lie 2 units below the head, and the curve rises three quarters
            // of the way to them. For the front person they are at 9 + 3.2 + 2 = 14.2, so from a
            // bottom of 22 the shoulders peak at about 16.2, clear of the head, which ends at
            // 12.2.
            body.cubicTo(at(cx - shoulderW / 2, headY + headR + 2), at(cx + shoulderW / 2, headY + headR + 2),
                         at(cx + shoulderW / 2, bottom));
            body.closeSubpath();
            p.drawPath(body);
        };
        person(4.5, 6.5, 2.5, 7, 16);
        person(19.5, 6.5, 2.5, 7, 16);
        person(12, 9, 3.2, 11, 22);
    }

    TabIcon _icon;
};

// Turns a sideways drag over the pages into a change of tab. It watches the pages and everything
// in them, because a press goes first to the widget under the pointer.
class SwipeFilter final : public QObject
{
public:
    static constexpr qreal Distance = 80; // pixels sideways, and clearly more sideways than up or down

    // The area owns the filter as its parent. Only widgets that exist now are watched, so the
    // pages must be filled first; a child added later needs the filter installed on it too.
    SwipeFilter(QWidget *area, std::function<void(int step)> onSwipe)
        : QObject(area), _onSwipe(std::move(onSwipe))
    {
        area->installEventFilter(this);
        // Scroll bars are left out, so that dragging one does not change the tab.
        for (QWidget *child : area->findChildren<QWidget *>())
            if (!qobject_cast<QScrollBar *>(child))
                child->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (event->type() == QEvent::MouseButtonPress) {
            // The same press reaches each parent in turn; its global position is the same.
            _pressed = true;
            _start = mouse->globalPosition();
            return false;
        }
        // A release can come without a noted press: the second press of a double click is an event
        // of another type, and a release passed on to a parent comes here again after the first
        // has cleared the flag. So one drag gives at most one swipe.
        if (!_pressed)
            return false;
        _pressed = false;
        const QPointF moved = mouse->globalPosition() - _start;
        // A move of 120 left and 30 down passes (120 is at least 80 and at least 60); 100 left and
        // 60 down fails, since 100 is less than 120.
        if (std::abs(moved.x()) < Distance || std::abs(moved.x()) < 2 * std::abs(moved.y()))
            return false;
        // A drag that ends on the link is a swipe, not a click.
        if (auto *button = qobject_cast<QAbstractButton *>(watched))
            button->setDown(false);
        // Dragging left brings in the next tab, dragging right the previous one. The event still
        // goes on to its widget.
        _onSwipe(moved.x() < 0 ? 1 : -1);
        return false;
    }

private:
    std::function<void(int)> _onSwipe;
    QPointF _start;
    bool _pressed = false;
};

// The personal vocabulary the boards show in the current language, with the record of its import;
// nothing for the built-in one, or when the record is missing or broken.
std::optional<VocabularyCredit> vocabularyInUse(const AppContext &app)
{
    // The name and the import record are both looked up by this language, so they belong to the
    // same vocabulary.
    const QString language = app.preferences.contentLanguage;
    const QString name = vocabularyFor(app.setup, language);
    if (name.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> bytes = app.assets.readBytes(vocabulary::recordPath(language));
    if (!bytes)
        return std::nullopt;
    std::optional<VocabularyRecord> record = VocabularyRecord::fromJson(*bytes);
    if (!record)
        return std::nullopt;
    return VocabularyCredit{name, *record};
}

} // namespace

AboutUs::AboutUs(const AppContext &app, Navigator &navigator) : Screen(app, navigator)
{
    setObjectName(QStringLiteral("AboutUs"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TitleBar *bar = createTitleBar(QStringLiteral("About Us"));
    auto *tabBar = new QWidget;
    tabBar->setObjectName(QStringLiteral("tabBar"));
    auto *tabRow = new QHBoxLayout(tabBar);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(0);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    // In the order of the Tab enum, which indexes this list; the pages below must be added in the
    // same order.
    _tabs = {new AboutTabButton(QStringLiteral("License"), TabIcon::Document),
             new AboutTabButton(QStringLiteral("Credits"), TabIcon::Group)};
    _tabs[License]->setObjectName(QStringLiteral("tabLicense"));
    _tabs[Credits]->setObjectName(QStringLiteral("tabCredits"));
    for (int i = 0; i < _tabs.size(); ++i) {
        group->addButton(_tabs[i], i);
        tabRow->addWidget(_tabs[i], 1);
    }
    bar->setBottomWidget(tabBar);
    layout->addWidget(bar);

    _pages = new QStackedWidget;
    _pages->setObjectName(QStringLiteral("pages"));
    // The stack fills its own background with the palette's Window colour, set to white here.
    _pages->setAutoFillBackground(true);
    QPalette pal = _pages->palette();
    pal.setColor(QPalette::Window, Qt::white);
    _pages->setPalette(pal);
    _license = new LicenseTab(app.urlOpener);
    _credits = new CreditsTab(pictures(), vocabularyInUse(app));
    _pages->addWidget(_license);
    _pages->addWidget(_credits);
    layout->addWidget(_pages, 1);

    connect(group, &QButtonGroup::idClicked, this, &AboutUs::setCurrentTab);
    // Made after both pages are in the stack, so that it finds their widgets. A step beyond the
    // first or last tab is dropped by setCurrentTab.
    new SwipeFilter(_pages, [this](int step) { setCurrentTab(currentTab() + step); });
    // The stack already shows its first page, but no button is checked until this call.
    setCurrentTab(License);
}

int AboutUs::currentTab() const { return _pages->currentIndex(); }

void AboutUs::setCurrentTab(int index)
{
    if (index < 0 || index >= _tabs.size())
        return;
    // The exclusive group unchecks the other tab. Checking from code does not emit idClicked, so
    // this does not call itself again.
    _tabs[index]->setChecked(true);
    _pages->setCurrentIndex(index);
}

} // namespace orvanel
