/*
 * Writes a vocabulary named "Mine" into a temporary store, lays a VocabularyAssetBundle over it
 * with an in-memory bundle as the built-in one, and checks both what is served and what the
 * recording console was told. One test loads a picture through PictureCache; the other reads the
 * catalogue straight from the bundle. Each data row builds its own store, bundles and console, so
 * no state passes between rows.
 */
#include "fakeassetbundle.h"
#include "fileassetbundle.h"
#include "picturecache.h"
#include "preferences.h"
#include "recordingconsole.h"
#include "setup.h"
#include "testmain.h"
#include "testpictures.h"
#include "vocabularyassetbundle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace orvanel;

// A personal vocabulary's files are served under the same limits, and refused with the same
// lines, as the app's own.
class TestVocabularyAssetBundle : public QObject
{
    Q_OBJECT
private slots:
    void aPictureTooLargeIsSaid_data();
    void aPictureTooLargeIsSaid();
    void aBrokenCatalogueShowsTheBuiltInOne_data();
    void aBrokenCatalogueShowsTheBuiltInOne();
};

namespace {
// The vocabulary "Mine" in the store `store`, with this catalogue.
void makeVocabulary(const QTemporaryDir &store, const QByteArray &catalogue)
{
    // Creates "Mine" along with "symbols", so the catalogue below has a directory to be opened in.
    QVERIFY(QDir().mkpath(store.filePath(QStringLiteral("Mine/symbols"))));
    QFile file(store.filePath(QStringLiteral("Mine/catalogue.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(catalogue);
}
} // namespace

void TestVocabularyAssetBundle::aPictureTooLargeIsSaid_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("shown");
    // One byte past the limit is the smallest size the test's own `size > BinarySizeLimit` check
    // counts as too large.
    QTest::newRow("over the limit") << FileAssetBundle::BinarySizeLimit + 1 << false;
    // Not a size: a negative value tells the test to write a real PNG instead of resizing the
    // file.
    QTest::newRow("a real picture") << qint64(-1) << true;
}

void TestVocabularyAssetBundle::aPictureTooLargeIsSaid()
{
    QFETCH(qint64, size);
    QFETCH(bool, shown);
    QTemporaryDir store;
    // Well formed but without categories: the real-picture row demands a console with no lines at
    // all.
    makeVocabulary(store, R"({"categories":[]})");
    QFile picture(store.filePath(QStringLiteral("Mine/symbols/big.png")));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    if (size < 0)
        picture.write(test::pngBytes(40));
    else
        QVERIFY(picture.resize(size)); // sparse: costs no disk
    // Closing flushes the buffered PNG bytes to disk before the picture cache reads the file.
    picture.close();

    test::FakeAssetBundle builtin;
    Setup setup;
    setup.englishVocabulary = QStringLiteral("Mine");
    Preferences preferences;
    test::RecordingConsole console;
    VocabularyAssetBundle assets(builtin, store.path(), setup, preferences, console);
    PictureCache pictures(assets, console);
    // The app's own asset path is asked for, while the file lies under "Mine/symbols". The
    // built-in bundle is empty, so a picture that is not null can only come from the store.
    QCOMPARE(!pictures.picture(QStringLiteral("lib/assets/symbols/big.png"), {32, 32}).isNull(), shown);
    const QStringList said = console.linesStartingWith(QStringLiteral("Error loading picture: Asset too large: "));
    if (size > FileAssetBundle::BinarySizeLimit) {
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(QLatin1String("big.png")), qPrintable(said.first()));
    } else {
        QVERIFY2(console.lines.isEmpty(), qPrintable(console.lines.join(u'\n')));
    }
}

// A chosen vocabulary whose catalogue cannot make boards (a power cut in the middle of writing it,
// a hand edit) is one line, and the person gets the built-in words rather than empty boards.
void TestVocabularyAssetBundle::aBrokenCatalogueShowsTheBuiltInOne_data()
{
    QTest::addColumn<QByteArray>("catalogue");
    QTest::addColumn<QString>("said");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("broken");
    QTest::newRow("cut short") << QByteArray(R"({"categories":[{"name":"Fo)") << QStringLiteral("broken");
    QTest::newRow("wrong shape") << QByteArray(R"({"categories":[{"name":7,"imageIds":[]}]})")
                                 << QStringLiteral("broken");
    // An empty `said` means no complaint is expected and the vocabulary's own catalogue must be
    // served.
    QTest::newRow("whole") << QByteArray(R"({"categories":[{"name":"Mine","imageIds":[]}]})") << QString();
}

void TestVocabularyAssetBundle::aBrokenCatalogueShowsTheBuiltInOne()
{
    QFETCH(QByteArray, catalogue);
    QFETCH(QString, said);
    QTemporaryDir store;
    makeVocabulary(store, catalogue);

    test::FakeAssetBundle builtin;
    const QString path = QStringLiteral("lib/assets/english_category.json");
    const QByteArray builtIn = R"({"categories":[{"name":"Built in","imageIds":[]}]})";
    // The two catalogues differ in their category name, so comparing bytes tells which one was
    // served.
    builtin.put(path, builtIn);
    Setup setup;
    setup.englishVocabulary = QStringLiteral("Mine");
    Preferences preferences;
    test::RecordingConsole console;
    VocabularyAssetBundle assets(builtin, store.path(), setup, preferences, console);
    // The second read shows that the answer stays the same, and gives the count below a chance to
    // catch a repeated line. A read with no answer becomes "(none)", which matches neither
    // catalogue.
    for (int read = 0; read < 2; ++read)
        QCOMPARE(assets.readBytes(path).value_or("(none)"), said.isEmpty() ? catalogue : builtIn);
    const QStringList lines = console.linesStartingWith(QStringLiteral("Vocabulary \"Mine\" chosen for english"));
    if (said.isEmpty()) {
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join(u'\n')));
    } else {
        QCOMPARE(lines.size(), 1); // once, not at every read
        QVERIFY2(lines.first().contains(said) && lines.first().endsWith(QLatin1String("the built-in one is shown")),
                 qPrintable(lines.first()));
    }
}

ORVANEL_TEST_MAIN(TestVocabularyAssetBundle)
#include "tst_vocabularyassetbundle.moc"
