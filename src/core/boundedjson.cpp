/*
 * Works on raw JSON bytes in two separate passes. parse() tests size, then nesting, and only then
 * hands the text to Qt, so each check limits what the next one has to handle. keysInOrder() is a
 * small scanner with its own stack of open containers; it checks no syntax, which is why it relies
 * on text that parse() has accepted. No state is kept between calls.
 */
#include "boundedjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace orvanel {

namespace {

// The deepest nesting of arrays and objects, counted outside strings; stops early past `limit`.
int depthOf(QByteArrayView text, int limit)
{
    // Going byte by byte is enough for UTF-8, since the bytes of a multi-byte character never
    // equal a quote, bracket or backslash. {"a":[1,{"b":2}]} gives 3; with a limit of 2 the scan
    // ends at the inner brace, also returning 3.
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

// A string's text from its JSON form (quotes included).
QString unquoted(QByteArrayView raw)
{
    if (!raw.contains('\\'))
        return QString::fromUtf8(raw.sliced(1, raw.size() - 2));
    const QJsonDocument d = QJsonDocument::fromJson("[" + raw.toByteArray() + "]");
    return d.array().at(0).toString();
}

} // namespace

QStringList BoundedJson::keysInOrder(QByteArrayView text, const QStringList &path)
{
    struct Frame
    {
        bool object;
        bool expectingKey;
        bool onPath; // this container is the one `path` names, down to its depth
        QString key;
    };
    QList<Frame> stack;
    QStringList keys;
    // The stack size while directly inside the wanted object: 1 for an empty path, 2 for a path of
    // one name.
    const qsizetype target = path.size() + 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            const qsizetype start = i;
            // Leaves i on the closing quote. Skipping the character after a backslash keeps an
            // escaped quote from ending the string.
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\')
                    ++i;
            }
            if (stack.isEmpty() || !stack.last().object || !stack.last().expectingKey)
                continue; // a value
            Frame &frame = stack.last();
            frame.expectingKey = false;
            // Only names on the way to the object, or in it, are decoded.
            if (frame.onPath && stack.size() <= target) {
                frame.key = unquoted(text.sliced(start, i - start + 1));
                if (stack.size() == target)
                    keys.append(frame.key);
            }
        } else if (c == ',') {
            if (!stack.isEmpty() && stack.last().object)
                stack.last().expectingKey = true;
        } else if (c == '{' || c == '[') {
            const qsizetype depth = stack.size();
            // Testing depth before path.at() keeps the index in range; containers below the wanted
            // object are therefore off the path, and so is anything inside an array.
            const bool onPath = depth == 0 || (stack.last().onPath && stack.last().object && depth <= path.size() &&
                                               stack.last().key == path.at(depth - 1));
            stack.append({c == '{', c == '{', onPath && c == '{', {}});
        } else if (c == '}' || c == ']') {
            if (!stack.isEmpty())
                stack.removeLast();
            // Only the wanted object adds to keys, so a sibling that closes earlier leaves them
            // empty and the scan goes on.
            if (stack.size() < target && !keys.isEmpty())
                return keys; // the object has ended
        }
    }
    return keys;
}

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
    // The bytes themselves where they can be: a board may be many MiB.
    const QJsonDocument document =
        QJsonDocument::fromJson(text.size() == bytes.size() ? bytes : text.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        return {{}, QStringLiteral("not valid JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset)};
    if (!document.isObject())
        return {{}, QStringLiteral("the JSON's top level is not an object")};
    return {document.object(), {}};
}

} // namespace orvanel
