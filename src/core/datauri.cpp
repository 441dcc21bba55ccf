/*
 * Turns a data: URI into bytes: it bounds the text's length, splits at the first comma, decodes by
 * whether the header ends in ";base64", and checks the decoded size last.
 */
#include "datauri.h"

namespace orvanel::datauri {

std::optional<QByteArray> bytes(const QString &uri, qint64 limit, QString &why)
{
    // Base64 takes four characters for three bytes; a longer text cannot fit the limit.
    if (uri.size() > limit / 3 * 4 + 1024) {
        why = QStringLiteral("a data: picture larger than %1 bytes").arg(limit);
        return std::nullopt;
    }
    const qsizetype comma = uri.indexOf(u',');
    if (!uri.startsWith(QLatin1String("data:"), Qt::CaseInsensitive) || comma < 0) {
        why = QStringLiteral("a data: address without data");
        return std::nullopt;
    }
    const QString header = uri.mid(5, comma - 5);
    const QByteArray payload = uri.mid(comma + 1).toLatin1();
    QByteArray out;
    if (header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)) {
        // Decoding aborts on any character outside the alphabet, so a payload wrapped over several
        // lines would fail with its whitespace left in.
        QByteArray compact = payload;
        compact.replace(' ', "").replace('\n', "").replace('\r', "").replace('\t', "");
        const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            why = QStringLiteral("a data: picture whose base64 is broken");
            return std::nullopt;
        }
        out = *decoded;
    } else {
        out = QByteArray::fromPercentEncoding(uri.mid(comma + 1).toUtf8());
    }
    // The length check above is only rough: with a limit of 3 it lets 1028 characters through,
    // which can decode to far more than 3 bytes.
    if (out.size() > limit) {
        why = QStringLiteral("a data: picture larger than %1 bytes").arg(limit);
        return std::nullopt;
    }
    return out;
}

} // namespace orvanel::datauri
