#include "speechhostsystem.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <thread>

namespace orvanel {

void endWithParent(qint64 parentPid)
{
    if (parentPid <= 0)
        return;
    HANDLE parent = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(parentPid));
    // The parent has already ended (or is not ours to watch): nothing is left to speak for.
    if (!parent)
        ::TerminateProcess(::GetCurrentProcess(), 0);
    // A thread that only waits: it ends the process the moment the app ends, however it ends,
    // also while the main thread is stuck inside SAPI. TerminateProcess runs no DLL clean-up, which
    // a stuck engine could block.
    std::thread([parent] {
        ::WaitForSingleObject(parent, INFINITE);
        ::TerminateProcess(::GetCurrentProcess(), 0);
    }).detach();
}

std::FILE *takeStandardOutput()
{
    std::fflush(stdout);
    const int answers = ::_dup(::_fileno(stdout));
    if (answers < 0)
        return stdout;
    ::_dup2(::_fileno(stderr), ::_fileno(stdout));
    ::SetStdHandle(STD_OUTPUT_HANDLE, ::GetStdHandle(STD_ERROR_HANDLE));
    // Binary: the answers are lines ending in "\n", never "\r\n".
    ::_setmode(answers, _O_BINARY);
    std::FILE *channel = ::_fdopen(answers, "wb");
    return channel ? channel : stdout;
}

} // namespace orvanel
