#include "speechhostsystem.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <thread>
#include <vector>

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

namespace {

// Standard error, if this process has one: a GUI app started from the Start menu has none, and
// neither then has the host it starts.
bool hasStandardError()
{
    const HANDLE handle = ::GetStdHandle(STD_ERROR_HANDLE);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::_fileno(stderr) >= 0;
}

} // namespace

std::FILE *takeStandardOutput()
{
    std::fflush(stdout);
    // Asked first: the C library makes a descriptor that lands on a free standard slot (2, where
    // there is no standard error) that standard stream too, handle and all.
    const bool withStandardError = hasStandardError();
    const int output = ::_fileno(stdout);
    // Never a standard slot: a library writing to "standard error" would write into the answers.
    int answers = ::_dup(output);
    std::vector<int> standardSlots;
    while (answers >= 0 && answers <= 2) {
        standardSlots.push_back(answers);
        answers = ::_dup(output);
    }
    for (const int slot : standardSlots)
        ::_close(slot);
    if (answers < 0)
        return stdout;
    // Not inherited: whatever the engine starts must not hold the app's answer pipe open.
    ::SetHandleInformation(reinterpret_cast<HANDLE>(::_get_osfhandle(answers)), HANDLE_FLAG_INHERIT, 0);
    // Standard output now goes where standard error goes or, without one, to NUL: never into the
    // answers. The Win32 handle too, which a voice's own code may write to directly.
    bool moved = withStandardError && ::_dup2(::_fileno(stderr), output) == 0;
    if (moved) {
        ::SetStdHandle(STD_OUTPUT_HANDLE, ::GetStdHandle(STD_ERROR_HANDLE));
    } else {
        const int nowhere = ::_open("NUL", _O_WRONLY | _O_BINARY);
        moved = nowhere >= 0 && ::_dup2(nowhere, output) == 0;
        if (nowhere >= 0)
            ::_close(nowhere);
        ::SetStdHandle(STD_OUTPUT_HANDLE, moved ? reinterpret_cast<HANDLE>(::_get_osfhandle(output)) : nullptr);
    }
    // Binary: the answers are lines ending in "\n", never "\r\n".
    ::_setmode(answers, _O_BINARY);
    std::FILE *channel = ::_fdopen(answers, "wb");
    return channel ? channel : stdout;
}

void surviveClosedConnections()
{
    // Windows has no SIGPIPE: a closed pipe or socket is an error of the call that wrote.
}

} // namespace orvanel
