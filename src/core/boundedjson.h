#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace orvanel {

// A JSON object read from a file that came from anywhere: larger or deeper documents than any
// board file needs are refused before Qt's parser sees them, so they cost neither memory nor stack.
struct BoundedJson
{
    QJsonObject object;
    QString error; // empty when `object` was read

    [[nodiscard]] bool ok() const { return error.isEmpty(); }

    // A UTF-8 JSON text (a byte-order mark is allowed) whose top level must be an object.
    [[nodiscard]] static BoundedJson parse(const QByteArray &bytes, qsizetype maxBytes, int maxDepth);

    // The member names of the object found under `path` (names from the top level down), in the
    // order the text writes them, which QJsonObject does not keep. `text` is JSON that parse()
    // accepted; empty when there is no such object.
    [[nodiscard]] static QStringList keysInOrder(QByteArrayView text, const QStringList &path);
};

} // namespace orvanel
