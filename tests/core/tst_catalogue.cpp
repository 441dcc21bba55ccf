/*
 * Tests how catalogue JSON becomes categories, symbols, picture paths and words. The table-driven
 * tests feed small texts to parseCategories(), which checks the whole catalogue, and to
 * findSymbols(), which reads only as far as the category it looks for; both report bad input by
 * throwing CatalogueError, whose message is compared by its beginning. Further tests derive paths
 * and words from single symbols. The last one loads the English and Tamil catalogues from the data
 * folder and walks them side by side.
 */
#include "catalogue.h"
#include "testmain.h"

#include <QFile>
#include <QJsonDocument>
#include <QObject>

using namespace orvanel;

class TestCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void parseCategories_data();
    void parseCategories();
    void findSymbols_data();
    void findSymbols();
    void textFormAndDerivedValues_data();
    void textFormAndDerivedValues();
    void wordsOfMalformedTextFail();
    void shippedCataloguesMatch();
};

// catalogue text -> the category names, or the start of the error's text
void TestCatalogue::parseCategories_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty categories") << R"({"categories": []})" << QStringList{} << QString();
    // The output order is that of the text, B before A, and the unknown keys v, x and q are passed
    // over. The symbol has no "text" either: parsing accepts that, and words are looked at only
    // when catalogue::words() is called.
    QTest::newRow("order and extra keys kept")
        << R"({"v": 2, "categories": [{"name": "B", "imageIds": [], "x": 1}, {"name": "A", "imageIds": [{"id": 1, "q": true}]}]})"
        << QStringList{"B", "A"} << QString();
    QTest::newRow("empty name accepted") << R"({"categories": [{"name": "", "imageIds": []}]})"
                                         << QStringList{""} << QString();
    // The error column holds just the start of a message, so the parser's own detail may follow
    // it.
    QTest::newRow("not JSON") << "{categories:" << QStringList{} << "the catalogue is not valid JSON";
    QTest::newRow("top level array") << "[]" << QStringList{} << "the catalogue's top level is not an object";
    QTest::newRow("categories missing") << "{}" << QStringList{} << "\"categories\" is missing";
    QTest::newRow("categories an object") << R"({"categories": {}})" << QStringList{}
                                          << "\"categories\" is an object";
    QTest::newRow("element not an object") << R"({"categories": [{"name": "A", "imageIds": []}, 3]})"
                                           << QStringList{} << "category 1: a category is a number";
    // The good category A before the bad one is not handed back: one fault anywhere means an
    // exception and no list.
    QTest::newRow("name missing fails the whole load")
        << R"({"categories": [{"name": "A", "imageIds": []}, {"imageIds": []}]})" << QStringList{}
        << "category 1: \"name\" of a category is missing";
    QTest::newRow("name a number") << R"({"categories": [{"name": 5, "imageIds": []}]})" << QStringList{}
                                   << "category 0: \"name\" of a category is a number";
    QTest::newRow("imageIds missing") << R"({"categories": [{"name": "A"}]})" << QStringList{}
                                      << "category 0: category \"A\": \"imageIds\" is missing";
    // Positions count from 0, so "x" is element 1. Once the name has been read, the message gives
    // it beside the index.
    QTest::newRow("symbol not an object") << R"({"categories": [{"name": "A", "imageIds": [{"id": 1}, "x"]}]})"
                                          << QStringList{}
                                          << "category 0: category \"A\": element 1 of \"imageIds\" is a string";
    // If the message were built with chained QString::arg() calls, a later call would fill the %2
    // or %3 that came in with the name.
    QTest::newRow("placeholders in a name stay as written")
        << R"({"categories": [{"name": "50%2 off %3", "imageIds": [{"id": 1}, "x"]}]})" << QStringList{}
        << "category 0: category \"50%2 off %3\": element 1 of \"imageIds\" is a string, not an object";
}

void TestCatalogue::parseCategories()
{
    QFETCH(QString, json);
    QFETCH(QStringList, names);
    QFETCH(QString, error);
    try {
        const QList<Category> categories = catalogue::parseCategories(json);
        // Reached only when nothing was thrown, so a row that names an error fails here.
        QVERIFY2(error.isEmpty(), "expected an error");
        QStringList got;
        for (const Category &c : categories)
            got.append(c.name);
        QCOMPARE(got, names);
    } catch (const CatalogueError &e) {
        // Each text starts with the empty string, so without the isEmpty() test an unexpected
        // exception would pass in a row that expects none.
        QVERIFY2(e.message().startsWith(error) && !error.isEmpty(), qPrintable(e.message()));
    }
}

// catalogue, name -> ids of the symbols found ("none" when not found), or the error's start
void TestCatalogue::findSymbols_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("error");

    const QString dup = R"({"categories": [{"name": "Food", "imageIds": [{"id": "apple"}]},
                                           {"name": "Food", "imageIds": [{"id": "pear"}]}]})";
    QTest::newRow("duplicate names: first wins") << dup << "Food" << QStringList{"apple"} << QString();
    QTest::newRow("case-sensitive: not found") << dup << "food" << QStringList{"none"} << QString();
    // Neither 42 nor the nameless object after A raises an error, because the search ends at A.
    // The number id 7 comes back as the text "7".
    QTest::newRow("stops at first match")
        << R"({"categories": [{"name": "A", "imageIds": [{"id": 7}]}, 42, {"imageIds": 1}]})" << "A"
        << QStringList{"7"} << QString();
    // The same kind of bad element does fail the search when it stands before the match.
    QTest::newRow("bad element before the match")
        << R"({"categories": [42, {"name": "A", "imageIds": []}]})" << "A" << QStringList{}
        << "category 0 is a number";
    // parseCategories() refuses a category whose name is a number; the search just moves on. The
    // empty id list here means A was found and holds no symbols, which differs from "none".
    QTest::newRow("element without a name string is skipped")
        << R"({"categories": [{"name": 1}, {"name": "A", "imageIds": []}]})" << "A" << QStringList{} << QString();
    QTest::newRow("match's imageIds not an array")
        << R"({"categories": [{"name": "A", "imageIds": "x"}]})" << "A" << QStringList{}
        << "category 0 (\"A\"): \"imageIds\" is a string";
    QTest::newRow("placeholders in the looked-up name stay as written")
        << R"({"categories": [{"name": "%2 sale %1", "imageIds": [{"id": 1}, 5]}]})" << "%2 sale %1" << QStringList{}
        << "category 0 (\"%2 sale %1\"): element 1 of \"imageIds\" is a number, not an object";
    QTest::newRow("not JSON") << "nope" << "A" << QStringList{} << "the catalogue is not valid JSON";
}

void TestCatalogue::findSymbols()
{
    QFETCH(QString, json);
    QFETCH(QString, name);
    QFETCH(QStringList, ids);
    QFETCH(QString, error);
    try {
        const auto symbols = catalogue::findSymbols(json, name);
        QVERIFY2(error.isEmpty(), "expected an error");
        QStringList got;
        // No result and an empty list would both leave got empty, so the first is marked with a
        // word of its own.
        if (!symbols)
            got.append(QStringLiteral("none"));
        else
            for (const SymbolEntry &e : *symbols)
                got.append(catalogue::textForm(e.value(QStringLiteral("id"))));
        QCOMPARE(got, ids);
    } catch (const CatalogueError &e) {
        QVERIFY2(!error.isEmpty() && e.message().startsWith(error), qPrintable(e.message()));
    }
}

// symbol object -> picture path and words
void TestCatalogue::textFormAndDerivedValues_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("words");

    QTest::newRow("string id, one word") << R"({"id": "apple", "text": ["apple"]})"
                                         << "lib/assets/symbols/apple.png" << "apple";
    // An id of 12 and an id of "12" have to give the same file name, so catalogues may write it
    // either way.
    QTest::newRow("number id names the same picture") << R"({"id": 12, "text": ["a"]})"
                                                      << "lib/assets/symbols/12.png" << "a";
    QTest::newRow("string digits") << R"({"id": "12", "text": ["a"]})" << "lib/assets/symbols/12.png" << "a";
    QTest::newRow("negative id") << R"({"id": -3, "text": []})" << "lib/assets/symbols/-3.png" << "";
    // A missing id and a null id share the text form "null", so the path is still built and
    // nothing is thrown.
    QTest::newRow("missing id") << R"({"text": ["x"]})" << "lib/assets/symbols/null.png" << "x";
    QTest::newRow("null id") << R"({"id": null, "text": ["x"]})" << "lib/assets/symbols/null.png" << "x";
    QTest::newRow("three words") << R"({"id": "a", "text": ["I", "want", "water"]})"
                                 << "lib/assets/symbols/a.png" << "I, want, water";
    QTest::newRow("numbers and null among words") << R"({"id": "a", "text": [1, null, "b"]})"
                                                  << "lib/assets/symbols/a.png" << "1, null, b";
    QTest::newRow("Tamil words") << R"({"id": "water", "text": ["தண்ணீர்"]})"
                                 << "lib/assets/symbols/water.png" << "தண்ணீர்";
}

void TestCatalogue::textFormAndDerivedValues()
{
    QFETCH(QString, symbol);
    QFETCH(QString, picture);
    QFETCH(QString, words);
    const SymbolEntry entry = QJsonDocument::fromJson(symbol.toUtf8()).object();
    QCOMPARE(catalogue::picturePath(entry), picture);
    QCOMPARE(catalogue::words(entry), words);
}

void TestCatalogue::wordsOfMalformedTextFail()
{
    const SymbolEntry entry = QJsonDocument::fromJson(R"({"id": "a", "text": "water"})").object();
    // "text" has to be an array: a bare string is an error and is not taken as a single word.
    QVERIFY_THROWS_EXCEPTION(CatalogueError, (void)catalogue::words(entry));
    // With no first symbol to take an id from, the file name is empty, unlike the "null" of a
    // symbol without an id.
    QCOMPARE(catalogue::cardPicturePath(Category{QStringLiteral("Empty"), {}}),
             QStringLiteral("lib/assets/symbols/.png"));
    QCOMPARE(catalogue::path(QStringLiteral("tamil")), QStringLiteral("lib/assets/tamil_category.json"));
}

void TestCatalogue::shippedCataloguesMatch()
{
    // QVERIFY cannot be used in here, since it leaves with a plain return and the lambda returns a
    // list. A file that does not open gives an empty list instead, which the size check of 12 then
    // reports.
    auto load = [](const QString &language) {
        QFile f(QStringLiteral(ORVANEL_DATA_DIR "/") + catalogue::path(language));
        if (!f.open(QIODevice::ReadOnly))
            return QList<Category>{};
        return catalogue::parseCategories(QString::fromUtf8(f.readAll()));
    };
    const QList<Category> english = load(QStringLiteral("english"));
    const QList<Category> tamil = load(QStringLiteral("tamil"));
    QCOMPARE(english.size(), 12);
    // The loops below index tamil with english's positions, so the sizes must agree first, here
    // for categories and inside the loop for symbols.
    QCOMPARE(tamil.size(), english.size());
    int symbols = 0;
    for (qsizetype i = 0; i < english.size(); ++i) {
        QCOMPARE(tamil[i].imageIds.size(), english[i].imageIds.size());
        for (qsizetype j = 0; j < english[i].imageIds.size(); ++j) {
            // Symbols are paired by position: the same place in both languages must show the same
            // picture. That is also why looking for the English picture on disk covers the Tamil
            // one.
            QCOMPARE(catalogue::picturePath(tamil[i].imageIds[j]), catalogue::picturePath(english[i].imageIds[j]));
            QVERIFY(QFile::exists(QStringLiteral(ORVANEL_DATA_DIR "/") + catalogue::picturePath(english[i].imageIds[j])));
            QVERIFY(!catalogue::words(tamil[i].imageIds[j]).isEmpty());
            ++symbols;
        }
    }
    // Counted once per pair, not once per language. Adding a symbol to the shipped catalogues
    // means changing this number, and adding a category the 12 above.
    QCOMPARE(symbols, 178);
}

ORVANEL_TEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
