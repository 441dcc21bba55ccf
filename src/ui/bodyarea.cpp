/*
 * Paints a screen's background and turns presses that reach it into tapped(), unless taps are
 * switched off.
 */
#include "bodyarea.h"

#include "picturecache.h"

#include <QMouseEvent>
#include <QPainter>

namespace orvanel {

BodyArea::BodyArea(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("body"));
}

void BodyArea::setBackgroundPicture(PictureCache *cache, const QString &path)
{
    _cache = cache;
    _picturePath = path;
    update();
}

void BodyArea::setBackgroundColor(const QColor &color)
{
    _color = color;
    update();
}

void BodyArea::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The colour goes down first, so it shows when no picture is set or the cache returns a null
    // one.
    p.fillRect(rect(), _color);
    if (_cache && !_picturePath.isEmpty()) {
        const QPixmap picture = _cache->covering(_picturePath, size());
        if (!picture.isNull())
            p.drawPixmap(0, 0, picture);
    }
}

void BodyArea::mousePressEvent(QMouseEvent *event)
{
    if (!_tapEnabled) {
        // An ignored mouse event is offered by Qt to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    emit tapped();
}

} // namespace orvanel
