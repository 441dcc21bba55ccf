#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvanel {

// Where an imported vocabulary came from, kept beside its catalogue: the about page credits it and
// the set-up lists it.
struct VocabularyRecord
{
    QString source;   // the imported file's name, without its folder
    QDateTime imported;
    QString language; // "english" or "tamil"
    QString locale;   // the boards' own, as written
    QString licence;
    QString author;
    int categories = 0;
    int symbols = 0;

    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static std::optional<VocabularyRecord> fromJson(const QByteArray &bytes);
};

namespace vocabulary {

// The folder of a vocabulary inside the vocabularies' place: its catalogue, pictures and record.
inline const QString catalogueFile = QStringLiteral("catalogue.json");
inline const QString recordFile = QStringLiteral("vocabulary.json");
inline const QString symbolsFolder = QStringLiteral("symbols");
// What the boards' assets serve as the record of the vocabulary in use for `language`
// ("lib/assets/<language>_vocabulary.json"): nothing while the built-in one is in use.
[[nodiscard]] QString recordPath(const QString &language);
// The name meaning the catalogue that ships with the app.
inline const QString builtin = QStringLiteral("builtin");

// Whether `name` can name a vocabulary: one folder name that is the same on every system, and not
// "builtin". Letters, digits, spaces, "-", "_" and "." (not first or last), at most 64 characters.
[[nodiscard]] bool isValidName(const QString &name);
// Whether `a` and `b` name the same vocabulary: the same folder under the file system's rule
// (exact on Linux, whatever the case on Windows). Every comparison of names goes through it, so
// the one in use is never taken for another, nor another for it.
[[nodiscard]] bool sameName(const QString &a, const QString &b);
// Why the file `file` cannot be imported before it is even opened (not there, not a file, not
// readable); nothing when it can be read. The import and the offer to import say the same.
[[nodiscard]] std::optional<QString> unreadable(const QString &file);
// The one line saying that nothing was imported, and why.
[[nodiscard]] QString notImported(const QString &why);

// A valid name made from a file name ("My Boards (1).obz" -> "My Boards 1"); "vocabulary" if
// nothing is left.
[[nodiscard]] QString nameFromFile(const QString &fileName);

} // namespace vocabulary
} // namespace orvanel
