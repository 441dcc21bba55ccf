/*
 * Follows a change made in the settings through to the boards opened after it, with the catalogue
 * files read from ORVANEL_DATA_DIR. init() loads them, each test puts what it needs into the
 * assets of a fresh Harness before start(), and _click() then finds widgets by object name on the
 * screen in front. The clicks are therefore an ordered path: each name has to exist on the screen
 * that the click before it left open.
 */
#include "categoryselection.h"
#include "harness.h"
#include "homescreen.h"
#include "testmain.h"

#include <QFile>

using namespace orvanel;
using namespace orvanel::test;

// The app driven the way a user drives it: home menu, settings, language menu and boards, by
// clicks and taps only.
class TestEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void settingsChangeTheNextBoardOnly();
    void tamilChangesTheCatalogueOfTheNextBoard();

private:
    void _click(Harness &h, const QString &objectName);
    QByteArray _english, _tamil;
};

void TestEndToEnd::init()
{
    auto read = [](const char *path) {
        QFile f(QStringLiteral(ORVANEL_DATA_DIR "/") + QLatin1String(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // QtTest runs init() before each test function. A file that cannot be opened reads as empty,
    // and the check below then fails before the test function starts.
    _english = read("lib/assets/english_category.json");
    _tamil = read("lib/assets/tamil_category.json");
    QVERIFY(!_english.isEmpty() && !_tamil.isEmpty());
}

void TestEndToEnd::_click(Harness &h, const QString &objectName)
{
    auto *w = h.top()->findChild<QWidget *>(objectName);
    QVERIFY2(w, qPrintable(objectName));
    Harness::tap(w);
}

void TestEndToEnd::settingsChangeTheNextBoardOnly()
{
    Harness h;
    h.assets.put(QStringLiteral("lib/assets/english_category.json"), _english);
    h.start();
    _click(h, QStringLiteral("homeButton2"));     // Settings
    _click(h, QStringLiteral("settingsButton4")); // 16 icons
    _click(h, QStringLiteral("settingsButton1")); // 4 seconds
    QCOMPARE(h.preferences.iconsPerPage, 16);
    QCOMPARE(h.preferences.timerDuration, 4);
    // The settings menu itself still scans every 2 s.
    h.advance(2s);
    // Four seconds is already stored, yet position 0 lights after 2 s: an open screen keeps the
    // period it began with.
    QCOMPARE(h.top()->litScanPosition(), 0);
    _click(h, QStringLiteral("settingsButton6")); // Back
    _click(h, QStringLiteral("homeButton0"));     // Picture Communication

    auto *board = h.topAs<CategorySelection>();
    QVERIFY(board);
    QCOMPARE(board->perPage(), 16);
    QCOMPARE(board->scanWidgets().size(), 19);
    // 12 categories on one page of four columns.
    const QList<QWidget *> cards = board->scanWidgets();
    QCOMPARE(cards[3]->y(), cards[0]->y());
    QVERIFY(cards[4]->y() > cards[0]->y());
    QCOMPARE(cards[4]->x(), cards[0]->x());
    // Scanning every 4 s.
    h.advance(3999ms);
    // -1 means nothing is lit: one millisecond short of the new period the board has not ticked
    // yet.
    QCOMPARE(board->litScanPosition(), -1);
    h.advance(1ms);
    QCOMPARE(board->litScanPosition(), 0);
    // The home menu underneath kept its 2 s period.
    auto *home = qobject_cast<HomeScreen *>(h.navigator().stack().first());
    // Home has ticked all along, so its position is read here. The remainder by 3 covers the wrap:
    // from the last button, 2, the next is 0.
    const int before = home->litScanPosition();
    h.advance(2s);
    QCOMPARE(home->litScanPosition(), (before + 1) % 3);
}

void TestEndToEnd::tamilChangesTheCatalogueOfTheNextBoard()
{
    Harness h;
    h.assets.put(QStringLiteral("lib/assets/english_category.json"), _english);
    h.assets.put(QStringLiteral("lib/assets/tamil_category.json"), _tamil);
    h.speech.autoAnswer = true;
    h.start();
    _click(h, QStringLiteral("homeButton2"));     // Settings
    _click(h, QStringLiteral("settingsButton5")); // Language
    _click(h, QStringLiteral("languageButton1")); // Tamil
    h.settle();
    QCOMPARE(h.preferences.ttsLocale, QStringLiteral("ta-IN"));
    QCOMPARE(h.preferences.contentLanguage, QStringLiteral("tamil"));
    _click(h, QStringLiteral("languageButton2")); // Back to Home Screen: the settings menu
    _click(h, QStringLiteral("settingsButton6")); // Back: home
    _click(h, QStringLiteral("homeButton0"));
    auto *board = h.topAs<CategorySelection>();
    QVERIFY(board);
    // Both catalogues are in the assets, so the language choice decides which is read. The English
    // one has 12 categories too, so the count alone would not tell them apart.
    QCOMPARE(h.assets.textReads.last(), QStringLiteral("lib/assets/tamil_category.json"));
    QCOMPARE(board->categories().size(), 12);
    QCOMPARE(board->scanWidgets().first()->accessibleName(), board->categories().first().name);
    QVERIFY(board->categories().first().name != QStringLiteral("Quick words"));
}

ORVANEL_TEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
