#include "folderswap.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <windows.h>

namespace orvanel {

namespace {
QString lastError()
{
    wchar_t *text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   GetLastError(), 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString out = text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("unknown error");
    LocalFree(text);
    return out;
}

const wchar_t *native(const QString &path)
{
    return reinterpret_cast<const wchar_t *>(path.utf16());
}

// Written through: the move is on the disk when it returns.
bool move(const QString &from, const QString &to)
{
    return MoveFileExW(native(QDir::toNativeSeparators(from)), native(QDir::toNativeSeparators(to)),
                       MOVEFILE_WRITE_THROUGH) != 0;
}
} // namespace

// Windows has no exchange of two folders: the old one steps aside, the new one takes its place,
// and a failure in between puts the old one back.
bool swapFolderIntoPlace(const QString &fresh, const QString &target, const QString &parked, QString &error,
                         const SwapSteps &steps)
{
    if (!QFileInfo::exists(target)) {
        if (move(fresh, target))
            return true;
        error = lastError();
        return false;
    }
    if (QFileInfo::exists(parked)) {
        error = QStringLiteral("%1 is in the way").arg(QDir::toNativeSeparators(parked));
        return false;
    }
    if (!move(target, parked)) {
        error = lastError();
        return false;
    }
    if (steps.betweenMoves)
        steps.betweenMoves();
    if (!move(fresh, target)) {
        error = lastError();
        move(parked, target);
        return false;
    }
    move(parked, fresh);
    return true;
}

// Folders cannot be flushed on Windows; the moves that name them are written through instead.
bool syncFolder(const QString &folder, QString &error)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir::toNativeSeparators(it.next());
        const HANDLE file = CreateFileW(native(path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            error = QStringLiteral("%1: %2").arg(path, lastError());
            return false;
        }
        const bool flushed = FlushFileBuffers(file) != 0;
        if (!flushed)
            error = QStringLiteral("%1: %2").arg(path, lastError());
        CloseHandle(file);
        if (!flushed)
            return false;
    }
    return true;
}

} // namespace orvanel

namespace orvanel {

// The moves are written through (MOVEFILE_WRITE_THROUGH): nothing is left to write.
bool syncFolderNames(const QString &, QString &)
{
    return true;
}

bool linkFile(const QString &from, const QString &to)
{
    return CreateHardLinkW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                           reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                           nullptr) != 0;
}

} // namespace orvanel
