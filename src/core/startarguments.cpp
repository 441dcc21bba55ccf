#include "startarguments.h"

#include <QUrl>

namespace orvanel {

namespace {
bool isBoardFile(const QString &path)
{
    return path.endsWith(QLatin1String(".obf"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".obz"), Qt::CaseInsensitive);
}
} // namespace

StartArguments StartArguments::parse(const QStringList &arguments)
{
    StartArguments out;
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--setup")) {
            out.setup = true;
            continue;
        }
        if (argument.startsWith(u'-'))
            continue;
        // Some file managers hand over a file: address even where the entry asks for a path.
        const QString path = argument.startsWith(QLatin1String("file:")) ? QUrl(argument).toLocalFile() : argument;
        if (out.boardFile.isEmpty() && !path.isEmpty() && isBoardFile(path))
            out.boardFile = path;
        else
            out.ignored.append(argument);
    }
    return out;
}

} // namespace orvanel
