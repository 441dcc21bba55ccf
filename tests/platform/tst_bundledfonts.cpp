#include "bundledfonts.h"
#include "fakeassetbundle.h"
#include "fileassetbundle.h"
#include "recordingconsole.h"
#include "testmain.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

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

ORVANEL_TEST_MAIN(TestBundledFonts)
#include "tst_bundledfonts.moc"
