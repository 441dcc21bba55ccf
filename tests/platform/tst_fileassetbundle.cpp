#include "catalogue.h"
#include "fileassetbundle.h"
#include "picturecache.h"
#include "testmain.h"
#include "testpictures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>

#include <memory>

using namespace orvanel;

// Builds the path the program builds for a catalogue symbol with this id.
static QString pictureOf(const QJsonValue &id)
{
    return catalogue::picturePath(QJsonObject{{QStringLiteral("id"), id}});
}

static QByteArray pngBytes() { return test::pngBytes(4); }

// Runs this thread's event loop until `done`: the bundle reads on a thread of its own and posts
// its answers here.
template<typename Predicate>
static bool waitFor(Predicate done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

class TestFileAssetBundle : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void servesFilesInsideTheRoot_data();
    void servesFilesInsideTheRoot();
    void refusesPathsThatLeaveOrTrickTheRoot_data();
    void refusesPathsThatLeaveOrTrickTheRoot();
    void readsTextAsStrictUtf8_data();
    void readsTextAsStrictUtf8();
    void refusesTextsOverTheSizeLimit_data();
    void refusesTextsOverTheSizeLimit();
    void deliversOnTheEventLoopAndDropsForDeadContext();
    void missingRootServesNothing();
    void shippedBundleIsServedWhole();

private:
    void write(const QString &relative, const QByteArray &bytes);
    [[nodiscard]] QString root() const { return _dir.filePath(QStringLiteral("root")); }
    [[nodiscard]] AssetText readTextNow(FileAssetBundle &bundle, const QString &path);

    QTemporaryDir _dir;
    QByteArray _png;
};

void TestFileAssetBundle::write(const QString &relative, const QByteArray &bytes)
{
    const QString path = _dir.filePath(relative);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

AssetText TestFileAssetBundle::readTextNow(FileAssetBundle &bundle, const QString &path)
{
    QObject context;
    std::optional<AssetText> got;
    bundle.readText(path, &context, [&](const AssetText &r) { got = r; });
    waitFor([&got] { return got.has_value(); });
    return got.value_or(AssetText{false, {}, QStringLiteral("no answer")});
}

// <tmp>/secret*          files outside the bundle that hostile paths aim at
// <tmp>/root/...         the bundle, with links and special files planted inside it
void TestFileAssetBundle::initTestCase()
{
    QVERIFY(_dir.isValid());
    _png = pngBytes();
    write("secret.png", "SECRET");
    write("secret", "SECRET");
    write("root-lookalike/secret.png", "SECRET"); // shares the root's name as a prefix
    write("root/lib/assets/symbols/good.png", _png);
    write("root/lib/assets/symbols/7.png", "seven");
    write(QStringLiteral("root/lib/assets/symbols/தண்ணீர்.png"), "water");
    write("root/lib/assets/symbols/nul", "what a name cut at NUL would open");
    write("root/lib/assets/test.jpg", "background");
    write("root/assets/note1.wav", "RIFF");
    QVERIFY(QDir().mkpath(root() + "/lib/assets/symbols/folder.png"));
    const QString symbols = root() + "/lib/assets/symbols/";
    QVERIFY(QFile::link(symbols + "good.png", symbols + "alias.png"));
    QVERIFY(QFile::link(_dir.filePath("secret.png"), symbols + "link_out.png"));
    QVERIFY(QFile::link(_dir.path(), symbols + "dirlink"));
    QVERIFY(QFile::link(_dir.filePath("root-lookalike/secret.png"), symbols + "lookalike.png"));
    QVERIFY(QFile::link(_dir.filePath("root"), _dir.filePath("root_link")));
    QCOMPARE(::mkfifo(QFile::encodeName(symbols + "fifo.png").constData(), 0600), 0);
}

// path -> the bytes served
void TestFileAssetBundle::servesFilesInsideTheRoot_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("symbol id") << pictureOf("good") << _png;
    QTest::newRow("numeric id") << pictureOf(7) << QByteArray("seven");
    QTest::newRow("Tamil id") << pictureOf(QStringLiteral("தண்ணீர்")) << QByteArray("water");
    QTest::newRow("leading ./ (background)") << "./lib/assets/test.jpg" << QByteArray("background");
    QTest::newRow("inner . segment") << "lib/./assets/test.jpg" << QByteArray("background");
    QTest::newRow("sound") << "assets/note1.wav" << QByteArray("RIFF");
    QTest::newRow("link that stays inside") << pictureOf("alias") << _png;
}

void TestFileAssetBundle::servesFilesInsideTheRoot()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, bytes);

    // Also through a root that is itself reached by a link, as an installed copy may be.
    for (const QString &rootPath : {root(), _dir.filePath("root_link")}) {
        FileAssetBundle bundle(rootPath);
        const auto resolved = bundle.resolve(path);
        QVERIFY(resolved);
        QVERIFY(resolved->startsWith(QFileInfo(root()).canonicalFilePath() + '/'));
        QCOMPARE(bundle.readBytes(path).value_or("<nothing>"), bytes);
    }
    if (bytes == _png) {
        FileAssetBundle bundle(root());
        PictureCache pictures(bundle);
        QVERIFY(!pictures.picture(path).isNull());
    }
}

// path -> whether the same path joined naively onto the root opens a real file (so the fixture
// shows the fault the refusal prevents)
void TestFileAssetBundle::refusesPathsThatLeaveOrTrickTheRoot_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("naivelyReadable");

    const QString secret = _dir.filePath("secret");
    // Ids from a catalogue, through the path the program builds from them.
    QTest::newRow("id ../../../etc/passwd") << pictureOf("../../../etc/passwd") << false;
    QTest::newRow("id climbing to a real file") << pictureOf("../../../../secret") << true;
    QTest::newRow("id .. that stays inside") << pictureOf("../symbols/good") << true;
    QTest::newRow("id /etc/passwd") << pictureOf("/etc/passwd") << false;
    QTest::newRow("id absolute path of a real file") << pictureOf(secret) << false;
    QTest::newRow("id with backslashes") << pictureOf(R"(..\..\..\..\secret)") << false;
    QTest::newRow("id with drive letter") << pictureOf("C:/Windows/win") << false;
    QTest::newRow("id with URL scheme") << pictureOf("file:///etc/passwd") << false;
    QTest::newRow("id with NUL") << pictureOf(QString::fromUtf16(u"nul\0", 4)) << false;
    QTest::newRow("id with newline") << pictureOf("a\nb") << false;
    QTest::newRow("id with DEL") << pictureOf("good\x7f") << false;
    QTest::newRow("id with lone surrogate") << pictureOf(QString(QChar(0xd800))) << false;
    QTest::newRow("id with empty segment") << pictureOf("x//good") << false;
    QTest::newRow("id is a link leaving the root") << pictureOf("link_out") << true;
    QTest::newRow("id through a folder link leaving the root") << pictureOf("dirlink/secret") << true;
    QTest::newRow("id is a link to a look-alike of the root") << pictureOf("lookalike") << true;
    QTest::newRow("id is a FIFO (would block)") << pictureOf("fifo") << false;
    QTest::newRow("id is a folder") << pictureOf("folder") << false;
    // Paths handed over as they are.
    QTest::newRow("absolute path of a real file") << _dir.filePath("secret.png") << true;
    QTest::newRow("climbing path") << "lib/assets/../../../secret.png" << true;
    QTest::newRow("Qt resource") << ":/qt-project.org" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("only dots") << "./." << false;
    QTest::newRow("trailing slash") << "lib/assets/test.jpg/" << false;
}

void TestFileAssetBundle::refusesPathsThatLeaveOrTrickTheRoot()
{
    QFETCH(QString, path);
    QFETCH(bool, naivelyReadable);

    if (naivelyReadable) {
        const QString naive = QDir::isAbsolutePath(path) ? path : root() + '/' + path;
        QVERIFY2(QFileInfo(naive).isFile(), "the fixture does not show the fault");
    }
    FileAssetBundle bundle(root());
    QVERIFY(!bundle.resolve(path));
    QVERIFY(!bundle.readBytes(path));
    PictureCache pictures(bundle);
    QVERIFY(pictures.picture(path, {64, 64}).isNull());

    const AssetText text = readTextNow(bundle, path);
    QVERIFY(!text.ok);
    QVERIFY(text.text.isEmpty());
    QVERIFY2(text.error.startsWith("Unable to load asset: \""), qPrintable(text.error));
    // One console line, whatever the id holds.
    QVERIFY(!text.error.contains('\n') && !text.error.contains(QChar(0)));
}

// file bytes (nothing = no file) -> text, or the error
void TestFileAssetBundle::readsTextAsStrictUtf8_data()
{
    QTest::addColumn<std::optional<QByteArray>>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    const QString tamil = QStringLiteral(R"({"name": "தண்ணீர்"})");
    QTest::newRow("Tamil") << std::optional(tamil.toUtf8()) << tamil << QString();
    QTest::newRow("byte order mark dropped")
        << std::optional(QByteArray("\xef\xbb\xbf{}")) << "{}" << QString();
    QTest::newRow("empty file") << std::optional(QByteArray()) << "" << QString();
    QTest::newRow("Latin-1") << std::optional(QByteArray("caf\xe9")) << QString()
                             << R"(Invalid UTF-8 in asset: "lib/assets/t.json" (byte 3).)";
    QTest::newRow("after a BOM, offset counts the BOM")
        << std::optional(QByteArray("\xef\xbb\xbf\x80")) << QString()
        << R"(Invalid UTF-8 in asset: "lib/assets/t.json" (byte 3).)";
    QTest::newRow("cut Tamil letter at end") << std::optional(QByteArray("ab\xe0\xae")) << QString()
                                             << R"(Invalid UTF-8 in asset: "lib/assets/t.json" (byte 2).)";
    QTest::newRow("overlong /") << std::optional(QByteArray("\xc0\xaf")) << QString()
                                << R"(Invalid UTF-8 in asset: "lib/assets/t.json" (byte 0).)";
    QTest::newRow("encoded surrogate") << std::optional(QByteArray("x\xed\xa0\x80")) << QString()
                                       << R"(Invalid UTF-8 in asset: "lib/assets/t.json" (byte 1).)";
    QTest::newRow("above U+10FFFF") << std::optional(QByteArray("\xf4\x90\x80\x80")) << QString()
                                    << R"(Invalid UTF-8 in asset: "lib/assets/t.json" (byte 0).)";
    QTest::newRow("missing file") << std::optional<QByteArray>() << QString()
                                  << R"(Unable to load asset: "lib/assets/t.json".)";
}

void TestFileAssetBundle::readsTextAsStrictUtf8()
{
    QFETCH(std::optional<QByteArray>, bytes);
    QFETCH(QString, text);
    QFETCH(QString, error);

    QFile::remove(root() + "/lib/assets/t.json");
    if (bytes)
        write("root/lib/assets/t.json", *bytes);
    FileAssetBundle bundle(root());
    const AssetText got = readTextNow(bundle, "lib/assets/t.json");
    QCOMPARE(got.error, error);
    QCOMPARE(got.ok, error.isEmpty());
    QCOMPARE(got.text, text);
}

// file size -> the error ("" = read); files are sparse, so a huge one costs no disk
void TestFileAssetBundle::refusesTextsOverTheSizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("error");
    const qint64 limit = FileAssetBundle::TextSizeLimit;
    QTest::newRow("at the limit") << limit << QString();
    QTest::newRow("one byte over") << limit + 1
                                   << R"(Asset too large: "lib/assets/big.json" has 33554433 bytes; a text asset may have at most 33554432.)";
    QTest::newRow("4 GB") << (qint64(4) << 30)
                          << R"(Asset too large: "lib/assets/big.json" has 4294967296 bytes; a text asset may have at most 33554432.)";
}

void TestFileAssetBundle::refusesTextsOverTheSizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(QString, error);
    const QString path = root() + "/lib/assets/big.json";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(f.resize(size));
    }
    FileAssetBundle bundle(root());
    const AssetText got = readTextNow(bundle, "lib/assets/big.json");
    QFile::remove(path);
    QCOMPARE(got.error, error);
    QCOMPARE(got.ok, error.isEmpty());
    QCOMPARE(got.text.size(), error.isEmpty() ? size : 0);
}

void TestFileAssetBundle::deliversOnTheEventLoopAndDropsForDeadContext()
{
    FileAssetBundle bundle(root());
    QObject context;
    auto doomed = std::make_unique<QObject>();
    QStringList answers;
    QThread *decodedOn = nullptr;
    QThread *deliveredOn = nullptr;
    bundle.readText("lib/assets/test.jpg", &context, [&](const AssetText &r) { answers << r.text; });
    bundle.readText("lib/assets/test.jpg", doomed.get(), [&](const AssetText &) { answers << "doomed"; });
    bundle.readText("missing", &context, [&](const AssetText &r) { answers << r.error; });
    bundle.readText("assets/note1.wav", nullptr, [&](const AssetText &) { answers << "no context"; });
    // Decoding happens off the UI thread, the answer on it.
    bundle.readText(
        "lib/assets/test.jpg", &context,
        [&decodedOn](const AssetText &r) {
            decodedOn = QThread::currentThread();
            return r.text.size();
        },
        [&](qsizetype size) {
            deliveredOn = QThread::currentThread();
            answers << QString::number(size);
        });
    QVERIFY(answers.isEmpty());

    doomed.reset();
    QVERIFY(waitFor([&answers] { return answers.size() == 3; }));
    QCoreApplication::processEvents();
    QCOMPARE(answers, (QStringList{"background", R"(Unable to load asset: "missing".)", "10"}));
    QVERIFY(decodedOn && decodedOn != QThread::currentThread());
    QCOMPARE(deliveredOn, QThread::currentThread());
}

void TestFileAssetBundle::missingRootServesNothing()
{
    FileAssetBundle bundle(_dir.filePath("no-such-folder"));
    QVERIFY(bundle.root().isEmpty());
    QVERIFY(!bundle.resolve("lib/assets/test.jpg"));
    // An empty root must not turn relative paths into paths from the current folder.
    FileAssetBundle emptyRoot(QString{});
    QVERIFY(!emptyRoot.resolve("tests/CMakeLists.txt"));
}

// Every path the program builds from the shipped catalogues is served: the path rules refuse
// nothing real.
void TestFileAssetBundle::shippedBundleIsServedWhole()
{
    FileAssetBundle bundle(QStringLiteral(ORVANEL_DATA_DIR));
    int pictures = 0;
    for (const QString language : {"english", "tamil"}) {
        const AssetText text = readTextNow(bundle, catalogue::path(language));
        QVERIFY2(text.ok, qPrintable(text.error));
        for (const Category &category : catalogue::parseCategories(text.text)) {
            for (const SymbolEntry &entry : category.imageIds) {
                const auto bytes = bundle.readBytes(catalogue::picturePath(entry));
                QVERIFY2(bytes && !QImage::fromData(*bytes).isNull(),
                         qPrintable(catalogue::picturePath(entry)));
                ++pictures;
            }
        }
    }
    QVERIFY(pictures > 0);
    for (const QString path : {"./lib/assets/test.jpg", "./lib/assets/openmoji.png",
                               "./lib/assets/unicode-cldr.png", "./lib/assets/speech.png"})
        QVERIFY2(bundle.readBytes(path) && !QImage::fromData(*bundle.readBytes(path)).isNull(),
                 qPrintable(path));
    for (int n = 1; n <= 7; ++n)
        QVERIFY(bundle.resolve(QStringLiteral("assets/note%1.wav").arg(n)));
}

ORVANEL_TEST_MAIN(TestFileAssetBundle)
#include "tst_fileassetbundle.moc"
