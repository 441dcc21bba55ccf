/*
 * Reads each font from the bundle, falls back to a checked link into the system's font folders,
 * and registers the bytes with Qt. Families collect in _families in the order of paths(), and that
 * list is then set on the application font. A font that fails is reported and skipped, so the
 * others still load. The QGuiApplication must exist first, as Qt's font database needs it.
 */
#include "bundledfonts.h"

#include "assetbundle.h"
#include "console.h"
#include "fontcodepages.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>
#include <optional>

namespace orvanel {

namespace {

// The bytes of the system font that `path` in `bundleFolder` links to, or nothing when it is no
// such link.
std::optional<QByteArray> readLinkedSystemFont(const QString &bundleFolder, const QString &path,
                                               const QStringList &systemFontFolders)
{
    if (bundleFolder.isEmpty())
        return std::nullopt;
    const QFileInfo link(bundleFolder + u'/' + path);
    if (!link.isSymLink())
        return std::nullopt;
    // Resolves the whole chain of links, so the checks below see the final file; a dangling link
    // gives an empty path.
    const QFileInfo target(link.canonicalFilePath());
    if (target.filePath().isEmpty() || !target.isFile())
        return std::nullopt;
    const bool inSystemFolder =
        std::any_of(systemFontFolders.cbegin(), systemFontFolders.cend(), [&target](const QString &folder) {
            const QString canonical = QFileInfo(folder).canonicalFilePath();
            // An empty folder path would make the prefix "/" and match every absolute path. The
            // added slash keeps "/usr/share/fonts-x/a.ttf" from counting as inside
            // "/usr/share/fonts".
            return !canonical.isEmpty() && target.filePath().startsWith(canonical + u'/');
        });
    if (!inSystemFolder)
        return std::nullopt;
    QFile f(target.filePath());
    if (f.size() > BundledFonts::LinkedFontSizeLimit || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte past the limit, to notice a file that grew after its size was checked.
    QByteArray bytes = f.read(BundledFonts::LinkedFontSizeLimit + 1);
    if (bytes.size() > BundledFonts::LinkedFontSizeLimit)
        return std::nullopt;
    return bytes;
}

} // namespace

QStringList BundledFonts::paths()
{
    return {QStringLiteral("fonts/DejaVuSans.ttf"), QStringLiteral("fonts/DejaVuSans-Bold.ttf"),
            QStringLiteral("fonts/Lohit-Tamil.ttf")};
}

QStringList BundledFonts::systemFontFolders()
{
#ifdef Q_OS_WIN
    return {};
#else
    return {QStringLiteral("/usr/share/fonts"), QStringLiteral("/usr/local/share/fonts")};
#endif
}

BundledFonts::BundledFonts(const AssetBundle &bundle, Console &console, const QString &bundleFolder,
                           const QStringList &systemFontFolders)
{
    for (const QString &path : paths()) {
        const AssetBytes read = bundle.readBinary(path);
        std::optional<QByteArray> bytes = read.bytes;
        // In the Debian package the bundle's fonts are links to the system's own files.
        if (!bytes && read.error.isEmpty())
            bytes = readLinkedSystemFont(bundleFolder, path, systemFontFolders);
        // -1 is also what Qt returns for data it cannot load, so both failures take the branch
        // below.
        const int id =
            bytes ? QFontDatabase::addApplicationFontFromData(FontCodePages::withoutFalseSymbolClaim(*bytes)) : -1;
        if (id < 0) {
            console.writeLine(read.error.isEmpty()
                                  ? QStringLiteral("Error loading font: %1").arg(path)
                                  : QStringLiteral("Error loading font: %1: %2").arg(path, read.error));
            continue;
        }
        for (const QString &family : QFontDatabase::applicationFontFamilies(id)) {
            // Regular and bold files of one typeface usually report the same family, which keeps
            // its first place.
            if (!_families.contains(family))
                _families.append(family);
        }
    }
    if (_families.isEmpty())
        return;
    // Starting from the current font keeps its size and other settings.
    QFont font = QGuiApplication::font();
    font.setFamilies(_families);
    QGuiApplication::setFont(font);
}

} // namespace orvanel
