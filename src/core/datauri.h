#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvanel::datauri {

// The bytes of a "data:" URI (RFC 2397: base64 or percent-encoded), at most `limit` of them;
// nothing, with `why` set, for anything else.
[[nodiscard]] std::optional<QByteArray> bytes(const QString &uri, qint64 limit, QString &why);

} // namespace orvanel::datauri
