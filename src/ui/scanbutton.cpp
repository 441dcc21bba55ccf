/*
 * Draws a button entirely from its stored look, in layers: shadow, face, border, then text or
 * icon. The setters store a value and ask for a repaint, a new layout or both; those that feed
 * sizeHint() tell the layout. The pressed state comes from QAbstractButton and only darkens the
 * face.
 */
#include "scanbutton.h"

#include <QPainter>
#include <QPainterPath>

namespace orvanel {

ScanButton::ScanButton(const QString &text, QWidget *parent) : QAbstractButton(parent)
{
    setText(text);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void ScanButton::setBackground(const QColor &color)
{
    if (_background == color)
        return;
    _background = color;
    update();
}

void ScanButton::setBorder(const QColor &color, int width)
{
    if (_borderColor == color && _borderWidth == width)
        return;
    _borderColor = color;
    _borderWidth = width;
    update();
}

void ScanButton::setRadius(int radius)
{
    _radius = radius;
    update();
}

void ScanButton::setElevation(int elevation)
{
    _elevation = elevation;
    updateGeometry();
    update();
}

void ScanButton::setTextColor(const QColor &color)
{
    _textColor = color;
    update();
}

void ScanButton::setVerticalPadding(int padding)
{
    _verticalPadding = padding;
    updateGeometry();
}

void ScanButton::setIconPixelSize(int size)
{
    // At least one pixel, so the icon's square is never empty or negative.
    _iconPixelSize = qMax(1, size);
    updateGeometry();
    update();
}

// The elevation is added to the height to leave room for the shadow. With the default padding of
// 8, no text, a 24 pixel icon and no elevation, the hint is 56 by 40.
QSize ScanButton::sizeHint() const
{
    const QFontMetrics fm(font());
    const int content = text().isEmpty() ? _iconPixelSize : fm.height();
    const int width = text().isEmpty() ? _iconPixelSize + 32 : fm.horizontalAdvance(text()) + 48;
    return {width, content + 2 * _verticalPadding + _elevation};
}

// A width of zero lets a layout squeeze the button sideways, while its height stays whole.
QSize ScanButton::minimumSizeHint() const { return {0, sizeHint().height()}; }

void ScanButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF face = QRectF(rect()).adjusted(0, 0, 0, -_elevation);
    // Capped at half the shorter side: a face 40 high with a radius of 100 gets 20, a pill shape.
    const qreal radius = qMin<qreal>(_radius, qMin(face.width(), face.height()) / 2);

    if (_elevation > 0) {
        // A soft shadow below the face, as a raised material button has.
        p.setPen(Qt::NoPen);
        // The faint layers overlap, so the shadow fades downwards: at elevation 2 the first row
        // below the face is covered twice, the second once.
        for (int i = _elevation; i > 0; --i) {
            p.setBrush(QColor(0, 0, 0, 18));
            p.drawRoundedRect(face.translated(0, i).adjusted(1, 0, -1, 0), radius, radius);
        }
    }

    QColor fill = _background;
    if (isDown())
        fill = fill.darker(112);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(face, radius, radius);

    if (_borderWidth > 0 && _borderColor.alpha() > 0) {
        // A pen is centred on its path, so the outline moves in by half its width to stay inside
        // the face: 2 pixels for a border of 4.
        const qreal half = _borderWidth / 2.0;
        QPen pen(_borderColor, _borderWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const qreal r = qMax<qreal>(0, radius - half);
        p.drawRoundedRect(face.adjusted(half, half, -half, -half), r, r);
    }

    if (!text().isEmpty()) {
        p.setPen(_textColor);
        p.setFont(font());
        p.drawText(face.adjusted(_borderWidth, 0, -_borderWidth, 0), Qt::AlignCenter | Qt::TextWordWrap,
                   text());
    } else if (!icon().isNull()) {
        const QSize s(_iconPixelSize, _iconPixelSize);
        const QRect target(QPoint(int(face.center().x()) - s.width() / 2,
                                  int(face.center().y()) - s.height() / 2),
                           s);
        icon().paint(&p, target);
    }
}

} // namespace orvanel
