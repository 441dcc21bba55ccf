#pragma once

#include <QString>

namespace orvanel {

// The four app-wide choices. They live in memory for one run and start from these values.
struct Preferences
{
    int iconsPerPage = 4;      // 4, 9 or 16
    int timerDuration = 2;     // category board scan period, whole seconds: 2 or 4
    QString ttsLocale = QStringLiteral("en-US");         // "en-US" or "ta-IN"
    QString contentLanguage = QStringLiteral("english"); // "english" or "tamil"
};

} // namespace orvanel
