#include "picturemaker.h"

#include "svgpicture.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>

namespace orvanel {

namespace {

// A raster picture (PNG, JPEG, GIF, BMP, WebP...) read through Qt's image readers, shrunk while
// decoding where the decoder can; a null image with `why` set when it cannot be read.
QImage readRaster(const QByteArray &bytes, const ImportLimits &limits, QString &why)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (reader.format().isEmpty()) {
        why = QStringLiteral("in a format that cannot be read");
        return {};
    }
    const QSize claimed = reader.size();
    if (claimed.isValid() && (claimed.width() > limits.maxPictureSide || claimed.height() > limits.maxPictureSide)) {
        why = QStringLiteral("claims %1 x %2 pixels").arg(claimed.width()).arg(claimed.height());
        return {};
    }
    // Decoders that can shrink while decoding (JPEG) are asked for the final size, so the full
    // size is never held in memory.
    const int side = limits.pictureSide;
    if (claimed.isValid() && !claimed.isEmpty() && reader.supportsOption(QImageIOHandler::ScaledSize) &&
        (claimed.width() > side || claimed.height() > side))
        reader.setScaledSize(claimed.scaled(side, side, Qt::KeepAspectRatio));
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        why = QStringLiteral("cannot be decoded (%1)").arg(reader.errorString());
        return {};
    }
    return image;
}

} // namespace

QImage PictureMaker::decode(const QByteArray &bytes, QString &why) const
{
    // The limit is the readers' own (process-wide) one; an import is the only reader that runs
    // while it is lowered.
    const int previousLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(_limits.decodeAllocationMiB);
    const auto restore = qScopeGuard([previousLimit] { QImageReader::setAllocationLimit(previousLimit); });

    const int side = _limits.pictureSide;
    // SVG is drawn by what the system offers, at the final size.
    QImage image = isSvg(bytes) ? drawSvg(bytes, side, why) : readRaster(bytes, _limits, why);
    if (image.isNull())
        return {};
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

QImage PictureMaker::placeholder(const QString &label) const
{
    const int side = _limits.pictureSide;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int margin = side / 16;
    const QRectF card(margin, margin, side - 2 * margin, side - 2 * margin);
    painter.setPen(QPen(QColor(0x9e, 0x9e, 0x9e), side / 80.0));
    painter.setBrush(QColor(0xfa, 0xfa, 0xfa));
    painter.drawRoundedRect(card, side / 20.0, side / 20.0);

    const QRect text = card.adjusted(margin, margin, -margin, -margin).toRect();
    QFont font;
    font.setBold(true);
    // The largest size at which the label, wrapped at its spaces, fits the card.
    int pixels = side / 4;
    for (; pixels > 8; pixels -= 2) {
        font.setPixelSize(pixels);
        const QRect needed = QFontMetrics(font).boundingRect(text, Qt::AlignCenter | Qt::TextWordWrap, label);
        if (needed.width() <= text.width() && needed.height() <= text.height())
            break;
    }
    font.setPixelSize(pixels);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(text, Qt::AlignCenter | Qt::TextWordWrap, label);
    painter.end();
    // Grey only: a third of the bytes to compress and store, for what may be thousands of cards.
    return image.convertToFormat(QImage::Format_Grayscale8);
}

} // namespace orvanel
