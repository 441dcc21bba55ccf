#pragma once

#include <QHash>
#include <QString>

namespace orvanel {

// The language code that speech-dispatcher gives each voice of its current output module
// ("English (America)" -> "en-US", "English (Caribbean)" -> "en-029"), which Qt's speechd engine
// folds into coarser locales. Slow (it lists every voice: seconds) and blocking: call it only off
// the UI thread. Empty where speech-dispatcher is not available.
[[nodiscard]] QHash<QString, QString> speechdVoiceLanguages();

} // namespace orvanel
