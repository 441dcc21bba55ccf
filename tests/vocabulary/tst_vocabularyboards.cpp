#include "aboutus.h"
#include "categoryselection.h"
#include "categoryspecific.h"
#include "creditstab.h"
#include "harness.h"
#include "picturecache.h"
#include "testmain.h"
#include "testpictures.h"
#include "vocabularyassetbundle.h"
#include "vocabularyimporter.h"
#include "vocabularystore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace orvanel;
using namespace orvanel::test;

// The boards with an imported vocabulary chosen: read through the vocabulary's own confined
// bundle, and the built-in one untouched when none is chosen.
class TestVocabularyBoards : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void theBoardsShowAndSpeakTheChosenVocabulary();
    void routing_data();
    void routing();
    void aMissingVocabularyShowsTheBuiltInOne();
    void theAboutPageCreditsTheImportedBoards();
    void aVocabularyChangedWhileTheAppRunsShowsOnTheNextBoard_data();
    void aVocabularyChangedWhileTheAppRunsShowsOnTheNextBoard();

private:
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<VocabularyStore> _store;
    QByteArray _english;
};

namespace {
QWidget *child(QWidget *top, const QString &name)
{
    auto *w = top->findChild<QWidget *>(name);
    if (!w)
        qFatal("no widget %s", qPrintable(name));
    return w;
}
} // namespace

void TestVocabularyBoards::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    _store = std::make_unique<VocabularyStore>(_dir->path());
    const ImportResult imported = VocabularyImporter(*_store).import(
        QStringLiteral(ORVANEL_TEST_DIR "/fixtures/boards/lots_of_stuff.obz"), QStringLiteral("Home words"),
        {});
    QVERIFY2(imported.ok(), qPrintable(imported.error));
    QFile f(QStringLiteral(ORVANEL_DATA_DIR "/lib/assets/english_category.json"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    _english = f.readAll();
}

void TestVocabularyBoards::theBoardsShowAndSpeakTheChosenVocabulary()
{
    Harness h;
    h.assets.put(QStringLiteral("lib/assets/english_category.json"), _english);
    h.setup.englishVocabulary = QStringLiteral("Home words");
    h.speech.autoAnswer = true;
    VocabularyAssetBundle assets(h.assets, _dir->path(), h.setup, h.preferences, h.console);
    const AppContext context{h.clock,     h.console,     assets,  h.speech, h.audio,
                             h.urlOpener, h.preferences, h.setup, nullptr};
    QuilletApp app(context);
    app.resize(1280, 800);
    app.show();
    Harness::settle();

    Harness::tap(child(app.navigator().top(), QStringLiteral("homeButton0")));
    auto *board = qobject_cast<CategorySelection *>(app.navigator().top());
    QVERIFY(board);
    // The vocabulary's bundle reads on a thread of its own.
    // The root's boards, then the two it does not link.
    QTRY_COMPARE(board->categories().size(), 5);
    QCOMPARE(board->categories().at(1).name, QStringLiteral("feelings"));
    QVERIFY(h.assets.textReads.isEmpty());

    Harness::tap(child(board, QStringLiteral("categoryCard1")));
    h.advance(std::chrono::seconds(1));
    auto *symbols = qobject_cast<CategorySpecific *>(app.navigator().top());
    QVERIFY(symbols);
    QTRY_COMPARE(symbols->symbolCount(), 3);
    Harness::tap(child(symbols, QStringLiteral("symbolCard2")));
    h.speech.answerAll();
    // The tap takes whichever card is lit: one of the board's words, spoken.
    const QStringList spoken = h.speech.calls.filter(QStringLiteral("speak "));
    QCOMPARE(spoken.size(), 1);
    QVERIFY2((QStringList{"speak happy", "speak sad", "speak strong feelings"}.contains(spoken.first())),
             qPrintable(spoken.first()));
    QVERIFY(h.console.linesStartingWith(QStringLiteral("Error")).isEmpty());
}

// Path asked for, language shown, vocabulary chosen for English -> where it is read from ("" for
// the app's own bundle, else a path inside the vocabulary's folder, "none" for refused).
void TestVocabularyBoards::routing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no choice: the catalogue is the built-in one") << "lib/assets/english_category.json"
                                                                  << "english"
                                                                  << ""
                                                                  << "";
    QTest::newRow("no choice: pictures are the built-in ones") << "lib/assets/symbols/apple.png"
                                                               << "english"
                                                               << ""
                                                               << "";
    QTest::newRow("chosen: the catalogue") << "lib/assets/english_category.json"
                                           << "english"
                                           << "Home words"
                                           << "catalogue.json";
    QTest::newRow("chosen: a picture") << "lib/assets/symbols/1.png"
                                       << "english"
                                       << "Home words"
                                       << "symbols/1.png";
    QTest::newRow("chosen: a picture that is not there is not taken from the built-in set")
        << "lib/assets/symbols/apple.png"
        << "english"
        << "Home words"
        << "none";
    QTest::newRow("chosen: no way out of the vocabulary's folder")
        << "lib/assets/symbols/../../../outside.png"
        << "english"
        << "Home words"
        << "none";
    QTest::newRow("chosen: the background stays the app's") << "./lib/assets/test.jpg"
                                                            << "english"
                                                            << "Home words"
                                                            << "";
    QTest::newRow("chosen for English, Tamil shown: the built-in Tamil") << "lib/assets/tamil_category.json"
                                                                         << "tamil"
                                                                         << "Home words"
                                                                         << "";
    QTest::newRow("chosen for English, Tamil shown: built-in pictures") << "lib/assets/symbols/apple.png"
                                                                        << "tamil"
                                                                        << "Home words"
                                                                        << "";
    QTest::newRow("chosen: the record of its import") << vocabulary::recordPath("english") << "english"
                                                      << "Home words"
                                                      << "vocabulary.json";
    QTest::newRow("no choice: no record, whatever the app's bundle holds")
        << vocabulary::recordPath("english") << "english"
        << ""
        << "none";
}

void TestVocabularyBoards::routing()
{
    QFETCH(QString, path);
    QFETCH(QString, language);
    QFETCH(QString, chosen);
    QFETCH(QString, expected);

    // A picture the test can find by name in the vocabulary's folder.
    QFile picture(_store->folder(QStringLiteral("Home words")) + QStringLiteral("/symbols/1.png"));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.write("png");
    picture.close();
    QFile outside(_dir->path() + QStringLiteral("/outside.png"));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.close();

    Harness h;
    h.assets.put(path, "built-in");
    h.setup.englishVocabulary = chosen;
    h.preferences.contentLanguage = language;
    VocabularyAssetBundle assets(h.assets, _dir->path(), h.setup, h.preferences, h.console);
    const auto resolved = assets.resolve(path);
    if (expected == "none") {
        QVERIFY(!resolved);
        QVERIFY(!assets.readBytes(path));
    } else if (expected.isEmpty()) {
        QCOMPARE(assets.readBytes(path), std::optional<QByteArray>("built-in"));
    } else {
        QVERIFY(resolved);
        QCOMPARE(
            *resolved,
            QFileInfo(_store->folder(QStringLiteral("Home words")) + u'/' + expected).canonicalFilePath());
    }
}

void TestVocabularyBoards::aMissingVocabularyShowsTheBuiltInOne()
{
    Harness h;
    h.assets.put(QStringLiteral("lib/assets/english_category.json"), "built-in");
    h.setup.englishVocabulary = QStringLiteral("Removed");
    VocabularyAssetBundle assets(h.assets, _dir->path(), h.setup, h.preferences, h.console);
    QCOMPARE(assets.readBytes(QStringLiteral("lib/assets/english_category.json")),
             std::optional<QByteArray>("built-in"));
    QCOMPARE(assets.readBytes(QStringLiteral("lib/assets/english_category.json")),
             std::optional<QByteArray>("built-in"));
    QCOMPARE(h.console.lines.size(), 1);
    QVERIFY(h.console.lines.first().startsWith(
        QStringLiteral("Vocabulary \"Removed\" chosen for english is not in")));
}

// The licence and author the imported boards carry reach the about page through the chosen
// vocabulary's record.
void TestVocabularyBoards::theAboutPageCreditsTheImportedBoards()
{
    Harness h;
    h.setup.englishVocabulary = QStringLiteral("Home words");
    VocabularyAssetBundle assets(h.assets, _dir->path(), h.setup, h.preferences, h.console);
    const AppContext context{h.clock,     h.console,     assets,  h.speech, h.audio,
                             h.urlOpener, h.preferences, h.setup, nullptr};
    QuilletApp app(context);
    app.show();
    Harness::settle();
    Harness::tap(child(app.navigator().top(), QStringLiteral("aboutButton")));
    auto *about = qobject_cast<AboutUs *>(app.navigator().top());
    QVERIFY(about);
    const QString credited = child(about->creditsTab(), QStringLiteral("vocabularyCredit"))->accessibleName();
    for (const char *part : {"\u201cHome words\u201d", "From the file: lots_of_stuff.obz", "Licence: CC-By",
                             "Author: Brian Whitmer"})
        QVERIFY2(credited.contains(QString::fromUtf8(part)), qPrintable(credited));
}

namespace {
// Puts the vocabulary "Mine" in the store through its swap, as an import or a save does: one
// category per name given, each holding the symbol "1" (whose picture has the colour given) and,
// with `words`, more symbols.
void install(const VocabularyStore &store, const QStringList &categories, const QStringList &words,
             QColor colour)
{
    QString error;
    const auto work = store.workFolder(error);
    QVERIFY2(work, qPrintable(error));
    QVERIFY(QDir().mkpath(work->filePath(QStringLiteral("symbols"))));
    QByteArray symbols = R"({"id":"1","text":["one"]})";
    for (qsizetype i = 0; i < words.size(); ++i)
        symbols += QStringLiteral(R"(,{"id":"%1","text":["%2"]})").arg(i + 2).arg(words.at(i)).toUtf8();
    QByteArray catalogue = R"({"categories":[)";
    for (qsizetype i = 0; i < categories.size(); ++i)
        catalogue += (i ? "," : "") +
                     QStringLiteral(R"({"name":"%1","imageIds":[)").arg(categories.at(i)).toUtf8() + symbols +
                     "]}";
    catalogue += "]}";
    QFile file(work->filePath(QStringLiteral("catalogue.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(catalogue);
    file.close();
    QFile picture(work->filePath(QStringLiteral("symbols/1.png")));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.write(test::pngBytes(40, colour));
    picture.close();
    QVERIFY2(store.install(*work, QStringLiteral("Mine"), error), qPrintable(error));
}
} // namespace

// Whether the change reaches the app through the folder's watcher before the next board is shown,
// or is found only when that board asks.
void TestVocabularyBoards::aVocabularyChangedWhileTheAppRunsShowsOnTheNextBoard_data()
{
    QTest::addColumn<bool>("watched");
    QTest::newRow("the watcher saw it") << true;
    QTest::newRow("found when the board asks") << false;
}

// Another window or the command-line tool replaces the vocabulary the boards show while the person
// is on its symbol board: that board stays as it is (nothing moves under the person), and the
// category board shown next and every board after show the new words and pictures, with the
// same app objects.
void TestVocabularyBoards::aVocabularyChangedWhileTheAppRunsShowsOnTheNextBoard()
{
    QFETCH(bool, watched);
    QTemporaryDir dir;
    const VocabularyStore store(dir.path());
    install(store, {QStringLiteral("Food")}, {}, Qt::red);

    Harness h;
    h.setup.englishVocabulary = QStringLiteral("Mine");
    VocabularyAssetBundle assets(h.assets, dir.path(), h.setup, h.preferences, h.console);
    const AppContext context{h.clock,     h.console,     assets,  h.speech, h.audio,
                             h.urlOpener, h.preferences, h.setup, nullptr};
    QuilletApp app(context);
    app.resize(1280, 800);
    app.show();
    Harness::settle();
    PictureCache &pictures = app.navigator().pictures();
    const QString picture = QStringLiteral("lib/assets/symbols/1.png");

    Harness::tap(child(app.navigator().top(), QStringLiteral("homeButton0")));
    auto *board = qobject_cast<CategorySelection *>(app.navigator().top());
    QVERIFY(board);
    QTRY_COMPARE(board->categories().size(), 1);
    Harness::tap(child(board, QStringLiteral("categoryCard0")));
    h.advance(std::chrono::seconds(1));
    auto *symbols = qobject_cast<CategorySpecific *>(app.navigator().top());
    QVERIFY(symbols);
    QTRY_COMPARE(symbols->symbolCount(), 1);
    QCOMPARE(pictures.picture(picture, {20, 20}).toImage().pixelColor(10, 10), QColor(Qt::red));

    install(store, {QStringLiteral("Food"), QStringLiteral("Drinks")}, {QStringLiteral("added")}, Qt::blue);
    if (watched) {
        // The notice of the folder's change comes through the event loop.
        QTRY_VERIFY(assets.generation() != 0 &&
                    pictures.picture(picture, {20, 20}).toImage().pixelColor(10, 10) == QColor(Qt::blue));
    }
    QCOMPARE(symbols->symbolCount(), 1);

    // Back on the category board, which reads its categories again.
    Harness::tap(child(symbols, QStringLiteral("backButton")));
    QCOMPARE(app.navigator().top(), board);
    QTRY_COMPARE(board->categories().size(), 2);
    QCOMPARE(pictures.picture(picture, {20, 20}).toImage().pixelColor(10, 10), QColor(Qt::blue));
    Harness::tap(child(board, QStringLiteral("categoryCard0")));
    h.advance(std::chrono::seconds(1));
    symbols = qobject_cast<CategorySpecific *>(app.navigator().top());
    QVERIFY(symbols);
    QTRY_COMPARE(symbols->symbolCount(), 2);
    QVERIFY(h.console.linesStartingWith(QStringLiteral("Error")).isEmpty());
    QVERIFY(h.console.linesStartingWith(QStringLiteral("Vocabulary")).isEmpty());
}

ORVANEL_TEST_MAIN(TestVocabularyBoards)
#include "tst_vocabularyboards.moc"
