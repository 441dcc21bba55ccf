#pragma once

#include "accesstiming.h"
#include "cueoptions.h"
#include "messagebaroptions.h"

#include <QString>

#include <optional>

namespace orvanel {

struct Preferences;

// What a caregiver sets up once for the person and keeps across restarts: the switch timing and
// the values the app starts from. The in-app menus still change the start values for one run.
struct Setup
{
    AccessTiming timing;
    QString language = QStringLiteral("english"); // "english" or "tamil"
    int iconsPerPage = 4;                         // 4, 9 or 16
    // The imported vocabulary the boards show for each language; empty: the built-in one.
    QString englishVocabulary;
    QString tamilVocabulary;
    MessageBarOptions messageBar;
    // A category of the symbols the person chooses most, first on the category board.
    bool frequentWords = false;
    // The caregiver lock: the PIN's salted hash as kept in the file (caregiverlock.h); empty: off.
    QString lockPin;
    // Auditory scanning: a cue voice names each position as it lights.
    CueOptions cues;

    bool operator==(const Setup &) const = default;
};

// The pattern's name in the set-up file: "linear", "rows" or "columns".
[[nodiscard]] QString scanPatternName(ScanPattern pattern);
[[nodiscard]] std::optional<ScanPattern> scanPatternFromName(const QString &name);

// The vocabulary chosen for a content language ("english" or "tamil"); empty: the built-in one.
[[nodiscard]] QString vocabularyFor(const Setup &setup, const QString &language);
void chooseVocabulary(Setup &setup, const QString &language, const QString &name);

// Puts the start values into the run's preferences (language as its speech and catalogue pair).
void applyStartValues(const Setup &setup, Preferences &preferences);

} // namespace orvanel
