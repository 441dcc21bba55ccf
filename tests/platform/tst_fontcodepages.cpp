#include "fontcodepages.h"
#include "testmain.h"

#include <QFile>
#include <QFontDatabase>
#include <QRawFont>
#include <QtEndian>

using namespace orvanel;

// A font that claims the Symbol code page while mapping Unicode loses that claim, so that Qt
// sees the writing systems it really has (on Windows Qt goes by code pages alone); every other
// file is left exactly as it was, and a changed file still passes its checksums.
class TestFontCodePages : public QObject
{
    Q_OBJECT
private slots:
    void falseClaimIsDropped();
    void otherFilesAreLeftAlone_data();
    void otherFilesAreLeftAlone();
};

static QByteArray shipped(const QString &name)
{
    QFile f(QStringLiteral(ORVANEL_DATA_DIR "/fonts/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

static quint32 word(const QByteArray &data, qsizetype at)
{
    return qFromBigEndian<quint32>(data.constData() + at);
}

static quint32 sum(QByteArray bytes)
{
    bytes.append(QByteArray((4 - bytes.size() % 4) % 4, '\0'));
    quint32 total = 0;
    for (qsizetype at = 0; at < bytes.size(); at += 4)
        total += word(bytes, at);
    return total;
}

// Every table matches its directory checksum (head counted with its adjustment as zero), and the
// whole file sums to the value head's adjustment is there for.
static QString checksumFault(const QByteArray &font)
{
    const int count = qFromBigEndian<quint16>(font.constData() + 4);
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 12 + i * 16;
        const QByteArray tag = font.mid(record, 4);
        QByteArray table = font.mid(word(font, record + 8), word(font, record + 12));
        if (tag == "head")
            table.replace(8, 4, QByteArray(4, '\0'));
        if (sum(table) != word(font, record + 4))
            return QString::fromLatin1("table " + tag);
    }
    return sum(font) == 0xB1B0AFBA ? QString() : QStringLiteral("whole file");
}

// The offset of the first character-map encoding record of the given platform and encoding.
static qsizetype cmapRecord(const QByteArray &font, int platform, int encoding)
{
    const qsizetype cmap = font.indexOf("cmap");
    const qsizetype table = word(font, cmap + 8);
    const int count = qFromBigEndian<quint16>(font.constData() + table + 2);
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = table + 4 + i * 8;
        if (qFromBigEndian<quint16>(font.constData() + entry) == platform
            && qFromBigEndian<quint16>(font.constData() + entry + 2) == encoding)
            return entry;
    }
    return -1;
}

void TestFontCodePages::falseClaimIsDropped()
{
    const QByteArray lohit = shipped(QStringLiteral("Lohit-Tamil.ttf"));
    QVERIFY(!lohit.isEmpty());
    QVERIFY(QRawFont(lohit, 32).supportedWritingSystems().contains(QFontDatabase::Symbol));

    const QByteArray fixed = FontCodePages::withoutFalseSymbolClaim(lohit);
    const QList<QFontDatabase::WritingSystem> systems = QRawFont(fixed, 32).supportedWritingSystems();
    QVERIFY(systems.contains(QFontDatabase::Tamil));
    QVERIFY(systems.contains(QFontDatabase::Latin));
    QVERIFY(!systems.contains(QFontDatabase::Symbol));
    QCOMPARE(checksumFault(fixed), QString());
    // Only the code pages and the two checksums that cover them change.
    QCOMPARE(fixed.size(), lohit.size());
    int changed = 0;
    for (qsizetype i = 0; i < fixed.size(); ++i)
        changed += fixed[i] != lohit[i];
    QVERIFY2(changed >= 1 && changed <= 12, qPrintable(QString::number(changed)));
    QCOMPARE(FontCodePages::withoutFalseSymbolClaim(fixed), fixed);
}

void TestFontCodePages::otherFilesAreLeftAlone_data()
{
    QTest::addColumn<QByteArray>("font");

    const QByteArray lohit = shipped(QStringLiteral("Lohit-Tamil.ttf"));
    QTest::newRow("no Symbol claim") << shipped(QStringLiteral("DejaVuSans.ttf"));
    // A real symbol font: its Windows character map is the symbol one.
    const qsizetype unicodeMap = cmapRecord(lohit, 3, 1);
    QVERIFY(unicodeMap > 0);
    QByteArray symbol = lohit;
    qToBigEndian<quint16>(0, symbol.data() + unicodeMap + 2);
    QTest::newRow("symbol character map") << symbol;
    QByteArray collection = lohit;
    collection.replace(0, 4, "ttcf");
    QTest::newRow("font collection") << collection;
    QTest::newRow("cut inside the table directory") << lohit.left(40);
    QByteArray farTables = lohit;
    for (qsizetype record = 12; record < 12 + 18 * 16; record += 16)
        qToBigEndian<quint32>(0x7FFFFFF0, farTables.data() + record + 8);
    QTest::newRow("tables past the end") << farTables;
    QTest::newRow("not a font") << QByteArray(4096, 'x');
    QTest::newRow("empty") << QByteArray();
}

void TestFontCodePages::otherFilesAreLeftAlone()
{
    QFETCH(QByteArray, font);
    QCOMPARE(FontCodePages::withoutFalseSymbolClaim(font), font);
}

ORVANEL_TEST_MAIN(TestFontCodePages)
#include "tst_fontcodepages.moc"
