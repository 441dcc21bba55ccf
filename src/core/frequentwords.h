#pragma once

#include "catalogue.h"

#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace orvanel {

class Console;

// How often the person chose each symbol, kept per vocabulary and language in one small file each
// (never part of an export). Every choice is counted and written at once; the order the boards
// show is taken from the file the first time a run needs it and kept for the rest of the run, so
// nothing moves under the person during the day. A file that cannot be used is one console line:
// there is no Frequent category this run, and counting starts again from nothing.
class FrequentWords
{
public:
    // One symbol and how often it was chosen: a symbol is its picture's id (text form) and its words.
    struct Count
    {
        QString id;
        QString words;
        qint64 count = 0;
        bool operator==(const Count &) const = default;
    };

    // `folder`: where the count files live. `vocabularyInUse(language)`: the vocabulary the boards
    // of "english" or "tamil" show now, empty for the built-in one.
    FrequentWords(QString folder, std::function<QString(const QString &)> vocabularyInUse, Console &console);

    // The counts of what the boards of `language` show, most chosen first, as they were when this
    // run first needed them.
    [[nodiscard]] QList<Count> rankedAtStart(const QString &language);
    // The counts as they are now, most chosen first (what the set-up window lists).
    [[nodiscard]] QList<Count> current(const QString &language);
    // Counts one choice of `entry` on a board of `language`. An entry whose words cannot be built
    // is not counted.
    void record(const QString &language, const SymbolEntry &entry);
    // Forgets every count of what the boards of `language` show, the file too; boards opened from
    // now on have no Frequent category. Empty on success, else why the file is still there.
    [[nodiscard]] QString reset(const QString &language);

    // The file holding the counts of `vocabulary` (empty: built-in) in `language`.
    [[nodiscard]] QString fileFor(const QString &language, const QString &vocabulary) const;

    // A file larger than this is not one Orvanel wrote; nor one with more symbols.
    static constexpr qint64 maxFileSize = 1024 * 1024;
    static constexpr int maxSymbols = 2000;
    static constexpr qint64 maxCount = 1'000'000'000;

private:
    struct Book
    {
        QList<Count> counts; // in the order they were first chosen, or as the file had them
        QList<Count> atStart;
        bool writeFailed = false;
    };
    Book &_book(const QString &language);
    void _load(const QString &file, Book &book);
    void _write(const QString &file, Book &book);

    QString _folder;
    std::function<QString(const QString &)> _vocabularyInUse;
    Console &_console;
    std::map<QString, Book> _books; // by file
};

// The most chosen symbols first: stable, so among equal counts the one chosen first comes first.
void rankCounts(QList<FrequentWords::Count> &counts);

namespace frequent {
// The name of the category that holds the most chosen symbols.
inline const QString categoryName = QStringLiteral("Frequent");

// The category of the `perPage` most chosen symbols of `ranked` that `categories` still hold, each
// the first entry of the catalogue with that id and those words; nothing when none of them is there.
[[nodiscard]] std::optional<Category> category(const QList<FrequentWords::Count> &ranked,
                                               const QList<Category> &categories, int perPage);
} // namespace frequent

} // namespace orvanel
