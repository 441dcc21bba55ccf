/*
 * Feeds board files and zips to the vocabulary importer and checks the catalogue, pictures, report
 * and error line that result. Many inputs are built on the spot by helpers that write JSON boards,
 * PNGs and raw zip entries; others are sample sets from the fixtures. A file goes through
 * VocabularyImporter into a store in a temporary folder and is read back with the app's own
 * catalogue parser. Two rules recur: a failed or cancelled import leaves the stored vocabulary as
 * it was, and no work folder stays behind. Other tests count the reads of an in-memory board set,
 * cancel an import from a second thread and age work folders with a shifted clock.
 */
#include "boardfiles.h"
#include "boardsetmapping.h"
#include "catalogue.h"
#include "fileassetbundle.h"
#include "platformfixtures.h"
#include "svgpicture.h"
#include "testmain.h"
#include "vocabularyimporter.h"
#include "vocabularystore.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QTemporaryDir>

#include <QSemaphore>

#include <thread>

#include <zip.h>

using namespace orvanel;

class TestVocabularyImport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void sampleBoards_data();
    void sampleBoards();
    void hostileFiles_data();
    void hostileFiles();
    void filesFromTheWild_data();
    void filesFromTheWild();
    void aPictureNamedByManyButtonsIsReadOnce();
    void boardSetShapes_data();
    void boardSetShapes();
    void tooMuchText_data();
    void tooMuchText();
    void cancelLeavesEveryVocabularyAsItWas_data();
    void cancelLeavesEveryVocabularyAsItWas();
    void aFailedImportLeavesTheOldVocabulary();
    void importingAgainReplacesTheVocabulary();
    void workFoldersOfKilledImports_data();
    void workFoldersOfKilledImports();

private:
    QString _write(const QString &name, const QByteArray &bytes);
    [[nodiscard]] QList<Category> _catalogue(const QString &name) const;

    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<VocabularyStore> _store;
};

namespace {

using Entries = QList<QPair<QByteArray, QByteArray>>;

// A zip of `entries` (raw names, as a hostile tool may write them), compressed.
void makeZip(const QString &path, const Entries &entries)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    QVERIFY(archive);
    for (const auto &[name, data] : entries) {
        // The final 0 leaves ownership of the bytes with the caller. libzip does not copy them and
        // reads them in zip_close(), so `entries` must stay alive until then.
        zip_source_t *source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        QVERIFY(source);
        // ZIP_FL_ENC_RAW stores the name as given, without conversion, which lets the tests write
        // names such as "../evil.obf" or ones with control characters.
        QVERIFY2(zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_RAW) >= 0, zip_strerror(archive));
    }
    // Compressing and writing happen here, so an error in the data or on the disk may show up no
    // earlier than this call.
    QVERIFY2(zip_close(archive) == 0, zip_strerror(archive));
}

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QJsonObject board(const QString &name, const QJsonArray &buttons, const QJsonArray &images = {})
{
    // The name doubles as the id. Tests rely on it again later, when a category takes its board's
    // name.
    return {{"format", "open-board-0.1"}, {"id", name}, {"name", name}, {"buttons", buttons}, {"images", images}};
}

QJsonObject button(const QString &label, const QString &imageId = {})
{
    // The label is also the id, so labels must differ within a board. A button without an image id
    // has no picture, and its symbol ends up with a placeholder card.
    QJsonObject b{{"id", label}, {"label", label}};
    if (!imageId.isEmpty())
        b.insert("image_id", imageId);
    return b;
}

QByteArray png(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// A PNG whose header claims `w` x `h` pixels, with no pixels after it.
QByteArray pngClaiming(quint32 w, quint32 h)
{
    // PNG stores numbers with the highest byte first: 100000 is 0x000186A0 and becomes the bytes
    // 00 01 86 A0.
    const auto be32 = [](QByteArray &b, quint32 v) {
        for (int i = 3; i >= 0; --i)
            b.append(char((v >> (8 * i)) & 0xff));
    };
    // A chunk is length, type, data and checksum. The length counts the data alone, while the
    // checksum covers the type and the data.
    const auto chunk = [&be32](QByteArray &out, const QByteArray &type, const QByteArray &data) {
        const QByteArray body = type + data;
        // CRC-32 worked out bit by bit. `0u - (crc & 1u)` is all ones when the lowest bit is set
        // and zero otherwise, so it switches the polynomial on or off without a branch. The
        // checksum has to be right, or a reader could reject the header before it looks at the
        // size.
        quint32 crc = 0xffffffffu;
        for (const char c : body) {
            crc ^= uchar(c);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        be32(out, quint32(data.size()));
        out.append(body);
        be32(out, ~crc);
    };
    QByteArray header;
    be32(header, w);
    be32(header, h);
    // The length is given because the string contains zero bytes, at which a plain C string would
    // end.
    header.append("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", {}); // where the header's reader stops
    return out;
}

// Makes the entry `name` of a zip claim `size` bytes inflated, in its local and central headers, as a
// bomb does to slip past a check of the sizes it declares.
void claimSize(const QString &path, const QByteArray &name, quint32 size)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // Zip headers store numbers with the lowest byte first, the reverse of PNG.
    const auto put = [&bytes](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((v >> (8 * i)) & 0xff);
    };
    // In a local header the name begins 30 bytes after the signature and the inflated size stands
    // at 22. The signature may also turn up by chance in compressed data, so bytes are changed
    // only where the name follows at its place.
    for (qsizetype at = bytes.indexOf("PK\x03\x04"); at >= 0; at = bytes.indexOf("PK\x03\x04", at + 4)) {
        if (bytes.mid(at + 30, name.size()) == name)
            put(at + 22, size);
    }
    // The central directory repeats the entry with other offsets, the name at 46 and the inflated
    // size at 24. Both copies are changed so that they do not contradict each other.
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4)) {
        if (bytes.mid(at + 46, name.size()) == name)
            put(at + 24, size);
    }
    // The bytes are overwritten in place and their number stays the same, so the file needs no
    // truncating.
    QVERIFY(f.seek(0));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Names the root and leaves "paths" empty, so boards and pictures have to be found by the root, by
// links and by the names in the archive.
QByteArray manifest(const QString &root)
{
    return json({{"format", "open-board-0.1"}, {"root", root}, {"paths", QJsonObject{}}});
}

// A board set in memory that counts what is read from it.
class MemoryFiles final : public BoardFiles
{
public:
    explicit MemoryFiles(QList<QPair<QString, QByteArray>> files) : _files(std::move(files)) {}
    [[nodiscard]] QStringList names() const override
    {
        QStringList out;
        for (const auto &file : _files)
            out.append(file.first);
        return out;
    }
    [[nodiscard]] std::optional<QByteArray> read(const QString &name, qint64 limit, QString &error) override
    {
        // Counted before the search, so failed reads count as well. The lookup is by name, and a
        // name that was never read gives 0 from value().
        ++reads[name];
        for (const auto &[n, bytes] : _files) {
            // A file above the limit is treated like one that is not there: the caller gets no
            // bytes and the same error.
            if (n == name && bytes.size() <= limit)
                return bytes;
        }
        error = QStringLiteral("not there");
        return std::nullopt;
    }
    QHash<QString, int> reads;

private:
    QList<QPair<QString, QByteArray>> _files;
};

// A button that opens another board. It makes no symbol of its own, but its label can become the
// name of the category it leads to.
QJsonObject linkTo(const QString &label, const QString &path)
{
    return {{"id", label}, {"label", label}, {"load_board", QJsonObject{{"path", path}}}};
}

// A button that has a label but acts instead of speaking, so it makes no symbol either.
QJsonObject action(const QString &label, const QString &what)
{
    return {{"id", label}, {"label", label}, {"action", what}};
}

QStringList leftovers(const QString &root)
{
    // The names begin with a dot, so QDir::Hidden is needed for them to be listed at all on Unix
    // systems. Without it the list would be empty and the checks would prove nothing.
    return QDir(root).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).filter(QStringLiteral(".import-"));
}

} // namespace

void TestVocabularyImport::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    // Two folders deep on purpose: a file written to "../" from the store's root lands in "store",
    // still inside the temporary folder, where hostileFiles() looks for it.
    _store = std::make_unique<VocabularyStore>(_dir->path() + QStringLiteral("/store/vocabularies"));
}

QString TestVocabularyImport::_write(const QString &name, const QByteArray &bytes)
{
    // The name may contain a subfolder, but that folder must exist, as it is not made here. A
    // failed write ends the run, so a test never works on half a fixture.
    const QString path = _dir->path() + u'/' + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

QList<Category> TestVocabularyImport::_catalogue(const QString &name) const
{
    // Gives an empty list when there is no catalogue, so tests check the size or emptiness before
    // they use first().
    QFile f(_store->folder(name) + QStringLiteral("/catalogue.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The app's own reader: what it cannot read, the boards would not show.
    return catalogue::parseCategories(QString::fromUtf8(f.readAll()));
}

// Each sample board set -> the categories made (in order), symbols per category, the first
// category's words, and how many pictures were found and how many became placeholder cards.
void TestVocabularyImport::sampleBoards_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("found");
    QTest::addColumn<int>("placeholders");
    QTest::addColumn<QString>("note");

    // SVG is drawn where the system can draw it (Qt Svg on Linux, Direct2D on Windows 10); where it
    // cannot (Wine), it is a placeholder card with the reason in the report, never a failed import.
    QString svgWhy;
    // Tries a 4 x 4 drawing to learn whether SVG works on this system. If it does not, svgWhy
    // holds the reason, which the rows below then expect to find in the report.
    const bool svg = !drawSvg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>", 16, svgWhy).isNull();
    // The two symbols add up either way: with SVG one picture and one card, without it no picture
    // and two cards, as the picture on the web becomes a card in both cases.
    QTest::newRow("simple.obf: a data: SVG, and a picture only on the web")
        << "simple.obf" << QStringList{"Simple Images Board"} << QList<int>{2} << QStringList{"children", "feline"}
        << (svg ? 1 : 0) << (svg ? 1 : 2) << (svg ? QString() : svgWhy);
    QTest::newRow("formats.obf: data: WebP and SVG")
        << "formats.obf" << QStringList{"Picture Formats"} << QList<int>{2} << QStringList{"webp", "svg"}
        << (svg ? 2 : 1) << (svg ? 0 : 1) << (svg ? QString() : svgWhy);
    QTest::newRow("inline_images.obf: data: PNG and SVG")
        << "inline_images.obf" << QStringList{"Inline Images Board"} << QList<int>{2}
        << QStringList{"children", "feline"} << 2 << 0 << "";
    // The pictures are given by address only and none is found, so all four symbols become cards.
    // The words check that other scripts come through unchanged.
    QTest::newRow("foreign.obf: other scripts, numeric ids, url pictures")
        << "foreign.obf" << QStringList{"Foreign Words"} << QList<int>{4}
        << QStringList{"हेर्नुहोस्", "यो", "صرخة", "水很酷哟"} << 0 << 4 << "";
    QTest::newRow("links.obz: a root of links only makes no category")
        << "links.obz" << QStringList{"feelings", "colors"} << QList<int>{2, 2} << QStringList{"happy", "sad"} << 0 << 4
        << "";
    // 1 + 3 + 2 + 2 + 2 makes 10 symbols, matching 5 pictures found and 5 cards. The cancel test
    // counts on the same 10.
    QTest::newRow("lots_of_stuff.obz: actions, hidden, a link leaving the set, boards the root does not link")
        << "lots_of_stuff.obz"
        << QStringList{"Lots of Stuff Board", "feelings", "living things", "Path Images and Sounds Board", "Linked Board"}
        << QList<int>{1, 3, 2, 2, 2} << QStringList{"kitty"} << 5 << 5 << "links outside the file";
    QTest::newRow("path_images.obz: pictures by path in the zip")
        << "path_images.obz" << QStringList{"Path Images Board", "happy"} << QList<int>{1, 2} << QStringList{"sad"} << 1
        << 2 << "";
    // Lists just the first four categories of a much larger set, which is why the test accepts
    // more categories than the row names.
    QTest::newRow("pageset.obz: 72 boards, pictures missing from the zip")
        << "pageset.obz" << QStringList{"CommuniKate toppage", "Chatting", "Questions", "Personal Care"}
        << QList<int>{3, 11, 13, 10} << QStringList{"Yes", "Top page", "No"} << 0 << 848
        << "9 boards are not linked from the home board boards/toppage.obf";
}

void TestVocabularyImport::sampleBoards()
{
    QFETCH(QString, file);
    QFETCH(QStringList, categories);
    QFETCH(QList<int>, counts);
    QFETCH(QStringList, words);
    QFETCH(int, found);
    QFETCH(int, placeholders);
    QFETCH(QString, note);

    const ImportResult result =
        VocabularyImporter(*_store).import(QStringLiteral(ORVANEL_TEST_DIR "/fixtures/boards/") + file, {}, {});
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.report.picturesFound, found);
    QCOMPARE(result.report.placeholders, placeholders);
    if (!note.isEmpty())
        QVERIFY2(result.report.toText().contains(note), qPrintable(result.report.toText()));

    const QList<Category> read = _catalogue(result.name);
    // Must come before the loop, which indexes the read categories by the expected ones.
    QVERIFY(read.size() >= categories.size());
    for (qsizetype i = 0; i < categories.size(); ++i) {
        QCOMPARE(read.at(i).name, categories.at(i));
        QCOMPARE(read.at(i).imageIds.size(), counts.at(i));
    }
    QStringList firstWords;
    for (const SymbolEntry &entry : read.first().imageIds)
        firstWords.append(catalogue::words(entry));
    QCOMPARE(firstWords, words);
    // Every symbol's picture is there, as a PNG of at most 400 px.
    for (const Category &category : read) {
        for (const SymbolEntry &entry : category.imageIds) {
            const QString picture = _store->folder(result.name) + QStringLiteral("/symbols/") +
                                    catalogue::textForm(entry.value(QStringLiteral("id"))) + QStringLiteral(".png");
            // QImageReader can take the format and size from the header without decoding the
            // pixels, which matters with hundreds of pictures in the largest set.
            QImageReader reader(picture);
            QCOMPARE(reader.format(), QByteArray("png"));
            QVERIFY(reader.size().width() <= 400 && reader.size().height() <= 400);
        }
    }
    // A successful import has to clear its work folder away too, not just a failed one.
    QVERIFY(leftovers(_store->root()).isEmpty());
}

// A file made to hurt -> a piece of the one line that says why nothing was imported.
void TestVocabularyImport::hostileFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");

    QTest::newRow("zip bomb: a board inflating past its limit") << "bomb" << "inflates to more than 16 MiB";
    QTest::newRow("zip bomb: a board hiding its inflated size") << "lying bomb" << "inflates to more than 16 MiB";
    QTest::newRow("zip bomb: many pictures past the total") << "total bomb" << "a zip bomb";
    QTest::newRow("100,000 entries") << "entries" << "100000 files, more than the 20000";
    QTest::newRow("manifest root outside the archive") << "traversal root" << "which is not in the file";
    QTest::newRow("JSON nested 100,000 deep") << "deep" << "nested deeper than 64";
    QTest::newRow("a huge data: URI in a 20 MiB board") << "huge data" << "more than a board file may have";
    QTest::newRow("a truncated zip") << "truncated" << "not a readable zip";
    QTest::newRow("not a board at all") << "garbage" << "not valid JSON";
    QTest::newRow("a set without a speaking button") << "silent" << "no board in the file has a button that speaks";
}

void TestVocabularyImport::hostileFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);

    const QString zip = _dir->path() + QStringLiteral("/hostile.obz");
    // The default limits apply in all kinds but "total bomb", which lowers one to keep its fixture
    // small.
    ImportLimits limits;
    QString file = zip;
    if (kind == "bomb" || kind == "lying bomb") {
        // 64 MiB of spaces compress to a very small file, so the size of the archive gives no
        // warning. The board's limit is 16 MiB.
        makeZip(zip, {{"manifest.json", manifest("b.obf")}, {"b.obf", QByteArray(64 * 1024 * 1024, ' ')}});
        // The headers now claim 100 bytes, far below the limit, so the excess shows only when the
        // bytes are counted as they inflate.
        if (kind == "lying bomb")
            claimSize(zip, "b.obf", 100);
    } else if (kind == "total bomb") {
        // Four pictures of 1 MiB each against a total of 3 MiB: the sum passes the limit by the
        // fourth at the latest. The board names all four, so the importer has a reason to read
        // them.
        limits.maxTotalBytes = 3 * ImportLimits::MiB;
        Entries entries{{"b.obf", json(board("b", {button("a", "1"), button("b", "2"), button("c", "3"), button("d", "4")},
                                             {QJsonObject{{"id", "1"}, {"path", "1.png"}},
                                              QJsonObject{{"id", "2"}, {"path", "2.png"}},
                                              QJsonObject{{"id", "3"}, {"path", "3.png"}},
                                              QJsonObject{{"id", "4"}, {"path", "4.png"}}}))}};
        for (const char *name : {"1.png", "2.png", "3.png", "4.png"})
            entries.append({name, QByteArray(1024 * 1024, '\0')});
        makeZip(zip, entries);
    } else if (kind == "entries") {
        Entries entries;
        // The entries are empty, so it is their number and not their size that has to be refused.
        for (int i = 0; i < 100000; ++i)
            entries.append({QByteArray::number(i), {}});
        makeZip(zip, entries);
    } else if (kind == "traversal root") {
        // The archive really contains an entry of that name, so a plain lookup would find it. The
        // root must be refused all the same, with the message for a file that is not there.
        makeZip(zip, {{"manifest.json", manifest("../outside.obf")}, {"../outside.obf", json(board("x", {button("a")}))}});
    } else if (kind == "deep") {
        // The brackets balance, so the text is well formed and the depth alone is wrong. Building
        // it as text avoids nesting 100,000 JSON values in the test itself.
        file = _write("deep.obf", "{\"buttons\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}");
    } else if (kind == "huge data") {
        const QByteArray uri = "data:image/png;base64," + QByteArray(20 * 1024 * 1024, 'A');
        file = _write("huge.obf", "{\"buttons\":[{\"id\":1,\"label\":\"a\",\"image_id\":1}],\"images\":[{\"id\":1,\"data\":\"" +
                                      uri + "\"}]}");
    } else if (kind == "truncated") {
        // A zip keeps its directory at the end, so cutting the file in half removes the list of
        // entries while the first bytes still look like a zip.
        makeZip(zip, {{"b.obf", json(board("b", {button("a")}))}, {"p.png", png(300, 300)}});
        QFile f(zip);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(f.size() / 2));
    } else if (kind == "garbage") {
        file = _write("garbage.obf", QByteArray("\x01\x02not json"));
    } else if (kind == "silent") {
        // One button acts instead of speaking and the other would speak but is hidden, so the
        // board is valid and still offers nothing to import.
        file = _write("silent.obf", json(board("s", {QJsonObject{{"id", 1}, {"action", ":clear"}, {"label", "Clear"}},
                                                       QJsonObject{{"id", 2}, {"label", "x"}, {"hidden", true}}})));
    }

    // A fixed name is given so that the store can be asked afterwards whether anything was made
    // under it.
    const ImportResult result = VocabularyImporter(*_store, limits).import(file, QStringLiteral("hostile"), {});
    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains(error), qPrintable(result.error));
    QVERIFY(result.error.startsWith(QStringLiteral("Nothing was imported: ")));
    QVERIFY(!result.error.contains(u'\n'));
    QVERIFY(!_store->contains(QStringLiteral("hostile")));
    QVERIFY(leftovers(_store->root()).isEmpty());
    // Where "../outside.obf" would end up if it were unpacked relative to the store's root.
    QVERIFY(!QFile::exists(_dir->path() + QStringLiteral("/store/outside.obf")));
}

// What other apps and systems write -> imported, with the symbols' words and a piece of a note.
void TestVocabularyImport::filesFromTheWild_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("placeholders");
    QTest::addColumn<QString>("note");

    QTest::newRow("an .obz saved as .zip, no manifest, __MACOSX junk")
        << "no manifest" << QStringList{"cat", "dog"} << 0 << "";
    QTest::newRow("unsafe names beside a good board are left out")
        << "unsafe names" << QStringList{"cat"} << 0 << "unsafe name";
    QTest::newRow("a picture claiming 100,000 x 100,000 px") << "huge picture" << QStringList{"cat"} << 1
                                                            << "claims 100000 x 100000 pixels";
    QTest::newRow("a Windows metafile picture") << "wmf" << QStringList{"cat"} << 1 << "format that cannot be read";
    QTest::newRow("one broken picture does not stop the rest")
        << "broken picture" << QStringList{"cat", "dog"} << 1 << "cannot be decoded";
    QTest::newRow("a 1x1 grid with 3,000 buttons: grid first, then the rest")
        << "crowded" << QStringList{"b2999", "b0", "b1"} << 3000 << "";
    QTest::newRow("translations for the language, locale en_US")
        << "strings" << QStringList{"chat"} << 1 << "";
    QTest::newRow("a cycle of links and a self-link") << "cycle" << QStringList{"one"} << 2 << "";
}

void TestVocabularyImport::filesFromTheWild()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, words);
    QFETCH(int, placeholders);
    QFETCH(QString, note);

    QString file = _dir->path() + QStringLiteral("/wild.zip");
    // The ids are numbers here while button() writes "1" and "2" as strings, so matching a button
    // to its picture has to compare them as text.
    const QJsonArray catDogImages{QJsonObject{{"id", 1}, {"path", "images/cat.png"}},
                                  QJsonObject{{"id", 2}, {"path", "images/dog.png"}}};
    if (kind == "no manifest") {
        // The junk entry comes first and also ends in ".obf", so it must not be taken for the
        // board. The picture paths are relative to the board: "images/cat.png" means
        // "set/images/cat.png" in the archive.
        makeZip(file, {{"__MACOSX/._board.obf", "junk"},
                       {"set/board.obf", json(board("b", {button("cat", "1"), button("dog", "2")}, catDogImages))},
                       {"set/images/cat.png", png(800, 600)},
                       {"set/images/dog.png", png(20, 20)},
                       {".DS_Store", "junk"}});
    } else if (kind == "unsafe names") {
        // One good board among names that climb up, are absolute, carry a drive letter, use a
        // backslash or hold a control character. They cost a note in the report, not the import.
        makeZip(file, {{"board.obf", json(board("b", {button("cat")}))},
                       {"../evil.obf", "x"},
                       {"/abs.obf", "x"},
                       {"C:/drive.obf", "x"},
                       {"a\\b.obf", "x"},
                       {"bad\x01.obf", "x"}});
        // The cat button names no picture, so it gets a card, and this value takes the place of
        // the row's 0.
        placeholders = 1;
    } else if (kind == "huge picture") {
        // The claim comes to 10,000,000,000 pixels, about 40 GB at four bytes each, from a file of
        // a few dozen bytes. The message quotes the size, so it is read from the header before any
        // pixels are decoded.
        makeZip(file, {{"b.obf", json(board("b", {button("cat", "1")}, {QJsonObject{{"id", 1}, {"path", "p.png"}}}))},
                       {"p.png", pngClaiming(100000, 100000)}});
    } else if (kind == "wmf") {
        makeZip(file, {{"b.obf", json(board("b", {button("cat", "1")}, {QJsonObject{{"id", 1}, {"path", "p.wmf"}}}))},
                       {"p.wmf", QByteArray::fromHex("d7cdc69a0000") + QByteArray(100, '\0')}});
    } else if (kind == "broken picture") {
        // The signature and header chunk take 33 bytes, so 40 bytes leave the size readable and
        // cut off the pixels. The failure comes in decoding, and the dog's picture after it must
        // still be imported.
        makeZip(file, {{"b.obf", json(board("b", {button("cat", "1"), button("dog", "2")}, catDogImages))},
                       {"images/cat.png", png(10, 10).left(40)},
                       {"images/dog.png", png(10, 10)}});
    } else if (kind == "crowded") {
        // The grid has a single cell, holding button 2999, so that one comes first and the others
        // follow in the board's order: b2999, b0, b1. All 3000 get a card, which shows that none
        // was dropped for lack of a cell.
        QJsonArray buttons;
        for (int i = 0; i < 3000; ++i)
            buttons.append(QJsonObject{{"id", i}, {"label", QStringLiteral("b%1").arg(i)}});
        QJsonObject b = board("crowded", buttons);
        b.insert("grid", QJsonObject{{"rows", 1}, {"columns", 1}, {"order", QJsonArray{QJsonArray{2999}}}});
        file = _write("crowded.obf", json(b));
    } else if (kind == "strings") {
        // The board is Spanish and the import asks for English. The "en_US" entry has to be
        // matched to that language, giving "chat" for "gato" and not the French "chat fr".
        QJsonObject b = board("s", {QJsonObject{{"id", 1}, {"label", "gato"}}});
        b.insert("locale", "es");
        b.insert("strings", QJsonObject{{"en_US", QJsonObject{{"gato", "chat"}}}, {"fr", QJsonObject{{"gato", "chat fr"}}}});
        file = _write("strings.obf", json(b));
    } else if (kind == "cycle") {
        const auto link = [](const QString &label, const QString &path) {
            return QJsonObject{{"id", label}, {"label", label}, {"load_board", QJsonObject{{"path", path}}}};
        };
        // A links to B and to itself, and B links back to A, so following links without
        // remembering the boards already visited would not end. The two speaking buttons give two
        // cards; the links give none.
        makeZip(file, {{"manifest.json", manifest("a.obf")},
                       {"a.obf", json(board("A", {button("one"), link("to b", "b.obf"), link("self", "a.obf")}))},
                       {"b.obf", json(board("B", {button("two"), link("back", "a.obf")}))}});
    }

    const ImportResult result = VocabularyImporter(*_store).import(file, QStringLiteral("wild"), QStringLiteral("english"));
    QVERIFY2(result.ok(), qPrintable(result.error + u'\n' + result.report.toText()));
    QCOMPARE(result.report.placeholders, placeholders);
    if (!note.isEmpty())
        QVERIFY2(result.report.toText().contains(note), qPrintable(result.report.toText()));
    const QList<Category> read = _catalogue(QStringLiteral("wild"));
    QVERIFY(!read.isEmpty());
    QStringList got;
    for (const SymbolEntry &entry : read.first().imageIds)
        got.append(catalogue::words(entry));
    // Compares just the beginning, because the crowded board has 3000 words and the row names
    // three.
    QCOMPARE(got.mid(0, words.size()), words);
    if (kind == "cycle") {
        QCOMPARE(read.size(), 2);
        // The category is called after the link that leads to it, "to b", and not after the
        // board's own name "B".
        QCOMPARE(read.at(1).name, QStringLiteral("to b"));
    }
    if (kind == "no manifest") {
        // The 800 x 600 picture is scaled to fit 400 on its longer side with its proportions kept,
        // hence 400 x 300.
        QImageReader big(_store->folder("wild") + "/symbols/" + catalogue::textForm(read.first().imageIds.first().value("id")) + ".png");
        QCOMPARE(big.size(), QSize(400, 300));
    }
}

// One data: picture named by every button of a board: no symbol holds a copy of its data (a board
// of a few tens of kB zipped made the import take gigabytes), and it is stored once, as is the same
// picture embedded in another board.
void TestVocabularyImport::aPictureNamedByManyButtonsIsReadOnce()
{
    const QString uri = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png(300, 200).toBase64());
    const QJsonArray images{QJsonObject{{"id", "big"}, {"data", uri}}};
    // The first button is a link and makes no symbol, so the 301 buttons of this board give 300
    // symbols. It also makes the second board reachable.
    QJsonArray buttons{linkTo("more", "c.obf")};
    for (int i = 0; i < 300; ++i)
        buttons.append(button(QStringLiteral("w%1").arg(i), "big"));
    const QByteArray b = json(board("b", buttons, images));
    const QByteArray c = json(board("c", {button("again", "big")}, images));

    // Boards held in memory let the test count reads, which a zip on disk would not show. Mapping
    // and picture lookup share this object, so their reads are added up.
    MemoryFiles files({{"b.obf", b}, {"c.obf", c}});
    ImportReport report;
    const ImportLimits limits;
    const MappedVocabulary mapped = mapBoardSet(files, {}, limits, report);
    QCOMPARE(mapped.categories.size(), 2);
    QCOMPARE(mapped.categories.first().symbols.size(), 300);
    // Made once, outside the loop, so that what it has read for one symbol can serve the next. One
    // per symbol would read the board 300 times.
    EmbeddedPictures embedded(files, limits);
    for (const MappedSymbol &symbol : mapped.categories.first().symbols) {
        // The mapped symbol carries a short reference, not the data: URI itself, which is fetched
        // through `embedded` when it is needed.
        QVERIFY(symbol.picture.value.size() < 100);
        QString why;
        QCOMPARE(embedded.uri(symbol.picture, why), std::optional<QString>(uri));
    }
    // Read to be mapped, and once more for all its buttons' pictures.
    QCOMPARE(files.reads.value("b.obf"), 2);

    const QString file = _dir->path() + QStringLiteral("/shared.obz");
    makeZip(file, {{"manifest.json", manifest("b.obf")}, {"b.obf", b}, {"c.obf", c}});
    const ImportResult result = VocabularyImporter(*_store).import(file, QStringLiteral("shared"), {});
    QVERIFY2(result.ok(), qPrintable(result.error));
    // 300 symbols of the first board and 1 of the second each count as a picture found, while the
    // folder checked next holds a single file for all of them.
    QCOMPARE(result.report.picturesFound, 301);
    QCOMPARE(QDir(_store->folder(QStringLiteral("shared")) + QStringLiteral("/symbols")).entryList(QDir::Files).size(), 1);
}

// Board sets as other programs export them -> the categories made, in order, and a piece of a note.
void TestVocabularyImport::boardSetShapes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QString>("note");

    QTest::newRow("a message bar named as root, the home page elsewhere")
        << "message bar" << QStringList{"Home", "Food", "People"} << "home.obf, which reaches 3, is taken as the home board";
    QTest::newRow("boards linked from nowhere follow, in the manifest's order")
        << "unlinked" << QStringList{"A", "C", "B"} << "2 boards are not linked from the home board a.obf";
    QTest::newRow("a root of actions only, the content boards unlinked")
        << "actions root" << QStringList{"X", "Y"} << "2 boards are not linked";
    QTest::newRow("a root reaching most of the set stays the root")
        << "good root" << QStringList{"A", "to b", "C"} << "1 board is not linked";
}

void TestVocabularyImport::boardSetShapes()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, categories);
    QFETCH(QString, note);

    const QString file = _dir->path() + QStringLiteral("/set.obz");
    // Three buttons that do something instead of speaking, the last with a list in "actions" in
    // place of a single "action". A board of these alone makes no category.
    const QJsonArray actions{action("Speak", ":speak"), action("Delete", ":backspace"),
                             QJsonObject{{"id", "p"}, {"label", "Pause Access"}, {"actions", QJsonArray{":ext_pause"}}}};
    if (kind == "message bar") {
        // The manifest names the bar, which links to nothing, while home.obf reaches itself, food
        // and people. The boards are named "food" and "people", but the expected categories take
        // the capitals from the link labels.
        makeZip(file, {{"manifest.json", manifest("bar.obf")},
                       {"bar.obf", json(board("Bar", actions))},
                       {"home.obf", json(board("Home", {button("hello"), linkTo("Food", "food.obf"), linkTo("People", "people.obf")}))},
                       {"food.obf", json(board("food", {button("apple"), button("bread"), linkTo("Home", "home.obf")}))},
                       {"people.obf", json(board("people", {button("mum"), linkTo("Home", "home.obf")}))}});
    } else if (kind == "unlinked") {
        // Written by hand: the order of "boards" is not the order of its keys.
        const QByteArray m = R"({"format":"open-board-0.1","root":"a.obf",
                                 "paths":{"boards":{"a":"a.obf","3":"c.obf","1":"b.obf"}}})";
        // B stands before C in the archive, and sorting the keys would also put "1" before "3".
        // The expected A, C, B can so come only from the order written in the manifest.
        makeZip(file, {{"manifest.json", m},
                       {"a.obf", json(board("A", {button("yes")}))},
                       {"b.obf", json(board("B", {button("no")}))},
                       {"c.obf", json(board("C", {button("maybe")}))}});
    } else if (kind == "actions root") {
        // X and Y do not link to each other and the menu links to neither, so both have to be
        // picked up as unlinked boards.
        makeZip(file, {{"manifest.json", manifest("menu.obf")},
                       {"menu.obf", json(board("Menu", actions))},
                       {"x.obf", json(board("X", {button("one")}))},
                       {"y.obf", json(board("Y", {button("two")}))}});
    } else if (kind == "good root") {
        // C reaches all three boards through its link to A, while A reaches two. The named root is
        // kept even so, because it already leads to most of the set, and C follows as unlinked.
        makeZip(file, {{"manifest.json", manifest("a.obf")},
                       {"a.obf", json(board("A", {button("one"), linkTo("to b", "b.obf")}))},
                       {"b.obf", json(board("B", {button("two")}))},
                       {"c.obf", json(board("C", {button("three"), linkTo("to a", "a.obf")}))}});
    }

    const ImportResult result = VocabularyImporter(*_store).import(file, QStringLiteral("set"), {});
    QVERIFY2(result.ok(), qPrintable(result.error));
    QStringList names;
    for (const Category &category : _catalogue(QStringLiteral("set")))
        names.append(category.name);
    // Compares the whole list, so a category too many fails as well as one missing or out of
    // place.
    QCOMPARE(names, categories);
    QVERIFY2(result.report.toText().contains(note), qPrintable(result.report.toText()));
}

// Text longer than any button needs -> the button left out with a line naming it, or the import
// refused when the catalogue would be more than the app reads.
void TestVocabularyImport::tooMuchText_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    // One character above the limit of 300. The line in the report gives the button's id and the
    // beginning of its label, so that the user can find it.
    QTest::newRow("a label of 301 characters") << "label" << "button long (\"xxx";
    QTest::newRow("words of 12 MB") << "words" << "has 12000000 characters of text, more than 300; left out";
    QTest::newRow("a board name and author of 5,000 characters") << "name" << "";
    QTest::newRow("a catalogue larger than the app reads")
        << "catalogue" << "Nothing was imported: the boards' words make a catalogue of";
    QTest::newRow("more text than a catalogue the app reads could hold")
        << "text" << "Nothing was imported: the boards hold more than 1000 characters of words and labels";
}

void TestVocabularyImport::tooMuchText()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    // What the import writes, the app must read: no catalogue beyond the app's text limit.
    QVERIFY(ImportLimits{}.maxCatalogueBytes <= FileAssetBundle::TextSizeLimit);
    ImportLimits limits;
    // This button is in every kind. In those that import, it has to be the one symbol left.
    QJsonArray buttons{button("ok")};
    QString name = QStringLiteral("b");
    if (kind == "label") {
        buttons.append(QJsonObject{{"id", "long"}, {"label", QString(301, u'x')}});
    } else if (kind == "words") {
        // The label is short and the spoken text is long, so the limit has to be applied to the
        // vocalization and not to the label alone.
        buttons.append(QJsonObject{{"id", "talk"}, {"label", "talk"}, {"vocalization", QString(12000000, u'y')}});
    } else if (kind == "name") {
        name = QString(5000, u'n');
    } else if (kind == "catalogue" || kind == "text") {
        // The words alone fit, the ids and the JSON around them do not.
        limits.maxCatalogueBytes = kind == "text" ? 1000 : 4096;
        // Ten labels of 13 characters and ninety of 14 make 1390, and "ok" brings it to 1392. That
        // is above the 1000 of "text", which is refused by its characters, and below the 4096 of
        // "catalogue", which is refused by the finished file's size.
        for (int i = 0; i < 100; ++i)
            buttons.append(button(QStringLiteral("word number %1").arg(i)));
    }
    QJsonObject b = board(name, buttons);
    if (kind == "name")
        b.insert("license", QJsonObject{{"type", "CC-By"}, {"author_name", QString(5000, u'a')}});
    const QString file = _write(QStringLiteral("text.obf"), json(b));
    const ImportResult result = VocabularyImporter(*_store, limits).import(file, QStringLiteral("text"), {});
    // These two kinds refuse the whole import, so there is no catalogue to read and the checks
    // below do not apply.
    if (kind == "catalogue" || kind == "text") {
        QVERIFY2(result.error.startsWith(message), qPrintable(result.error));
        QVERIFY(!_store->contains(QStringLiteral("text")));
        return;
    }
    QVERIFY2(result.ok(), qPrintable(result.error));
    QVERIFY2(result.report.toText().contains(message), qPrintable(result.report.toText()));
    const QList<Category> read = _catalogue(QStringLiteral("text"));
    QCOMPARE(read.size(), 1);
    // A long board name is cut to 300 characters and the board kept, unlike a long button, which
    // is left out. In the other kinds the name is the single letter "b".
    QCOMPARE(read.first().name.size(), kind == "name" ? 300 : 1);
    QVERIFY(result.record.author.size() <= 300);
    QCOMPARE(read.first().imageIds.size(), 1);
    QCOMPARE(catalogue::words(read.first().imageIds.first()), QStringLiteral("ok"));
}

// An import on a thread of its own, as the set-up window runs it. Cancel, set from another thread
// -> the import ends at its next step with the cancel line, and the vocabulary it would have
// replaced is as it was; not cancelled, it makes every picture (SVG and placeholder cards too).
void TestVocabularyImport::cancelLeavesEveryVocabularyAsItWas_data()
{
    QTest::addColumn<QString>("cancel");
    QTest::newRow("cancelled while the boards are read") << "boards";
    QTest::newRow("cancelled while the pictures are made") << "pictures";
    QTest::newRow("not cancelled") << "";
}

void TestVocabularyImport::cancelLeavesEveryVocabularyAsItWas()
{
    QFETCH(QString, cancel);
    // Some platforms cannot run an import on a worker thread; the helper then returns the reason,
    // and the test is skipped with it.
    if (const QString why = test::whyNoImportOnAWorkerThread(); !why.isEmpty())
        QSKIP(qPrintable(why));
    const bool whileMakingPictures = cancel == "pictures";
    // Makes the vocabulary that the import on the worker would replace. Its catalogue has to come
    // out of a cancelled run byte for byte the same.
    QVERIFY(VocabularyImporter(*_store)
                .import(QStringLiteral(ORVANEL_TEST_DIR "/fixtures/boards/inline_images.obf"), QStringLiteral("mine"), {})
                .ok());
    const auto catalogueBytes = [this] {
        QFile f(_store->folder(QStringLiteral("mine")) + QStringLiteral("/catalogue.json"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = catalogueBytes();

    // Written by the test's thread and read by the worker, so it has to be atomic.
    std::atomic<bool> cancelled = false;
    // A handshake that makes the moment of the cancel certain: the worker reports that it has
    // stopped and waits, and the test sets the flag before it lets it go on. Sleeping instead
    // would leave the phase to chance.
    QSemaphore paused, resume;
    // Touched by the worker alone while it runs. The test reads it after join(), which makes the
    // worker's writes visible.
    QList<QPair<int, int>> calls;
    bool pausedOnce = false;
    ImportControl control;
    control.cancelled = &cancelled;
    control.progress = [&](int done, int total) {
        calls.append({done, total});
        // The total is still 0 while boards are read and above 0 once pictures are made, which
        // tells the phases apart. The worker stops at the first call of the wanted phase and no
        // more: the test releases it once, so a second stop would wait for ever.
        if (!cancel.isEmpty() && (total > 0) == whileMakingPictures && !pausedOnce) {
            pausedOnce = true;
            paused.release();
            resume.acquire();
        }
    };
    ImportResult result;
    // As the app does at its start: the font database is filled on the GUI thread (Qt on Windows
    // crashes filling it from a worker, where placeholder cards draw their labels).
    (void)QFontDatabase::families();
    // The thread works on this function's locals by reference, so it has to be joined on each path
    // before they go out of scope.
    std::thread worker([&] {
        result = VocabularyImporter(*_store).import(QStringLiteral(ORVANEL_TEST_DIR "/fixtures/boards/lots_of_stuff.obz"),
                                                    QStringLiteral("mine"), {}, control);
    });
    if (cancel.isEmpty()) {
        worker.join();
        QVERIFY2(result.ok(), qPrintable(result.error));
        // The last progress call reports all 10 symbols, the ones with a picture and the ones with
        // a card alike.
        QCOMPARE(calls.last(), qMakePair(10, 10));
        QCOMPARE(_catalogue(QStringLiteral("mine")).size(), 5);
        return;
    }
    // The order matters: wait until the worker stands still, set the flag, then release it.
    // Released first, it could finish the import before the flag is set.
    paused.acquire();
    cancelled = true;
    resume.release();
    worker.join();

    QCOMPARE(result.error, QStringLiteral("The import was cancelled; no vocabulary was changed."));
    // The last call still belongs to the phase in which the import was cancelled. A cancel during
    // the boards therefore never got as far as the pictures.
    QCOMPARE(calls.last().second > 0, whileMakingPictures);
    QCOMPARE(catalogueBytes(), before);
    QVERIFY(leftovers(_store->root()).isEmpty());
    QCOMPARE(_store->list().size(), 1);
}

// A failure in the middle (here: the pictures outgrow what the folder may take) leaves the old
// vocabulary exactly as it was, and no half-made folder.
void TestVocabularyImport::aFailedImportLeavesTheOldVocabulary()
{
    const QString first = QStringLiteral(ORVANEL_TEST_DIR "/fixtures/boards/inline_images.obf");
    QVERIFY(VocabularyImporter(*_store).import(first, QStringLiteral("mine"), {}).ok());
    QFile catalogueFile(_store->folder(QStringLiteral("mine")) + QStringLiteral("/catalogue.json"));
    QVERIFY(catalogueFile.open(QIODevice::ReadOnly));
    const QByteArray before = catalogueFile.readAll();
    // Closed so that no open handle stands in the way of replacing the folder, and so that the
    // second open() reads whatever is at that path after the failed import.
    catalogueFile.close();

    ImportLimits tight;
    // The limit is on what is written, so the import gets through its boards and fails after it
    // has started on its folder, the point at which an old vocabulary could be damaged.
    tight.maxWrittenBytes = 30 * 1024; // a few pictures of the sample set
    const ImportResult failed = VocabularyImporter(*_store, tight)
                                    .import(QStringLiteral(ORVANEL_TEST_DIR "/fixtures/boards/pageset.obz"),
                                            QStringLiteral("mine"), {});
    QVERIFY(!failed.ok());
    QVERIFY2(failed.error.contains(QStringLiteral("more than")), qPrintable(failed.error));
    QVERIFY(catalogueFile.open(QIODevice::ReadOnly));
    QCOMPARE(catalogueFile.readAll(), before);
    QCOMPARE(_catalogue(QStringLiteral("mine")).first().name, QStringLiteral("Inline Images Board"));
    QVERIFY(leftovers(_store->root()).isEmpty());
}

void TestVocabularyImport::importingAgainReplacesTheVocabulary()
{
    const QString dir = QStringLiteral(ORVANEL_TEST_DIR "/fixtures/boards/");
    // The larger set comes first, so pictures left over from it would be easy to see after the
    // small one has replaced it.
    QVERIFY(VocabularyImporter(*_store).import(dir + "pageset.obz", QStringLiteral("mine"), {}).ok());
    QVERIFY(VocabularyImporter(*_store).import(dir + "links.obz", QStringLiteral("mine"), {}).ok());
    const QList<Category> read = _catalogue(QStringLiteral("mine"));
    // links.obz makes two categories of two symbols each, all with cards, which also explains the
    // 4 picture files counted below.
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.first().name, QStringLiteral("feelings"));
    // Only the new pictures: nothing of the old vocabulary stays behind.
    QCOMPARE(QDir(_store->folder(QStringLiteral("mine")) + QStringLiteral("/symbols")).entryList(QDir::Files).size(), 4);
    QVERIFY(leftovers(_store->root()).isEmpty());
    const auto listed = _store->list();
    QCOMPARE(listed.size(), 1);
    // The record is replaced along with the catalogue and pictures, so it names the second file as
    // the source.
    QCOMPARE(listed.first().record->source, QStringLiteral("links.obz"));
}

// A killed import leaves its work folder. The next one removes it once it is over a day old (an
// import running in another process keeps its own), and never follows a link out of the root.
void TestVocabularyImport::workFoldersOfKilledImports_data()
{
    QTest::addColumn<qint64>("ageSeconds");
    QTest::addColumn<bool>("removed");
    QTest::newRow("an hour old: perhaps still running") << qint64(3600) << false;
    // 24 hours are 86400 seconds, so this is an age of 86340 and still within the day.
    QTest::newRow("just under a day") << qint64(24 * 3600 - 60) << false;
    QTest::newRow("two days old") << qint64(2 * 24 * 3600) << true;
    // A folder that seems to come from the future has a negative age and is kept, so a clock that
    // was set back does not cost a running import its folder.
    QTest::newRow("dated ahead of the clock") << qint64(-3600) << false;
}

void TestVocabularyImport::workFoldersOfKilledImports()
{
    QFETCH(qint64, ageSeconds);
    QFETCH(bool, removed);
    const QString root = _store->root();
    const QString killed = root + QStringLiteral("/.import-k1LLed");
    const QString outside = _dir->path() + QStringLiteral("/outside");
    // The subfolder makes the killed import's folder non-empty, so removing it has to work through
    // its contents. "mine" stands for an ordinary vocabulary, which must not be swept up.
    QVERIFY(QDir().mkpath(killed + QStringLiteral("/symbols")) && QDir().mkpath(outside) &&
            QDir().mkpath(root + QStringLiteral("/mine")));
    _write(QStringLiteral("outside/keep.txt"), "the user's own file");
    // The links out of the root, where the platform can make them.
    const bool links = test::whyNoSymbolicLinks().isEmpty();
    if (links) {
        // Lies inside the folder to be removed: the link itself has to go, while the folder it
        // points to keeps its file.
        QVERIFY(QFile::link(outside, killed + QStringLiteral("/symbols/out")));
        // Has the name of a work folder but is a link, so it is left in place whatever its age.
        QVERIFY(QFile::link(outside, root + QStringLiteral("/.import-link")));
    }

    const QDateTime made = QFileInfo(killed).lastModified();
    // The folder keeps its real time and the store's clock is moved instead: "two days old" sets
    // the clock to 172800 seconds after the folder was made. This avoids changing file times, and
    // the result does not depend on how fast the test runs.
    const VocabularyStore store(root, [&] { return made.addSecs(ageSeconds); });
    QString error;
    // Asking for a new work folder is what sets off the clearing of old ones. The result is kept
    // in a variable, so the new folder is still there for the checks that follow.
    const auto work = store.workFolder(error);
    QVERIFY2(work, qPrintable(error));

    QCOMPARE(QFileInfo::exists(killed), !removed);
    QVERIFY(QFileInfo(work->path()).isDir());
    QVERIFY(QFileInfo(root + QStringLiteral("/mine")).isDir());
    if (links)
        QVERIFY(QFileInfo(root + QStringLiteral("/.import-link")).isSymLink());
    // The last word on following links: the user's file outside the root has to survive in all
    // rows, also in the one where the killed folder is removed.
    QVERIFY(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));
}

ORVANEL_TEST_MAIN(TestVocabularyImport)
#include "tst_vocabularyimport.moc"
