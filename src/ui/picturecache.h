#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>

namespace orvanel {

class AssetBundle;

// Decodes each picture of the bundle once per size and keeps it, so redraws and scan ticks never
// decode a file again. A picture that cannot be loaded is remembered as missing (a null pixmap).
class PictureCache
{
public:
    explicit PictureCache(AssetBundle &assets);

    // The picture scaled to fit inside `size` with its proportions kept; `size` empty = as stored.
    [[nodiscard]] QPixmap picture(const QString &path, QSize size = {});
    // The picture scaled to cover `size`, centred and cropped.
    [[nodiscard]] QPixmap covering(const QString &path, QSize size);
    void clear();
    [[nodiscard]] int decodeCount() const { return _decodes; }

private:
    static constexpr int MaxScaled = 1024;
    [[nodiscard]] const QImage &_original(const QString &path);
    void _remember(const QString &key, const QPixmap &pixmap);

    AssetBundle &_assets;
    QHash<QString, QImage> _originals;
    QHash<QString, QPixmap> _scaled;
    int _decodes = 0;
};

} // namespace orvanel
