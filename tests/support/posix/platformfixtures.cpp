#include "platformfixtures.h"

#include <QFile>

#include <csignal>

#include <sys/stat.h>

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

void stopProcess(qint64 pid)
{
    ::kill(static_cast<pid_t>(pid), SIGTERM);
}

} // namespace orvanel::test
