#include "picturemaker.h"

#include "pictureformats.h"
#include "svgpicture.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace orvanel {

namespace {

// A raster picture read by Qt's reader for its format, once its header says that decoding it
// stays within the limits; a null image with `why` set when it cannot be read.
QImage readRaster(const QByteArray &bytes, const ImportLimits &limits, QString &why)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    qint64 budget = qint64(limits.decodeAllocationMiB) * ImportLimits::MiB;
    if (const QString refused = pictureformats::refusal(reader, bytes, limits, limits.pictureSide, budget);
        !refused.isEmpty()) {
        why = refused;
        return {};
    }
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
    // Decoding may run beside the app's own pictures on another thread, so the readers'
    // process-wide allocation limit is never changed here: sizes are checked before decoding.
    const int side = _limits.pictureSide;
    QImage image;
    if (isSvg(bytes)) {
        // SVG is drawn by what the system offers, at the final size, from a copy that can only
        // draw what the document carries inside itself.
        const std::optional<QByteArray> document = selfContainedSvg(bytes, _limits, why);
        if (!document)
            return {};
        image = drawSvg(*document, side, why);
    } else {
        image = readRaster(bytes, _limits, why);
    }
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
