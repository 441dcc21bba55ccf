#include "stderrconsole.h"

#include <cstdio>

namespace orvanel {

void StderrConsole::writeLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace orvanel
