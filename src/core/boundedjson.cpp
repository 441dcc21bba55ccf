#include "boundedjson.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace orvanel {

namespace {

// The deepest nesting of arrays and objects, counted outside strings; stops early past `limit`.
int depthOf(QByteArrayView text, int limit)
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit)
                return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

} // namespace

BoundedJson BoundedJson::parse(const QByteArray &bytes, qsizetype maxBytes, int maxDepth)
{
    if (bytes.size() > maxBytes)
        return {{}, QStringLiteral("%1 bytes of JSON, more than the %2 a board file may have").arg(bytes.size()).arg(maxBytes)};
    QByteArrayView text(bytes);
    if (text.startsWith("\xef\xbb\xbf"))
        text = text.sliced(3);
    if (depthOf(text, maxDepth) > maxDepth)
        return {{}, QStringLiteral("JSON nested deeper than %1 levels").arg(maxDepth)};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        return {{}, QStringLiteral("not valid JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset)};
    if (!document.isObject())
        return {{}, QStringLiteral("the JSON's top level is not an object")};
    return {document.object(), {}};
}

} // namespace orvanel
