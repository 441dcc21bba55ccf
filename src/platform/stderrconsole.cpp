#include "stderrconsole.h"

#include "terminaltext.h"

#include <cstdio>

namespace orvanel {

void StderrConsole::writeLine(const QString &line)
{
    // Lines carry labels and names from board files and the set-up file: never raw to a terminal.
    const QByteArray bytes = terminalText(line, LineBreaks::Kept).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace orvanel
