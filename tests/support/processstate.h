#pragma once

#include <QFile>
#include <QString>

namespace orvanel::test {

// Whether the process `pid` has ended: gone, or a zombie nobody has reaped yet (as happens to
// orphans in a container without an init that reaps).
[[nodiscard]] inline bool hasEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName < 0 || line.mid(afterName + 2, 1) == "Z";
}

} // namespace orvanel::test
