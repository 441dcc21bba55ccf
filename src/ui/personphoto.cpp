/*
 * All drawing happens in paintEvent(), where a circle of the fixed side is either filled or used
 * as the clip for the picture, which is drawn without further scaling.
 */
#include "personphoto.h"

#include <QPainter>
#include <QPainterPath>

namespace orvanel {

namespace {
constexpr QRgb placeholderGrey = 0xFFBDBDBD;
}

PersonPhoto::PersonPhoto(const QPixmap &picture, int side, QWidget *parent)
    : QWidget(parent), _picture(picture), _side(side)
{
    setFixedSize(side, side);
}

void PersonPhoto::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(0, 0, _side, _side);
    if (_picture.isNull()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(placeholderGrey));
        p.drawEllipse(circle);
        return;
    }
    QPainterPath clip;
    clip.addEllipse(circle);
    p.setClipPath(clip);
    // The picture is already scaled to fit the square; centre it.
    const QSizeF size = _picture.deviceIndependentSize();
    // With a side of 100, a picture of 100 x 60 is drawn at (0, 20), leaving the circle unpainted
    // above and below it.
    p.drawPixmap(QPointF((_side - size.width()) / 2, (_side - size.height()) / 2), _picture);
}

} // namespace orvanel
