// Pictures of every format boards bring (PNG, JPEG, GIF, BMP, WebP, SVG) become the app's: fitted
// into 400 px, colours kept. SVG is recognised by its content and drawn by what the system offers
// at the size asked for, whatever size the document claims; where the system cannot draw SVG at
// all (Windows without Direct2D's SVG documents, as under Wine), a plain reason and no picture.
#include "importlimits.h"
#include "picturemaker.h"
#include "svgpicture.h"
#include "testmain.h"

#include <QColor>
#include <QFile>
#include <QObject>

using namespace orvanel;

class TestPictures : public QObject
{
    Q_OBJECT
private slots:
    void everyFormatIsRead_data();
    void everyFormatIsRead();
    void recognised_data();
    void recognised();
    void drawnAtTheSizeAsked_data();
    void drawnAtTheSizeAsked();
    void brokenDocumentsAreReasons();
};

namespace {

// Left half red, right half blue, in a document of the given root attributes.
QByteArray halves(const QByteArray &rootAttributes, double width, double height)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + rootAttributes + ">" +
           QByteArray("<rect x=\"0\" y=\"0\" width=\"%1\" height=\"%2\" fill=\"#ff0000\"/>"
                      "<rect x=\"%1\" y=\"0\" width=\"%1\" height=\"%2\" fill=\"#0000ff\"/></svg>")
               .replace("%1", QByteArray::number(width / 2))
               .replace("%2", QByteArray::number(height));
}

// The one reason for which no picture is acceptable: the system has no SVG drawing at all.
bool systemCannotDrawSvg(const QString &why)
{
    return why.contains(QStringLiteral("which this system cannot draw"));
}

bool near(QColor actual, QColor expected)
{
    return qAbs(actual.red() - expected.red()) < 40 && qAbs(actual.green() - expected.green()) < 40 &&
           qAbs(actual.blue() - expected.blue()) < 40 && actual.alpha() > 200;
}

} // namespace

// The same picture, 40 x 20 px, left half red and right half blue, in each format.
void TestPictures::everyFormatIsRead_data()
{
    QTest::addColumn<QString>("file");
    for (const char *file : {"halves.png", "halves.jpg", "halves.gif", "halves.bmp", "halves.webp"})
        QTest::newRow(file) << QString::fromLatin1(file);
}

void TestPictures::everyFormatIsRead()
{
    QFETCH(QString, file);
    QFile f(QStringLiteral(ORVANEL_TEST_DIR "/fixtures/pictures/") + file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    ImportLimits limits;
    QString why;
    const QImage image = PictureMaker(limits).decode(f.readAll(), why);
    QVERIFY2(!image.isNull(), qPrintable(why));
    // Small pictures keep their size: they are only ever made smaller.
    QCOMPARE(image.size(), QSize(40, 20));
    QVERIFY2(near(image.pixelColor(10, 10), Qt::red), qPrintable(image.pixelColor(10, 10).name()));
    QVERIFY2(near(image.pixelColor(30, 10), Qt::blue), qPrintable(image.pixelColor(30, 10).name()));
}

void TestPictures::recognised_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("svg");
    QTest::newRow("bare root") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>") << true;
    QTest::newRow("declaration, doctype, comment, byte-order mark")
        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                      "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n<!-- drawn by hand -->\n"
                      "<svg width=\"10\" height=\"10\"></svg>")
        << true;
    QTest::newRow("svg inside another root") << QByteArray("<html><svg/></html>") << false;
    QTest::newRow("PNG signature") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << false;
    QTest::newRow("JSON") << QByteArray("{\"svg\": \"<svg/>\"}") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("plain text mentioning svg") << QByteArray("svg files are pictures") << false;
}

void TestPictures::recognised()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, svg);
    QCOMPARE(isSvg(bytes), svg);
}

void TestPictures::drawnAtTheSizeAsked_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QSize>("size");
    QTest::newRow("width and height in pixels") << halves("width=\"20\" height=\"10\"", 20, 10) << QSize(400, 200);
    QTest::newRow("only a viewBox") << halves("viewBox=\"0 0 10 20\"", 10, 20) << QSize(200, 400);
    QTest::newRow("millimetres with a viewBox")
        << halves("width=\"40mm\" height=\"20mm\" viewBox=\"0 0 4 2\"", 4, 2) << QSize(400, 200);
    QTest::newRow("claims 100,000 x 100,000 px")
        << halves("width=\"100000\" height=\"100000\" viewBox=\"0 0 2 2\"", 2, 2) << QSize(400, 400);
}

void TestPictures::drawnAtTheSizeAsked()
{
    QFETCH(QByteArray, document);
    QFETCH(QSize, size);
    QVERIFY(isSvg(document));
    QString why;
    const QImage image = drawSvg(document, 400, why);
    if (image.isNull() && systemCannotDrawSvg(why))
        QSKIP(qPrintable(QStringLiteral("this system cannot draw SVG: ") + why));
    QVERIFY2(!image.isNull(), qPrintable(why));
    // Lengths in units are rounded to whole pixels before scaling: a pixel or two either way.
    const auto close = [](QSize a, QSize b) {
        return qAbs(a.width() - b.width()) <= 2 && qAbs(a.height() - b.height()) <= 2;
    };
    QVERIFY2(close(image.size(), size), qPrintable(QStringLiteral("%1 x %2").arg(image.width()).arg(image.height())));
    const QPoint left(image.width() / 4, image.height() / 2);
    const QPoint right(image.width() * 3 / 4, image.height() / 2);
    QVERIFY2(near(image.pixelColor(left), Qt::red), qPrintable(image.pixelColor(left).name()));
    QVERIFY2(near(image.pixelColor(right), Qt::blue), qPrintable(image.pixelColor(right).name()));

    // Through the import's own decoding, as the stored picture.
    ImportLimits limits;
    const QImage stored = PictureMaker(limits).decode(document, why);
    QVERIFY2(!stored.isNull(), qPrintable(why));
    QCOMPARE(stored.size(), image.size());
}

void TestPictures::brokenDocumentsAreReasons()
{
    // Starts as SVG, then breaks off: a reason, never a crash or an empty picture taken as good.
    const QByteArray broken = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect width=";
    ImportLimits limits;
    QString why;
    const QImage image = PictureMaker(limits).decode(broken, why);
    if (!image.isNull()) {
        // Qt Svg draws what came before the break; that is a picture, not a fault.
        QCOMPARE(image.size(), QSize(400, 400));
        return;
    }
    QVERIFY(!why.isEmpty());
}

ORVANEL_TEST_MAIN(TestPictures)
#include "tst_pictures.moc"
