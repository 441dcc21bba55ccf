#include "terminaltext.h"

namespace orvanel {

namespace {

bool hidden(char16_t c)
{
    // C0 controls, DEL and C1 controls; then the embeddings, overrides and isolates of the
    // bidirectional algorithm. Joiners stay: Tamil needs them.
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString terminalText(QStringView text, LineBreaks lineBreaks)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (hidden(u) && !(u == u'\n' && lineBreaks == LineBreaks::Kept))
            shown += QStringLiteral("\\u") + QString::number(uint(u), 16).toUpper().rightJustified(4, u'0');
        else
            shown += c;
    }
    return shown;
}

} // namespace orvanel
