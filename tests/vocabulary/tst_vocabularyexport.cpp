/*
 * Writes vocabularies out as .obz board sets and checks the result from several sides: by
 * importing it again and comparing words and pictures, by reading the archive's JSON without the
 * importer, and by provoking failures. Each test starts with a new temporary folder and a store
 * inside it, and the exported file is placed beside the store's folder. The built-in vocabulary is
 * read from the data directory, personal ones from the store. Helpers write catalogues and
 * pictures straight into a vocabulary's folder where a test needs contents that an import would
 * not give.
 */
#include "catalogue.h"
#include "importreport.h"
#include "testmain.h"
#include "vocabularyexporter.h"
#include "vocabularyimporter.h"
#include "vocabularystore.h"
#include "ziparchive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QTemporaryDir>

using namespace orvanel;

class TestVocabularyExport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void exportedAndImportedAgainIsTheSame_data();
    void exportedAndImportedAgainIsTheSame();
    void theBoardsFollowTheFormat();
    void failuresLeaveTheOldFile_data();
    void failuresLeaveTheOldFile();
    void unsafeOrMissingPicturesAreLeftOut();

private:
    // Puts test files directly in the temporary folder, so they disappear with it.
    [[nodiscard]] QString _path(const QString &name) const { return _dir->path() + u'/' + name; }

    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<VocabularyStore> _store;
};

namespace {

const QString builtinRoot = QStringLiteral(ORVANEL_DATA_DIR);

QList<Category> readCatalogue(const QString &path)
{
    // A file that cannot be opened gives an empty list. Two empty lists would compare equal, which
    // is why the round trip checks that the original is not empty.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return catalogue::parseCategories(QString::fromUtf8(f.readAll()));
}

// How far apart two pictures are: the mean difference of their channels, 0 to 255.
double difference(const QImage &a, const QImage &b)
{
    // Both pictures are brought to the same layout of four bytes per pixel, so that byte i means
    // the same channel in each, whatever format the PNG reader chose.
    const QImage x = a.convertToFormat(QImage::Format_RGBA8888);
    const QImage y = b.convertToFormat(QImage::Format_RGBA8888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        // Rows and columns are counted from the first picture, so the second must be at least as
        // large. The caller compares the sizes before it calls this.
        const uchar *p = x.constScanLine(row);
        const uchar *q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 4; ++i)
            sum += std::abs(int(p[i]) - int(q[i]));
    }
    // A 10 x 10 picture has 400 channel values, so a single one that is off by 200 gives 0.5.
    // Starting with a double keeps the product out of int arithmetic. Null pictures would give 0 /
    // 0, so the caller rules them out first.
    return sum / (double(x.width()) * x.height() * 4);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Drops the last part of the path and makes the folders that lead to it: "a/b/c.json" gives
    // "a/b". A vocabulary's folder can thus be made by writing a file into it.
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile f(path);
    // A failed check inside a helper marks the test as failed but returns from the helper alone;
    // the test goes on after the call.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Encodes in memory, so the same bytes can be put under any name the test needs.
QByteArray png(const QColor &colour, int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

void TestVocabularyExport::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    _store = std::make_unique<VocabularyStore>(_path(QStringLiteral("vocabularies")));
}

// The built-in vocabulary in both languages, and a personal one (imported from a sample set with
// placeholder cards, so its pictures are the importer's own): out as .obz, in again as a new
// vocabulary, and compared symbol by symbol with where it came from.
void TestVocabularyExport::exportedAndImportedAgainIsTheSame_data()
{
    QTest::addColumn<QString>("personal"); // a sample set to import first; empty: the built-in one
    QTest::addColumn<QString>("language");
    // Plain literals may stand in QString columns, as Qt Test turns a char pointer into a QString
    // when it is streamed into a row.
    QTest::newRow("built-in, English") << QString() << "english";
    QTest::newRow("built-in, Tamil") << QString() << "tamil";
    QTest::newRow("personal, from path_images.obz") << "path_images.obz" << "english";
}

void TestVocabularyExport::exportedAndImportedAgainIsTheSame()
{
    QFETCH(QString, personal);
    QFETCH(QString, language);

    QString name = vocabulary::builtin;
    QString originalCatalogue = builtinRoot + u'/' + catalogue::path(language);
    QString originalPictures = builtinRoot + QStringLiteral("/lib/assets/symbols/");
    // A personal vocabulary is imported first, and the paths then point at its folder in the
    // store. The comparison is so made with what the exporter read, not with the sample file,
    // whose pictures the importer may have changed.
    if (!personal.isEmpty()) {
        const ImportResult first =
            VocabularyImporter(*_store).import(QStringLiteral(ORVANEL_TEST_DIR "/fixtures/boards/") + personal, {}, language);
        QVERIFY2(first.ok(), qPrintable(first.error));
        name = first.name;
        originalCatalogue = _store->folder(name) + QStringLiteral("/catalogue.json");
        originalPictures = _store->folder(name) + QStringLiteral("/symbols/");
    }
    const QString file = _path(QStringLiteral("out.obz"));
    const ExportResult exported = VocabularyExporter(builtinRoot, *_store).write(name, language, file);
    QVERIFY2(exported.ok(), qPrintable(exported.error));
    // With a picture missing from the export, the second import would have to draw a card, and the
    // pixel comparison below would have nothing to hold on to.
    QCOMPARE(exported.withoutPicture, 0);

    const ImportResult again = VocabularyImporter(*_store).import(file, QStringLiteral("again"), {});
    QVERIFY2(again.ok(), qPrintable(again.error));
    QCOMPARE(again.record.language, language); // from the boards' locale
    // No placeholder means that every picture came out of the archive. Cards drawn by the first
    // import count as ordinary pictures by now.
    QCOMPARE(again.report.placeholders, 0);
    QCOMPARE(again.report.skipped.size(), 0);

    const QList<Category> before = readCatalogue(originalCatalogue);
    const QList<Category> after = readCatalogue(_store->folder(QStringLiteral("again")) + QStringLiteral("/catalogue.json"));
    QVERIFY(!before.isEmpty());
    QCOMPARE(after.size(), before.size());
    // The exporter's own count must match the original as well, not just the categories that came
    // back.
    QCOMPARE(exported.categories, before.size());
    for (qsizetype c = 0; c < before.size(); ++c) {
        const Category &was = before.at(c);
        const Category &is = after.at(c);
        QCOMPARE(is.name, was.name);
        QCOMPARE(is.imageIds.size(), was.imageIds.size());
        for (qsizetype s = 0; s < was.imageIds.size(); ++s) {
            QCOMPARE(catalogue::words(is.imageIds.at(s)), catalogue::words(was.imageIds.at(s)));
            // The ids are read from each side separately and not compared, since the second import
            // may number its symbols anew. They serve to find each side's picture file.
            const QString wasId = catalogue::textForm(was.imageIds.at(s).value("id"));
            const QString isId = catalogue::textForm(is.imageIds.at(s).value("id"));
            const QImage wasPicture(originalPictures + wasId + QStringLiteral(".png"));
            const QImage isPicture(_store->folder(QStringLiteral("again")) + QStringLiteral("/symbols/") + isId +
                                   QStringLiteral(".png"));
            // Null pictures and unequal sizes are ruled out before difference(), which relies on
            // both.
            QVERIFY2(!wasPicture.isNull() && !isPicture.isNull(), qPrintable(wasId));
            QCOMPARE(isPicture.size(), wasPicture.size());
            // The limit is a mean of less than one step out of 255, which leaves room for rounding
            // in a conversion but not for another picture.
            QVERIFY2(difference(wasPicture, isPicture) < 1.0, qPrintable(wasId));
        }
    }
}

// What another reader relies on: the manifest names every board and picture, each board's grid
// places its own buttons, pictures carry their size and type, and ours carry OpenMoji's licence.
void TestVocabularyExport::theBoardsFollowTheFormat()
{
    const QString file = _path(QStringLiteral("out.obz"));
    const ExportResult exported = VocabularyExporter(builtinRoot, *_store).write({}, QStringLiteral("english"), file);
    QVERIFY2(exported.ok(), qPrintable(exported.error));
    ImportLimits limits;
    ImportReport report;
    QString error;
    const auto zip = ZipArchive::open(file, limits, report, error);
    QVERIFY2(zip, qPrintable(error));
    // An entry that cannot be read gives an empty object, so a board missing from the archive
    // fails at its "format" check instead of being passed over.
    const auto object = [&](const QString &entry) {
        const auto bytes = zip->read(entry, limits.maxJsonBytes, error);
        return bytes ? QJsonDocument::fromJson(*bytes).object() : QJsonObject{};
    };
    const QJsonObject manifest = object(QStringLiteral("manifest.json"));
    QCOMPARE(manifest.value("format").toString(), QStringLiteral("open-board-0.1"));
    const QJsonObject boards = manifest.value("paths").toObject().value("boards").toObject();
    const QJsonObject images = manifest.value("paths").toObject().value("images").toObject();
    // One board more than there are categories: the root board, which leads to the others. Ten
    // categories make eleven boards.
    QCOMPARE(boards.size(), exported.categories + 1);
    QCOMPARE(images.size(), exported.pictures);
    QCOMPARE(boards.value("root").toString(), manifest.value("root").toString());
    // The manifest's paths are looked up among the archive's real entries, so a picture that is
    // listed but was not written is found out.
    for (const QJsonValue imagePath : images)
        QVERIFY2(zip->names().contains(imagePath.toString()), qPrintable(imagePath.toString()));
    int symbols = 0;
    for (auto it = boards.begin(); it != boards.end(); ++it) {
        const QJsonObject board = object(it.value().toString());
        QCOMPARE(board.value("format").toString(), QStringLiteral("open-board-0.1"));
        // The manifest's key and the id inside the board have to agree, as a reader may look a
        // board up by either.
        QCOMPARE(board.value("id").toString(), it.key());
        QCOMPARE(board.value("locale").toString(), QStringLiteral("en"));
        QCOMPARE(board.value("license").toObject().value("type").toString(), QStringLiteral("CC BY-SA 4.0"));
        QVERIFY(board.value("license").toObject().value("author_name").toString().startsWith("OpenMoji"));
        QSet<QString> buttonIds;
        for (const QJsonValue button : board.value("buttons").toArray()) {
            buttonIds.insert(button.toObject().value("id").toString());
            // Buttons of the root board are not symbols and stay out of the count, which must come
            // to exported.symbols at the end.
            if (it.key() != QLatin1String("root"))
                ++symbols;
        }
        const QJsonObject grid = board.value("grid").toObject();
        const QJsonArray order = grid.value("order").toArray();
        QCOMPARE(order.size(), grid.value("rows").toInt());
        QSet<QString> placed;
        for (const QJsonValue row : order) {
            // Rows have to be filled up with nulls to the full width. Five buttons in three
            // columns need two rows, the second ending in one null.
            QCOMPARE(row.toArray().size(), grid.value("columns").toInt());
            for (const QJsonValue cell : row.toArray()) {
                if (!cell.isNull())
                    placed.insert(cell.toString());
            }
        }
        // Compared as sets, this fails both for a button without a cell and for a cell that names
        // no button, while the order of the cells stays free.
        QCOMPARE(placed, buttonIds);
        for (const QJsonValue image : board.value("images").toArray()) {
            const QJsonObject i = image.toObject();
            QCOMPARE(i.value("content_type").toString(), QStringLiteral("image/png"));
            // Read under the importer's default limit for pictures, so an exported picture too
            // large to be imported again fails here.
            const auto bytes = zip->read(i.value("path").toString(), limits.maxPictureBytes, error);
            QVERIFY2(bytes, qPrintable(error));
            const QImage decoded = QImage::fromData(*bytes);
            // The declared size is compared with the decoded picture, since a board could state a
            // size its picture does not have.
            QCOMPARE(decoded.width(), i.value("width").toInt());
            QCOMPARE(decoded.height(), i.value("height").toInt());
        }
    }
    QCOMPARE(symbols, exported.symbols);
}

// An export that cannot be made says why in one line and leaves the file it would replace as it
// was, with no half-written file beside it.
void TestVocabularyExport::failuresLeaveTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("catalogue"); // of a vocabulary "mine"; empty: none made
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("error");
    QTest::newRow("no such vocabulary") << "nobody" << QByteArray() << "english" << "no vocabulary named";
    // Reported like an unknown name, so the message does not tell the two cases apart.
    QTest::newRow("a name that leaves the folder") << "../x" << QByteArray() << "english" << "no vocabulary named";
    QTest::newRow("a broken catalogue") << "mine" << QByteArray("{\"categories\": [") << "english" << "catalogue.json";
    // This one is valid JSON and fails on its types, a number where the name should be a string;
    // the row before it fails in the parser.
    QTest::newRow("a catalogue of the wrong shape") << "mine" << QByteArray("{\"categories\": [{\"name\": 5}]}")
                                                    << "english" << "catalogue.json";
    QTest::newRow("no categories") << "mine" << QByteArray("{\"categories\": []}") << "english" << "no categories";
    QTest::newRow("an unknown language") << "builtin" << QByteArray() << "french" << "english or tamil";
}

void TestVocabularyExport::failuresLeaveTheOldFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, catalogue);
    QFETCH(QString, language);
    QFETCH(QString, error);
    // With an empty column nothing is written, so the store has no vocabulary "mine" in those
    // rows.
    if (!catalogue.isEmpty())
        writeFile(_store->folder(QStringLiteral("mine")) + QStringLiteral("/catalogue.json"), catalogue);
    const QString file = _path(QStringLiteral("old.obz"));
    // The target exists before the export, so the test can tell a file left alone from one that
    // was emptied, removed or replaced.
    writeFile(file, "the old file");

    const ExportResult result = VocabularyExporter(builtinRoot, *_store).write(name, language, file);
    QVERIFY(!result.ok());
    // The column holds a piece of the message, which leaves the rest of the wording free to
    // change.
    QVERIFY2(result.error.contains(error), qPrintable(result.error));
    QVERIFY(!result.error.contains(u'\n'));
    QFile old(file);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the old file"));
    // The pattern also matches names that continue after the target's, as temporary files written
    // beside a target often do. Exactly one match means that none was left.
    QCOMPARE(QDir(_dir->path()).entryList({QStringLiteral("old.obz*")}, QDir::Files), QStringList{"old.obz"});
}

// A picture the vocabulary does not have, or an id or link that would reach out of its folder, gives a
// button without a picture; the export goes on and counts them.
void TestVocabularyExport::unsafeOrMissingPicturesAreLeftOut()
{
    const QString folder = _store->folder(QStringLiteral("mine"));
    writeFile(folder + QStringLiteral("/symbols/red.png"), png(Qt::red, 40));
    // Lies in the test's folder, outside the vocabulary, and is a valid picture: a reader that
    // followed the link would succeed and so change the counts below.
    writeFile(_dir->path() + QStringLiteral("/secret.png"), png(Qt::blue, 40));
    // The link's name is harmless and it sits in the right folder; only where it leads is wrong. A
    // check of the id's text alone would let it through.
    QVERIFY(QFile::link(_dir->path() + QStringLiteral("/secret.png"), folder + QStringLiteral("/symbols/linked.png")));
    // Five buttons: "red" twice with one shared picture, and three without any, namely an id that
    // climbs out of the folder, a link that leads out of it, and a file that does not exist. This
    // gives 5 symbols, 3 without a picture and 1 picture.
    const QJsonArray symbols{QJsonObject{{"id", "red"}, {"text", QJsonArray{"red"}}},
                             QJsonObject{{"id", "../../secret"}, {"text", QJsonArray{"secret"}}},
                             QJsonObject{{"id", "linked"}, {"text", QJsonArray{"linked"}}},
                             QJsonObject{{"id", "gone"}, {"text", QJsonArray{"gone"}}},
                             QJsonObject{{"id", "red"}, {"text", QJsonArray{"red again"}}}};
    writeFile(folder + QStringLiteral("/catalogue.json"),
              QJsonDocument(QJsonObject{{"categories", QJsonArray{QJsonObject{{"name", "Colours"}, {"imageIds", symbols}}}}})
                  .toJson());
    const QString file = _path(QStringLiteral("out.obz"));
    const ExportResult result = VocabularyExporter(builtinRoot, *_store).write(QStringLiteral("mine"), "english", file);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.symbols, 5);
    QCOMPARE(result.withoutPicture, 3);
    QCOMPARE(result.pictures, 1); // the red one, once for both buttons
    ImportLimits limits;
    ImportReport report;
    QString error;
    const auto zip = ZipArchive::open(file, limits, report, error);
    QVERIFY2(zip, qPrintable(error));
    // Counts the pictures in the archive itself, so one written in spite of the reported numbers
    // would show.
    QCOMPARE(zip->names().filter(QStringLiteral(".png")).size(), 1);
}

ORVANEL_TEST_MAIN(TestVocabularyExport)
#include "tst_vocabularyexport.moc"
