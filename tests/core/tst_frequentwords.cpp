/*
 * Tests the counts of chosen symbols: how they are ranked, stored and turned into a category. A
 * Place stands for one data folder, and each call of its start() gives a new FrequentWords over
 * the same files, as a restart of the app would. record() changes current() at once and writes the
 * counts to a file, while rankedAtStart() keeps the order the run began with. Other tests put
 * unusable files in the folder, block it or reset it. The last test calls frequent::category() on
 * counts and a catalogue made by hand.
 */
#include "frequentwords.h"
#include "recordingconsole.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QTemporaryDir>

using namespace orvanel;

class TestFrequentWords : public QObject
{
    Q_OBJECT
private slots:
    void countsRankAndTheOrderHoldsForTheRun();
    void eachVocabularyAndLanguageHasItsOwnCounts();
    void aFileThatCannotBeUsed_data();
    void aFileThatCannotBeUsed();
    void anUnwritableFolderIsOneLineAndTheRunKeepsCounting();
    void resetForgetsTheCountsAndTheFile();
    void theCategoryHoldsThePageOfMostChosenTheCatalogueStillHas();
};

namespace {

// Takes the id as a QJsonValue so that a test can pass a text or a number, and wraps the words in
// a list, the form catalogue words must have.
SymbolEntry symbol(const QJsonValue &id, const QString &words)
{
    return SymbolEntry{{"id", id}, {"text", QJsonArray{words}}};
}

QStringList wordsOf(const QList<FrequentWords::Count> &counts)
{
    QStringList out;
    for (const auto &c : counts)
        out << QStringLiteral("%1 %2").arg(c.words).arg(c.count);
    return out;
}

// The counts of one data place; `vocabulary` says which vocabulary the boards show.
struct Place
{
    QTemporaryDir dir;
    // Empty stands for the built-in vocabulary, whose files end in -builtin.json. The instances
    // ask for this value through a callback, so changing it also redirects one that is already
    // running.
    QString vocabulary;
    test::RecordingConsole console;
    [[nodiscard]] QString folder() const { return dir.filePath(QStringLiteral("frequent")); }
    // A new start of the app: a fresh instance over the same files.
    [[nodiscard]] std::unique_ptr<FrequentWords> start()
    {
        return std::make_unique<FrequentWords>(
            folder(), [this](const QString &) { return vocabulary; }, console);
    }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QDir().mkpath(folder());
        QFile f(folder() + u'/' + name);
        // Outside a test function a failing QVERIFY returns from write() alone: the test is marked
        // as failed but its later lines still run.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

const QString english = QStringLiteral("english");

} // namespace

void TestFrequentWords::countsRankAndTheOrderHoldsForTheRun()
{
    Place place;
    auto day1 = place.start();
    QVERIFY(day1->rankedAtStart(english).isEmpty());
    // "no" reaches 2 before "yes" does, yet "yes" ranks first below: a tie goes to the symbol
    // chosen first, not to the one that got to the count first.
    for (const auto &[id, words] :
         {std::pair{"a", "yes"}, {"b", "no"}, {"b", "no"}, {"c", "more"}, {"a", "yes"}})
        day1->record(english, symbol(QString::fromLatin1(id), QString::fromLatin1(words)));
    // Counted at once, and ranked most chosen first; among equals the one chosen first first.
    QCOMPARE(wordsOf(day1->current(english)), (QStringList{"yes 2", "no 2", "more 1"}));
    // The order the boards show is the one the run started with.
    QVERIFY(day1->rankedAtStart(english).isEmpty());

    // day1 still exists here, so what day2 reads was saved by record() itself and not on
    // destruction.
    auto day2 = place.start();
    const QStringList start2{"yes 2", "no 2", "more 1"};
    QCOMPARE(wordsOf(day2->rankedAtStart(english)), start2);
    // 1 from the first day and 3 now make 4, which puts "more" on top of current() but leaves
    // day2's starting order alone.
    for (int i = 0; i < 3; ++i)
        day2->record(english, symbol("c", QStringLiteral("more")));
    // The same words with another picture are another symbol; a number id is its digits.
    day2->record(english, symbol(7, QStringLiteral("yes")));
    QCOMPARE(wordsOf(day2->current(english)), (QStringList{"more 4", "yes 2", "no 2", "yes 1"}));
    QCOMPARE(day2->current(english).last().id, QStringLiteral("7"));
    QCOMPARE(wordsOf(day2->rankedAtStart(english)), start2);
    // A third start, made while day2 is running, already takes up the new order from the file.
    QCOMPARE(wordsOf(place.start()->rankedAtStart(english)).first(), QStringLiteral("more 4"));
    // A symbol whose words cannot be built is not counted.
    day2->record(english, SymbolEntry{{"id", "x"}, {"text", "not a list"}});
    QCOMPARE(day2->current(english).size(), 4);
    QVERIFY2(place.console.lines.isEmpty(), qPrintable(place.console.lines.join(u'\n')));
}

void TestFrequentWords::eachVocabularyAndLanguageHasItsOwnCounts()
{
    Place place;
    auto run = place.start();
    run->record(english, symbol("a", QStringLiteral("yes")));
    run->record(QStringLiteral("tamil"), symbol("a", QStringLiteral("ஆம்")));
    place.vocabulary = QStringLiteral("School");
    run->record(english, symbol("s", QStringLiteral("teacher")));
    QCOMPARE(wordsOf(run->current(english)), QStringList{"teacher 1"});
    place.vocabulary.clear();
    QCOMPARE(wordsOf(run->current(english)), QStringList{"yes 1"});
    QCOMPARE(wordsOf(run->current(QStringLiteral("tamil"))), QStringList{"ஆம் 1"});
    // QDir sorts names without regard to case by default, so "builtin" comes before "School".
    QCOMPARE(QDir(place.folder()).entryList(QDir::Files),
             (QStringList{"english-builtin.json", "english-School.json", "tamil-builtin.json"}));
}

// A file that is not counts Orvanel wrote: one line, no order, and the next choice starts the
// counts again in a good file; the other languages' counts are untouched.
void TestFrequentWords::aFileThatCannotBeUsed_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("why");
    using S = QString;
    const QByteArray good = R"({"symbols":[{"id":"a","words":"yes","count":3}]})";
    // An empty reason is contained in any line, so the rows without one leave the wording after
    // the file name open.
    QTest::newRow("not JSON") << QByteArray("{\"symbols\": [") << S("");
    // The length is given because the bytes include zeros, at which a plain C string would end.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << S("");
    QTest::newRow("no list") << QByteArray(R"({"counts":{}})") << S("no list of symbols");
    // Symbols are numbered from 1 in these messages, so the first entry is "symbol 1".
    QTest::newRow("a count that is text")
        << QByteArray(R"({"symbols":[{"id":"a","words":"yes","count":"3"}]})") << S("symbol 1 of its list");
    QTest::newRow("a fraction") << QByteArray(R"({"symbols":[{"id":"a","words":"yes","count":2.5}]})")
                                << S("symbol 1");
    QTest::newRow("a count of 0") << QByteArray(R"({"symbols":[{"id":"a","words":"yes","count":0}]})")
                                  << S("symbol 1");
    QTest::newRow("an enormous count")
        << QByteArray(R"({"symbols":[{"id":"a","words":"yes","count":1e300}]})") << S("symbol 1");
    // Cutting the last two characters, "]}", reopens the list for a second entry with the same id
    // and words.
    QTest::newRow("twice the same") << good.left(good.size() - 2) + R"(,{"id":"a","words":"yes","count":1}]})"
                                    << S("symbol 2 of its list is there twice");
    QByteArray many = "{\"symbols\":[";
    // The loop runs up to and including maxSymbols and so writes one entry too many, 2001. At
    // under 40 bytes each they stay far below the file size limit, so it is the number of symbols
    // that is refused.
    for (int i = 0; i <= FrequentWords::maxSymbols; ++i)
        many +=
            QStringLiteral("%1{\"id\":\"%2\",\"words\":\"w\",\"count\":1}").arg(i ? "," : "").arg(i).toUtf8();
    QTest::newRow("too many symbols") << many + "]}" << S("more than 2000");
    QTest::newRow("huge") << QByteArray(FrequentWords::maxFileSize + 1, ' ') << S("more than 1048576");
    // A marker, not content: the test makes a folder of that name when it sees it.
    QTest::newRow("a folder in its place") << QByteArray("<folder>") << S("not a file");
}

void TestFrequentWords::aFileThatCannotBeUsed()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, why);
    Place place;
    // A good file for the other language shows later that one bad file does not spoil its
    // neighbour.
    place.write(QStringLiteral("tamil-builtin.json"), R"({"symbols":[{"id":"a","words":"ஆம்","count":3}]})");
    if (content == "<folder>")
        QVERIFY(QDir().mkpath(place.folder() + QStringLiteral("/english-builtin.json")));
    else
        place.write(QStringLiteral("english-builtin.json"), content);

    auto run = place.start();
    QVERIFY(run->rankedAtStart(english).isEmpty());
    QCOMPARE(place.console.lines.size(), 1);
    const QString line = place.console.lines.first();
    QVERIFY2(line.contains(QStringLiteral("english-builtin.json cannot be used (")) && line.contains(why),
             qPrintable(line));
    QCOMPARE(wordsOf(run->rankedAtStart(QStringLiteral("tamil"))), QStringList{"ஆம் 3"});

    run->record(english, symbol("b", QStringLiteral("no")));
    // A folder cannot be replaced by a file, so in that row there is nothing to read back. In the
    // others the new file holds "no 1" and nothing of the old content.
    if (content != "<folder>")
        QCOMPARE(wordsOf(place.start()->rankedAtStart(english)), QStringList{"no 1"});
    // The second line leaves room for the report that the counts could not be written.
    QVERIFY(place.console.lines.size() <= 2);
}

void TestFrequentWords::anUnwritableFolderIsOneLineAndTheRunKeepsCounting()
{
    Place place;
    // A file where the folder should be: nobody, root included, can write there.
    QFile blocker(place.folder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto run = place.start();
    for (int i = 0; i < 3; ++i)
        run->record(english, symbol("a", QStringLiteral("yes")));
    // Three choices, three failed writes, one line.
    QCOMPARE(place.console.linesStartingWith(QStringLiteral("Frequent words: ")).size(), 1);
    QVERIFY(place.console.lines.first().contains(QStringLiteral("cannot be written")));
    QCOMPARE(wordsOf(run->current(english)), QStringList{"yes 3"});
}

void TestFrequentWords::resetForgetsTheCountsAndTheFile()
{
    Place place;
    place.write(QStringLiteral("english-builtin.json"),
                R"({"symbols":[{"id":"a","words":"yes","count":3}]})");
    place.write(QStringLiteral("tamil-builtin.json"), R"({"symbols":[{"id":"a","words":"ஆம்","count":3}]})");
    auto run = place.start();
    // Shows that the file was loaded, so the empty lists after reset() are its doing.
    QCOMPARE(run->rankedAtStart(english).size(), 1);
    QCOMPARE(run->reset(english), QString());
    // Reset is the exception to the order holding for the run: it empties the starting order as
    // well.
    QVERIFY(run->rankedAtStart(english).isEmpty());
    QVERIFY(run->current(english).isEmpty());
    QVERIFY(!QFile::exists(place.folder() + QStringLiteral("/english-builtin.json")));
    // A fresh start finds no file, so the counts do not come back.
    QVERIFY(place.start()->rankedAtStart(english).isEmpty());
    QCOMPARE(run->current(QStringLiteral("tamil")).size(), 1);
}

void TestFrequentWords::theCategoryHoldsThePageOfMostChosenTheCatalogueStillHas()
{
    // "y" stands in two categories and must appear once on the page. The number id 5 has to match
    // the counted id "5", and the last symbol, whose words cannot be built, must not stop the
    // search.
    const QList<Category> catalogue{
        {QStringLiteral("Quick"), {symbol("y", QStringLiteral("yes")), symbol(5, QStringLiteral("five"))}},
        {QStringLiteral("More"),
         {symbol("y", QStringLiteral("yes")), symbol("n", QStringLiteral("no")),
          symbol("d", QStringLiteral("drink")), SymbolEntry{{"id", "bad"}, {"text", 3}}}}};
    const QList<FrequentWords::Count> ranked{
        {"gone", "removed since", 9}, {"n", "no", 8}, {"5", "five", 7}, {"y", "yes", 6}, {"d", "drink", 5}};
    // The limit of 3 counts symbols found, not ranks read: "gone" is passed over without using a
    // place, then n, 5 and y fill the page and "drink" is left out.
    const auto page = frequent::category(ranked, catalogue, 3);
    QVERIFY(page);
    QCOMPARE(page->name, QStringLiteral("Frequent"));
    QCOMPARE(page->imageIds, (QList<SymbolEntry>{catalogue[1].imageIds[1], catalogue[0].imageIds[1],
                                                 catalogue[0].imageIds[0]}));
    // With nothing to show there is no category at all, rather than an empty one.
    QVERIFY(!frequent::category({{"gone", "removed since", 9}}, catalogue, 4));
    QVERIFY(!frequent::category({}, catalogue, 4));
}

ORVANEL_TEST_MAIN(TestFrequentWords)
#include "tst_frequentwords.moc"
