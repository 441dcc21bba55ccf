#include "fakeassetbundle.h"
#include "picturecache.h"
#include "recordingconsole.h"
#include "testmain.h"
#include "testpictures.h"


using namespace orvanel;

class TestPictureCache : public QObject
{
    Q_OBJECT
private slots:
    void decodesOncePerSizeAndForgetsTheLeastRecentlyUsed();
};

void TestPictureCache::decodesOncePerSizeAndForgetsTheLeastRecentlyUsed()
{
    test::FakeAssetBundle assets;
    for (const char *name : {"a", "b", "c"})
        assets.put(QStringLiteral("lib/assets/symbols/%1.png").arg(QLatin1String(name)), test::pngBytes(200));
    auto path = [](const char *name) { return QStringLiteral("lib/assets/symbols/%1.png").arg(QLatin1String(name)); };
    // Room for two 100x100 pictures (40,000 bytes each), not three.
    test::RecordingConsole console;
    PictureCache cache(assets, console, 100000);
    const QSize size(100, 100);

    QCOMPARE(cache.picture(path("a"), size).size(), size);
    QCOMPARE(cache.picture(path("a"), size).size(), size);
    QCOMPARE(cache.decodeCount(), 1); // a redraw never decodes again
    (void)cache.picture(path("b"), size);
    (void)cache.picture(path("a"), size); // a is now the most recently used
    (void)cache.picture(path("c"), size); // over the budget: b goes, a stays
    QCOMPARE(cache.decodeCount(), 3);
    QVERIFY(cache.bytesKept() <= 100000);
    (void)cache.picture(path("a"), size);
    QCOMPARE(cache.decodeCount(), 3);
    (void)cache.picture(path("b"), size);
    QCOMPARE(cache.decodeCount(), 4);

    // A missing picture is remembered as missing and costs nothing.
    QVERIFY(cache.picture(QStringLiteral("lib/assets/symbols/none.png"), size).isNull());
    QVERIFY(cache.picture(QStringLiteral("lib/assets/symbols/none.png"), size).isNull());
    QCOMPARE(cache.decodeCount(), 4);
}

ORVANEL_TEST_MAIN(TestPictureCache)
#include "tst_picturecache.moc"
