#include "platformfixtures.h"

#include <QFile>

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

} // namespace orvanel::test
