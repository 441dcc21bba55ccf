#include "userplaces.h"

#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

namespace orvanel::userplaces {

// ${XDG_CONFIG_HOME:-$HOME/.config}/orvanel/orvanel.ini
QString setupFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/orvanel/orvanel.ini");
}

// ${XDG_DATA_HOME:-$HOME/.local/share}/orvanel/vocabularies
QString vocabularies()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/orvanel/vocabularies");
}

namespace {
// ${XDG_RUNTIME_DIR}: only the user can enter it, and it is emptied when the session ends. Without
// one, a name of the user's own in the temporary folder (the socket itself is the user's alone).
QString instancePlace(const QString &suffix)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/orvanel") + suffix;
    return QDir::tempPath() + QStringLiteral("/orvanel-") + QString::number(::getuid()) + suffix;
}
} // namespace

QString instanceServerName() { return instancePlace(QStringLiteral(".socket")); }

QString instanceLockFile() { return instancePlace(QStringLiteral(".socket.lock")); }

} // namespace orvanel::userplaces
