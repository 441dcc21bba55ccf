/*
 * Draws one category card and keeps its name broken into at most two lines. The setters store
 * their value and ask for a repaint; the lines are worked out apart from painting, when the name,
 * the size or the font changes, and paintEvent() only reads them. The font size follows the card's
 * height, so a resize can reach the layout by way of a font change.
 */
#include "categorycard.h"

#include "accessibility.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace orvanel {

namespace {
constexpr int Margin = 4;      // around the card face, inside its grid cell
constexpr int TextPadding = 8; // between the name and the card's edges
constexpr int Gap = 4;         // between the picture and the name
constexpr int MaxLines = 2;
constexpr int HighlightWidth = 6; // kept clear of content, so lighting a card moves nothing
} // namespace

CategoryCard::CategoryCard(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // The size hint is ignored: the grid that holds the card sets its geometry.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    accessibility::markScanItem(this, QString());
    QFont f = font();
    f.setWeight(QFont::ExtraBold); // 800
    setFont(f);
}

void CategoryCard::setName(const QString &name)
{
    // An unchanged name keeps its lines. Otherwise the accessible name has to change together with
    // the text, or a screen reader would speak the old one.
    if (text() == name)
        return;
    setText(name);
    setAccessibleName(name);
    _layOutName();
    update();
}

void CategoryCard::setPicture(const QPixmap &picture, int side)
{
    _picture = picture;
    _pictureSide = qMax(0, side);
    update();
}

void CategoryCard::setBackground(const QColor &color)
{
    if (_background == color)
        return;
    _background = color;
    update();
}

void CategoryCard::setBorder(const QColor &color, int width)
{
    if (_borderColor == color && _borderWidth == width)
        return;
    _borderColor = color;
    _borderWidth = width;
    update();
}

void CategoryCard::setFailed(bool failed)
{
    if (_failed == failed)
        return;
    _failed = failed;
    setAttribute(Qt::WA_TransparentForMouseEvents, failed);
    update();
}

int CategoryCard::_textWidth() const
{
    // Margin and padding are taken off both sides, so a card 200 wide leaves 176. At least 1
    // remains for a card not yet given a size.
    return qMax(1, width() - 2 * (Margin + TextPadding));
}

void CategoryCard::_layOutName()
{
    _lines.clear();
    const QString name = text();
    if (name.isEmpty())
        return;
    const int available = _textWidth();
    QTextLayout layout(name, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int i = 0; i < MaxLines; ++i) {
        // The line is invalid once the text is used up.
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width decides where the line breaks, so it must be set before the line's length is
        // read.
        line.setLineWidth(available);
        if (i == MaxLines - 1) {
            // The last line that fits takes the rest of the name, cut with an ellipsis.
            const QString rest = name.mid(line.textStart()).simplified();
            _lines.append(QFontMetrics(font()).elidedText(rest, Qt::ElideRight, available));
        } else {
            _lines.append(name.mid(line.textStart(), line.textLength()).trimmed());
        }
        // A name that ends on this line needs no further one, so a short name gives a single
        // entry.
        if (line.textStart() + line.textLength() >= name.size())
            break;
    }
    layout.endLayout();
}

void CategoryCard::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // The name grows with the card, within readable bounds; a font change lays it out again.
    QFont f = font();
    // A tenth of the height: 180 gives 18, while 90 is raised to 12 and 300 is cut to 24.
    const int pixelSize = qBound(12, height() / 10, 24);
    // Setting a new font sends a FontChange, and changeEvent() lays the name out. With the same
    // font the width may still have changed, so the layout is called directly.
    if (f.pixelSize() != pixelSize) {
        f.setPixelSize(pixelSize);
        setFont(f);
    } else {
        _layOutName();
    }
}

void CategoryCard::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        _layOutName();
}

void CategoryCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect face = rect().adjusted(Margin, Margin, -Margin, -Margin);
    if (face.isEmpty())
        return;

    if (_failed) {
        p.fillRect(face, QColor(0xBD, 0xBD, 0xBD));
        return;
    }

    // A slight lift off the background, as a resting card has.
    p.fillRect(face.translated(0, 2), QColor(0, 0, 0, 40));
    p.fillRect(face, isDown() ? _background.darker(108) : _background);

    const QFontMetrics fm(font());
    // The inset equals the widest border the category board sets, 6, so the two have to change
    // together.
    const QRect inner = face.adjusted(HighlightWidth, HighlightWidth, -HighlightWidth, -HighlightWidth);
    const int textHeight = static_cast<int>(_lines.size()) * fm.lineSpacing();
    // The picture's square counts even when it is empty. A side of 60 with two lines of 16 makes
    // 60 + 4 + 32 = 96.
    const int contentHeight = _pictureSide + (textHeight > 0 ? Gap + textHeight : 0);
    // Centred; when the card is too short the picture keeps its place at the top.
    const int top = qMax(inner.top(), inner.center().y() - contentHeight / 2);

    if (_pictureSide > 0 && !_picture.isNull()) {
        // The pixmap's size is in device pixels: 200 pixels at a ratio of 2 are drawn 100 wide.
        // The picture is centred in its square without being stretched to fill it.
        const QSizeF shown = QSizeF(_picture.size()) / _picture.devicePixelRatio();
        const QRectF square(face.center().x() - _pictureSide / 2.0, top, _pictureSide, _pictureSide);
        QRectF target(QPointF(), shown);
        target.moveCenter(square.center());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(target, _picture, QRectF(_picture.rect()));
    }

    p.setPen(QColor(0, 0, 0, 0xDD));
    p.setFont(font());
    int y = top + _pictureSide + Gap;
    for (const QString &line : _lines) {
        p.drawText(QRect(face.left() + TextPadding, y, face.width() - 2 * TextPadding, fm.lineSpacing()),
                   Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += fm.lineSpacing();
    }

    if (_borderWidth > 0 && _borderColor.alpha() > 0) {
        // A pen paints half its width on each side of the path. Moving the path in by that half, 3
        // for a width of 6, keeps the border inside the face.
        const qreal half = _borderWidth / 2.0;
        QPen pen(_borderColor, _borderWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(face).adjusted(half, half, -half, -half));
    }
}

} // namespace orvanel
