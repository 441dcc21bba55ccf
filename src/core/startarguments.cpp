/*
 * Sorts the command line into a set-up flag, one board file and leftover words, then turns the
 * result back into arguments for another instance or into words for the console. Only the ending
 * of a path is tested; the file need not exist.
 */
#include "startarguments.h"

#include <QFileInfo>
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
        // Skipped without being added to the ignored words.
        if (argument.startsWith(u'-'))
            continue;
        // Some file managers hand over a file: address even where the entry asks for a path.
        const QString path = argument.startsWith(QLatin1String("file:")) ? QUrl(argument).toLocalFile() : argument;
        // The first board file wins: with "a.obf b.obz", b.obz goes to ignored.
        if (out.boardFile.isEmpty() && !path.isEmpty() && isBoardFile(path))
            out.boardFile = path;
        else
            out.ignored.append(argument);
    }
    return out;
}

QStringList StartArguments::request() const
{
    QStringList out;
    if (setup)
        out.append(QStringLiteral("--setup"));
    if (!boardFile.isEmpty())
        out.append(QFileInfo(boardFile).absoluteFilePath());
    return out;
}

QString StartArguments::describe() const
{
    // Tested before setup, since this sentence covers both.
    if (!boardFile.isEmpty())
        return QStringLiteral("open the set-up window and offer %1").arg(boardFile);
    if (setup)
        return QStringLiteral("open the set-up window");
    return QStringLiteral("come to the front");
}

} // namespace orvanel
