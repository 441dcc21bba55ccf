#include "bundledfonts.h"

#include "assetbundle.h"
#include "console.h"
#include "fontcodepages.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace orvanel {

QStringList BundledFonts::paths()
{
    return {QStringLiteral("fonts/DejaVuSans.ttf"), QStringLiteral("fonts/DejaVuSans-Bold.ttf"),
            QStringLiteral("fonts/Lohit-Tamil.ttf")};
}

BundledFonts::BundledFonts(const AssetBundle &bundle, Console &console)
{
    for (const QString &path : paths()) {
        const AssetBytes read = bundle.readBinary(path);
        const int id = read.bytes ? QFontDatabase::addApplicationFontFromData(
                                        FontCodePages::withoutFalseSymbolClaim(*read.bytes))
                                  : -1;
        if (id < 0) {
            console.writeLine(read.error.isEmpty()
                                  ? QStringLiteral("Error loading font: %1").arg(path)
                                  : QStringLiteral("Error loading font: %1: %2").arg(path, read.error));
            continue;
        }
        for (const QString &family : QFontDatabase::applicationFontFamilies(id)) {
            if (!_families.contains(family))
                _families.append(family);
        }
    }
    if (_families.isEmpty())
        return;
    QFont font = QGuiApplication::font();
    font.setFamilies(_families);
    QGuiApplication::setFont(font);
}

} // namespace orvanel
