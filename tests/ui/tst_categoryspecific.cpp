/*
 * Opens symbol boards in a test harness, moves simulated time forward, taps, and checks what is
 * lit, chosen, spoken, shown and logged. A test builds its own SymbolBoard fixture and sets
 * preferences and assets on s.h before the board is opened, so that the board starts with them.
 * The scan takes one step per 2 s of advanced time, so an elapsed time picks the lit position: the
 * cards of the page come first, then forward, back and home. Pending speech is answered with
 * answerAll() before a test looks for spoken words in speech.calls.
 */
#include "symbolboardfixture.h"
#include "testmain.h"
#include "picturecache.h"
#include "titlebar.h"

#include <QDirIterator>
#include <QLabel>
#include <QPointer>

using namespace orvanel;
using namespace orvanel::test;

namespace {
// Both values carry an alpha of FF because they are compared with QColor::rgba(), which includes
// alpha. An unlit card's border is expected to be 0, fully transparent.
constexpr QRgb red = 0xFFF44336;
constexpr QRgb lighterGreen = 0xFFCCFF90;
}

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the slot
// of the same name. A new test has to be declared here to run at all.
class TestCategorySpecific : public QObject
{
    Q_OBJECT
private slots:
    void gridPerPageSize_data();
    void gridPerPageSize();
    void looksAsSpecified();
    void scanWalksCardsThenForwardBackHome();
    void tapAnywhereActivatesLitPosition_data();
    void tapAnywhereActivatesLitPosition();
    void pagesWrapAndShortPageShowsOnlyItsCards();
    void forwardArrowStaysLitForOnePeriod();
    void choosingTurnsLightGreenWhileLitAndSpeaks();
    void clickOnPictureSpeaksWithoutChoosing();
    void emptyBoardPositionsStandForControls_data();
    void emptyBoardPositionsStandForControls();
    void badWordsReportedAndNothingSpoken();
    void loadFailures_data();
    void loadFailures();
    void readsTheContentLanguagesCatalogue();
    void lateLoadAfterLeavingIsDropped();
    void badPageSizeShowsBusyScreenAndHomeStillWorks();
    void shippedCatalogues_data();
    void shippedCatalogues();
};

void TestCategorySpecific::gridPerPageSize_data()
{
    // The column names and types must match the QFETCH calls of the test. Each page size is a
    // square, so a page has as many rows as columns.
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("columns");
    QTest::newRow("4") << 4 << 2;
    QTest::newRow("9") << 9 << 3;
    QTest::newRow("16") << 16 << 4;
}

void TestCategorySpecific::gridPerPageSize()
{
    QFETCH(int, perPage);
    QFETCH(int, columns);
    SymbolBoard s;
    s.h.preferences.iconsPerPage = perPage;
    s.open(QStringLiteral("Big"));
    // One flag per card plus three for the controls, and none is set until the first period has
    // passed: a page of 4 gives seven false values.
    QCOMPARE(s.board->highlighted(), QList<bool>(perPage + 3, false));
    QWidget *grid = s.board->findChild<QWidget *>(QStringLiteral("iconGrid"));
    const QRect first = s.card(0)->geometry();
    const QRect second = s.card(1)->geometry();
    // The card at index `columns` is the first of the second row, as cards fill the grid row by
    // row.
    const QRect nextRow = s.card(columns)->geometry();
    QCOMPARE(second.top(), first.top());
    // QRect::right() is left + width - 1, hence the extra 1. A card 100 wide at 0 has right() 99;
    // with the next one at 108 the gap is 108 - 99 - 1 = 8. The same holds for bottom() below.
    QCOMPARE(second.left() - first.right() - 1, 8);
    QCOMPARE(nextRow.left(), first.left());
    QCOMPARE(nextRow.top() - first.bottom() - 1, 8);
    // Sizes are whole pixels, so the ratio can only come close to 2.2; the tolerance absorbs the
    // rounding.
    QVERIFY(qAbs(first.width() / double(first.height()) - 2.2) < 0.02);
    QCOMPARE(first.left(), 0);
    // Dividing the width into whole-pixel cards may leave a remainder smaller than the number of
    // columns. A grid 1001 wide with 3 columns has 1001 - 16 = 985 to share: 328 each, 1 left
    // over, and 1 < 3 passes.
    QVERIFY(grid->width() - (columns * first.width() + (columns - 1) * 8) < columns); // full width
    // The whole first page is drawn at once, inside the grid (it never scrolls).
    for (int i = 0; i < perPage; ++i) {
        QVERIFY(s.card(i)->isVisible());
        QVERIFY(grid->rect().contains(s.card(i)->geometry()));
        QCOMPARE(s.card(i)->words(), QStringLiteral("w%1").arg(i + 1));
    }
    // The button's top edge is mapped into the body's coordinates, since its own position is
    // relative to its direct parent and could not be compared with the grid's.
    QVERIFY(grid->geometry().bottom() < s.control("homeButton")->mapTo(s.board->findChild<QWidget *>("body"), QPoint(0, 0)).y());
}

void TestCategorySpecific::looksAsSpecified()
{
    SymbolBoard s;
    s.open(QStringLiteral("Food"));
    QCOMPARE(s.board->title(), QStringLiteral("Food"));
    QVERIFY(s.board->titleBar()->backButton());
    auto *label = s.board->findChild<QLabel *>(QStringLiteral("pageLabel"));
    QCOMPARE(label->text(), QStringLiteral("Page 1"));
    QCOMPARE(label->font().weight(), QFont::Bold);
    QCOMPARE(label->font().pixelSize(), 26); // 0.02 x 1280, to the nearest pixel as on the category board
    SymbolCard *card = s.card(0);
    QCOMPARE(card->picturePath(), QStringLiteral("lib/assets/symbols/1.png"));
    // The hint is the size the picture asks for; the real height is checked separately because the
    // card may give it less.
    QCOMPARE(card->pictureButton()->sizeHint(), QSize(256, 256)); // 0.2 x 1280
    QVERIFY(card->pictureButton()->height() < 256);                // fitted to the card
    QCOMPARE(card->wordsLabel()->font().weight(), QFont::ExtraBold);
    QCOMPARE(card->borderWidth(), 0);
    QCOMPARE(card->background(), QColor(Qt::white));
    // The scanned widgets in scan order: cards, then forward, back, home.
    const QList<QWidget *> order = s.board->scanWidgets();
    // Four cards and three controls, so the fixture's page size is 4 when a test leaves it alone.
    QCOMPARE(order.size(), 7);
    QCOMPARE(order[4], s.control("forwardArrow"));
    QCOMPARE(order[5], s.control("backArrow"));
    QCOMPARE(order[6], s.control("homeButton"));
    // Drawn left to right: back, page label, forward, home.
    QVERIFY(s.control("backArrow")->x() < label->x());
    QVERIFY(label->x() < s.control("forwardArrow")->x());
    QVERIFY(s.control("forwardArrow")->x() < s.control("homeButton")->x());
    QCOMPARE(s.control("backArrow")->width(), s.control("homeButton")->width());

    // Words longer than two lines are cut off with an ellipsis.
    const QString many = QStringLiteral("one two three four five six seven eight nine ten eleven twelve").repeated(4);
    // Far too long for two lines at the width of 200 set next. Only the width matters for the
    // wrapping, so the height is kept.
    card->setWords(many);
    card->wordsLabel()->resize(200, card->wordsLabel()->height());
    QVERIFY(card->wordsLabel()->sizeHint().height() <= 2 * card->wordsLabel()->fontMetrics().lineSpacing());

    // The navigation icons are a hundredth of the window's width and follow a resize.
    QCOMPARE(s.control("homeButton")->iconPixelSize(), 13);
    s.h.app->resize(700, 600);
    Harness::settle();
    for (const char *name : {"backArrow", "forwardArrow", "homeButton"})
        QCOMPARE(s.control(name)->iconPixelSize(), 7);
}

void TestCategorySpecific::scanWalksCardsThenForwardBackHome()
{
    SymbolBoard s;
    s.open(QStringLiteral("Food"));
    int ticks = 0;
    connect(s.board, &Screen::scanTicked, [&] { ++ticks; });
    const QList<QWidget *> order = s.board->scanWidgets();
    for (int tick = 1; tick <= 8; ++tick) {
        s.h.advance(2s);
        // Tick 1 lights position 0, tick 7 lights position 6 (home), and tick 8 wraps round to 0,
        // which is why the loop goes one past a full round.
        const int lit = (tick - 1) % 7;
        QCOMPARE(s.board->highlighted().indexOf(true), lit);
        // indexOf() finds only the first lit position; the count catches a second one left on.
        QCOMPARE(s.board->highlighted().count(true), 1);
        for (int p = 0; p < 4; ++p)
            QCOMPARE(s.card(p)->borderColor().rgba(), p == lit ? red : 0u);
        // The cast relies on positions 4 to 6 being ScanButtons. Only red or not red is compared,
        // so the controls' unlit colour is left open.
        for (int p = 4; p < 7; ++p)
            QCOMPARE(static_cast<ScanButton *>(order[p])->background().rgba() == red, p == lit);
        if (lit < 4)
            QCOMPARE(s.card(lit)->borderWidth(), 2);
    }
    // The signal comes exactly once per period, the wrap from home to the first card included.
    QCOMPARE(ticks, 8);
}

// ms after opening -> what a tap anywhere does
void TestCategorySpecific::tapAnywhereActivatesLitPosition_data()
{
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<QString>("spoken");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("stillOpen");
    // Position p is lit from (p + 1) x 2000 ms on: 8000 ms is card index 3, 10000 forward, 12000
    // back, 14000 home. At 1900 ms nothing is lit yet, so the tap has no effect.
    QTest::newRow("before the first tick") << 1900 << "" << 0 << true;
    QTest::newRow("first card") << 2000 << "w1" << 0 << true;
    QTest::newRow("fourth card") << 8000 << "w4" << 0 << true;
    QTest::newRow("forward") << 10000 << "" << 1 << true;
    // Food has 10 symbols, which makes three pages of 4; going back from page 0 therefore ends on
    // page index 2.
    QTest::newRow("back wraps to the last page") << 12000 << "" << 2 << true;
    QTest::newRow("home") << 14000 << "" << 0 << false;
}

void TestCategorySpecific::tapAnywhereActivatesLitPosition()
{
    QFETCH(int, elapsedMs);
    QFETCH(QString, spoken);
    QFETCH(int, page);
    QFETCH(bool, stillOpen);
    SymbolBoard s;
    // Tapping home may destroy the board. The guarded pointer is dereferenced below only in rows
    // where the board is still open.
    QPointer<CategorySpecific> board = s.open(QStringLiteral("Food"));
    s.h.advance(std::chrono::milliseconds(elapsedMs));
    s.tapBody();
    s.h.speech.answerAll();
    QCOMPARE(s.boardIsOpen(), stillOpen);
    if (stillOpen)
        QCOMPARE(board->currentPage(), page);
    // Other speech calls may be recorded as well, so only the speak entries are kept. Comparing
    // the whole list also fails on a word spoken twice.
    const QStringList speaks = s.h.speech.calls.filter(QStringLiteral("speak "));
    QCOMPARE(speaks, spoken.isEmpty() ? QStringList{} : QStringList{QStringLiteral("speak ") + spoken});
}

void TestCategorySpecific::pagesWrapAndShortPageShowsOnlyItsCards()
{
    SymbolBoard s;
    s.open(QStringLiteral("Food"));
    auto *label = s.board->findChild<QLabel *>(QStringLiteral("pageLabel"));
    // Two steps forward reach the last page, where 10 - 2 x 4 = 2 symbols remain, in positions 0
    // and 1.
    Harness::tap(s.control("forwardArrow"));
    Harness::tap(s.control("forwardArrow"));
    QCOMPARE(label->text(), QStringLiteral("Page 3"));
    QCOMPARE(s.card(0)->words(), QStringLiteral("w9"));
    QCOMPARE(s.card(1)->words(), QStringLiteral("w10"));
    QVERIFY(!s.card(2)->isVisible());
    QVERIFY(!s.card(3)->isVisible());
    // The empty positions are still scanned; a tap anywhere on them does nothing.
    s.h.advance(6s);
    QCOMPARE(s.board->highlighted().indexOf(true), 2);
    s.tapBody();
    s.h.advance(2s);
    QCOMPARE(s.board->highlighted().indexOf(true), 3);
    s.tapBody();
    s.h.speech.answerAll();
    QCOMPARE(s.board->selectedIconIndex(), -1);
    QVERIFY(s.h.speech.calls.isEmpty());

    // Forward from the last page wraps to the first, and the back arrow further down wraps the
    // other way, from index 0 to 2. Cards hidden on the short page must get their words back.
    Harness::tap(s.control("forwardArrow"));
    QCOMPARE(label->text(), QStringLiteral("Page 1"));
    QCOMPARE(s.card(2)->words(), QStringLiteral("w3"));
    Harness::tap(s.control("backArrow"));
    QCOMPARE(s.board->currentPage(), 2);
    Harness::tap(s.control("backArrow"));
    QCOMPARE(s.board->currentPage(), 1);
}

void TestCategorySpecific::forwardArrowStaysLitForOnePeriod()
{
    SymbolBoard s;
    s.open(QStringLiteral("Food"));
    s.h.advance(10s); // forward lit
    s.tapBody();
    QCOMPARE(s.board->currentPage(), 1);
    // Just short of the 2 s period, so the arrow must still be lit although the page has changed.
    s.h.advance(1900ms);
    QVERIFY(s.board->highlighted().at(4));
    QCOMPARE(s.control("forwardArrow")->background().rgba(), red);
    s.tapBody(); // the arrow is still lit: another page
    QCOMPARE(s.board->currentPage(), 2);
    // This is 3.8 s after the first tap. The arrow is still lit only because the second page
    // change started a new period; counting from the first tap, it would have gone out at 2 s.
    s.h.advance(1900ms);
    QVERIFY(s.board->highlighted().at(4));
    s.h.advance(100ms); // a fresh scan: position 0 a full period after the page change
    QCOMPARE(s.board->highlighted().indexOf(true), 0);
}

void TestCategorySpecific::choosingTurnsLightGreenWhileLitAndSpeaks()
{
    SymbolBoard s;
    s.open(QStringLiteral("Food"));
    s.h.advance(2s);
    s.tapBody();
    // Choosing acts at the tap itself and does not wait for the speech to be answered.
    QCOMPARE(s.board->selectedIconIndex(), 0);
    QCOMPARE(s.card(0)->background().rgba(), lighterGreen);
    s.h.speech.answerAll();
    QVERIFY(s.h.speech.calls.contains(QStringLiteral("speak w1")));
    s.h.advance(2s); // the highlight moves on, the card goes back to its colour
    QCOMPARE(s.card(0)->background(), QColor(Qt::white));

    // A click on a card that is not lit chooses it; it turns green when the highlight gets there.
    Harness::tap(s.card(3), {s.card(3)->width() / 2, s.card(3)->height() - 4});
    QCOMPARE(s.board->selectedIconIndex(), 3);
    s.h.speech.answerAll();
    QVERIFY(s.h.speech.calls.contains(QStringLiteral("speak w4")));
    // After 4 s position 1 is lit, so card 3 is chosen but not yet green: the colour needs both
    // the choice and the highlight.
    QCOMPARE(s.card(3)->background(), QColor(Qt::white));
    // Two more periods take the highlight from 1 to 3, which also shows that choosing a card does
    // not restart the scan.
    s.h.advance(4s);
    QVERIFY(s.board->highlighted().at(3));
    QCOMPARE(s.card(3)->background().rgba(), lighterGreen);
    // The choice survives a page turn and is cleared when home is lit.
    Harness::tap(s.control("forwardArrow"));
    Harness::tap(s.control("backArrow"));
    QCOMPARE(s.board->selectedIconIndex(), 3);
    // Six periods after the last page turn is index 5, back, where the choice must still stand;
    // one more period lights home at index 6 and clears it.
    s.h.advance(12s); // the page turns restarted the scan: back lit
    QCOMPARE(s.board->selectedIconIndex(), 3);
    s.h.advance(2s);
    QVERIFY(s.board->highlighted().at(6));
    QCOMPARE(s.board->selectedIconIndex(), -1);
}

void TestCategorySpecific::clickOnPictureSpeaksWithoutChoosing()
{
    SymbolBoard s;
    s.open(QStringLiteral("Food"));
    s.h.advance(2s); // card 0 lit: a tap on a picture is not a tap anywhere either
    Harness::tap(s.card(1)->pictureButton());
    s.h.speech.answerAll();
    // The exact list proves that only the tapped picture's words were spoken, and not those of the
    // lit card 0.
    QCOMPARE(s.h.speech.calls.filter(QStringLiteral("speak ")), QStringList{QStringLiteral("speak w2")});
    QCOMPARE(s.board->selectedIconIndex(), -1);
    QCOMPARE(s.card(1)->background(), QColor(Qt::white));
    // Beside the picture is the card: that chooses.
    QAbstractButton *picture = s.card(1)->pictureButton();
    // The tap goes to the picture button itself, 2 pixels from its left edge. The button must
    // therefore tell the drawn picture from its own margin and leave the margin to the card.
    Harness::tap(picture, {2, picture->height() / 2});
    QCOMPARE(s.board->selectedIconIndex(), 1);
}

// ms after opening an empty board -> what a tap anywhere does
void TestCategorySpecific::emptyBoardPositionsStandForControls_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<bool>("restartsScan");
    // With no symbols there is only page 0, so turning the page shows solely in the scan starting
    // afresh.
    QTest::newRow("first position: previous page") << "Empty" << 2000 << false << true;
    QTest::newRow("second position: next page") << "Empty" << 4000 << false << true;
    QTest::newRow("third position: home") << "Empty" << 6000 << true << false;
    QTest::newRow("fourth position: nothing") << "Empty" << 8000 << false << false;
    // A category that is not in the catalogue must behave like an empty one, with nothing logged.
    QTest::newRow("missing category: home") << "Nowhere" << 6000 << true << false;
}

void TestCategorySpecific::emptyBoardPositionsStandForControls()
{
    QFETCH(QString, category);
    QFETCH(int, elapsedMs);
    QFETCH(bool, leaves);
    QFETCH(bool, restartsScan);
    SymbolBoard s;
    s.open(category);
    QCOMPARE(s.board->symbolCount(), 0);
    s.h.advance(std::chrono::milliseconds(elapsedMs));
    // Read before the tap, because a page turn restarts the scan and the old position would be
    // lost.
    const int lit = s.board->highlighted().indexOf(true);
    s.tapBody();
    QCOMPARE(s.boardIsOpen(), !leaves);
    if (!leaves) {
        QCOMPARE(s.board->currentPage(), 0);
        s.h.advance(2s);
        // Two seconds after the tap a restarted scan is at 0, while an undisturbed one has moved a
        // single step. In the 8000 ms row lit is 3, so 4 is expected.
        QCOMPARE(s.board->highlighted().indexOf(true), restartsScan ? 0 : lit + 1);
    }
    QVERIFY(s.h.console.lines.isEmpty());
    QVERIFY(s.h.speech.calls.isEmpty());
}

void TestCategorySpecific::badWordsReportedAndNothingSpoken()
{
    SymbolBoard s;
    s.open(QStringLiteral("Bad"));
    // The faulty card is drawn (without words), the other one normally.
    QVERIFY(s.card(0)->isVisible());
    QCOMPARE(s.card(0)->words(), QString());
    QCOMPARE(s.card(1)->words(), QStringLiteral("fine"));
    s.h.advance(2s);
    s.tapBody();
    // One line per failed tap: the tap anywhere logs the first, and the picture tap below adds the
    // second by the same route.
    QCOMPARE(s.h.console.linesStartingWith(QStringLiteral("Error handling icon tap: ")).size(), 1);
    QCOMPARE(s.board->selectedIconIndex(), 0); // recorded before the words were built
    Harness::tap(s.card(0)->pictureButton());
    QCOMPARE(s.h.console.linesStartingWith(QStringLiteral("Error handling icon tap: ")).size(), 2);
    QVERIFY(s.h.speech.calls.isEmpty());
    // The board goes on working.
    Harness::tap(s.card(1));
    s.h.speech.answerAll();
    QVERIFY(s.h.speech.calls.contains(QStringLiteral("speak fine")));
}

void TestCategorySpecific::loadFailures_data()
{
    QTest::addColumn<QByteArray>("catalogue"); // empty: no file at all
    // The expected start of the one console line; empty means that nothing may be logged. Only a
    // prefix is compared, so rows can leave out the parser's own wording.
    QTest::addColumn<QString>("line");
    QTest::newRow("no catalogue") << QByteArray() << "Error occurred: Unable to load asset: \"lib/assets/english_category.json\".";
    QTest::newRow("not JSON") << QByteArray("{\"categories\": [") << "Error occurred: ";
    // Food itself is well formed here, but the entries before it are read first and the 7 already
    // fails the load.
    QTest::newRow("category before the match not an object")
        << QByteArray(R"({"categories": [7, {"name": "Food", "imageIds": []}]})") << "Error occurred: ";
    QTest::newRow("symbols not objects")
        << QByteArray(R"({"categories": [{"name": "Food", "imageIds": [1]}]})") << "Error occurred: ";
    QTest::newRow("not found: silent") << QByteArray(R"({"categories": [{"name": "Drinks", "imageIds": []}]})") << "";
}

void TestCategorySpecific::loadFailures()
{
    QFETCH(QByteArray, catalogue);
    QFETCH(QString, line);
    SymbolBoard s;
    // The row's text replaces what is stored under this path. An empty row is then removed again,
    // so the read meets a missing file and not an empty one.
    s.h.assets.put(QStringLiteral("lib/assets/english_category.json"), catalogue);
    if (catalogue.isEmpty())
        s.h.assets.files.remove(QStringLiteral("lib/assets/english_category.json"));
    const auto open = [&] {
        s.h.start();
        // The board is created and pushed by hand here. s.board must be set, as the checks below
        // reach the board through it.
        s.board = new CategorySpecific(s.h.context, s.h.navigator(), QStringLiteral("Food"));
        s.h.navigator().push(s.board);
        Harness::settle();
    };
    open();
    if (line.isEmpty()) {
        QVERIFY(s.h.console.lines.isEmpty());
    } else {
        QCOMPARE(s.h.console.lines.size(), 1);
        QVERIFY2(s.h.console.lines.first().startsWith(line), qPrintable(s.h.console.lines.first()));
    }
    QCOMPARE(s.board->symbolCount(), 0);
    // Seven periods light index 6, the home control itself, so a failed load must leave all the
    // positions in the scan.
    s.h.advance(14s); // still scanning; home leaves
    s.tapBody();
    QVERIFY(!s.boardIsOpen());
}

void TestCategorySpecific::readsTheContentLanguagesCatalogue()
{
    SymbolBoard s;
    s.h.preferences.contentLanguage = QStringLiteral("tamil");
    s.h.assets.put(QStringLiteral("lib/assets/tamil_category.json"), symbolCatalogue());
    s.open(QStringLiteral("Food"));
    // Comparing the full list of reads shows that the English catalogue was not read as well. The
    // language has to be set before open() for this.
    QCOMPARE(s.h.assets.textReads, QStringList{QStringLiteral("lib/assets/tamil_category.json")});
    QCOMPARE(s.board->symbolCount(), 10);
    QCOMPARE(s.card(0)->picturePath(), QStringLiteral("lib/assets/symbols/1.png"));
}

void TestCategorySpecific::lateLoadAfterLeavingIsDropped()
{
    SymbolBoard s;
    // Holds asset reads back until deliver(), so the board can be left while its catalogue is
    // still on the way.
    s.h.assets.hold = true;
    QPointer<CategorySpecific> board = s.open(QStringLiteral("Food"));
    int ticks = 0;
    connect(board, &Screen::scanTicked, [&] { ++ticks; });
    Harness::tap(board->titleBar()->backButton());
    QVERIFY(!s.boardIsOpen());
    s.h.assets.deliver();
    // Five scan periods; a late load that started the scan on the closed board would be counted in
    // ticks.
    s.h.advance(10s);
    QCOMPARE(ticks, 0);
    QVERIFY(s.h.console.lines.isEmpty());
    // Deletion may need the event loop to run, so this polls until the guarded pointer is null and
    // does not test it just once.
    QTRY_VERIFY(board.isNull());
}

void TestCategorySpecific::badPageSizeShowsBusyScreenAndHomeStillWorks()
{
    SymbolBoard s;
    s.h.preferences.iconsPerPage = 0;
    s.open(QStringLiteral("Food"));
    const QStringList errors = s.h.console.linesStartingWith(QStringLiteral("Error building UI: "));
    // At least one line is required but no exact number, since building the screen may be tried
    // more than once.
    QVERIFY(!errors.isEmpty());
    auto *failed = s.board->findChild<QWidget *>(QStringLiteral("failedView"));
    QVERIFY(failed->isVisible());
    QVERIFY(s.board->findChild<QWidget *>(QStringLiteral("busyIndicator"))->isVisible());
    // With the title bar hidden its back button is out of reach, which leaves the scan as the way
    // out checked here.
    QVERIFY(!s.board->titleBar()->isVisible());
    // The three controls are still scanned: the third is home.
    s.h.advance(6s);
    Harness::tap(failed, {2, 2});
    QVERIFY(!s.boardIsOpen());
}

void TestCategorySpecific::shippedCatalogues_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("firstWords");
    QTest::addColumn<int>("perPage");
    QTest::newRow("english") << "english" << "Food" << "apple" << 4;
    QTest::newRow("tamil") << "tamil" << QStringLiteral("உணர்வுகள்") << QStringLiteral("மகிழ்ச்சி") << 4;
    // A page of 16 needs a category with at least 16 symbols; the test checks this before it looks
    // at the cards.
    QTest::newRow("english-16") << "english" << "Toys and play" << "ball" << 16;
}

// The bundle as shipped: every symbol of a category found, with its picture. With
// ORVANEL_SCREENSHOT_DIR set, the window is saved there as symbol-board-<row>.png.
void TestCategorySpecific::shippedCatalogues()
{
    QFETCH(QString, language);
    QFETCH(QString, category);
    QFETCH(QString, firstWords);
    QFETCH(int, perPage);
    SymbolBoard s;
    s.h.preferences.iconsPerPage = perPage;
    const QDir data(QStringLiteral(ORVANEL_DATA_DIR));
    QDirIterator files(data.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Stored under the path relative to the data directory, since the board asks for assets by
        // paths such as lib/assets/symbols/1.png. All files must be in place before open() reads
        // the catalogue.
        s.h.assets.put(data.relativeFilePath(file.fileName()), file.readAll());
    }
    s.h.preferences.contentLanguage = language;
    s.open(category);
    QVERIFY(s.h.console.lines.isEmpty());
    // Guarantees a full first page, so each card index used in the loop below has a symbol behind
    // it.
    QVERIFY(s.board->symbolCount() >= perPage);
    QCOMPARE(s.card(0)->words(), firstWords);
    for (int i = 0; i < perPage; ++i) {
        const QString path = s.card(i)->picturePath();
        // A null picture means that the file is missing or could not be decoded; the path is
        // printed to show which one.
        QVERIFY2(!s.h.navigator().pictures().picture(path, {64, 64}).isNull(), qPrintable(path));
    }
    s.h.advance(2s);
    s.tapBody(); // the first card chosen while lit
    s.h.speech.answerAll();
    QVERIFY(s.h.speech.calls.contains(QStringLiteral("speak ") + firstWords));
    // Taken while the first card is both chosen and lit, so the picture shows it in green. A
    // failed save, for example into a directory that does not exist, fails the test.
    if (const QString dir = qEnvironmentVariable("ORVANEL_SCREENSHOT_DIR"); !dir.isEmpty())
        QVERIFY(s.h.app->grab().save(QDir(dir).filePath(QStringLiteral("symbol-board-%1.png").arg(QTest::currentDataTag()))));
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included at
// its end for the slots to be found and linked.
ORVANEL_TEST_MAIN(TestCategorySpecific)
#include "tst_categoryspecific.moc"
