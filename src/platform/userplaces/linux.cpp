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

} // namespace orvanel::userplaces
