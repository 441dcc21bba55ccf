#include "userplaces.h"

#include <QDir>

namespace orvanel::userplaces {

// %APPDATA%\orvanel\orvanel.ini: the roaming profile, so the set-up follows the person.
QString setupFile()
{
    QString base = qEnvironmentVariable("APPDATA");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/AppData/Roaming");
    return QDir::cleanPath(base + QStringLiteral("/orvanel/orvanel.ini"));
}

// %LOCALAPPDATA%\orvanel\vocabularies: pictures are large and belong to this machine.
QString vocabularies()
{
    QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/AppData/Local");
    return QDir::cleanPath(base + QStringLiteral("/orvanel/vocabularies"));
}

} // namespace orvanel::userplaces
