#include "speechhostsystem.h"

#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace orvanel {

void endWithParent(qint64 parentPid)
{
    // The kernel kills us when the thread that started us ends: the app starts the host from its
    // main thread, which ends only with the app.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended before that was in place.
    if (parentPid > 0 && ::getppid() != static_cast<pid_t>(parentPid))
        std::_Exit(0);
}

std::FILE *takeStandardOutput()
{
    std::fflush(stdout);
    // Close-on-exec: a speech-dispatcher that the engine starts must not hold the app's answer
    // pipe open (the app would never see the host end).
    const int answers = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (answers < 0)
        return stdout;
    if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nowhere >= 0) {
            ::dup2(nowhere, STDOUT_FILENO);
            ::close(nowhere);
        }
    }
    std::FILE *channel = ::fdopen(answers, "w");
    return channel ? channel : stdout;
}

void surviveClosedConnections()
{
    // libspeechd writes to its socket with plain write(): without this, a server that hangs up
    // kills the host with SIGPIPE. Writes then fail with EPIPE, which the engine reports.
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace orvanel
