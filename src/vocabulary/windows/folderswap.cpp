#include "folderswap.h"

#include <QDir>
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

bool move(const QString &from, const QString &to)
{
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()), 0) != 0;
}
} // namespace

// Windows has no exchange of two folders: the old one steps aside, the new one takes its place,
// and a failure in between puts the old one back.
bool swapFolderIntoPlace(const QString &fresh, const QString &target, QString &error)
{
    if (!QFileInfo::exists(target)) {
        if (move(fresh, target))
            return true;
        error = lastError();
        return false;
    }
    const QString aside = fresh + QStringLiteral(".old");
    if (!move(target, aside)) {
        error = lastError();
        return false;
    }
    if (!move(fresh, target)) {
        error = lastError();
        move(aside, target);
        return false;
    }
    move(aside, fresh);
    return true;
}

} // namespace orvanel
