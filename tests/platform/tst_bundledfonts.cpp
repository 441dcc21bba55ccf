#include "bundledfonts.h"
#include "fakeassetbundle.h"
#include "fileassetbundle.h"
#include "platformfixtures.h"
#include "recordingconsole.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTemporaryDir>

using namespace orvanel;

// The fonts shipped in the bundle become the app's fonts on any machine; a font that is missing
// or broken costs one console line and nothing else.
class TestBundledFonts : public QObject
{
    Q_OBJECT
private slots:
    void shippedFontsBecomeTheAppFont();
    void brokenOrMissingFontsAreReported_data();
    void brokenOrMissingFontsAreReported();
    void linksToTheSystemsFonts_data();
    void linksToTheSystemsFonts();
};

static QByteArray shipped(const QString &path)
{
    QFile f(QStringLiteral(ORVANEL_DATA_DIR "/") + path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestBundledFonts::shippedFontsBecomeTheAppFont()
{
    const FileAssetBundle bundle(QStringLiteral(ORVANEL_DATA_DIR));
    test::RecordingConsole console;
    const BundledFonts fonts(bundle, console);

    QCOMPARE(console.lines, QStringList());
    QCOMPARE(fonts.families(), (QStringList{"DejaVu Sans", "Lohit Tamil"}));
    QCOMPARE(QGuiApplication::font().families(), fonts.families());
    // Regular and bold of the Latin family, so that bold labels are not faked from the regular.
    QVERIFY(QFontDatabase::styles("DejaVu Sans").contains("Bold"));
    QVERIFY(QFontDatabase::writingSystems("Lohit Tamil").contains(QFontDatabase::Tamil));
}

// font files present in the bundle (by index into BundledFonts::paths(); "x" = garbage bytes)
// -> families loaded
void TestBundledFonts::brokenOrMissingFontsAreReported_data()
{
    QTest::addColumn<QString>("present");
    QTest::addColumn<QStringList>("families");

    QTest::newRow("no fonts") << "---" << QStringList();
    QTest::newRow("only Tamil") << "--2" << QStringList{"Lohit Tamil"};
    QTest::newRow("broken Latin regular") << "x12" << QStringList{"DejaVu Sans", "Lohit Tamil"};
    QTest::newRow("all broken") << "xxx" << QStringList();
}

void TestBundledFonts::brokenOrMissingFontsAreReported()
{
    QFETCH(QString, present);
    QFETCH(QStringList, families);

    const QStringList paths = BundledFonts::paths();
    QCOMPARE(paths.size(), present.size());
    test::FakeAssetBundle bundle;
    QStringList expectedLines;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (present[i] == u'x')
            bundle.put(paths[i], QByteArray(4096, 'x'));
        else if (present[i] != u'-')
            bundle.put(paths[i], shipped(paths[i]));
        if (!present[i].isDigit())
            expectedLines << "Error loading font: " + paths[i];
    }
    QFont before("Some Family");
    before.setPixelSize(17);
    QGuiApplication::setFont(before);

    test::RecordingConsole console;
    const BundledFonts fonts(bundle, console);

    QCOMPARE(console.lines, expectedLines);
    QCOMPARE(fonts.families(), families);
    // With nothing loaded the app font is left as it was; otherwise only its families change.
    QCOMPARE(QGuiApplication::font().families(), families.isEmpty() ? before.families() : families);
    QCOMPARE(QGuiApplication::font().pixelSize(), 17);
}

// How each of the bundle's font files links out of the bundle (a package that uses the
// distribution's copies) -> families loaded. Link targets: "system" = the same font in the system's
// font folder, "elsewhere" = the same font outside it, "dangling", "garbage" = not a font, in the
// system's folder, "huge" = a file in the system's folder larger than any font, "folder" = the
// system's folder itself. Without the bundle's folder ("unknown folder") no link is followed.
void TestBundledFonts::linksToTheSystemsFonts_data()
{
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<bool>("folderKnown");
    QTest::addColumn<QStringList>("families");

    const QStringList both{"DejaVu Sans", "Lohit Tamil"};
    QTest::newRow("all in the system's folder") << QStringList{"system", "system", "system"} << true << both;
    QTest::newRow("unknown folder") << QStringList{"system", "system", "system"} << false << QStringList();
    QTest::newRow("Tamil outside the system's folder")
        << QStringList{"system", "system", "elsewhere"} << true << QStringList{"DejaVu Sans"};
    QTest::newRow("dangling, garbage, huge")
        << QStringList{"dangling", "garbage", "huge"} << true << QStringList();
    QTest::newRow("the folder itself") << QStringList{"folder", "system", "system"} << true << both;
}

void TestBundledFonts::linksToTheSystemsFonts()
{
    if (const QString why = test::whyNoSymbolicLinks(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QFETCH(QStringList, links);
    QFETCH(bool, folderKnown);
    QFETCH(QStringList, families);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString bundleFolder = dir.filePath("bundle");
    const QString system = dir.filePath("system");
    const QString elsewhere = dir.filePath("elsewhere");
    for (const QString &folder : {bundleFolder + "/fonts", system + "/truetype", elsewhere})
        QVERIFY(QDir().mkpath(folder));
    const QStringList paths = BundledFonts::paths();
    QStringList expectedLines;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString name = QFileInfo(paths[i]).fileName();
        const QString kind = links[i];
        QString target = system + "/truetype/" + name;
        if (kind == u"elsewhere")
            target = elsewhere + '/' + name;
        else if (kind == u"dangling")
            target = system + "/truetype/missing.ttf";
        else if (kind == u"folder")
            target = system;
        QFile file(target);
        if (kind == u"system" || kind == u"elsewhere") {
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(shipped(paths[i])) > 0);
        } else if (kind == u"garbage") {
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(4096, 'x')) == 4096);
        } else if (kind == u"huge") {
            // A real font's first bytes, then a hole: the size alone refuses it.
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(shipped(paths[i])) > 0);
            QVERIFY(file.resize(BundledFonts::LinkedFontSizeLimit + 1));
        }
        file.close();
        // Relative, as a package installs them.
        QVERIFY(QFile::link(QDir(bundleFolder + "/fonts").relativeFilePath(target), bundleFolder + '/' + paths[i]));
        if (!folderKnown || kind != u"system")
            expectedLines << "Error loading font: " + paths[i];
    }

    const FileAssetBundle bundle(bundleFolder);
    test::RecordingConsole console;
    const BundledFonts fonts(bundle, console, folderKnown ? bundle.root() : QString(), {system});

    QCOMPARE(console.lines, expectedLines);
    QCOMPARE(fonts.families(), families);
}

ORVANEL_TEST_MAIN(TestBundledFonts)
#include "tst_bundledfonts.moc"
