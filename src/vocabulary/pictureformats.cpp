#include "pictureformats.h"

#include <QImageReader>
#include <QSize>

namespace orvanel::pictureformats {

namespace {

// JPEG decoders shrink by 2, 4 or 8 while decoding, to no less than the size asked for; the
// smallest shrink that keeps the asked size is what the decoder allocates at most.
QSize jpegDecodedSize(QSize claimed, QSize asked)
{
    const int ratio = qMin(claimed.width() / asked.width(), claimed.height() / asked.height());
    const int shrink = ratio >= 8 ? 8 : ratio >= 4 ? 4 : ratio >= 2 ? 2 : 1;
    return {(claimed.width() + shrink - 1) / shrink, (claimed.height() + shrink - 1) / shrink};
}

} // namespace

bool isTakenRaster(const QByteArray &qtFormat)
{
    return qtFormat == "png" || qtFormat == "jpeg" || qtFormat == "jpg" || qtFormat == "gif" || qtFormat == "bmp" ||
           qtFormat == "webp";
}

QString refusal(QImageReader &reader, const ImportLimits &limits, int fitInto, qint64 &budget)
{
    // The format is judged by the content alone, and the reader that recognised it is the one
    // that decodes it.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format.isEmpty())
        return QStringLiteral("is in a format that cannot be read (%1 are)").arg(QLatin1String(taken));
    if (!isTakenRaster(format))
        return QStringLiteral("is %1, which is not one of the formats taken (%2)")
            .arg(QString::fromLatin1(format.toUpper()), QLatin1String(taken));
    const QSize claimed = reader.size();
    if (!claimed.isValid() || claimed.isEmpty())
        return QStringLiteral("cannot be decoded (it does not say its size)");
    if (claimed.width() > limits.maxPictureSide || claimed.height() > limits.maxPictureSide)
        return QStringLiteral("claims %1 x %2 pixels").arg(claimed.width()).arg(claimed.height());
    QSize decoded = claimed;
    if (fitInto > 0 && (claimed.width() > fitInto || claimed.height() > fitInto) &&
        reader.supportsOption(QImageIOHandler::ScaledSize)) {
        const QSize asked = claimed.scaled(fitInto, fitInto, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        reader.setScaledSize(asked);
        if (format == "jpeg" || format == "jpg")
            decoded = jpegDecodedSize(claimed, asked);
    }
    // Four bytes a pixel, as the decoders allocate; checked here rather than through the readers'
    // allocation limit, which is shared by every reader in the process.
    const qint64 bytes = qint64(decoded.width()) * decoded.height() * 4;
    if (bytes > budget)
        return QStringLiteral("claims %1 x %2 pixels, more than the %3 MiB a picture may take to decode")
            .arg(claimed.width())
            .arg(claimed.height())
            .arg(limits.decodeAllocationMiB);
    budget -= bytes;
    return {};
}

} // namespace orvanel::pictureformats
