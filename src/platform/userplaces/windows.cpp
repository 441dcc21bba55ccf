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

} // namespace orvanel::userplaces
