#pragma once

#include <QString>

namespace orvanel {

// The four app-wide choices. They live in memory for one run and start from these values.
struct Preferences
{
    int iconsPerPage = 4;      // 4, 9 or 16
    int timerDuration = 2;     // category board scan period, whole seconds: 2 or 4
    // The settings menu chose the period for this run; until then the category board scans at
    // the set-up's period (2 s when nothing is set up).
    bool timerDurationChosen = false;
    QString ttsLocale = QStringLiteral("en-US");         // "en-US" or "ta-IN"
    QString contentLanguage = QStringLiteral("english"); // "english" or "tamil"
};

} // namespace orvanel
