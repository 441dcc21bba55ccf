/*
 * Counts chosen symbols in one book per vocabulary and language file, and turns a ranking into a
 * category of the catalogue. Reading, recording and resetting all go through _book(), which loads
 * a file on its first use and then keeps the book in memory for the run. A book has two lists: the
 * live counts, which record() changes and writes out, and the starting ranking, which only loading
 * and reset() set. record() keeps to the same limits on text length, symbols and count that
 * parseCounts() checks, because one entry beyond them makes the whole file refused.
 */
#include "frequentwords.h"

#include "boundedjson.h"
#include "console.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace orvanel {

namespace {

// Longer words than any symbol has: a file holding them was not written by Orvanel.
constexpr qsizetype maxTextLength = 1000;

// The separator keeps the two parts apart: without it, id "1" with words "2 cups" and id "12" with
// words " cups" would give the same key.
QString keyOf(const QString &id, const QString &words)
{
    return id + QChar(0x1F) + words;
}

// The counts a file holds; throws std::runtime_error saying what is wrong with it.
QList<FrequentWords::Count> parseCounts(const QByteArray &bytes)
{
    const BoundedJson json = BoundedJson::parse(bytes, FrequentWords::maxFileSize, 8);
    if (!json.ok())
        throw std::runtime_error(json.error.toStdString());
    const QJsonValue symbols = json.object.value(QStringLiteral("symbols"));
    if (!symbols.isArray())
        throw std::runtime_error("it has no list of symbols");
    const QJsonArray list = symbols.toArray();
    if (list.size() > FrequentWords::maxSymbols)
        throw std::runtime_error(QStringLiteral("it lists %1 symbols, more than %2")
                                     .arg(list.size())
                                     .arg(FrequentWords::maxSymbols)
                                     .toStdString());
    QList<FrequentWords::Count> counts;
    QSet<QString> seen;
    for (const QJsonValue &value : list) {
        const QJsonObject o = value.toObject();
        const QJsonValue id = o.value(QStringLiteral("id"));
        const QJsonValue words = o.value(QStringLiteral("words"));
        // A count that is missing or not a number becomes -1 and so fails the range check below.
        const double count = o.value(QStringLiteral("count")).toDouble(-1);
        // The range is tested before the cast, so the conversion to qint64 cannot overflow; the
        // cast then finds fractions, as 2.5 becomes 2 and differs. Earlier entries were all
        // appended, so the size plus one is this entry's position counted from 1.
        if (!value.isObject() || !id.isString() || !words.isString() ||
            id.toString().size() > maxTextLength || words.toString().size() > maxTextLength || count < 1 ||
            count > double(FrequentWords::maxCount) || count != double(qint64(count)))
            throw std::runtime_error(QStringLiteral("symbol %1 of its list is not an id, words and a count")
                                         .arg(counts.size() + 1)
                                         .toStdString());
        // Id and words together must be unique: record() raises only the first match, and
        // category() keeps one rank per key.
        if (seen.contains(keyOf(id.toString(), words.toString())))
            throw std::runtime_error(
                QStringLiteral("symbol %1 of its list is there twice").arg(counts.size() + 1).toStdString());
        seen.insert(keyOf(id.toString(), words.toString()));
        counts.append({id.toString(), words.toString(), qint64(count)});
    }
    return counts;
}

} // namespace

void rankCounts(QList<FrequentWords::Count> &counts)
{
    std::stable_sort(
        counts.begin(), counts.end(),
        [](const FrequentWords::Count &a, const FrequentWords::Count &b) { return a.count > b.count; });
}

FrequentWords::FrequentWords(QString folder, std::function<QString(const QString &)> vocabularyInUse,
                             Console &console)
    : _folder(std::move(folder)), _vocabularyInUse(std::move(vocabularyInUse)), _console(console)
{
}

// With folder "counts", "tamil" and "zoo" give "counts/tamil-zoo.json". All three parts are filled
// in by one arg() call, so a "%1" inside a name is not replaced in turn.
QString FrequentWords::fileFor(const QString &language, const QString &vocabulary) const
{
    // Vocabulary names are folder names, and none is "builtin".
    return QStringLiteral("%1/%2-%3.json")
        .arg(_folder, language, vocabulary.isEmpty() ? QStringLiteral("builtin") : vocabulary);
}

// The vocabulary is asked for on every call, so switching it leads to another book while the
// earlier one stays in memory. The reference stays valid when further books are added, as std::map
// does not move its elements.
FrequentWords::Book &FrequentWords::_book(const QString &language)
{
    const QString file = fileFor(language, _vocabularyInUse ? _vocabularyInUse(language) : QString());
    auto found = _books.find(file);
    if (found == _books.end()) {
        // The book is entered before loading, so a file that is refused leaves an empty book
        // behind and is neither read nor reported again this run.
        found = _books.emplace(file, Book{}).first;
        _load(file, found->second);
    }
    return found->second;
}

void FrequentWords::_load(const QString &file, Book &book)
{
    const QFileInfo info(file);
    // No file yet is the normal first start: the book stays empty and no line is written.
    if (!info.exists())
        return;
    const auto refuse = [&](const QString &why) {
        _console.writeLine(
            QStringLiteral(
                "Frequent words: %1 cannot be used (%2); no Frequent category, and counting starts again")
                .arg(file, why));
    };
    if (!info.isFile())
        return refuse(QStringLiteral("it is not a file"));
    if (info.size() > maxFileSize)
        return refuse(QStringLiteral("it has %1 bytes, more than %2").arg(info.size()).arg(maxFileSize));
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return refuse(in.errorString());
    // One byte more than the limit is read, so a file that grew after the size check still shows
    // as too large instead of being cut to fit.
    const QByteArray bytes = in.read(maxFileSize + 1);
    try {
        book.counts = parseCounts(bytes);
    } catch (const std::exception &e) {
        return refuse(QString::fromUtf8(e.what()));
    }
    // The starting ranking is a sorted copy; the live list keeps the file's order.
    book.atStart = book.counts;
    rankCounts(book.atStart);
}

QList<FrequentWords::Count> FrequentWords::rankedAtStart(const QString &language)
{
    return _book(language).atStart;
}

QList<FrequentWords::Count> FrequentWords::current(const QString &language)
{
    // Sorts a copy, so asking for the ranking leaves the book's own order as it was.
    QList<Count> counts = _book(language).counts;
    rankCounts(counts);
    return counts;
}

void FrequentWords::record(const QString &language, const SymbolEntry &entry)
{
    QString words;
    try {
        words = catalogue::words(entry);
    } catch (const CatalogueError &) {
        return;
    }
    const QString id = catalogue::textForm(entry.value(QStringLiteral("id")));
    // Such an entry would make parseCounts() refuse the whole file at the next start, so it is
    // left uncounted.
    if (id.size() > maxTextLength || words.size() > maxTextLength)
        return;
    const QString file = fileFor(language, _vocabularyInUse ? _vocabularyInUse(language) : QString());
    // If this is the first use of the book, it is loaded here, before the choice is added, so the
    // starting ranking does not include it.
    Book &book = _book(language);
    const auto found = std::find_if(book.counts.begin(), book.counts.end(),
                                    [&](const Count &c) { return c.id == id && c.words == words; });
    if (found != book.counts.end()) {
        // Stops at the largest count that parseCounts() accepts.
        found->count = std::min(found->count + 1, maxCount);
    } else {
        // Removing one before adding one holds the list at maxSymbols. With counts 5, 1, 1 in a
        // full list, the last 1 goes and the new word takes its place at the end.
        if (book.counts.size() >= maxSymbols) {
            // Room for the new word: the least chosen one goes, the latest of them first.
            rankCounts(book.counts);
            book.counts.removeLast();
        }
        book.counts.append({id, words, 1});
    }
    _write(file, book);
}

void FrequentWords::_write(const QString &file, Book &book)
{
    // The file is written in ranked order, and since the sort is stable, words with equal counts
    // keep their order from one run to the next.
    QList<Count> ranked = book.counts;
    rankCounts(ranked);
    QJsonArray list;
    for (const Count &c : ranked)
        list.append(QJsonObject{{QStringLiteral("id"), c.id},
                                {QStringLiteral("words"), c.words},
                                {QStringLiteral("count"), double(c.count)}});
    const QByteArray out =
        QJsonDocument(QJsonObject{{QStringLiteral("symbols"), list}}).toJson(QJsonDocument::Indented);

    QString error;
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        error = QStringLiteral("its folder cannot be made");
    } else {
        // QSaveFile replaces the target only on commit(), so a failed or partial write leaves the
        // previous file whole.
        QSaveFile save(file);
        if (!save.open(QIODevice::WriteOnly) || save.write(out) != out.size() || !save.commit())
            error = save.errorString();
    }
    if (error.isEmpty()) {
        // Clearing the flag lets a later failure be reported again.
        book.writeFailed = false;
        return;
    }
    // Once until a write works again: a switch user choosing word after word must not flood it.
    if (!book.writeFailed)
        _console.writeLine(
            QStringLiteral("Frequent words: %1 cannot be written (%2); this run keeps counting without it")
                .arg(file, error));
    book.writeFailed = true;
}

QString FrequentWords::reset(const QString &language)
{
    const QString file = fileFor(language, _vocabularyInUse ? _vocabularyInUse(language) : QString());
    Book &book = _book(language);
    book.counts.clear();
    // The starting ranking goes too, so it stays empty for the rest of the run, while new choices
    // fill the live counts. If removing the file fails, the book is empty all the same, and the
    // next counted choice writes over the old file.
    book.atStart.clear();
    if (QFileInfo::exists(file) && !QFile::remove(file))
        return QStringLiteral("%1 cannot be removed").arg(file);
    return {};
}

namespace frequent {

std::optional<Category> category(const QList<FrequentWords::Count> &ranked, const QList<Category> &categories,
                                 int perPage)
{
    if (ranked.isEmpty() || perPage < 1)
        return std::nullopt;
    QHash<QString, int> wanted; // key -> rank
    for (int i = 0; i < ranked.size(); ++i)
        wanted.insert(keyOf(ranked[i].id, ranked[i].words), i);
    // One slot per rank: the catalogue is walked in its own order, but the matches come out in
    // ranked order.
    QList<std::optional<SymbolEntry>> found(ranked.size());
    for (const Category &c : categories) {
        for (const SymbolEntry &entry : c.imageIds) {
            QString words;
            try {
                words = catalogue::words(entry);
            } catch (const CatalogueError &) {
                // record() does not count an entry whose words cannot be built, so skipping it
                // here loses no match.
                continue;
            }
            const auto rank =
                wanted.constFind(keyOf(catalogue::textForm(entry.value(QStringLiteral("id"))), words));
            // Only an empty slot is filled, so a symbol that appears in several categories is
            // taken from the first.
            if (rank != wanted.constEnd() && !found[*rank])
                found[*rank] = entry;
        }
    }
    Category frequentCategory{categoryName, {}};
    for (const auto &entry : found) {
        // The page limit applies after missing symbols have dropped out: with A, B, C ranked, B
        // gone from the catalogue and two per page, the result is A and C.
        if (entry && frequentCategory.imageIds.size() < perPage)
            frequentCategory.imageIds.append(*entry);
    }
    if (frequentCategory.imageIds.isEmpty())
        return std::nullopt;
    return frequentCategory;
}

} // namespace frequent
} // namespace orvanel
