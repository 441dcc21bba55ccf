#include "bundledfonts.h"
#include "fileassetbundle.h"
#include "recordingconsole.h"
#include "testmain.h"

#include <algorithm>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QRawFont>
#include <QTextLayout>

using namespace Qt::StringLiterals;

// Tamil words in the catalogue must come out as shaped Tamil letters in the app's own font
// settings, never as boxes: a word the user cannot read is a word they cannot choose. The app's
// font settings include the fonts it loads from its bundle at start-up, which are all a machine
// without Tamil fonts has.
class TestTamilFont : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void tamilFamilyInstalled();
    void appFontFallsBackToShapedTamil();
    void labelDrawsTamilNotBoxes();
};

static const QString water = u"தண்ணீர்"_s;

static QFont appFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(32);
    return font;
}

static QList<QGlyphRun> shaped(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

static QImage grabLabel(const QString &text, const QFont &font)
{
    QLabel label(text);
    label.setFont(font);
    label.setAutoFillBackground(true);
    label.setPalette(QPalette(Qt::black, Qt::white));
    label.adjustSize();
    return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The widths of the runs of columns that hold ink, left to right: one per separate glyph shape.
static QList<int> inkBlobWidths(const QImage &image)
{
    QList<int> widths;
    int run = 0;
    for (int x = 0; x <= image.width(); ++x) {
        bool ink = false;
        for (int y = 0; x < image.width() && y < image.height() && !ink; ++y)
            ink = qGray(image.pixel(x, y)) < 128;
        if (ink) {
            ++run;
        } else if (run > 0) {
            widths.append(run);
            run = 0;
        }
    }
    return widths;
}

void TestTamilFont::initTestCase()
{
    orvanel::test::RecordingConsole console;
    const orvanel::BundledFonts fonts(orvanel::FileAssetBundle(QStringLiteral(ORVANEL_DATA_DIR)), console);
    QCOMPARE(console.lines, QStringList());
}

void TestTamilFont::tamilFamilyInstalled()
{
    const QStringList families = QFontDatabase::families(QFontDatabase::Tamil);
    QVERIFY2(!families.isEmpty(), "no font for Tamil script");
    bool covered = false;
    for (const QString &family : families) {
        const QFontMetrics metrics{QFont(family)};
        covered = covered || std::all_of(water.begin(), water.end(),
                                         [&](QChar c) { return metrics.inFontUcs4(c.unicode()); });
    }
    QVERIFY2(covered, qPrintable("no Tamil family has every letter of the word: " + families.join(", ")));
}

void TestTamilFont::appFontFallsBackToShapedTamil()
{
    const QStringList tamilFamilies = QFontDatabase::families(QFontDatabase::Tamil);
    const QList<QGlyphRun> runs = shaped(water, appFont());
    QVERIFY(!runs.isEmpty());
    for (const QGlyphRun &run : runs) {
        // A run drawn from a real font file (Qt's box engine for missing glyphs has no tables),
        // with no glyph 0 (the font's "missing" box), in a Tamil family.
        QVERIFY(!run.rawFont().fontTable("cmap").isEmpty());
        for (quint32 glyph : run.glyphIndexes())
            QVERIFY(glyph != 0);
        QVERIFY2(tamilFamilies.contains(run.rawFont().familyName()), qPrintable(run.rawFont().familyName()));
    }
    // Shaped, the vowel signs and the pulli sit on their consonants; letter by letter each mark
    // stands alone on a dotted circle. So the word is clearly narrower than its letters laid apart.
    const QFontMetricsF metrics(appFont());
    qreal apart = 0;
    for (QChar c : water)
        apart += metrics.horizontalAdvance(QString(c));
    QVERIFY2(
        metrics.horizontalAdvance(water) < 0.8 * apart,
        qPrintable(u"word %1 px, letters apart %2 px"_s.arg(metrics.horizontalAdvance(water)).arg(apart)));
}

void TestTamilFont::labelDrawsTamilNotBoxes()
{
    const QImage tamil = grabLabel(water, appFont());
    // Missing glyphs come out as a row of equal boxes, one per code point; the shaped word is a
    // few clusters of clearly different widths.
    const QList<int> widths = inkBlobWidths(tamil);
    QVERIFY2(widths.size() >= 2 && widths.size() < water.size(),
             qPrintable(u"%1 shapes"_s.arg(widths.size())));
    const auto [narrowest, widest] = std::minmax_element(widths.begin(), widths.end());
    QVERIFY2(*widest - *narrowest > 3, qPrintable(u"shapes %1 to %2 px wide"_s.arg(*narrowest).arg(*widest)));
    // And it is not what the same font draws with fallback switched off.
    QFont noFallback = appFont();
    noFallback.setStyleStrategy(QFont::NoFontMerging);
    QVERIFY(tamil != grabLabel(water, noFallback));
}

ORVANEL_TEST_MAIN(TestTamilFont)
#include "tst_tamilfont.moc"
