/*
 * Translates scan patterns to and from their names, picks the vocabulary field for a language, and
 * copies start values into the preferences. A language other than exactly "tamil" counts as
 * English throughout.
 */
#include "setup.h"

#include "preferences.h"

namespace orvanel {

QString scanPatternName(ScanPattern pattern)
{
    switch (pattern) {
    case ScanPattern::Rows:
        return QStringLiteral("rows");
    case ScanPattern::Columns:
        return QStringLiteral("columns");
    case ScanPattern::Linear:
        break;
    }
    return QStringLiteral("linear");
}

std::optional<ScanPattern> scanPatternFromName(const QString &name)
{
    // Each candidate is compared through scanPatternName(), so both directions share one spelling.
    // The match is case-sensitive, and a new pattern must join this list before its name can be
    // read back.
    for (ScanPattern p : {ScanPattern::Linear, ScanPattern::Rows, ScanPattern::Columns}) {
        if (name == scanPatternName(p))
            return p;
    }
    return std::nullopt;
}

QString vocabularyFor(const Setup &setup, const QString &language)
{
    return language == QLatin1String("tamil") ? setup.tamilVocabulary : setup.englishVocabulary;
}

void chooseVocabulary(Setup &setup, const QString &language, const QString &name)
{
    (language == QLatin1String("tamil") ? setup.tamilVocabulary : setup.englishVocabulary) = name;
}

void applyStartValues(const Setup &setup, Preferences &preferences)
{
    preferences.iconsPerPage = setup.iconsPerPage;
    const bool tamil = setup.language == QLatin1String("tamil");
    preferences.contentLanguage = tamil ? QStringLiteral("tamil") : QStringLiteral("english");
    preferences.ttsLocale = tamil ? QStringLiteral("ta-IN") : QStringLiteral("en-US");
}

} // namespace orvanel
