#include "folderswap.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace orvanel {

namespace {
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Some file systems (FUSE ones, a few network ones) cannot sync a folder, or anything: that is no
// reason to refuse the import, only one to have less of a guarantee.
bool syncOne(const QString &path, QString &error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = QStringLiteral("%1: %2").arg(path, systemError());
        return false;
    }
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP;
    if (!synced)
        error = QStringLiteral("%1: %2").arg(path, systemError());
    ::close(fd);
    return synced;
}
} // namespace

bool swapFolderIntoPlace(const QString &fresh, const QString &target, const QString &parked, QString &error,
                         const SwapSteps &steps)
{
    const QByteArray from = QFile::encodeName(fresh), to = QFile::encodeName(target);
    const QByteArray aside = QFile::encodeName(parked);
    if (!QFileInfo::exists(target)) {
        if (std::rename(from.constData(), to.constData()) == 0)
            return true;
        error = systemError();
        return false;
    }
    // renameat2's exchange swaps both names in one step: there is no moment at which `target` is
    // missing or half there, even if the process dies.
    if (steps.exchange) {
        if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
            return true;
        if (errno != EINVAL && errno != ENOSYS) {
            error = systemError();
            return false;
        }
    }
    // A file system without the exchange: the old folder steps aside, the new one takes its place.
    // A parked folder already there is somebody's vocabulary: never moved over.
    if (QFileInfo::exists(parked) || QFileInfo(parked).isSymLink()) {
        error = QStringLiteral("%1 is in the way").arg(parked);
        return false;
    }
    if (std::rename(to.constData(), aside.constData()) != 0) {
        error = systemError();
        return false;
    }
    if (steps.betweenMoves)
        steps.betweenMoves();
    if (std::rename(from.constData(), to.constData()) != 0) {
        error = systemError();
        std::rename(aside.constData(), to.constData());
        return false;
    }
    std::rename(aside.constData(), from.constData());
    return true;
}

bool syncFolder(const QString &folder, QString &error)
{
    QStringList folders;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        if (entry.isDir())
            folders.prepend(entry.filePath()); // deepest first
        else if (entry.isFile() && !syncOne(entry.filePath(), error))
            return false;
    }
    folders.append(folder);
    for (const QString &f : folders) {
        if (!syncOne(f, error))
            return false;
    }
    return true;
}

} // namespace orvanel

namespace orvanel {

bool syncFolderNames(const QString &folder, QString &error)
{
    return syncOne(folder, error);
}

bool linkFile(const QString &from, const QString &to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace orvanel
