/*
 * Lays out the two arrows, the page label and the home button, and turns their clicks into the
 * row's own signals. The row doesn't keep a page number or check a range: whoever receives
 * previousPage() or nextPage() decides what happens and reports the result through setPage().
 * Highlight and sizes are likewise set from outside, by setLit() and setWindowWidth(). The icons
 * come from an engine that paints each shape to the size asked for.
 */
#include "navigationrow.h"

#include "argb.h"
#include "colors.h"
#include "scanbutton.h"

#include <QHBoxLayout>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace orvanel {

namespace {

const QColor buttonColor(0xE0, 0xE0, 0xE0);

enum class Glyph { ArrowBack, ArrowForward, Home };

// The navigation icons, drawn as shapes so that they stay sharp at any size.
class GlyphIconEngine final : public QIconEngine
{
public:
    explicit GlyphIconEngine(Glyph glyph) : _glyph(glyph) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        const qreal s = qMin(rect.width(), rect.height());
        // QRect::center() names a whole pixel, and the added half reaches that pixel's middle. In
        // a rect 21 wide starting at 0 the centre is 10, so the box runs from 0 to 21.
        const QRectF box(rect.center().x() - s / 2.0 + 0.5, rect.center().y() - s / 2.0 + 0.5, s, s);
        // The painter belongs to the caller, so the pen and render hint set here are undone by
        // restore().
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor ink(0, 0, 0, 0xDD);
        if (_glyph == Glyph::Home) {
            // The outline runs clockwise from the roof's peak, in fractions of s. The points at
            // 0.6 and 0.4 cut the doorway out of the bottom edge.
            QPainterPath house;
            house.moveTo(box.left() + s * 0.5, box.top() + s * 0.1);
            house.lineTo(box.left() + s * 0.95, box.top() + s * 0.5);
            house.lineTo(box.left() + s * 0.8, box.top() + s * 0.5);
            house.lineTo(box.left() + s * 0.8, box.top() + s * 0.9);
            house.lineTo(box.left() + s * 0.6, box.top() + s * 0.9);
            house.lineTo(box.left() + s * 0.6, box.top() + s * 0.65);
            house.lineTo(box.left() + s * 0.4, box.top() + s * 0.65);
            house.lineTo(box.left() + s * 0.4, box.top() + s * 0.9);
            house.lineTo(box.left() + s * 0.2, box.top() + s * 0.9);
            house.lineTo(box.left() + s * 0.2, box.top() + s * 0.5);
            house.lineTo(box.left() + s * 0.05, box.top() + s * 0.5);
            house.closeSubpath();
            painter->fillPath(house, ink);
        } else {
            const bool back = _glyph == Glyph::ArrowBack;
            // The two arrows mirror each other. In a box from 0 to 100 the back arrow has its tip
            // at 12 and its tail at 88, the forward arrow the reverse, and the head's arms end at
            // 50 in both.
            const qreal tipX = back ? box.left() + s * 0.12 : box.right() - s * 0.12;
            const qreal tailX = back ? box.right() - s * 0.12 : box.left() + s * 0.12;
            const qreal headX = back ? tipX + s * 0.38 : tipX - s * 0.38;
            const qreal midY = box.center().y();
            // The line never gets thinner than 1.5: at s = 10 the share would be 1.3, at s = 20 it
            // is 2.6.
            QPen pen(ink, qMax<qreal>(1.5, s * 0.13));
            pen.setCapStyle(Qt::SquareCap);
            pen.setJoinStyle(Qt::MiterJoin);
            painter->setPen(pen);
            painter->drawLine(QPointF(tailX, midY), QPointF(tipX, midY));
            QPainterPath head;
            head.moveTo(headX, midY - s * 0.38);
            head.lineTo(tipX, midY);
            head.lineTo(headX, midY + s * 0.38);
            painter->drawPath(head);
        }
        painter->restore();
    }
    // Qt asks for a copy when a shared icon has to be detached, and the copy must draw the same
    // glyph.
    [[nodiscard]] QIconEngine *clone() const override { return new GlyphIconEngine(_glyph); }

private:
    Glyph _glyph;
};

ScanButton *makeButton(const QString &name, const QString &label, Glyph glyph)
{
    auto *button = new ScanButton;
    button->setObjectName(name);
    button->setAccessibleName(label);
    button->setToolTip(label);
    // The QIcon takes ownership of the engine, so nothing here deletes it.
    button->setIcon(QIcon(new GlyphIconEngine(glyph)));
    button->setBackground(buttonColor);
    button->setRadius(4);
    button->setElevation(2);
    button->setVerticalPadding(12);
    return button;
}

} // namespace

NavigationRow::NavigationRow(QWidget *parent)
    : QWidget(parent),
      _back(makeButton(QStringLiteral("backArrow"), tr("Previous page"), Glyph::ArrowBack)),
      _label(new QLabel),
      _forward(makeButton(QStringLiteral("forwardArrow"), tr("Next page"), Glyph::ArrowForward)),
      _home(makeButton(QStringLiteral("homeButton"), tr("Home"), Glyph::Home))
{
    setObjectName(QStringLiteral("navigationRow"));
    _label->setObjectName(QStringLiteral("pageLabel"));
    _label->setAlignment(Qt::AlignCenter);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(_back, 1);
    layout->addWidget(_label, 0);
    layout->addWidget(_forward, 1);
    layout->addWidget(_home, 1);
    connect(_back, &QAbstractButton::clicked, this, &NavigationRow::previousPage);
    connect(_forward, &QAbstractButton::clicked, this, &NavigationRow::nextPage);
    connect(_home, &QAbstractButton::clicked, this, &NavigationRow::home);
    // The label needs a text before the first call from outside; index 0 reads "Page 1".
    setPage(0);
}

void NavigationRow::setWindowWidth(int width)
{
    // _width starts at -1, so the first real width always gets through and sets the sizes.
    if (width == _width)
        return;
    _width = width;
    QFont font = _label->font();
    font.setWeight(QFont::Bold);
    // A width of 1280 gives type of 26 pixels and, below, icons of 13. The lower limit of 1
    // matters for tiny widths, because QFont rejects a pixel size of 0.
    font.setPixelSize(qMax(1, qRound(width * 0.02)));
    _label->setFont(font);
    const int iconSize = qMax(1, qRound(width * 0.01));
    for (ScanButton *button : {_back, _forward, _home})
        button->setIconPixelSize(iconSize);
}

void NavigationRow::setPage(int pageIndex)
{
    const QString text = QStringLiteral("Page %1").arg(pageIndex + 1);
    // Setting the same text again is skipped, which spares a needless update when a caller repeats
    // the page.
    if (_label->text() != text)
        _label->setText(text);
}

void NavigationRow::setLit(bool forward, bool back, bool home)
{
    // All three colours are set on each call, so passing false for each one clears the highlight.
    _forward->setBackground(forward ? argb(colors::red) : buttonColor);
    _back->setBackground(back ? argb(colors::red) : buttonColor);
    _home->setBackground(home ? argb(colors::red) : buttonColor);
}

} // namespace orvanel
