// Pictures of every format boards bring (PNG, JPEG, GIF, BMP, WebP, SVG) become the app's: fitted
// into 400 px, colours kept. SVG is recognised by its content and drawn by what the system offers
// at the size asked for, whatever size the document claims; where the system cannot draw SVG at
// all (Windows without Direct2D's SVG documents, as under Wine), a plain reason and no picture.
// A board's pictures are untrusted: an SVG draws only what it carries (never a file or address it
// names), other formats Qt can read are refused, and decoding is bounded without touching the
// readers' process-wide allocation limit, which the app's own pictures share.
#include "importlimits.h"
#include "picturemaker.h"
#include "platformfixtures.h"
#include "svgpicture.h"
#include "testmain.h"
#include "vocabularyimporter.h"
#include "vocabularystore.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>

#include <chrono>
#include <future>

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
    void svgDrawsOnlyWhatItCarries_data();
    void svgDrawsOnlyWhatItCarries();
    void svgNamingAFifoDoesNotBlock();
    void otherFormatsAreRefused_data();
    void otherFormatsAreRefused();
    void refusedPicturesBecomeCardsWithALine();
    void decodingStaysWithinItsBudget_data();
    void decodingStaysWithinItsBudget();
    void appPicturesDecodeWhileAnImportDecodes();

private:
    QTemporaryDir _dir;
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

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return {};
    return bytes;
}

// A JPEG in several scans, each adding detail to the whole picture.
QByteArray progressiveJpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    return writer.write(image) ? bytes : QByteArray();
}

QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray dataAddress(const QByteArray &bytes, const char *mediaType)
{
    return "data:" + QByteArray(mediaType) + ";base64," + bytes.toBase64();
}

// A 20 x 20 px document holding `content`.
QByteArray document(const QByteArray &content, const QByteArray &before = {})
{
    return before + "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                    "width=\"20\" height=\"20\">" +
           content + "</svg>";
}

QByteArray imageOf(const QByteArray &href)
{
    return "<image x=\"0\" y=\"0\" width=\"20\" height=\"20\" xlink:href=\"" + href + "\"/>";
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

// Most rows name the person's own photo (green) some way: the document is refused whole and its
// picture becomes a card, so that green never shows. What a document carries inside itself
// (fragments, an embedded PNG, its own entities) is still drawn, unless it nests deeper than the
// drawers should recurse.
void TestPictures::svgDrawsOnlyWhatItCarries_data()
{
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QString>("refused"); // in the reason; empty: drawn, red in the middle
    const QString photo = _dir.filePath(QStringLiteral("photo.png"));
    QVERIFY(filled(20, 20, QColor(0, 200, 0)).save(photo));
    const QByteArray path = QFile::encodeName(photo);
    const QByteArray red = "<rect width=\"20\" height=\"20\" fill=\"#ff0000\"/>";

    QTest::newRow("<image> of a path") << document(imageOf(path)) << QString::fromUtf8(path);
    QTest::newRow("<image> of a file: address") << document(imageOf("file://" + path)) << QStringLiteral("file://");
    // Relative to the current folder, which is the photo's here.
    QTest::newRow("<image> of a relative path") << document(imageOf("photo.png")) << QStringLiteral("photo.png");
    QVERIFY(QFile::copy(photo, _dir.filePath(QStringLiteral("#photo.png"))));
    QTest::newRow("<image> of what looks like a fragment") << document(red + imageOf("#photo.png"))
                                                           << QStringLiteral("#photo.png");
    QTest::newRow("<image> with a plain href")
        << document("<image width=\"20\" height=\"20\" href=\"" + path + "\"/>") << QString::fromUtf8(path);
    // Qt Svg takes only "data" in lower case as a data: address; anything else is a file name, and
    // here, where the folders can be made, there is one of that name.
    const QByteArray upper = "DATA:image/png;base64," + encoded(filled(20, 20, Qt::red), "png").toBase64();
    const QString lookalike = _dir.filePath(QString::fromLatin1(upper));
    if (QDir().mkpath(QFileInfo(lookalike).path()))
        QVERIFY(QFile::copy(photo, lookalike));
    QTest::newRow("<image> of a data: address in capitals") << document(red + imageOf(upper)) << QStringLiteral("DATA:");
    QTest::newRow("<image> of a web address") << document(imageOf("https://example.org/p.png"))
                                              << QStringLiteral("https://example.org/p.png");
    QTest::newRow("<use> of another document") << document("<use xlink:href=\"other.svg#a\"/>")
                                               << QStringLiteral("other.svg#a");
    QTest::newRow("fill from another document")
        << document("<rect width=\"20\" height=\"20\" fill=\"url(other.svg#g)\"/>") << QStringLiteral("url(other.svg#g)");
    QTest::newRow("url() in a style attribute")
        << document("<rect width=\"20\" height=\"20\" style=\"fill: URL( '" + path + "')\"/>") << QString::fromUtf8(path);
    QTest::newRow("@import in a <style>") << document("<style>@import 'theme.css';</style>" + red)
                                           << QStringLiteral("@import");
    QTest::newRow("url() hidden by a CSS escape")
        << document("<style><![CDATA[rect { fill: \\75 rl(" + path + ") }]]></style>" + red) << QString::fromUtf8(path);
    QTest::newRow("external entity")
        << document("<text>&photo;</text>", "<!DOCTYPE svg [<!ENTITY photo SYSTEM \"" + path + "\">]>")
        << QString::fromUtf8(path);
    QTest::newRow("XInclude")
        << document("<xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"" + path + "\" parse=\"text\"/>")
        << QString::fromUtf8(path);
    QTest::newRow("style sheet") << document(red, "<?xml-stylesheet type=\"text/css\" href=\"theme.css\"?>")
                                 << QStringLiteral("theme.css");
    QTest::newRow("embedded SVG naming the photo")
        << document(imageOf(dataAddress(document(imageOf(path)), "image/svg+xml")))
        << QStringLiteral("embedded picture that is SVG too");
    QTest::newRow("embedded picture not in base64")
        << document(imageOf("data:image/png," + encoded(filled(20, 20, Qt::red), "png").toPercentEncoding()))
        << QStringLiteral("embedded picture that is not written in base64");
    QTest::newRow("embedded TIFF") << document(imageOf(dataAddress(encoded(filled(20, 20, Qt::red), "tiff"), "image/tiff")))
                                   << (QImageReader::supportedImageFormats().contains("tiff")
                                           ? QStringLiteral("is TIFF")
                                           : QStringLiteral("cannot be read")); // no TIFF plugin here

    QTest::newRow("nested 600 deep") << document(QByteArray("<g>").repeated(600) + red + QByteArray("</g>").repeated(600))
                                     << QStringLiteral("nested more than 512 elements deep");
    QTest::newRow("nested 500 deep, drawn")
        << document(QByteArray("<g>").repeated(499) + red + QByteArray("</g>").repeated(499)) << QString();

    QTest::newRow("fragments of its own")
        << document("<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#ff0000\"/>"
                    "<stop offset=\"1\" stop-color=\"#ff0000\"/></linearGradient>"
                    "<rect id=\"r\" width=\"20\" height=\"20\" style=\"fill: url(#g)\"/></defs>"
                    "<use xlink:href=\"#r\"/>")
        << QString();
    QTest::newRow("embedded PNG") << document(imageOf(dataAddress(encoded(filled(20, 20, Qt::red), "png"), "image/png")))
                                  << QString();
    QTest::newRow("doctype with entities of its own")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                      "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" [<!ENTITY ns_svg \"http://www.w3.org/2000/svg\">"
                      "<!ENTITY colour \"#ff0000\">]><svg xmlns=\"&ns_svg;\" width=\"20\" height=\"20\">"
                      "<rect width=\"20\" height=\"20\" fill=\"&colour;\"/></svg>")
        << QString();
    QTest::newRow("a link, a script and a foreign object left out")
        << document("<a xlink:href=\"https://example.org/\">" + red + "</a><script>alert(1)</script>"
                    "<foreignObject width=\"20\" height=\"20\"><img xmlns=\"http://www.w3.org/1999/xhtml\" src=\"" +
                    path + "\"/></foreignObject>")
        << QString();
}

void TestPictures::svgDrawsOnlyWhatItCarries()
{
    QFETCH(QByteArray, svg);
    QFETCH(QString, refused);
    QVERIFY(isSvg(svg));
    const QString folder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(_dir.path()));
    const auto restore = qScopeGuard([&folder] { QDir::setCurrent(folder); });
    ImportLimits limits;
    QString why;
    const QImage image = PictureMaker(limits).decode(svg, why);
    if (!refused.isEmpty()) {
        if (!image.isNull())
            QFAIL(qPrintable(QStringLiteral("drawn, %1 in the middle").arg(image.pixelColor(10, 10).name())));
        QVERIFY2(why.contains(refused), qPrintable(why));
        return;
    }
    if (image.isNull() && systemCannotDrawSvg(why))
        QSKIP(qPrintable(QStringLiteral("this system cannot draw SVG: ") + why));
    QVERIFY2(!image.isNull(), qPrintable(why));
    QVERIFY2(near(image.pixelColor(image.width() / 2, image.height() / 2), Qt::red),
             qPrintable(image.pixelColor(image.width() / 2, image.height() / 2).name()));
}

void TestPictures::svgNamingAFifoDoesNotBlock()
{
    if (const QString why = test::whyNoFifos(); !why.isEmpty())
        QSKIP(qPrintable(why));
    // Opening a FIFO for reading waits for a writer that never comes.
    const QString fifo = _dir.filePath(QStringLiteral("never-written.png"));
    QVERIFY(test::makeFifo(fifo));
    const QByteArray svg = document(imageOf(QFile::encodeName(fifo)));
    auto decoding = std::async(std::launch::async, [svg] {
        ImportLimits limits;
        QString why;
        return PictureMaker(limits).decode(svg, why).isNull() && why.contains(QStringLiteral("outside itself"));
    });
    if (decoding.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        QVERIFY(test::releaseFifoReaders(fifo)); // lets the stuck decoding end
        decoding.wait();
        QFAIL("decoding waited in the FIFO");
    }
    QVERIFY(decoding.get());
}

// Pictures in formats Qt happens to read, made here where Qt can write them.
void TestPictures::otherFormatsAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("named");
    const QImage picture = filled(4, 4, Qt::red);
    const QList<std::pair<const char *, const char *>> written{
        {"tiff", "TIFF"}, {"xpm", "XPM"}, {"pbm", "PBM"}, {"pgm", "PGM"},   {"ppm", "PPM"},
        {"xbm", "XBM"},   {"ico", "ICO"}, {"cur", "ICO"}, {"icns", "ICNS"}, {"wbmp", "WBMP"}};
    for (const auto &[format, named] : written) {
        const QByteArray bytes = encoded(picture, format);
        if (!bytes.isEmpty())
            QTest::newRow(format) << bytes << QString::fromLatin1(named);
    }
    // Truecolour TGA 2.0, 2 x 2, written by hand: Qt reads TGA but cannot write it. A one-byte image
    // id, or the header would read as a cursor's.
    QByteArray tga("\x01\0\x02\0\0\0\0\0\0\0\0\0\x02\0\x02\0\x18\x20", 18);
    tga += "i" + QByteArray(2 * 2 * 3, '\x7f') + QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.\0", 18);
    QTest::newRow("tga") << tga << QStringLiteral("TGA");
    QFile svgz(QStringLiteral(ORVANEL_TEST_DIR "/fixtures/pictures/halves.svgz"));
    QVERIFY(svgz.open(QIODevice::ReadOnly));
    QTest::newRow("svgz") << svgz.readAll() << QStringLiteral("SVGZ");
}

void TestPictures::otherFormatsAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, named);
    if (!QImageReader::supportedImageFormats().contains(named.toLower().toLatin1()))
        QSKIP("Qt cannot read this format here");
    ImportLimits limits;
    QString why;
    const QImage image = PictureMaker(limits).decode(bytes, why);
    QVERIFY(image.isNull());
    QCOMPARE(why, QStringLiteral("is %1, which is not one of the formats taken (PNG, JPEG, GIF, BMP, WebP and SVG)").arg(named));
}

void TestPictures::refusedPicturesBecomeCardsWithALine()
{
    const auto picture = [](const QString &id, const QByteArray &bytes, const char *mediaType) {
        return QJsonObject{{"id", id}, {"data", QString::fromLatin1(dataAddress(bytes, mediaType))}};
    };
    QJsonArray buttons;
    for (const char *label : {"scan", "photo", "red"})
        buttons.append(QJsonObject{{"id", label}, {"label", label}, {"image_id", label}});
    const QJsonArray images{
        picture("scan", encoded(filled(4, 4, Qt::red), "tiff"), "image/tiff"),
        picture("photo", document(imageOf(QFile::encodeName(_dir.filePath(QStringLiteral("photo.png"))))), "image/svg+xml"),
        picture("red", encoded(filled(4, 4, Qt::red), "png"), "image/png")};
    QFile board(_dir.filePath(QStringLiteral("refused.obf")));
    QVERIFY(board.open(QIODevice::WriteOnly));
    board.write(QJsonDocument(QJsonObject{{"format", "open-board-0.1"}, {"id", "b"}, {"name", "Refused"},
                                          {"buttons", buttons}, {"images", images}})
                    .toJson());
    board.close();

    const VocabularyStore store(_dir.filePath(QStringLiteral("store")));
    const ImportResult result = VocabularyImporter(store).import(board.fileName(), QStringLiteral("refused"), QString());
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.report.picturesFound, 1);
    QCOMPARE(result.report.placeholders, 2);
    const QStringList notes = result.report.notes.filter(QStringLiteral("a card with its label is used"));
    QCOMPARE(notes.size(), 2);
    if (QImageReader::supportedImageFormats().contains("tiff"))
        QVERIFY2(notes.at(0).startsWith(QStringLiteral("Picture of \"scan\" is TIFF, which is not one of the formats taken")),
                 qPrintable(notes.at(0)));
    QVERIFY2(notes.at(1).startsWith(QStringLiteral("Picture of \"photo\" is SVG that refers to something outside itself")),
             qPrintable(notes.at(1)));
}

// With 1 MiB to decode a picture in: four bytes a pixel, at the size the decoder allocates.
void TestPictures::decodingStaysWithinItsBudget_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size"); // empty: refused
    QTest::newRow("PNG of 500 x 500 px: 0.95 MiB") << encoded(filled(500, 500, Qt::red), "png") << QSize(400, 400);
    QTest::newRow("PNG of 600 x 400 px: 0.92 MiB") << encoded(filled(600, 400, Qt::red), "png") << QSize(400, 266);
    QTest::newRow("PNG of 600 x 600 px: 1.4 MiB") << encoded(filled(600, 600, Qt::red), "png") << QSize();
    QTest::newRow("BMP of 600 x 600 px") << encoded(filled(600, 600, Qt::red), "bmp") << QSize();
    // Decoded at an eighth of its size, 200 x 250 px, then fitted.
    QTest::newRow("JPEG of 1600 x 2000 px, shrunk while decoding")
        << encoded(filled(1600, 2000, Qt::red), "jpeg") << QSize(320, 400);
    QTest::newRow("JPEG of 800 x 800 px: shrunk to 400 x 400 px while decoding")
        << encoded(filled(800, 800, Qt::red), "jpeg") << QSize(400, 400);
    // Every coefficient is kept until the last scan: 1600 x 2000 px take 9 MiB whatever the shrink.
    QTest::newRow("JPEG of 1600 x 2000 px in several scans")
        << progressiveJpeg(filled(1600, 2000, Qt::red)) << QSize();
    QTest::newRow("JPEG of 300 x 300 px in several scans") << progressiveJpeg(filled(300, 300, Qt::red)) << QSize(300, 300);
    QTest::newRow("SVG embedding a PNG of 600 x 600 px")
        << document(imageOf(dataAddress(encoded(filled(600, 600, Qt::red), "png"), "image/png"))) << QSize();
    const QByteArray half = imageOf(dataAddress(encoded(filled(400, 400, Qt::red), "png"), "image/png"));
    QTest::newRow("SVG embedding two PNGs of 400 x 400 px: 1.2 MiB together") << document(half + half) << QSize();
}

void TestPictures::decodingStaysWithinItsBudget()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    ImportLimits limits;
    limits.decodeAllocationMiB = 1;
    const int allocationLimit = QImageReader::allocationLimit();
    QString why;
    const QImage image = PictureMaker(limits).decode(bytes, why);
    QCOMPARE(QImageReader::allocationLimit(), allocationLimit);
    if (size.isEmpty()) {
        QVERIFY(image.isNull());
        QVERIFY2(why.contains(QStringLiteral("more than the 1 MiB a picture may take to decode")), qPrintable(why));
    } else {
        QVERIFY2(!image.isNull(), qPrintable(why));
        QCOMPARE(image.size(), size);
    }
}

// The app reads its own pictures on the UI thread while an import decodes on another: the
// import's small budget must never be the app's. Qt reports a damaged comment of a PNG while
// reading it; at that moment, inside the import's decoding, the app reads a large picture.
void TestPictures::appPicturesDecodeWhileAnImportDecodes()
{
    QByteArray damaged = [] {
        QImage image = filled(8, 8, Qt::red);
        image.setText(QStringLiteral("Comment"), QStringLiteral("made by a test"));
        return encoded(image, "png");
    }();
    const qsizetype chunk = damaged.indexOf("tEXt");
    QVERIFY(chunk > 4);
    const auto length = qFromBigEndian<quint32>(damaged.constData() + chunk - 4);
    damaged[chunk + 4 + qsizetype(length)] = char(~damaged[chunk + 4 + qsizetype(length)]); // its CRC

    static QByteArray appPicture;
    static QList<bool> appPictureRead;
    appPicture = encoded(filled(1200, 1200, Qt::blue), "png"); // 5.5 MiB decoded
    appPictureRead.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {
        static bool inside = false;
        if (inside)
            return;
        inside = true;
        appPictureRead.append(!QImage::fromData(appPicture).isNull());
        inside = false;
    });
    ImportLimits limits;
    limits.decodeAllocationMiB = 1;
    QString why;
    const QImage image = PictureMaker(limits).decode(damaged, why);
    qInstallMessageHandler(previous);
    QVERIFY2(!image.isNull(), qPrintable(why));
    if (appPictureRead.isEmpty())
        QSKIP("Qt reported nothing while decoding here, so there was no moment to read in");
    QVERIFY(!appPictureRead.contains(false));
}

ORVANEL_TEST_MAIN(TestPictures)
#include "tst_pictures.moc"
