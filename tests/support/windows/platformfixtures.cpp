#include "platformfixtures.h"

#include <windows.h>

namespace orvanel::test {

QString whyNoSymbolicLinks()
{
    return QStringLiteral("symbolic links need a privilege on Windows, and QFile::link makes a .lnk "
                          "shortcut instead");
}

QString whyNoFifos()
{
    return QStringLiteral("Windows has no FIFOs in folders; its device names, which would block or "
                          "read nothing in the same way, are refused by the path rules");
}

bool makeFifo(const QString &)
{
    return false;
}

bool releaseFifoReaders(const QString &)
{
    return false;
}

void stopProcess(qint64 pid)
{
    if (HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid))) {
        ::TerminateProcess(process, 1);
        ::CloseHandle(process);
    }
}

} // namespace orvanel::test
