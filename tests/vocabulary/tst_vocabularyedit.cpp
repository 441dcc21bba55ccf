/*
 * Tests vocabulary editing at three levels: changes and undo on a VocabularyDraft in memory, the
 * service that copies, opens, saves, exports and removes vocabularies, and the draftstore
 * functions called directly where limits and swap steps have to be set. init() gives each test
 * function and data row a new temporary store, so none sees what another left. The tests of saving
 * copy a built-in vocabulary into the store, open it as a draft, change and save it, then check
 * what is on disk. Words, labels and order are compared as one-line summaries, which summary()
 * builds from a draft and storedSummary() from a catalogue file.
 */
#include "draftstore.h"
#include "storevocabularyservice.h"
#include "testmain.h"
#include "testpictures.h"
#include "vocabularyimporter.h"
#include "vocabularystore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

using namespace orvanel;

using Change = std::function<QString(VocabularyDraft &)>;
// The data table keeps its cells by meta type, so addColumn<Change>() and QFETCH need this
// declaration to carry a function in a row. It has to stand outside any namespace and ahead of the
// first use.
Q_DECLARE_METATYPE(Change)

class TestVocabularyEdit : public QObject
{
    Q_OBJECT
private slots:
    void init();
    // Qt Test pairs a slot with the one of the same name ending in _data: that one fills the table
    // first, then the test runs once for each row. Renaming one of a pair without the other breaks
    // the link.
    void eachChangeIsMadeOrRefusedWholeAndUndone_data();
    void eachChangeIsMadeOrRefusedWholeAndUndone();
    void undoGoesBackStepByStep();
    void aPictureFromAFile_data();
    void aPictureFromAFile();
    void aCopyOfTheBuiltInIsWholeAndLeavesItAlone();
    void aCopyNeverReplacesAVocabulary_data();
    void aCopyNeverReplacesAVocabulary();
    void savingKeepsIdsUniqueAndPicturesRight();
    void aPictureMissingFromTheStoreBecomesTheCard();
    void aSaveThatFailsOrIsKilledLeavesTheOldWhole_data();
    void aSaveThatFailsOrIsKilledLeavesTheOldWhole();
    void twoWritersNeverLoseWorkSilently();
    void roundTripThroughAnOpenBoardReader();

private:
    // Returns the bytes of one file in the folder of the named vocabulary, with the file path
    // relative to that folder.
    [[nodiscard]] QByteArray _stored(const QString &name, const QString &file) const;

    // Owns the folder on disk, which is deleted with this object. It is declared first and so
    // destroyed last, after the store and the service that work in it.
    std::unique_ptr<QTemporaryDir> _dir;
    // The store and the service are given the same root, so a test can look through _store at the
    // files that _service wrote.
    std::unique_ptr<VocabularyStore> _store;
    std::unique_ptr<StoreVocabularyService> _service;
};

namespace {

// The macro has to be a string literal, since QStringLiteral works at compile time. Catalogue and
// picture paths of the built-in vocabulary are joined to this root.
const QString builtinRoot = QStringLiteral(ORVANEL_DATA_DIR);

// food: apple, juice | people: mum — a symbol with a label shows it as "label=words".
VocabularyDraft smallDraft()
{
    // The tables of changes address these symbols by index: juice is category 0, symbol 1, and mum
    // is category 1, symbol 0. Changing the words or the order here means changing the expected
    // summaries too.
    const QByteArray json = R"({"categories": [
        {"name": "food", "imageIds": [{"id": "a", "text": ["apple"]}, {"id": "j", "text": ["juice"], "extra": 1}]},
        {"name": "people", "imageIds": [{"id": "m", "text": ["mum"]}]}]})";
    // Built straight from parsed categories, with neither store nor service, so the tests of
    // changes and undo touch no files. The ids are plain text here; undoGoesBackStepByStep() uses
    // id a to recognise the apple after it has moved.
    return VocabularyDraft(QStringLiteral("mine"), QStringLiteral("english"), {},
                           catalogue::parseCategories(QString::fromUtf8(json)), {}, QStringLiteral("r1"));
}

// Shows names, words, labels and order, but neither ids nor pictures, so a test that changes those
// has to check them itself. A category without symbols still gives its name, a colon and a space,
// as in "toys: ".
QString summary(const VocabularyDraft &draft)
{
    QStringList categories;
    for (const auto &category : draft.categories()) {
        QStringList symbols;
        for (const auto &symbol : category.symbols)
            symbols.append(symbol.label.isEmpty() ? symbol.words : symbol.label + u'=' + symbol.words);
        categories.append(category.name + QStringLiteral(": ") + symbols.join(QStringLiteral(", ")));
    }
    return categories.join(QStringLiteral(" | "));
}

// What the boards would show of a stored vocabulary, in the same form.
QString storedSummary(const QString &catalogueFile)
{
    QFile file(catalogueFile);
    // A file that cannot be opened gives a text no category list can produce, as each category
    // adds a colon, so a missing vocabulary does not pass for an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(none)");
    QStringList categories;
    for (const Category &category : catalogue::parseCategories(QString::fromUtf8(file.readAll()))) {
        QStringList symbols;
        for (const SymbolEntry &entry : category.imageIds) {
            // An entry whose label equals its words is written as the words alone, the form
            // summary() gives a symbol with an empty label. Words "juice" with label "drink" give
            // "drink=juice" in both.
            const QString words = catalogue::words(entry), label = catalogue::label(entry);
            symbols.append(label == words ? words : label + u'=' + words);
        }
        categories.append(category.name + QStringLiteral(": ") + symbols.join(QStringLiteral(", ")));
    }
    return categories.join(QStringLiteral(" | "));
}

// Opening for writing empties a file that is already there, and the file is closed when the QFile
// goes out of scope, so the bytes can be read as soon as this returns.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// Thrown from the hook between the two moves of a swap, to leave the save there as a killed
// process would. A type of its own lets the test catch this stop and nothing else.
struct Killed
{
};

} // namespace

// Qt Test calls this before each test function and again before each data row. Replacing _dir
// deletes the previous folder, and a QVERIFY that fails here keeps the test function from running.
void TestVocabularyEdit::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    const QString root = _dir->path() + QStringLiteral("/vocabularies");
    _store = std::make_unique<VocabularyStore>(root);
    _service = std::make_unique<StoreVocabularyService>(root, builtinRoot);
}

QByteArray TestVocabularyEdit::_stored(const QString &name, const QString &file) const
{
    // The fallback text differs from an empty file, so a comparison with real content fails when
    // the file is missing.
    QFile in(_store->folder(name) + u'/' + file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(none)");
}

// Every change either happens, or is refused with a line saying why and changes nothing; a change
// made is undone back to the vocabulary as opened, which is then no longer changed.
void TestVocabularyEdit::eachChangeIsMadeOrRefusedWholeAndUndone_data()
{
    // The order of the columns must match the order in which row() streams its values, as cells
    // are matched to columns by position and checked by type.
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("after"); // empty: refused
    QTest::addColumn<QString>("why");
    // A row that expects success gives the summary after the change and leaves why empty. A
    // refused row passes an empty summary and a telling part of the message.
    const auto row = [](const char *name, Change change, const QString &after, const QString &why = {}) {
        QTest::newRow(name) << change << after << why;
    };
    // The spaces around the name are dropped, and the new category comes last and without symbols,
    // hence the "toys: " with nothing after it.
    row(
        "add a category", [](VocabularyDraft &d) { return d.addCategory(QStringLiteral(" toys ")); },
        QStringLiteral("food: apple, juice | people: mum | toys: "));
    row(
        "add a category whose name is taken",
        [](VocabularyDraft &d) { return d.addCategory(QStringLiteral("food")); }, {},
        QStringLiteral("already a category named “food”"));
    // Two spaces count as no name, because the name is trimmed before it is judged.
    row(
        "add a category without a name",
        [](VocabularyDraft &d) { return d.addCategory(QStringLiteral("  ")); }, {},
        QStringLiteral("cannot be empty"));
    row(
        "rename a category", [](VocabularyDraft &d) { return d.renameCategory(0, QStringLiteral("snacks")); },
        QStringLiteral("snacks: apple, juice | people: mum"));
    row(
        "rename a category to a name taken",
        [](VocabularyDraft &d) { return d.renameCategory(1, QStringLiteral("food")); }, {},
        QStringLiteral("already a category"));
    row(
        "remove a category", [](VocabularyDraft &d) { return d.removeCategory(0); },
        QStringLiteral("people: mum"));
    row(
        "move a category", [](VocabularyDraft &d) { return d.moveCategory(1, 0); },
        QStringLiteral("people: mum | food: apple, juice"));
    // With two categories the valid places are 0 and 1, so 2 is the first one out of range.
    row(
        "move a category past the end", [](VocabularyDraft &d) { return d.moveCategory(1, 2); }, {},
        QStringLiteral("no such category"));
    row(
        "add a symbol", [](VocabularyDraft &d) { return d.addSymbol(1, QStringLiteral("Grandma Rosa")); },
        QStringLiteral("food: apple, juice | people: mum, Grandma Rosa"));
    // The words come before the label in the call, while the summary prints the label first: words
    // "grandma" and label "Rosa" become "Rosa=grandma".
    row(
        "add a symbol with a label",
        [](VocabularyDraft &d) { return d.addSymbol(1, QStringLiteral("grandma"), QStringLiteral("Rosa")); },
        QStringLiteral("food: apple, juice | people: mum, Rosa=grandma"));
    row(
        "add a symbol without words", [](VocabularyDraft &d) { return d.addSymbol(1, QString()); }, {},
        QStringLiteral("words cannot be empty"));
    // One character over the limit of 300 named in the message.
    row(
        "add a symbol whose words are too long",
        [](VocabularyDraft &d) { return d.addSymbol(1, QString(301, u'a')); }, {},
        QStringLiteral("longer than 300 characters"));
    row(
        "change the words", [](VocabularyDraft &d) { return d.setWords(0, 1, QStringLiteral("jujus")); },
        QStringLiteral("food: apple, jujus | people: mum"));
    row(
        "change the words to none", [](VocabularyDraft &d) { return d.setWords(0, 1, QStringLiteral(" ")); },
        {}, QStringLiteral("cannot be empty"));
    // The words stay "juice" and the label alone changes, so the summary turns from "juice" into
    // "drink=juice".
    row(
        "change the label alone",
        [](VocabularyDraft &d) { return d.setLabel(0, 1, QStringLiteral("drink")); },
        QStringLiteral("food: apple, drink=juice | people: mum"));
    row(
        "a label too long", [](VocabularyDraft &d) { return d.setLabel(0, 1, QString(301, u'x')); }, {},
        QStringLiteral("label is longer"));
    row(
        "remove a symbol", [](VocabularyDraft &d) { return d.removeSymbol(0, 0); },
        QStringLiteral("food: juice | people: mum"));
    // The category people holds just mum at index 0, so index 1 is the first that is not there.
    row(
        "remove a symbol that is not there", [](VocabularyDraft &d) { return d.removeSymbol(1, 1); }, {},
        QStringLiteral("no such symbol"));
    row(
        "move a symbol within its category", [](VocabularyDraft &d) { return d.moveSymbol(0, 1, 0); },
        QStringLiteral("food: juice, apple | people: mum"));
    // The symbol goes to the end of the other category, so apple lands after mum.
    row(
        "move a symbol to another category", [](VocabularyDraft &d) { return d.moveSymbolTo(0, 0, 1); },
        QStringLiteral("food: juice | people: mum, apple"));
    // A target category out of range is refused with the same line as a missing symbol, and apple
    // must still be in food afterwards.
    row(
        "move a symbol to a category that is not there",
        [](VocabularyDraft &d) { return d.moveSymbolTo(0, 0, 7); }, {}, QStringLiteral("no such symbol"));
}

void TestVocabularyEdit::eachChangeIsMadeOrRefusedWholeAndUndone()
{
    QFETCH(Change, change);
    QFETCH(QString, after);
    QFETCH(QString, why);
    VocabularyDraft draft = smallDraft();
    const QString before = summary(draft);
    // A change returns an empty string when it was made and the reason when it was refused, so
    // this text decides how the rest of the test reads.
    const QString said = change(draft);
    // A refused change must leave no trace: the same summary, no dirty mark and no undo step,
    // since a step that undoes nothing would mislead the user.
    if (after.isEmpty()) {
        QVERIFY2(said.contains(why), qPrintable(said));
        QCOMPARE(summary(draft), before);
        QVERIFY(!draft.isDirty());
        QVERIFY(!draft.canUndo());
        return;
    }
    QVERIFY2(said.isEmpty(), qPrintable(said));
    QCOMPARE(summary(draft), after);
    QVERIFY(draft.isDirty());
    // undo() returns the name of the change it took back, so an empty string would mean that
    // nothing was undone.
    QVERIFY(!draft.undo().isEmpty());
    QCOMPARE(summary(draft), before);
    // Undoing the single change has to clear the dirty mark as well, so dirty means different from
    // the vocabulary as opened and not merely touched.
    QVERIFY(!draft.isDirty());
    QVERIFY(!draft.canUndo());
}

void TestVocabularyEdit::undoGoesBackStepByStep()
{
    // The first three changes follow one symbol. The apple gets new words at 0, 0, moves to the
    // end of people and so stands at 1, 1, and loses its picture there. The rename comes last and
    // is therefore the first to be undone.
    VocabularyDraft draft = smallDraft();
    QVERIFY(draft.setWords(0, 0, QStringLiteral("green apple")).isEmpty());
    QVERIFY(draft.moveSymbolTo(0, 0, 1).isEmpty());
    QVERIFY(draft.clearPicture(1, 1).isEmpty());
    QVERIFY(draft.renameCategory(1, QStringLiteral("family")).isEmpty());
    QCOMPARE(summary(draft), QStringLiteral("food: juice | family: mum, green apple"));
    QCOMPARE(draft.undoText(), QStringLiteral("Rename category"));
    QCOMPARE(draft.undo(), QStringLiteral("Rename category"));
    // Undoing the rename must leave the earlier change of picture in place, so the symbol still
    // shows the card at this point.
    QCOMPARE(draft.symbol(1, 1).picture, VocabularyDraft::Picture::Card);
    QCOMPARE(draft.undo(), QStringLiteral("Remove picture"));
    QCOMPARE(draft.symbol(1, 1).picture, VocabularyDraft::Picture::Stored);
    // The symbol at 1, 1 is still the one that began at 0, 0: after the move and the restored
    // picture it has its first id.
    QCOMPARE(draft.symbol(1, 1).id, QStringLiteral("a"));
    QCOMPARE(draft.undo(), QStringLiteral("Move symbol to another category"));
    QCOMPARE(summary(draft), QStringLiteral("food: green apple, juice | people: mum"));
    // One change is still to be undone here, so the draft counts as changed until the words go
    // back too.
    QVERIFY(draft.isDirty());
    QCOMPARE(draft.undo(), QStringLiteral("Change words"));
    QCOMPARE(summary(draft), QStringLiteral("food: apple, juice | people: mum"));
    QVERIFY(!draft.isDirty());
    // With no steps left, undo() returns an empty string instead of failing.
    QCOMPARE(draft.undo(), QString());
}

// A picture file goes through the import's own decoding and limits: it is taken in the import's
// formats, fitted into its side, and one that cannot be read says why in the import's words.
void TestVocabularyEdit::aPictureFromAFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why"); // empty: taken
    QTest::newRow("PNG, shrunk to the stored side") << test::pngBytes(900) << QString();
    QTest::newRow("SVG")
        << QByteArray(
               R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10"/></svg>)")
        << QString();
    QTest::newRow("not a picture") << QByteArray("hello, not a picture")
                                   << QStringLiteral("is in a format that cannot be read");
    // A BMP header claiming far more pixels than a picture may take.
    QByteArray huge(54, '\0');
    // Writes a number with its lowest byte first, as BMP headers store it: 8000 is 0x1F40 and
    // becomes 0x40, 0x1F, 0, 0.
    const auto put32 = [&huge](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            huge[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    huge[0] = 'B', huge[1] = 'M';
    // The file size and the start of the pixels are both 54, a 14-byte file header plus a 40-byte
    // info header, so the file ends where its pixels would begin. Then come the info header's
    // size, the width and the height.
    put32(2, 54), put32(10, 54), put32(14, 40), put32(18, 8000), put32(22, 8000);
    // One colour plane and 24 bits a pixel make the header a valid one. At 3 bytes each, 8000 x
    // 8000 pixels would need 192,000,000 bytes, about 183 MiB, so the refusal has to come from the
    // claimed size, as the file holds no pixels.
    huge[26] = 1, huge[28] = 24;
    QTest::newRow("claims too many pixels")
        << huge << QStringLiteral("claims 8000 x 8000 pixels, more than the 64 MiB");
    QTest::newRow("not there") << QByteArray() << QStringLiteral("is not a file");
}

void TestVocabularyEdit::aPictureFromAFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    const QString file = _dir->filePath(QStringLiteral("picture.bin"));
    // The row without bytes writes nothing. As init() made a new folder for this row, no
    // picture.bin from an earlier row can be there, and the path leads to no file.
    if (!bytes.isEmpty())
        writeFile(file, bytes);
    QString said;
    const QByteArray png = _service->pictureFromFile(file, said);
    if (!why.isEmpty()) {
        QVERIFY(png.isEmpty());
        QVERIFY2(said.contains(why), qPrintable(said));
        return;
    }
    // Drawing SVG depends on an image plugin that a system may lack. That one message skips the
    // row; any other refusal still fails at the next check.
    if (png.isEmpty() && said.contains(QStringLiteral("which this system cannot draw")))
        QSKIP(qPrintable(QStringLiteral("this system cannot draw SVG: ") + said));
    QVERIFY2(!png.isEmpty(), qPrintable(said));
    const QImage image = QImage::fromData(png, "PNG");
    QVERIFY(!image.isNull());
    // Compared with the importer's default limit and not with a number, so the check follows that
    // limit if it changes.
    QVERIFY(image.width() <= ImportLimits{}.pictureSide);
}

// A copy of the built-in vocabulary has its categories, symbols, words and pictures (the same
// bytes, at their stored size) under ids of its own, says where it came from, and the built-in
// vocabulary is not touched.
void TestVocabularyEdit::aCopyOfTheBuiltInIsWholeAndLeavesItAlone()
{
    const QString builtinCatalogue = builtinRoot + QStringLiteral("/lib/assets/english_category.json");
    // Read before the copy is made, so that the bytes can be compared again at the end to show
    // that the copy wrote nothing into the built-in catalogue.
    const QByteArray builtinBefore = [&] {
        QFile f(builtinCatalogue);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const VocabularyService::Outcome made =
        _service->copy(QStringLiteral("builtin"), QStringLiteral("english"), QStringLiteral("My words"));
    QVERIFY2(made.ok, qPrintable(made.text));
    // Compares the text alone; ids and pictures follow in the loop. It also has to come first:
    // equal summaries mean equal counts and order, which lets the loop use the same indexes in
    // both lists.
    QCOMPARE(storedSummary(_store->folder(QStringLiteral("My words")) + QStringLiteral("/catalogue.json")),
             storedSummary(builtinCatalogue));

    const QList<Category> builtin = catalogue::parseCategories(QString::fromUtf8(builtinBefore));
    const QList<Category> copy = catalogue::parseCategories(
        QString::fromUtf8(_stored(QStringLiteral("My words"), QStringLiteral("catalogue.json"))));
    for (int c = 0; c < builtin.size(); ++c) {
        for (int s = 0; s < builtin.at(c).imageIds.size(); ++s) {
            const QString from = builtinRoot + u'/' + catalogue::picturePath(builtin.at(c).imageIds.at(s));
            const QString id = catalogue::textForm(copy.at(c).imageIds.at(s).value(QStringLiteral("id")));
            // Each id is compared with that of the same symbol in the built-in vocabulary, and the
            // picture is then looked up under the new id.
            QVERIFY(id != catalogue::textForm(builtin.at(c).imageIds.at(s).value(QStringLiteral("id"))));
            QFile a(from);
            QVERIFY(a.open(QIODevice::ReadOnly));
            // Whole files are compared, so a picture that was scaled or encoded again on the way
            // would fail even if it looked the same.
            QCOMPARE(
                _stored(QStringLiteral("My words"), QStringLiteral("symbols/") + id + QStringLiteral(".png")),
                a.readAll());
        }
    }
    const auto record =
        VocabularyRecord::fromJson(_stored(QStringLiteral("My words"), QStringLiteral("vocabulary.json")));
    QVERIFY(record);
    QCOMPARE(record->source, QStringLiteral("a copy of the built-in english vocabulary"));
    QCOMPARE(record->language, QStringLiteral("english"));
    // The number of symbols in the built-in english catalogue. Adding or removing symbols there
    // means changing it here.
    QCOMPARE(record->symbols, 178);
    QVERIFY(record->licence.contains(QLatin1String("CC BY-SA")));
    QFile after(builtinCatalogue);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), builtinBefore);
    // A copy of a personal one is as whole.
    QVERIFY(_service->copy(QStringLiteral("My words"), {}, QStringLiteral("Second")).ok);
    QCOMPARE(storedSummary(_store->folder(QStringLiteral("Second")) + QStringLiteral("/catalogue.json")),
             storedSummary(builtinCatalogue));
}

void TestVocabularyEdit::aCopyNeverReplacesAVocabulary_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("why");
    QTest::newRow("taken") << QStringLiteral("Home") << QStringLiteral("already a vocabulary named “Home”");
    QTest::newRow("builtin") << QStringLiteral("builtin") << QStringLiteral("cannot name a vocabulary");
    // As a folder name this would lead out of the root of the store, so it has to be refused
    // before any path is built from it.
    QTest::newRow("a path") << QStringLiteral("../Home") << QStringLiteral("cannot name a vocabulary");
}

void TestVocabularyEdit::aCopyNeverReplacesAVocabulary()
{
    QFETCH(QString, name);
    QFETCH(QString, why);
    QVERIFY(_service->copy({}, QStringLiteral("tamil"), QStringLiteral("Home")).ok);
    // Home is made from the tamil vocabulary and the refused copy is an english one, so a copy
    // that replaced it after all would show up in these bytes.
    const QByteArray before = _stored(QStringLiteral("Home"), QStringLiteral("catalogue.json"));
    const VocabularyService::Outcome refused = _service->copy({}, QStringLiteral("english"), name);
    QVERIFY(!refused.ok);
    QVERIFY2(refused.text.contains(why), qPrintable(refused.text));
    QCOMPARE(_stored(QStringLiteral("Home"), QStringLiteral("catalogue.json")), before);
    // Home is still the single vocabulary, so the refused copy created nothing under its own name
    // either.
    QCOMPARE(_store->list().size(), 1);
}

// Pictures kept keep their ids (the app knows pictures by their path); every new picture and card
// gets an id no other picture has, and shows what was chosen.
void TestVocabularyEdit::savingKeepsIdsUniqueAndPicturesRight()
{
    QVERIFY(_service->copy({}, QStringLiteral("english"), QStringLiteral("Mine")).ok);
    QString error;
    auto draft = _service->open(QStringLiteral("Mine"), error);
    QVERIFY2(draft, qPrintable(error));
    // Symbol 0, 1 gets a new label later but keeps its picture, while symbol 0, 0 gets a new
    // picture. The first id must therefore survive the save and the second must not.
    const QString keptId = draft->symbol(0, 1).id;
    const QString changedId = draft->symbol(0, 0).id;
    QVERIFY(draft->setPicture(0, 0, test::pngBytes(40, Qt::blue)).isEmpty());
    QVERIFY(draft->addSymbol(1, QStringLiteral("Grandma Rosa")).isEmpty());
    QVERIFY(draft->addSymbol(1, QStringLiteral("grandpa")).isEmpty());
    QVERIFY(
        draft->setPicture(1, draft->category(1).symbols.size() - 1, test::pngBytes(30, Qt::green)).isEmpty());
    QVERIFY(draft->setLabel(0, 1, QStringLiteral("NO!")).isEmpty());
    QVERIFY(_service->save(*draft, false).ok());

    // Opened afresh, so the checks below see what was written to disk and not what the draft still
    // holds in memory.
    auto saved = _service->open(QStringLiteral("Mine"), error);
    QVERIFY(saved);
    QVERIFY(!saved->isDirty());
    QCOMPARE(saved->symbol(0, 1).id, keptId);
    QCOMPARE(saved->symbol(0, 1).label, QStringLiteral("NO!"));
    // A new picture under the old id would have the old path, and whatever knows pictures by path
    // could not tell that it changed.
    QVERIFY(saved->symbol(0, 0).id != changedId);
    QSet<QString> ids;
    int symbols = 0;
    for (const auto &category : saved->categories()) {
        for (const auto &symbol : category.symbols) {
            ids.insert(symbol.id);
            ++symbols;
            QVERIFY2(QFile::exists(saved->picturePath(symbol)), qPrintable(symbol.words));
        }
    }
    // A set drops duplicates, so its size equals the number of symbols just when no two of them
    // share an id.
    QCOMPARE(ids.size(), symbols); // the built-in has no two symbols sharing a picture
    // The category ends with Grandma Rosa and then grandpa, in the order they were added, so the
    // last symbol has the green picture and the one before it has the card.
    const auto &added = saved->category(1).symbols;
    QCOMPARE(QImage(saved->picturePath(saved->symbol(0, 0))).pixelColor(5, 5), QColor(Qt::blue));
    QCOMPARE(QImage(saved->picturePath(added.last())).pixelColor(5, 5), QColor(Qt::green));
    // The card of a symbol without a picture is the plain card with its label, as imports draw.
    QCOMPARE(QImage(saved->picturePath(added.at(added.size() - 2))),
             QImage::fromData(_service->card(QStringLiteral("Grandma Rosa"))));
}

// A picture file gone from the vocabulary (removed by hand, or by another save forced over) makes
// the plain card, as imports draw it, never an empty or broken symbol.
void TestVocabularyEdit::aPictureMissingFromTheStoreBecomesTheCard()
{
    QVERIFY(_service->copy({}, QStringLiteral("english"), QStringLiteral("Mine")).ok);
    QString error;
    auto draft = _service->open(QStringLiteral("Mine"), error);
    QVERIFY(draft);
    // The file goes after the draft was opened, so the draft still takes the picture for a stored
    // one and the save has to discover that it is missing.
    QVERIFY(QFile::remove(draft->picturePath(draft->symbol(1, 2))));
    // The change is made to another symbol, so nothing in the draft points at the one whose
    // picture is gone.
    QVERIFY(draft->setWords(0, 0, QStringLiteral("yes!")).isEmpty());
    QVERIFY(_service->save(*draft, false).ok());
    auto saved = _service->open(QStringLiteral("Mine"), error);
    QVERIFY(saved);
    QCOMPARE(QImage(saved->picturePath(saved->symbol(1, 2))),
             QImage::fromData(_service->card(saved->symbol(1, 2).words)));
    // The neighbour still counts as having a stored picture, so the loss of one file does not turn
    // other symbols into cards.
    QCOMPARE(saved->symbol(1, 3).picture, VocabularyDraft::Picture::Stored);
}

// The save goes through the store's work folder and swap: stopped at any step (a failure while
// writing, a kill between the two moves of a swap) the vocabulary as it was is there, whole.
void TestVocabularyEdit::aSaveThatFailsOrIsKilledLeavesTheOldWhole_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("the new pictures exceed what may be written") << 0;
    QTest::newRow("the catalogue exceeds what the app reads") << 1;
    QTest::newRow("killed between the moves of the swap") << 2;
    QTest::newRow("the swap is done in one step") << 3;
}

void TestVocabularyEdit::aSaveThatFailsOrIsKilledLeavesTheOldWhole()
{
    QFETCH(int, how);
    QVERIFY(_service->copy({}, QStringLiteral("english"), QStringLiteral("Mine")).ok);
    const QString folder = _store->folder(QStringLiteral("Mine"));
    const QString oldWords = storedSummary(folder + QStringLiteral("/catalogue.json"));
    QString error;
    // Opened through draftstore and not through the service, because the save below needs its own
    // limits and swap steps.
    auto draft = draftstore::open(*_store, builtinRoot, QStringLiteral("Mine"), {}, error);
    QVERIFY(draft);
    // The draft adds a symbol and drops a category, so a partly written result would differ from
    // the old words. The symbol has no picture, which makes the save draw a card and gives the
    // first row something to write.
    QVERIFY(draft->addSymbol(0, QStringLiteral("new")).isEmpty());
    QVERIFY(draft->removeCategory(2).isEmpty());

    ImportLimits limits;
    SwapSteps steps;
    if (how == 0)
        limits.maxWrittenBytes = 1; // the new symbol's card is more
    // Fewer bytes than the catalogue of the remaining symbols takes, so the save has to stop
    // before the old folder is touched.
    if (how == 1)
        limits.maxCatalogueBytes = 1000;
    if (how >= 2)
        steps.exchange = false;
    if (how == 2)
        steps.betweenMoves = [] { throw Killed{}; };
    // When the hook throws, save() does not return and this keeps its initial value. The check for
    // Failed further down then holds because a new Result starts out as failed.
    draftstore::Result result;
    try {
        result = draftstore::save(*_store, *draft, QStringLiteral("Mine"), draftstore::Mode::Replace,
                                  draft->record(), limits, steps);
    } catch (const Killed &) {
        QCOMPARE(_store->list().size(), 0); // the name has no folder until the next start
        // A second store on the same root plays the next start of the app. Its recover() reports
        // one vocabulary put back, and the checks after the catch then find the old one in place.
        QCOMPARE(VocabularyStore(_store->root()).recover().size(), 1);
    }
    if (how == 3) {
        QVERIFY2(result.status == draftstore::Result::Status::Saved, qPrintable(result.error));
        QCOMPARE(storedSummary(folder + QStringLiteral("/catalogue.json")), summary(*draft));
        // The revision that the save reports must be the one computed from the folder; otherwise
        // the next save would take the user's own work for somebody else's change.
        QCOMPARE(draftstore::revision(folder), result.revision);
        return;
    }
    QVERIFY(result.status == draftstore::Result::Status::Failed);
    QCOMPARE(storedSummary(folder + QStringLiteral("/catalogue.json")), oldWords);
    auto reopened = draftstore::open(*_store, builtinRoot, QStringLiteral("Mine"), {}, error);
    QVERIFY(reopened);
    // The draft keeps the revision it was opened with, so an equal revision after reopening shows
    // that the stored vocabulary did not change.
    QCOMPARE(reopened->revision(), draft->revision());
    // Words alone would not show a lost picture, so the file behind each symbol is checked to be
    // readable as an image.
    for (const auto &category : reopened->categories()) {
        for (const auto &symbol : category.symbols)
            QVERIFY(QImageReader(reopened->picturePath(symbol)).canRead());
    }
    // Nothing half-made is left beside it.
    QCOMPARE(QDir(_store->root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Mine")});
}

// Two windows, or a window and the command-line tool: the later save is told the vocabulary
// changed since it was opened and changes nothing until told to overwrite.
void TestVocabularyEdit::twoWritersNeverLoseWorkSilently()
{
    QVERIFY(_service->copy({}, QStringLiteral("english"), QStringLiteral("Mine")).ok);
    QString error;
    // Both drafts are opened before either is saved, so they start from the same stored state, and
    // the first save makes the second draft out of date.
    auto first = _service->open(QStringLiteral("Mine"), error);
    auto second = _service->open(QStringLiteral("Mine"), error);
    QVERIFY(first && second);
    QVERIFY(first->renameCategory(0, QStringLiteral("first's")).isEmpty());
    QVERIFY(second->renameCategory(1, QStringLiteral("second's")).isEmpty());
    QVERIFY(_service->save(*first, false).ok());
    const QByteArray firstSaved = _stored(QStringLiteral("Mine"), QStringLiteral("catalogue.json"));

    const VocabularyService::Saved refused = _service->save(*second, false);
    QCOMPARE(refused.result, VocabularyService::Saved::Result::ChangedSinceOpened);
    QVERIFY2(refused.text.contains(QLatin1String("changed since it was opened")), qPrintable(refused.text));
    QCOMPARE(_stored(QStringLiteral("Mine"), QStringLiteral("catalogue.json")), firstSaved);
    // The same draft is saved without being opened again: the refusal left it usable, and the
    // second argument tells the service to overwrite.
    QVERIFY(_service->save(*second, true).ok());
    QVERIFY(storedSummary(_store->folder(QStringLiteral("Mine")) + QStringLiteral("/catalogue.json"))
                .contains(QLatin1String("second's")));

    // An import over it, or its removal, is a change as well.
    auto third = _service->open(QStringLiteral("Mine"), error);
    QVERIFY(third);
    QVERIFY(_service->remove(QStringLiteral("Mine")).ok);
    // This draft was not edited at all, yet its save is refused, because the vocabulary it was
    // opened from is gone. The refused save must not bring the folder back either.
    QCOMPARE(_service->save(*third, false).result, VocabularyService::Saved::Result::ChangedSinceOpened);
    QVERIFY(!_store->contains(QStringLiteral("Mine")));
}

// Copy the built-in one, change it, save, export it: an Open Board reader that is not ours loads
// the file, and importing it back gives the same words and pictures.
void TestVocabularyEdit::roundTripThroughAnOpenBoardReader()
{
    QVERIFY(_service->copy({}, QStringLiteral("english"), QStringLiteral("Ours")).ok);
    QString error;
    auto draft = _service->open(QStringLiteral("Ours"), error);
    QVERIFY(draft);
    QVERIFY(draft->addCategory(QStringLiteral("Family")).isEmpty());
    // A new category comes last, so its index is one less than the count. This holds until the
    // move to place 0 below; after that the old index names another category.
    const int family = int(draft->categories().size()) - 1;
    QVERIFY(draft->addSymbol(family, QStringLiteral("Grandma Rosa")).isEmpty());
    QVERIFY(draft->setPicture(family, 0, test::pngBytes(64, Qt::magenta)).isEmpty());
    // Made before the move, so 0, 0 is still the first symbol of the built-in order. After the
    // move that symbol is at 1, 0, and Grandma Rosa is at 0, 0, as the last check expects.
    QVERIFY(draft->setWords(0, 0, QStringLiteral("yes please")).isEmpty());
    QVERIFY(draft->moveCategory(family, 0).isEmpty());
    QVERIFY(_service->save(*draft, false).ok());
    const QString catalogueFile = _store->folder(QStringLiteral("Ours")) + QStringLiteral("/catalogue.json");

    const QString obz = _dir->filePath(QStringLiteral("ours.obz"));
    const VocabularyService::Outcome exported =
        _service->exportFile(QStringLiteral("Ours"), QStringLiteral("english"), obz);
    QVERIFY2(exported.ok, qPrintable(exported.text));

    // The reader tests/obf pins, where the test set-up installed it.
    QFile package(QStringLiteral(ORVANEL_TEST_DIR "/obf/package.json")),
        lock(QStringLiteral(ORVANEL_TEST_DIR "/obf/package-lock.json"));
    QVERIFY(package.open(QIODevice::ReadOnly) && lock.open(QIODevice::ReadOnly));
    // The reader's folder is named after the first 12 hex digits of the SHA-256 of both package
    // files, package.json first. Whatever installs it has to use the same order and length, or the
    // folder is not found and the test is skipped.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(package.readAll() + lock.readAll(), QCryptographicHash::Sha256)
            .toHex()
            .left(12));
    const QString cache = qEnvironmentVariableIsSet("XDG_CACHE_HOME")
                              ? qEnvironmentVariable("XDG_CACHE_HOME")
                              : QDir::homePath() + QStringLiteral("/.cache");
    const QString installed =
        cache + QStringLiteral("/orvanel/obf-reader-") + hash + QStringLiteral("/node_modules");
    // Reached after the export has been checked, so a system without the reader still tests that
    // much. The import back and the comparison of pictures are skipped with it.
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty() || !QFileInfo::exists(installed))
        QSKIP("the Open Board reader of tests/obf is not installed");
    const QString reader = _dir->filePath(QStringLiteral("reader"));
    QVERIFY(QDir().mkpath(reader));
    // Node looks for packages in a node_modules folder beside the script or above it. The link
    // provides one in the temporary folder and leaves the source tree alone.
    QVERIFY(QFile::link(installed, reader + QStringLiteral("/node_modules")));
    // Copied and not linked, because Node resolves a linked script to its real path and would look
    // for packages there.
    QVERIFY(QFile::copy(QStringLiteral(ORVANEL_TEST_DIR "/obf/read_obz.js"),
                        reader + QStringLiteral("/read_obz.js")));
    QProcess node;
    // Errors and normal output arrive in one stream, so the message of a failed check below holds
    // all that the reader said.
    node.setProcessChannelMode(QProcess::MergedChannels);
    node.start(QStringLiteral("node"), {reader + QStringLiteral("/read_obz.js"), obz, catalogueFile});
    // Waits up to two minutes, and gives false as well when node could not be started.
    QVERIFY(node.waitForFinished(120000));
    QVERIFY2(node.exitCode() == 0, node.readAll().constData());

    const ImportResult back =
        VocabularyImporter(*_store).import(obz, QStringLiteral("Back"), QStringLiteral("english"));
    QVERIFY2(back.ok(), qPrintable(back.error));
    QCOMPARE(storedSummary(_store->folder(QStringLiteral("Back")) + QStringLiteral("/catalogue.json")),
             storedSummary(catalogueFile));
    auto ours = _service->open(QStringLiteral("Ours"), error);
    auto imported = _service->open(QStringLiteral("Back"), error);
    QVERIFY(ours && imported);
    for (int c = 0; c < ours->categories().size(); ++c) {
        for (int s = 0; s < ours->category(c).symbols.size(); ++s) {
            // Compares the size and the middle pixel and not the bytes, so a picture may be
            // encoded differently after the round trip. Equal summaries above make the same
            // indexes valid in both vocabularies.
            const QImage a(ours->picturePath(ours->symbol(c, s))),
                b(imported->picturePath(imported->symbol(c, s)));
            QCOMPARE(b.size(), a.size());
            QCOMPARE(b.pixelColor(a.width() / 2, a.height() / 2),
                     a.pixelColor(a.width() / 2, a.height() / 2));
        }
    }
    QCOMPARE(imported->symbol(0, 0).words, QStringLiteral("Grandma Rosa"));
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included here, after the class.
ORVANEL_TEST_MAIN(TestVocabularyEdit)
#include "tst_vocabularyedit.moc"
