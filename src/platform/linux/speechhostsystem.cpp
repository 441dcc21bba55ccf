#include "speechhostsystem.h"

#include <csignal>
#include <cstdlib>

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
    const int answers = ::dup(STDOUT_FILENO);
    if (answers < 0)
        return stdout;
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    std::FILE *channel = ::fdopen(answers, "w");
    return channel ? channel : stdout;
}

} // namespace orvanel
