#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>

#include <list>

namespace orvanel {

class AssetBundle;
class Console;

// Decodes each picture of the bundle once per size and keeps it, so redraws and scan ticks never
// decode a file again. A picture that cannot be loaded is remembered as missing (a null pixmap).
// Only the scaled pictures are kept, never the decoded files: the background photo alone decodes
// to 8 MB, and a symbol to 256 KB, more than any card shows of it. A new size reads the file
// again. What is kept is bounded in bytes: the pictures used least recently go first, so a day of
// visiting every board does not keep every picture at every size. Whatever is kept is dropped when
// the bundle's files change (its generation), so a replaced vocabulary never shows old pictures. A picture
// file that is there but cannot be served (too large) writes one console line each time it is read.
class PictureCache
{
public:
    static constexpr qint64 DefaultBudget = 24 * 1024 * 1024;

    PictureCache(AssetBundle &assets, Console &console, qint64 budgetBytes = DefaultBudget);

    // The picture scaled to fit inside `size` with its proportions kept; `size` empty = as stored.
    [[nodiscard]] QPixmap picture(const QString &path, QSize size = {});
    // The picture scaled to cover `size`, centred and cropped.
    [[nodiscard]] QPixmap covering(const QString &path, QSize size);
    void clear();
    [[nodiscard]] int decodeCount() const { return _decodes; }
    [[nodiscard]] qint64 bytesKept() const { return _bytes; }

private:
    static constexpr int MaxScaled = 1024;
    struct Entry
    {
        QPixmap pixmap;
        std::list<QString>::iterator use;
    };
    void _follow();
    [[nodiscard]] QImage _decode(const QString &path);
    [[nodiscard]] const QPixmap *_find(const QString &key);
    void _remember(const QString &key, const QPixmap &pixmap);
    static qint64 _bytesOf(const QPixmap &pixmap);

    AssetBundle &_assets;
    Console &_console;
    qint64 _budget;
    QHash<QString, Entry> _scaled;
    std::list<QString> _uses; // most recently used first
    qint64 _bytes = 0;
    int _decodes = 0;
    quint64 _generation = 0;
};

} // namespace orvanel
