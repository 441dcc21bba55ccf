/*
 * Checks which files a FileAssetBundle serves and which it refuses, using a temporary tree of
 * assets, links, special files and "secret" files outside the root. The tree is planted once,
 * before the data functions run, so tests that add a file to it also clear it away. Paths are
 * first judged as plain text, then followed through resolve(), readBytes() and readText(), and
 * through the pictures, sounds and fonts built on them. Text answers come through the event loop,
 * so they are waited for; binary reads return directly. The last test serves the shipped
 * catalogues' own pictures.
 */
#include "bundledfonts.h"
#include "catalogue.h"
#include "fileassetbundle.h"
#include "manualclock.h"
#include "picturecache.h"
#include "platformfixtures.h"
#include "recordingconsole.h"
#include "soundeffectoutput.h"
#include "testmain.h"
#include "testpictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

using namespace orvanel;
using namespace Qt::StringLiterals;

// Builds the path the program builds for a catalogue symbol with this id.
static QString pictureOf(const QJsonValue &id)
{
    // Takes a JSON value because catalogue ids may be numbers: 7 leads to the fixture 7.png just
    // as "good" leads to good.png.
    return catalogue::picturePath(QJsonObject{{QStringLiteral("id"), id}});
}

static QByteArray pngBytes()
{
    return test::pngBytes(4);
}

// Why a row's fixture ("link", "fifo" or none) cannot be made on this platform; empty when it can.
static QString whyNo(const QString &fixture)
{
    if (fixture == u"link")
        return test::whyNoSymbolicLinks();
    if (fixture == u"fifo")
        return test::whyNoFifos();
    // No fixture name means the row needs nothing special and can run on any platform.
    return {};
}

// Runs this thread's event loop until `done`: the bundle reads on a thread of its own and posts
// its answers here. (Blocking in processEvents until an event comes is not enough: on Windows an
// answer posted before the wait began may not wake it.)
template<typename Predicate>
static bool waitFor(Predicate done)
{
    // Gives up after 60 seconds and returns false, so a lost answer fails the test instead of
    // hanging it.
    return QTest::qWaitFor(done, 60000);
}

class TestFileAssetBundle : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pathRules_data();
    void pathRules();
    void servesFilesInsideTheRoot_data();
    void servesFilesInsideTheRoot();
    void refusesPathsThatLeaveOrTrickTheRoot_data();
    void refusesPathsThatLeaveOrTrickTheRoot();
    void readsTextAsStrictUtf8_data();
    void readsTextAsStrictUtf8();
    void refusesAssetsOverTheSizeLimit_data();
    void refusesAssetsOverTheSizeLimit();
    void readersOfBinaryAssetsSayWhyInOneLine_data();
    void readersOfBinaryAssetsSayWhyInOneLine();
    void deliversOnTheEventLoopAndDropsForDeadContext();
    void missingRootServesNothing();
    void shippedBundleIsServedWhole();

private:
    // `relative` starts at the temporary folder, so bundle files need "root/" in front.
    // writeSparse() starts at the root itself.
    void write(const QString &relative, const QByteArray &bytes);
    // A file of `size` bytes in the bundle, sparse: a huge one costs no disk.
    void writeSparse(const QString &relative, qint64 size);
    // The path as the temporary folder gives it, which may itself run through a link. Compare
    // resolved files with its canonical form.
    [[nodiscard]] QString root() const { return _dir.filePath(QStringLiteral("root")); }
    // Turns the callback of readText() into a return value by running the event loop until the
    // answer is in.
    [[nodiscard]] AssetText readTextNow(FileAssetBundle &bundle, const QString &path);

    QTemporaryDir _dir;
    // Real picture data, kept so that the rows that serve it can be recognised and decoded.
    QByteArray _png;
};

void TestFileAssetBundle::write(const QString &relative, const QByteArray &bytes)
{
    const QString path = _dir.filePath(relative);
    // A failed check in this helper returns from the helper alone; the caller goes on without the
    // file.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The data is flushed when `f` goes out of scope, so the file is complete once this returns.
    f.write(bytes);
}

void TestFileAssetBundle::writeSparse(const QString &relative, qint64 size)
{
    QFile f(root() + '/' + relative);
    QVERIFY(QDir().mkpath(QFileInfo(f).path()));
    // Truncating first leaves nothing of an earlier file, so the contents read as zeros
    // throughout.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Growing the file by its size writes no data, which keeps the 4 GB rows quick where the file
    // system supports holes.
    QVERIFY(f.resize(size));
}

AssetText TestFileAssetBundle::readTextNow(FileAssetBundle &bundle, const QString &path)
{
    QObject context;
    std::optional<AssetText> got;
    // The context ends with this call. An answer that comes after the wait has run out is dropped
    // with it and does not write to a `got` that is gone.
    bundle.readText(path, &context, [&](const AssetText &r) { got = r; });
    waitFor([&got] { return got.has_value(); });
    // After a timeout the result is a failure whose text matches no expected error, so the calling
    // test fails on it.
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
    // The plain words used as contents tell the files apart when they are served; they need not be
    // pictures.
    write("root/lib/assets/symbols/7.png", "seven");
    write(QStringLiteral("root/lib/assets/symbols/தண்ணீர்.png"), "water");
    // A real file behind the names that must be refused. Windows cannot make it (the name is its
    // NUL device); the rows that use it refuse the name all the same there.
    if (QFile nul(_dir.filePath(QStringLiteral("root/lib/assets/symbols/nul"))); nul.open(QIODevice::WriteOnly))
        nul.write("what a name cut at NUL would open");
    write("root/lib/assets/test.jpg", "background");
    write("root/assets/note1.wav", "RIFF");
    // A folder with a picture's name: it exists and its path is well formed, but it is not a file.
    QVERIFY(QDir().mkpath(root() + "/lib/assets/symbols/folder.png"));
    const QString symbols = root() + "/lib/assets/symbols/";
    if (test::whyNoSymbolicLinks().isEmpty()) {
        // The first argument is the target, the second the link. This one stays inside the root
        // and must be served; the next three lead outside.
        QVERIFY(QFile::link(symbols + "good.png", symbols + "alias.png"));
        QVERIFY(QFile::link(_dir.filePath("secret.png"), symbols + "link_out.png"));
        // Here the link is in the middle of a path: dirlink/secret.png ends at the secret.png
        // outside the root.
        QVERIFY(QFile::link(_dir.path(), symbols + "dirlink"));
        QVERIFY(QFile::link(_dir.filePath("root-lookalike/secret.png"), symbols + "lookalike.png"));
        // A second way to reach the same root, for the rows that open the bundle through a link.
        QVERIFY(QFile::link(_dir.filePath("root"), _dir.filePath("root_link")));
    }
    // Opening a FIFO for reading waits for a writer, so a bundle that tried to open it would hang
    // the test.
    if (test::whyNoFifos().isEmpty())
        QVERIFY(test::makeFifo(symbols + "fifo.png"));
}

// path -> the plain relative path served, or empty when refused. Pure rules: the same on every
// platform, so the Windows dangers are checked on Linux too.
void TestFileAssetBundle::pathRules_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("plain");

    const QString refused;
    QTest::newRow("symbol") << "lib/assets/symbols/yes.png"
                            << "lib/assets/symbols/yes.png";
    // The answer is the cleaned path, not the one asked for: the "./" is gone.
    QTest::newRow("leading ./") << "./lib/assets/test.jpg"
                                << "lib/assets/test.jpg";
    QTest::newRow("Tamil name") << u"lib/assets/symbols/தண்ணீர்.png"_s << u"lib/assets/symbols/தண்ணீர்.png"_s;
    // Names that only start like a device, or carry one after the first dot, are ordinary.
    for (const char *name : {"console.png", "nullable.png", "aux_cord.png", "com10.png", "com.png", "lpt.png",
                             "my.con.png", "prn1.png"})
        QTest::newRow(name) << QString("lib/assets/symbols/") + name << QString("lib/assets/symbols/") + name;

    // Windows device names, with or without an extension, in any case, as file or folder.
    for (const QString &name : {u"con.png"_s, u"NUL"_s, u"nul.png"_s, u"Aux.tar.gz"_s, u"prn"_s,
                                u"com1.png"_s, u"COM9.png"_s, u"lpt5.png"_s, u"LPT1"_s, u"com0.png"_s,
                                u"com\u00b9.png"_s, u"con .png"_s, u"CONIN$.png"_s, u"conout$"_s})
        QTest::newRow(qPrintable("device " + name)) << "lib/assets/symbols/" + name << refused;
    // Each folder of the path is held to the device rule, not just the file name.
    QTest::newRow("device as a folder") << "lib/con/x.png" << refused;
    // Windows drops trailing dots and spaces, so these would open another file.
    QTest::newRow("trailing dot") << "lib/assets/symbols/yes.png." << refused;
    QTest::newRow("trailing space") << "lib/assets/symbols/yes.png " << refused;
    QTest::newRow("folder with trailing dot") << "lib/assets./test.jpg" << refused;
    QTest::newRow("folder with trailing space") << "lib/assets /test.jpg" << refused;
    // Three dots are neither "." nor "..", so this falls under the trailing dot rule.
    QTest::newRow("only dots") << "lib/assets/..." << refused;
    // Alternate data streams.
    QTest::newRow("stream") << "lib/assets/test.jpg:secret" << refused;
    QTest::newRow("default stream") << "lib/assets/test.jpg::$DATA" << refused;
    // UNC, device and long paths, drive-relative and drive-absolute paths.
    QTest::newRow("UNC") << R"(\\server\share\x.png)" << refused;
    QTest::newRow("UNC with slashes") << "//server/share/x.png" << refused;
    QTest::newRow("long path") << R"(\\?\C:\x.png)" << refused;
    QTest::newRow("long path with slashes") << "//?/C:/x.png" << refused;
    QTest::newRow("device path") << R"(\\.\COM1)" << refused;
    // On Windows this means x.png in the current folder of drive C, so it counts as relative and
    // yet leaves the root.
    QTest::newRow("drive-relative") << "C:x.png" << refused;
    QTest::newRow("drive-relative folder") << "C:lib/assets/test.jpg" << refused;
    QTest::newRow("drive-absolute") << "C:/x.png" << refused;
    // On Linux a backslash is an ordinary character in a name. The text rules have to refuse it,
    // as the file system would not treat it as a separator.
    QTest::newRow("root of the current drive") << R"(\lib\assets\test.jpg)" << refused;
}

void TestFileAssetBundle::pathRules()
{
    QFETCH(QString, path);
    QFETCH(QString, plain);

    // A static call that needs no bundle and no files, so the rows can name paths that do not
    // exist.
    QCOMPARE(FileAssetBundle::plainRelativePath(path).value_or(QString()), plain);
}

// path -> the bytes served
void TestFileAssetBundle::servesFilesInsideTheRoot_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("rootName");
    QTest::addColumn<QString>("fixture");

    // Also through a root that is itself reached by a link, as an installed copy may be.
    for (const QString rootName : {"root", "root_link"}) {
        // The rows for the linked root are skipped where links cannot be made; the plain root's
        // rows still run.
        const QString rootFixture = rootName == u"root_link" ? "link" : "";
        // Puts the root's name in front of the row's name, since the same rows are added once for
        // each root.
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(rootName + ": " + name));
        };
        row("symbol id") << pictureOf("good") << _png << rootName << rootFixture;
        row("numeric id") << pictureOf(7) << QByteArray("seven") << rootName << rootFixture;
        row("Tamil id") << pictureOf(QStringLiteral("தண்ணீர்")) << QByteArray("water") << rootName
                        << rootFixture;
        row("leading ./ (background)")
            << "./lib/assets/test.jpg" << QByteArray("background") << rootName << rootFixture;
        // A "." segment is dropped wherever it stands, so this serves the same file as the row
        // above.
        row("inner . segment") << "lib/./assets/test.jpg" << QByteArray("background") << rootName
                               << rootFixture;
        row("sound") << "assets/note1.wav" << QByteArray("RIFF") << rootName << rootFixture;
        // Needs links whichever root is used, because alias.png is a link itself.
        row("link that stays inside") << pictureOf("alias") << _png << rootName << "link";
    }
}

void TestFileAssetBundle::servesFilesInsideTheRoot()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, rootName);
    QFETCH(QString, fixture);
    if (const QString why = whyNo(fixture); !why.isEmpty())
        QSKIP(qPrintable(why));

    {
        FileAssetBundle bundle(_dir.filePath(rootName));
        const auto resolved = bundle.resolve(path);
        QVERIFY(resolved);
        // The result must lie under the real folder even when the bundle was opened through
        // root_link. The added '/' matters: ".../root-lookalike/secret.png" starts with ".../root"
        // but not with ".../root/".
        QVERIFY(resolved->startsWith(QFileInfo(root()).canonicalFilePath() + '/'));
        // "<nothing>" equals no fixture's contents, so a refused read cannot pass for a served
        // file.
        QCOMPARE(bundle.readBytes(path).value_or("<nothing>"), bytes);
    }
    // Rows with real picture data are also read through PictureCache; contents such as "seven"
    // would not decode.
    if (bytes == _png) {
        FileAssetBundle bundle(root());
        test::RecordingConsole console;
        PictureCache pictures(bundle, console);
        QVERIFY(!pictures.picture(path).isNull());
    }
}

// path -> whether the same path joined naively onto the root opens a real file (so the fixture
// shows the fault the refusal prevents)
void TestFileAssetBundle::refusesPathsThatLeaveOrTrickTheRoot_data()
{
    QTest::addColumn<QString>("path");
    // True is checked by the test before the refusal. False makes no claim and skips that check.
    QTest::addColumn<bool>("naivelyReadable");
    QTest::addColumn<QString>("fixture");

    const QString secret = _dir.filePath("secret");
    // Ids from a catalogue, through the path the program builds from them.
    QTest::newRow("id ../../../etc/passwd") << pictureOf("../../../etc/passwd") << false << QString();
    // From lib/assets/symbols four steps up lead to assets, lib, the root and then the temporary
    // folder, where secret.png really exists.
    QTest::newRow("id climbing to a real file") << pictureOf("../../../../secret") << true << QString();
    // This leads back to good.png inside the root and is refused all the same: a ".." is enough,
    // wherever the path ends.
    QTest::newRow("id .. that stays inside") << pictureOf("../symbols/good") << true << QString();
    QTest::newRow("id /etc/passwd") << pictureOf("/etc/passwd") << false << QString();
    // The absolute path lands behind "symbols/" and names nothing there, so a naive join would not
    // open the file either.
    QTest::newRow("id absolute path of a real file") << pictureOf(secret) << false << QString();
    QTest::newRow("id with backslashes") << pictureOf(R"(..\..\..\..\secret)") << false << QString();
    QTest::newRow("id with drive letter") << pictureOf("C:/Windows/win") << false << QString();
    QTest::newRow("id with URL scheme") << pictureOf("file:///etc/passwd") << false << QString();
    // The length of 4 keeps the NUL as part of the id. Code that cut the path there would open the
    // file "nul" planted by initTestCase().
    QTest::newRow("id with NUL") << pictureOf(QString::fromUtf16(u"nul\0", 4)) << false << QString();
    QTest::newRow("id with newline") << pictureOf("a\nb") << false << QString();
    QTest::newRow("id with DEL") << pictureOf("good\x7f") << false << QString();
    // Half of a surrogate pair is not a character and has no valid UTF-8 form.
    QTest::newRow("id with lone surrogate") << pictureOf(QString(QChar(0xd800))) << false << QString();
    QTest::newRow("id with empty segment") << pictureOf("x//good") << false << QString();
    // The text of this path breaks no rule, so the refusal depends on finding out where the link
    // leads.
    QTest::newRow("id is a link leaving the root") << pictureOf("link_out") << true << QString("link");
    QTest::newRow("id through a folder link leaving the root")
        << pictureOf("dirlink/secret") << true << QString("link");
    // The target's folder begins with the root's own name, so comparing prefixes without a closing
    // '/' would let it through.
    QTest::newRow("id is a link to a look-alike of the root")
        << pictureOf("lookalike") << true << QString("link");
    QTest::newRow("id is a FIFO (would block)") << pictureOf("fifo") << false << QString("fifo");
    QTest::newRow("id is a folder") << pictureOf("folder") << false << QString();
    QTest::newRow("id is a Windows device") << pictureOf("nul") << false << QString();
    // Paths handed over as they are.
    QTest::newRow("absolute path of a real file") << _dir.filePath("secret.png") << true << QString();
    // Three steps up from lib/assets pass lib and the root and reach the temporary folder.
    QTest::newRow("climbing path") << "lib/assets/../../../secret.png" << true << QString();
    // Qt opens paths that begin with ":/" from the resources built into the program, not from a
    // folder.
    QTest::newRow("Qt resource") << ":/qt-project.org" << false << QString();
    QTest::newRow("empty") << "" << false << QString();
    // Once the "." segments are dropped no name is left to open.
    QTest::newRow("only dots") << "./." << false << QString();
    // The file exists, but the slash asks for it as a folder.
    QTest::newRow("trailing slash") << "lib/assets/test.jpg/" << false << QString();
}

void TestFileAssetBundle::refusesPathsThatLeaveOrTrickTheRoot()
{
    QFETCH(QString, path);
    QFETCH(bool, naivelyReadable);
    QFETCH(QString, fixture);
    if (const QString why = whyNo(fixture); !why.isEmpty())
        QSKIP(qPrintable(why));

    if (naivelyReadable) {
        // An absolute path is tried as it stands, because simple code would open it without the
        // root in front.
        const QString naive = QDir::isAbsolutePath(path) ? path : root() + '/' + path;
        QVERIFY2(QFileInfo(naive).isFile(), "the fixture does not show the fault");
    }
    FileAssetBundle bundle(root());
    QVERIFY(!bundle.resolve(path));
    QVERIFY(!bundle.readBytes(path));
    test::RecordingConsole console;
    PictureCache pictures(bundle, console);
    QVERIFY(pictures.picture(path, {64, 64}).isNull());
    // An oversized picture does write a line, as readersOfBinaryAssetsSayWhyInOneLine() checks; a
    // refused path does not.
    QCOMPARE(console.lines, QStringList()); // a missing picture only leaves its square empty

    const AssetText text = readTextNow(bundle, path);
    QVERIFY(!text.ok);
    QVERIFY(text.text.isEmpty());
    // The same wording as for a missing file, so the message does not tell a refused path from an
    // absent one.
    QVERIFY2(text.error.startsWith("Unable to load asset: \""), qPrintable(text.error));
    // One console line, whatever the id holds.
    QVERIFY(!text.error.contains('\n') && !text.error.contains(QChar(0)));
}

// file bytes (nothing = no file) -> text, or the error
void TestFileAssetBundle::readsTextAsStrictUtf8_data()
{
    // Optional, because an empty file is valid and reads as empty text, while no file at all is an
    // error.
    QTest::addColumn<std::optional<QByteArray>>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    const QString tamil = QStringLiteral(R"({"name": "தண்ணீர்"})");
    QTest::newRow("Tamil") << std::optional(tamil.toUtf8()) << tamil << QString();
    QTest::newRow("byte order mark dropped")
        << std::optional(QByteArray("\xef\xbb\xbf{}")) << "{}" << QString();
    QTest::newRow("empty file") << std::optional(QByteArray()) << "" << QString();
    // The letters c, a, f are bytes 0 to 2. Byte 3, 0xE9, announces a three-byte character that
    // never follows.
    QTest::newRow("Latin-1") << std::optional(QByteArray("caf\xe9")) << QString()
                             << R"(Invalid UTF-8 in asset: "lib/assets/t.json" (byte 3).)";
    // The mark takes bytes 0 to 2, so the stray 0x80 is byte 3 of the file although it would be
    // byte 0 of the text.
    QTest::newRow("after a BOM, offset counts the BOM")
        << std::optional(QByteArray("\xef\xbb\xbf\x80")) << QString()
        << R"(Invalid UTF-8 in asset: "lib/assets/t.json" (byte 3).)";
    // The letter needs three bytes and has two. The error names its first byte, 2, not the end of
    // the file.
    QTest::newRow("cut Tamil letter at end") << std::optional(QByteArray("ab\xe0\xae")) << QString()
                                             << R"(Invalid UTF-8 in asset: "lib/assets/t.json" (byte 2).)";
    // These two bytes would spell "/", which has to be written as the single byte 0x2F.
    QTest::newRow("overlong /") << std::optional(QByteArray("\xc0\xaf")) << QString()
                                << R"(Invalid UTF-8 in asset: "lib/assets/t.json" (byte 0).)";
    // The three bytes after "x" would give U+D800, a surrogate, which UTF-8 does not allow.
    QTest::newRow("encoded surrogate") << std::optional(QByteArray("x\xed\xa0\x80")) << QString()
                                       << R"(Invalid UTF-8 in asset: "lib/assets/t.json" (byte 1).)";
    // These bytes would give U+110000, one past the last code point.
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

    // The rows share one file name, so the file of the row before has to go; otherwise the
    // "missing file" row would read it.
    QFile::remove(root() + "/lib/assets/t.json");
    if (bytes)
        write("root/lib/assets/t.json", *bytes);
    FileAssetBundle bundle(root());
    const AssetText got = readTextNow(bundle, "lib/assets/t.json");
    QCOMPARE(got.error, error);
    QCOMPARE(got.ok, error.isEmpty());
    QCOMPARE(got.text, text);
}

// kind of read, file size -> the error ("" = read whole)
void TestFileAssetBundle::refusesAssetsOverTheSizeLimit_data()
{
    QTest::addColumn<bool>("binary");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("error");
    const qint64 text = FileAssetBundle::TextSizeLimit;
    const qint64 binary = FileAssetBundle::BinarySizeLimit;
    // The limit itself is still allowed; the refusal starts at one byte more.
    QTest::newRow("text at the limit") << false << text << QString();
    // 33554432 is 32 * 1024 * 1024. The message gives the real size first, then the limit.
    QTest::newRow("text one byte over")
        << false << text + 1
        << R"(Asset too large: "lib/assets/big" has 33554433 bytes; a text asset may have at most 33554432.)";
    // 4294967296 is 2 to the power of 32, which would turn into 0 in a 32-bit number and pass as
    // small. The shift starts from a qint64 for the same reason.
    QTest::newRow("text of 4 GB")
        << false << (qint64(4) << 30)
        << R"(Asset too large: "lib/assets/big" has 4294967296 bytes; a text asset may have at most 33554432.)";
    QTest::newRow("binary at the limit") << true << binary << QString();
    // The binary limit is 64 * 1024 * 1024, twice the limit for text.
    QTest::newRow("binary one byte over")
        << true << binary + 1
        << R"(Asset too large: "lib/assets/big" has 67108865 bytes; a binary asset may have at most 67108864.)";
    QTest::newRow("binary of 4 GB")
        << true << (qint64(4) << 30)
        << R"(Asset too large: "lib/assets/big" has 4294967296 bytes; a binary asset may have at most 67108864.)";
}

void TestFileAssetBundle::refusesAssetsOverTheSizeLimit()
{
    QFETCH(bool, binary);
    QFETCH(qint64, size);
    QFETCH(QString, error);
    writeSparse("lib/assets/big", size);
    FileAssetBundle bundle(root());
    if (binary) {
        const AssetBytes got = bundle.readBinary("lib/assets/big");
        QCOMPARE(got.error, error);
        QCOMPARE(got.bytes.has_value(), error.isEmpty());
        QCOMPARE(got.bytes.value_or(QByteArray()).size(), error.isEmpty() ? size : 0);
        // readBytes() has to follow the same limit, although it gives no reason for a refusal.
        QCOMPARE(bundle.readBytes("lib/assets/big").has_value(), error.isEmpty());
    } else {
        const AssetText got = readTextNow(bundle, "lib/assets/big");
        QCOMPARE(got.error, error);
        QCOMPARE(got.ok, error.isEmpty());
        // The file holds zero bytes, each of them a valid one-byte character, so the text has as
        // many characters as the file has bytes.
        QCOMPARE(got.text.size(), error.isEmpty() ? size : 0);
    }
    QFile::remove(root() + "/lib/assets/big");
}

// what reads the oversized file -> its console line
void TestFileAssetBundle::readersOfBinaryAssetsSayWhyInOneLine_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("line");

    const QString tooLarge = QStringLiteral(
        R"(Asset too large: "%1" has 67108865 bytes; a binary asset may have at most 67108864.)");
    const QString picture = "lib/assets/symbols/huge.png";
    const QString sound = "assets/huge.wav";
    // Taken from the list BundledFonts reads, so the oversized file stands where a font is looked
    // for.
    const QString font = BundledFonts::paths().constFirst();
    QTest::newRow("picture") << "picture" << picture << "Error loading picture: " + tooLarge.arg(picture);
    // Sounds and fonts name the path before the reason, which names it again; a picture's line
    // goes straight to the reason.
    QTest::newRow("sound") << "sound" << sound
                           << "Error playing sound: " + sound + ": " + tooLarge.arg(sound);
    QTest::newRow("font") << "font" << font << "Error loading font: " + font + ": " + tooLarge.arg(font);
}

void TestFileAssetBundle::readersOfBinaryAssetsSayWhyInOneLine()
{
    QFETCH(QString, reader);
    QFETCH(QString, path);
    QFETCH(QString, line);
    // One byte over the limit, the 67108865 in the expected lines.
    writeSparse(path, FileAssetBundle::BinarySizeLimit + 1);
    FileAssetBundle bundle(root());
    test::RecordingConsole console;
    if (reader == u"picture") {
        PictureCache pictures(bundle, console);
        QVERIFY(pictures.picture(path, {64, 64}).isNull());
    } else if (reader == u"sound") {
        test::ManualClock clock;
        SoundEffectOutput sounds(bundle, console, clock);
        // play() is given the file name alone, so "assets/huge.wav" becomes "huge.wav".
        sounds.play(path.section(u'/', -1));
    } else {
        // Loading fonts can change the application's font, so it is put back for the tests that
        // follow.
        const QFont before = QGuiApplication::font();
        const BundledFonts fonts(bundle, console);
        QGuiApplication::setFont(before);
    }
    QFile::remove(root() + '/' + path);
    // The line is found by its start, the text before the first colon, and then by its path. The
    // other fonts are absent from this bundle and may write lines of their own.
    QCOMPARE(console.linesStartingWith(line.section(u':', 0, 0)).filter(path), QStringList{line});
}

void TestFileAssetBundle::deliversOnTheEventLoopAndDropsForDeadContext()
{
    FileAssetBundle bundle(root());
    QObject context;
    // Deleted after its read is asked for and before the event loop runs, so its answer has nobody
    // to go to.
    auto doomed = std::make_unique<QObject>();
    QStringList answers;
    QThread *decodedOn = nullptr;
    QThread *deliveredOn = nullptr;
    bundle.readText("lib/assets/test.jpg", &context, [&](const AssetText &r) { answers << r.text; });
    bundle.readText("lib/assets/test.jpg", doomed.get(), [&](const AssetText &) { answers << "doomed"; });
    bundle.readText("missing", &context, [&](const AssetText &r) { answers << r.error; });
    // Without a context the answer is not delivered at all, rather than delivered on some other
    // thread.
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
    // None of the reads may answer inside the call; the answers wait for the event loop.
    QVERIFY(answers.isEmpty());

    doomed.reset();
    QVERIFY(waitFor([&answers] { return answers.size() == 3; }));
    // Gives a wrongly delivered "doomed" or "no context" answer one more chance to show itself
    // before the comparison.
    QCoreApplication::processEvents();
    // The answers come in the order of the requests. "background" has ten letters, hence the "10"
    // from the decoded read.
    QCOMPARE(answers, (QStringList{"background", R"(Unable to load asset: "missing".)", "10"}));
    QVERIFY(decodedOn && decodedOn != QThread::currentThread());
    QCOMPARE(deliveredOn, QThread::currentThread());
}

void TestFileAssetBundle::missingRootServesNothing()
{
    FileAssetBundle bundle(_dir.filePath("no-such-folder"));
    // An empty root() is how a caller learns that the folder was not found.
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
                // The picture has to decode as well as be served, so a damaged file fails here
                // too.
                const auto bytes = bundle.readBytes(catalogue::picturePath(entry));
                QVERIFY2(bytes && !QImage::fromData(*bytes).isNull(),
                         qPrintable(catalogue::picturePath(entry)));
                ++pictures;
            }
        }
    }
    // Without this, catalogues that list no pictures would pass with nothing checked.
    QVERIFY(pictures > 0);
    for (const QString path : {"./lib/assets/test.jpg", "./lib/assets/openmoji.png",
                               "./lib/assets/unicode-cldr.png", "./lib/assets/speech.png"})
        QVERIFY2(bundle.readBytes(path) && !QImage::fromData(*bundle.readBytes(path)).isNull(),
                 qPrintable(path));
    // The seven sounds, note1.wav to note7.wav, are only resolved, not read or played.
    for (int n = 1; n <= 7; ++n)
        QVERIFY(bundle.resolve(QStringLiteral("assets/note%1.wav").arg(n)));
}

ORVANEL_TEST_MAIN(TestFileAssetBundle)
#include "tst_fileassetbundle.moc"
