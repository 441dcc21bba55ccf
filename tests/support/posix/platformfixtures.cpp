#include "platformfixtures.h"

#include <QFile>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanel::test {

QString whyNoSymbolicLinks()
{
    return {};
}

QString whyNoFifos()
{
    return {};
}

bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool releaseFifoReaders(const QString &path)
{
    // Without a reader a non-blocking open for writing fails, which is the answer.
    const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    if (writer < 0)
        return false;
    ::close(writer);
    return true;
}

void stopProcess(qint64 pid)
{
    ::kill(static_cast<pid_t>(pid), SIGTERM);
}

} // namespace orvanel::test
