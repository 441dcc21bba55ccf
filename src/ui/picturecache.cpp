/*
 * Loads pictures from the asset bundle, scales them and keeps the results, dropping the least
 * recently used ones when there are too many bytes or entries. picture() and covering() take the
 * same path: _follow(), then _find(), and on a miss _decode() and _remember(). _scaled, _uses and
 * _bytes describe the same entries and must change together.
 */
#include "picturecache.h"

#include "assetbundle.h"
#include "console.h"

#include <QImage>

namespace orvanel {

PictureCache::PictureCache(AssetBundle &assets, Console &console, qint64 budgetBytes)
    : _assets(assets), _console(console), _budget(budgetBytes), _generation(assets.generation())
{
}

void PictureCache::_follow()
{
    // A new generation makes every kept picture stale, so this has to run before any lookup.
    if (const quint64 now = _assets.generation(); now != _generation) {
        clear();
        _generation = now;
    }
}

QImage PictureCache::_decode(const QString &path)
{
    QImage image;
    const AssetBytes read = _assets.readBinary(path);
    if (read.bytes) {
        ++_decodes;
        image.loadFromData(*read.bytes);
    } else if (!read.error.isEmpty()) {
        _console.writeLine(QStringLiteral("Error loading picture: %1").arg(read.error));
    }
    return image;
}

QPixmap PictureCache::picture(const QString &path, QSize size)
{
    _follow();
    // The prefix keeps this apart from a covering() result of the same path and size.
    const QString key = QStringLiteral("fit|%1|%2x%3").arg(path).arg(size.width()).arg(size.height());
    if (const QPixmap *kept = _find(key))
        return *kept;
    const QImage image = _decode(path);
    QPixmap pixmap;
    if (!image.isNull()) {
        pixmap = size.isEmpty()
                     ? QPixmap::fromImage(image)
                     : QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // A null pixmap is kept as well, so a picture that failed isn't read again on each request
    // while its entry lasts.
    _remember(key, pixmap);
    return pixmap;
}

QPixmap PictureCache::covering(const QString &path, QSize size)
{
    _follow();
    const QString key = QStringLiteral("cover|%1|%2x%3").arg(path).arg(size.width()).arg(size.height());
    if (const QPixmap *kept = _find(key))
        return *kept;
    const QImage image = _decode(path);
    QPixmap pixmap;
    if (!image.isNull() && !size.isEmpty()) {
        const QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // The scaled image overhangs in one direction at most, and the middle is kept: 400 x 200
        // covering 100 x 100 becomes 200 x 100, cut from x = 50.
        const QRect crop((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2,
                         size.width(), size.height());
        pixmap = QPixmap::fromImage(scaled.copy(crop));
    }
    _remember(key, pixmap);
    return pixmap;
}

const QPixmap *PictureCache::_find(const QString &key)
{
    auto it = _scaled.find(key);
    if (it == _scaled.end())
        return nullptr;
    // Moves the entry to the front without copying it, and the stored iterator stays valid.
    _uses.splice(_uses.begin(), _uses, it->use);
    return &it->pixmap;
}

qint64 PictureCache::_bytesOf(const QPixmap &pixmap)
{
    // Widened before multiplying, so large pictures don't overflow an int: 1920 x 1080 at 32 bits
    // counts 8294400 bytes.
    return qint64(pixmap.width()) * pixmap.height() * qMax(1, pixmap.depth() / 8);
}

void PictureCache::_remember(const QString &key, const QPixmap &pixmap)
{
    // Runs only after a miss, so the key isn't listed yet; a key listed twice would upset the byte
    // count.
    _uses.push_front(key);
    _scaled.insert(key, {pixmap, _uses.begin()});
    _bytes += _bytesOf(pixmap);
    // The picture just made always stays, even when it alone is over the budget.
    while (_uses.size() > 1 && (_bytes > _budget || _scaled.size() > MaxScaled)) {
        const auto oldest = _scaled.find(_uses.back());
        _bytes -= _bytesOf(oldest->pixmap);
        _scaled.erase(oldest);
        _uses.pop_back();
    }
}

void PictureCache::clear()
{
    _scaled.clear();
    _uses.clear();
    _bytes = 0;
}

} // namespace orvanel
