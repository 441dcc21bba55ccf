/*
 * Scores each candidate voice by how well its language code fits the wanted tag, and returns the
 * name with the lowest score.
 */
#include "voicechoice.h"

#include <algorithm>
#include <limits>

namespace orvanel {

namespace {

// Lower fits better. chooseVoice doubles this, which leaves room for the "+" mark to settle only
// ties: for "en-US" a mix coded "en-US" scores 1, still ahead of a plain "en" at 2.
int rank(const QString &name, const QHash<QString, QString> &languages, const QString &tag)
{
    const auto it = languages.constFind(name);
    if (it == languages.constEnd() || it->isEmpty())
        return 3;
    const QString code = it->toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    const QString wanted = tag.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (code == wanted)
        return 0;
    if (code == wanted.section(QLatin1Char('-'), 0, 0))
        return 1;
    if (code.startsWith(wanted + QLatin1Char('-')))
        return 2;
    return 4;
}

} // namespace

QString chooseVoice(const QStringList &candidates, const QHash<QString, QString> &languages,
                    const QString &localeTag)
{
    QString best;
    int bestScore = std::numeric_limits<int>::max();
    for (const QString &name : candidates) {
        // espeak-ng lists each language with dozens of "+variant" mixes; the plain voice first.
        const int score = rank(name, languages, localeTag) * 2 + (name.contains(QLatin1Char('+')) ? 1 : 0);
        // Strictly less, so that among equals the earliest in the engine's order stays.
        if (score < bestScore) {
            bestScore = score;
            best = name;
        }
    }
    return best;
}

} // namespace orvanel
