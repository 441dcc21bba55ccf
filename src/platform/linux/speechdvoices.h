#pragma once

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>

namespace orvanel {

// speech-dispatcher's voices as it lists them: each with the language code it gives the voice
// ("English (America)" -> "en-US", "English (Caribbean)" -> "en-029") and the locale the voice is
// filed under (its code and variant read as a locale, as Qt's speechd engine reads them).
struct SpeechdVoices
{
    struct Voice
    {
        QString name;
        QString code;
        QString module;
    };
    struct Filed
    {
        QLocale locale;
        QList<Voice> voices; // in the service's order
    };

    // Every locale once, in the order the service first names it.
    QList<Filed> locales;

    // The voices filed under the locale named `localeName` ("en_US"); none if there is no such
    // locale.
    [[nodiscard]] QList<Voice> filedUnder(const QString &localeName) const;
};

// Adds the voices of one output module, read from its answer to "LIST SYNTHESIS_VOICES" (lines
// "249-NAME\tCODE\tVARIANT", then "249 OK ..."); lines that do not have that shape are skipped.
// espeak-ng lists each language again with dozens of "+variant" mixes: of those, only the ones
// whose code no plain voice of their locale has are kept, as only those can ever be chosen
// (see chooseVoice), which keeps thousands of names out of memory.
void addVoices(SpeechdVoices &voices, const QByteArray &listing, const QString &module);

} // namespace orvanel
