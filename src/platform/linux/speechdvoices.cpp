/*
 * Turns a module's raw voice listing into voices grouped by locale, and finds one group by its
 * exact locale name. addVoices() adds to what earlier calls filed, so several modules can share
 * one SpeechdVoices. Voices with a plus sign in their name wait until the whole listing is read,
 * as keeping them depends on the plain voices found.
 */
#include "speechdvoices.h"

#include <QHash>
#include <QSet>

namespace orvanel {

QList<SpeechdVoices::Voice> SpeechdVoices::filedUnder(const QString &localeName) const
{
    for (const Filed &filed : locales) {
        if (filed.locale.name() == localeName)
            return filed.voices;
    }
    return {};
}

void addVoices(SpeechdVoices &voices, const QByteArray &listing, const QString &module)
{
    // A locale for every distinct code and variant, read once: the list repeats them thousands
    // of times.
    QHash<QByteArray, qsizetype> filedAt;
    QHash<qsizetype, QSet<QString>> plainCodes;
    struct Mix
    {
        qsizetype filed;
        SpeechdVoices::Voice voice;
    };
    QList<Mix> mixes;
    // Returns an index, which stays right when the list grows and moves its elements. Code "en"
    // with variant "US" gives the key "en_US", with "none" just "en".
    const auto fileUnder = [&](const QByteArray &code, const QByteArray &variant) {
        const QByteArray key = variant == "none" ? code : code + '_' + variant;
        const auto known = filedAt.constFind(key);
        if (known != filedAt.constEnd())
            return *known;
        const QLocale locale(QString::fromLatin1(key));
        // Different keys can give equal locales, and an earlier module may have filed this one.
        for (qsizetype i = 0; i < voices.locales.size(); ++i) {
            if (voices.locales[i].locale == locale)
                return filedAt[key] = i;
        }
        voices.locales.append({locale, {}});
        return filedAt[key] = voices.locales.size() - 1;
    };
    for (const QByteArray &raw : listing.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith("249-"))
            continue;
        const QList<QByteArray> fields = line.mid(4).split('\t');
        if (fields.size() != 3 || fields[0].isEmpty())
            continue;
        const qsizetype filed = fileUnder(fields[1], fields[2]);
        SpeechdVoices::Voice voice{QString::fromUtf8(fields[0]), QString::fromLatin1(fields[1]), module};
        if (voice.name.contains(QLatin1Char('+'))) {
            mixes.append({filed, std::move(voice)});
        } else {
            plainCodes[filed].insert(voice.code.toLower());
            voices.locales[filed].voices.append(std::move(voice));
        }
    }
    for (Mix &mix : mixes) {
        // Dropped only when this listing has a plain voice of the same code here, so no locale is
        // left empty.
        if (!plainCodes.value(mix.filed).contains(mix.voice.code.toLower()))
            voices.locales[mix.filed].voices.append(std::move(mix.voice));
    }
}

} // namespace orvanel
