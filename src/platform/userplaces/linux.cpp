#include "userplaces.h"

#include <QStandardPaths>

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

// ${XDG_DATA_HOME:-$HOME/.local/share}/orvanel/frequent: on this machine only, never exported.
QString frequentWords()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/orvanel/frequent");
}

namespace {
// ${XDG_RUNTIME_DIR} (or the private folder Qt makes in its place): only the user can enter it,
// and it is emptied when the session ends. Never a shared folder such as /tmp, where another user
// could put a socket of theirs for a later start to hand its request to. Empty when there is none.
QString instancePlace(const QString &suffix)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QString() : runtime + QStringLiteral("/orvanel") + suffix;
}
} // namespace

QString instanceServerName() { return instancePlace(QStringLiteral(".socket")); }

QString instanceLockFile() { return instancePlace(QStringLiteral(".socket.lock")); }

} // namespace orvanel::userplaces
