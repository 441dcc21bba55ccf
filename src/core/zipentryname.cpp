/*
 * Checks names by refusing a bad one whole; the only repair is dropping "." segments. safeName()
 * decodes the bytes and hands the text to safePath(), so both inputs meet one set of rules.
 * isJunk() looks for '/' separators, the form those two return.
 */
#include "zipentryname.h"

#include <QStringDecoder>
#include <QStringList>

namespace orvanel::zipentry {

std::optional<QString> safePath(const QString &path)
{
    if (path.isEmpty() || path.size() > 1024 || !path.isValidUtf16())
        return std::nullopt;
    for (const QChar c : path) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u < 0xa0) || c == u'\\' || c == u':')
            return std::nullopt;
    }
    if (path.startsWith(u'/') || path.endsWith(u'/'))
        return std::nullopt;
    QStringList kept;
    for (const QString &segment : path.split(u'/')) {
        if (segment == u"." )
            continue;
        if (segment.isEmpty() || segment == u"..")
            return std::nullopt;
        kept.append(segment);
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join(u'/');
}

std::optional<QString> safeName(QByteArrayView raw)
{
    if (raw.contains('\0'))
        return std::nullopt;
    // Stateless makes a sequence cut off at the end of the name an error instead of leaving it
    // pending.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = utf8.decode(raw);
    if (utf8.hasError())
        return std::nullopt;
    return safePath(name);
}

bool isJunk(const QString &name)
{
    // Only the last segment: "a/._b" is junk, yet "a/__MACOSX/b" is not.
    const QString file = name.section(u'/', -1);
    return name.startsWith(QLatin1String("__MACOSX/")) || file.startsWith(QLatin1String("._")) ||
           file == QLatin1String(".DS_Store") || file.compare(QLatin1String("Thumbs.db"), Qt::CaseInsensitive) == 0;
}

} // namespace orvanel::zipentry
