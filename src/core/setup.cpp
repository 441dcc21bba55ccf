#include "setup.h"

#include "preferences.h"

namespace orvanel {

void applyStartValues(const Setup &setup, Preferences &preferences)
{
    preferences.iconsPerPage = setup.iconsPerPage;
    const bool tamil = setup.language == QLatin1String("tamil");
    preferences.contentLanguage = tamil ? QStringLiteral("tamil") : QStringLiteral("english");
    preferences.ttsLocale = tamil ? QStringLiteral("ta-IN") : QStringLiteral("en-US");
}

} // namespace orvanel
