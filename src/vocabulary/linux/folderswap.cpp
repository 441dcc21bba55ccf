#include "folderswap.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>

namespace orvanel {

// renameat2's exchange swaps both names in one step: there is no moment at which `target` is
// missing or half there, even if the process dies.
bool swapFolderIntoPlace(const QString &fresh, const QString &target, QString &error)
{
    const QByteArray from = QFile::encodeName(fresh), to = QFile::encodeName(target);
    if (!QFileInfo::exists(target)) {
        if (std::rename(from.constData(), to.constData()) == 0)
            return true;
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // A file system without the exchange: the old folder steps aside, the new one takes its place.
    const QByteArray aside = from + ".old";
    if (std::rename(to.constData(), aside.constData()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (std::rename(from.constData(), to.constData()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        std::rename(aside.constData(), to.constData());
        return false;
    }
    std::rename(aside.constData(), from.constData());
    return true;
}

} // namespace orvanel
