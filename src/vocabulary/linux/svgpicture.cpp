#include "svgpicture.h"

#include <QBuffer>
#include <QImageReader>

namespace orvanel {

// Through Qt Svg's image reader, drawn directly at the size asked for.
QImage drawSvg(const QByteArray &svg, int side, QString &why)
{
    QByteArray data = svg;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "svg");
    // No other reader gets to guess at it when Qt Svg cannot read it.
    reader.setAutoDetectImageFormat(false);
    if (!reader.canRead()) {
        why = QStringLiteral("in a format that cannot be read (no SVG reader is installed)");
        return {};
    }
    // Drawn at the final size: a document claiming a huge size is never drawn that large.
    const QSize natural = reader.size();
    reader.setScaledSize(natural.isValid() && !natural.isEmpty() ? natural.scaled(side, side, Qt::KeepAspectRatio)
                                                                 : QSize(side, side));
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        why = QStringLiteral("cannot be decoded (%1)").arg(reader.errorString());
        return {};
    }
    return image;
}

} // namespace orvanel
