#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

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
};

} // namespace orvanel
