#include "userplaces.h"

#include <QStandardPaths>

namespace orvanel::userplaces {

// ${XDG_CONFIG_HOME:-$HOME/.config}/orvanel/orvanel.ini
QString setupFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/orvanel/orvanel.ini");
}

} // namespace orvanel::userplaces
