#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>

namespace orvanel {

class AssetBundle;

// Decodes each picture of the bundle once per size and keeps it, so redraws and scan ticks never
// decode a file again. A picture that cannot be loaded is remembered as missing (a null pixmap).
// Only the scaled pictures are kept, never the decoded files: the background photo alone decodes
// to 8 MB, and a symbol to 256 KB, more than any card shows of it. A new size reads the file
// again.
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
    [[nodiscard]] QImage _decode(const QString &path);
    void _remember(const QString &key, const QPixmap &pixmap);

    AssetBundle &_assets;
    QHash<QString, QPixmap> _scaled;
    int _decodes = 0;
};

} // namespace orvanel
