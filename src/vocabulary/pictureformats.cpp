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

// What a JPEG decoder holds besides the picture it makes: a file sent in several scans (a
// progressive one, or one whose components come one after another) keeps all of its coefficients,
// two bytes each, until the last scan. Read from the headers before the first scan; 0 for a file
// in one scan, or one whose headers the decoder itself will refuse.
qint64 jpegCoefficientBytes(const QByteArray &jpeg)
{
    const auto byte = [&jpeg](qsizetype at) { return at < jpeg.size() ? int(uchar(jpeg[at])) : -1; };
    const auto word = [&byte](qsizetype at) {
        return byte(at) < 0 || byte(at + 1) < 0 ? -1 : byte(at) << 8 | byte(at + 1);
    };
    bool progressive = false;
    int components = 0;
    qint64 coefficients = 0;
    for (qsizetype at = 2; byte(at) == 0xFF;) {
        const int marker = byte(at + 1);
        if (marker == 0xFF) { // fill before a marker
            ++at;
            continue;
        }
        if (marker < 0 || marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const int length = word(at + 2);
        if (length < 2)
            return 0;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            progressive = (marker & 0x03) == 0x02;
            const int height = word(at + 5);
            const int width = word(at + 7);
            components = byte(at + 9);
            int maxH = 1;
            int maxV = 1;
            for (int c = 0; c < components; ++c) {
                maxH = qMax(maxH, byte(at + 11 + 3 * c) >> 4);
                maxV = qMax(maxV, byte(at + 11 + 3 * c) & 0x0F);
            }
            for (int c = 0; c < components; ++c) {
                const int h = qMax(1, byte(at + 11 + 3 * c) >> 4);
                const int v = qMax(1, byte(at + 11 + 3 * c) & 0x0F);
                const qint64 columns = (qint64(width) * h / maxH + 7) / 8 + 1;
                const qint64 rows = (qint64(height) * v / maxV + 7) / 8 + 1;
                coefficients += columns * rows * 64 * 2;
            }
        } else if (marker == 0xDA) {
            const bool severalScans = progressive || byte(at + 4) < components;
            return severalScans ? coefficients : 0;
        }
        at += 2 + length;
    }
    return 0;
}

} // namespace

bool isTakenRaster(const QByteArray &qtFormat)
{
    return qtFormat == "png" || qtFormat == "jpeg" || qtFormat == "jpg" || qtFormat == "gif" ||
           qtFormat == "bmp" || qtFormat == "webp";
}

QString refusal(QImageReader &reader, const QByteArray &bytes, const ImportLimits &limits, int fitInto,
                qint64 &budget)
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
    const bool jpeg = format == "jpeg" || format == "jpg";
    QSize decoded = claimed;
    if (fitInto > 0 && (claimed.width() > fitInto || claimed.height() > fitInto) &&
        reader.supportsOption(QImageIOHandler::ScaledSize)) {
        const QSize asked = claimed.scaled(fitInto, fitInto, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        reader.setScaledSize(asked);
        if (jpeg)
            decoded = jpegDecodedSize(claimed, asked);
    }
    // Four bytes a pixel, as the decoders allocate; checked here rather than through the readers'
    // allocation limit, which is shared by every reader in the process.
    const qint64 needed =
        qint64(decoded.width()) * decoded.height() * 4 + (jpeg ? jpegCoefficientBytes(bytes) : 0);
    if (needed > budget)
        return QStringLiteral("claims %1 x %2 pixels, more than the %3 MiB a picture may take to decode")
            .arg(claimed.width())
            .arg(claimed.height())
            .arg(limits.decodeAllocationMiB);
    budget -= needed;
    return {};
}

} // namespace orvanel::pictureformats
