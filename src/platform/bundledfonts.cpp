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
        const auto bytes = bundle.readBytes(path);
        const int id =
            bytes ? QFontDatabase::addApplicationFontFromData(FontCodePages::withoutFalseSymbolClaim(*bytes)) : -1;
        if (id < 0) {
            console.writeLine(QStringLiteral("Error loading font: %1").arg(path));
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
