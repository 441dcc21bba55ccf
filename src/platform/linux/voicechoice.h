#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace orvanel {

// Picks the voice to speak a locale tag ("en-US") with, among the names of the voices that the
// engine files under that locale, in the engine's order.
//
// Engines can file a voice under a locale it does not really speak: speech-dispatcher's
// "English (Caribbean)" (language "en-029") reaches Qt as en_US, and Qt would pick it for en-US.
// `languages` maps voice names to the engine's own language codes where they are known; the best
// voice is one whose code is the tag itself, then the bare language ("ta" for "ta-IN"), then a
// sub-variant of the tag ("en-US-NYC"), then one of unknown code, and last one of another
// region. Plain voices come before the engine's mixed variants ("English (America)+Max"). Empty
// when there is no candidate.
[[nodiscard]] QString chooseVoice(const QStringList &candidates, const QHash<QString, QString> &languages,
                                  const QString &localeTag);

} // namespace orvanel
