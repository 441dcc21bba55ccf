#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvanel {

// The files of a board set (an .obz archive, or a lone .obf), read into memory by name.
class BoardFiles
{
public:
    virtual ~BoardFiles() = default;

    // The files' names as safe relative paths, without the junk of other systems, in archive order.
    [[nodiscard]] virtual QStringList names() const = 0;
    // A whole file, at most `limit` bytes; nothing, with `error` saying why, when it is not in the set,
    // larger or unreadable.
    [[nodiscard]] virtual std::optional<QByteArray> read(const QString &name, qint64 limit, QString &error) = 0;
};

} // namespace orvanel
