#include "picturecache.h"

#include "assetbundle.h"

#include <QImage>

namespace orvanel {

PictureCache::PictureCache(AssetBundle &assets) : _assets(assets) {}

QImage PictureCache::_decode(const QString &path)
{
    QImage image;
    if (const auto bytes = _assets.readBytes(path)) {
        ++_decodes;
        image.loadFromData(*bytes);
    }
    return image;
}

QPixmap PictureCache::picture(const QString &path, QSize size)
{
    const QString key = QStringLiteral("fit|%1|%2x%3").arg(path).arg(size.width()).arg(size.height());
    if (auto it = _scaled.constFind(key); it != _scaled.constEnd())
        return *it;
    const QImage image = _decode(path);
    QPixmap pixmap;
    if (!image.isNull()) {
        pixmap = size.isEmpty() ? QPixmap::fromImage(image)
                                : QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio,
                                                                  Qt::SmoothTransformation));
    }
    _remember(key, pixmap);
    return pixmap;
}

QPixmap PictureCache::covering(const QString &path, QSize size)
{
    const QString key = QStringLiteral("cover|%1|%2x%3").arg(path).arg(size.width()).arg(size.height());
    if (auto it = _scaled.constFind(key); it != _scaled.constEnd())
        return *it;
    const QImage image = _decode(path);
    QPixmap pixmap;
    if (!image.isNull() && !size.isEmpty()) {
        const QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QRect crop((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2,
                         size.width(), size.height());
        pixmap = QPixmap::fromImage(scaled.copy(crop));
    }
    _remember(key, pixmap);
    return pixmap;
}

void PictureCache::_remember(const QString &key, const QPixmap &pixmap)
{
    // Window resizes ask for many sizes; keep the cache bounded.
    if (_scaled.size() >= MaxScaled)
        _scaled.clear();
    _scaled.insert(key, pixmap);
}

void PictureCache::clear() { _scaled.clear(); }

} // namespace orvanel
