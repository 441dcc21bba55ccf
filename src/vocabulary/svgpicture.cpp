#include "svgpicture.h"

#include <QXmlStreamReader>

namespace orvanel {

bool isSvg(const QByteArray &bytes)
{
    // Only the start is looked at: an XML declaration, a doctype and comments may come first.
    QXmlStreamReader reader(bytes.left(64 * 1024));
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            return reader.name() == QLatin1String("svg");
        case QXmlStreamReader::Invalid:
            return false;
        default:
            break;
        }
    }
    return false;
}

} // namespace orvanel
