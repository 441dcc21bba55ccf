// Feeds arbitrary bytes to the catalogue loader and look-up, and derives what the boards would
// draw and speak from whatever loads.
#include "catalogue.h"

#include <QStringDecoder>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return 0; // the bundle refuses text that is not UTF-8 before it gets here
    using namespace orvanel;
    try {
        for (const Category &category : catalogue::parseCategories(text)) {
            (void)catalogue::cardPicturePath(category);
            for (const SymbolEntry &entry : category.imageIds) {
                (void)catalogue::picturePath(entry);
                try {
                    (void)catalogue::words(entry);
                } catch (const CatalogueError &) {
                }
            }
            (void)catalogue::findSymbols(text, category.name);
        }
    } catch (const CatalogueError &) {
    }
    try {
        (void)catalogue::findSymbols(text, QStringLiteral("Food"));
    } catch (const CatalogueError &) {
    }
    return 0;
}
