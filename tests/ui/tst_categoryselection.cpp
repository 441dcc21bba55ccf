/*
 * Drives the category board through paging, scanning, choosing, loading, resizing and drawing
 * faults, and checks what it shows, what it writes to the console and which screen is on top. Most
 * tests fill the in-memory assets, open the board with openBoard() and move time with advance(),
 * so a scan step falls on an exact millisecond. Positions count the card places first, then
 * forward, back and home: with four cards per page that is 0 to 3, then 4, 5 and 6, and -1 means
 * nothing is lit. Preferences and catalogue are set before the board opens, because it starts
 * loading then. Two tests use the real file bundle instead and have to wait for its thread.
 */
#include "alertdialog.h"
#include "catalogue.h"
#include "categorycard.h"
#include "categoryselection.h"
#include "fileassetbundle.h"
#include "harness.h"
#include "picturecache.h"
#include "scanbutton.h"
#include "symbolcard.h"
#include "testmain.h"
#include "testpictures.h"
#include "titlebar.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QWindow>

#include <set>

using namespace orvanel;
using namespace orvanel::test;

namespace {

// The file the board asks for while the content language is left at its default; the Tamil test
// expects another one.
const QString englishPath = QStringLiteral("lib/assets/english_category.json");

QByteArray png(QColor color) { return pngBytes(16, color); }

// "Category 1" .. "Category <count>", each with one symbol whose picture is in the bundle.
void putCatalogue(Harness &h, int count)
{
    // The symbol id doubles as the picture's file name, so "pic3" needs
    // lib/assets/symbols/pic3.png. A count of 0 still puts a valid catalogue with an empty list,
    // which is a different case from a missing file.
    QJsonArray categories;
    for (int i = 1; i <= count; ++i) {
        const QString id = QStringLiteral("pic%1").arg(i);
        categories.append(
            QJsonObject{{"name", QStringLiteral("Category %1").arg(i)},
                        {"imageIds", QJsonArray{QJsonObject{{"id", id}, {"text", QJsonArray{"word"}}}}}});
        h.assets.put(QStringLiteral("lib/assets/symbols/%1.png").arg(id), png(Qt::blue));
    }
    h.assets.put(englishPath, QJsonDocument(QJsonObject{{"categories", categories}}).toJson());
}

// Opens the board from the home menu at time 0 and lets its catalogue arrive.
CategorySelection *openBoard(Harness &h)
{
    // With assets.hold set, settling delivers nothing and the returned board is still empty; the
    // test then calls deliver() itself.
    h.start();
    h.navigator().pushNamed(QStringLiteral("category_selection"));
    Harness::settle();
    return h.topAs<CategorySelection>();
}

// The defaults give seven scan positions and a two-second period, which is what the times in the
// tests below are worked out from. Everything is set before the other overload starts the app and
// opens the board.
CategorySelection *openBoard(Harness &h, int count, int perPage = 4, int timerDuration = 2)
{
    h.preferences.iconsPerPage = perPage;
    h.preferences.timerDuration = timerDuration;
    h.preferences.timerDurationChosen = true;
    putCatalogue(h, count);
    return openBoard(h);
}

// The number is a place on the page and not a category: on page 2 of four-card pages, place 0
// holds Category 5. The result is null past the last place, which is how shownNames() finds its
// end.
CategoryCard *card(QWidget *board, int p)
{
    return board->findChild<CategoryCard *>(QStringLiteral("categoryCard%1").arg(p));
}

ScanButton *button(QWidget *board, const char *name)
{
    return board->findChild<ScanButton *>(QString::fromLatin1(name));
}

// Hidden cards are skipped and do not end the loop, so a short page lists just the names it shows,
// in the order of the places.
QStringList shownNames(QWidget *board)
{
    QStringList names;
    for (int p = 0; card(board, p); ++p)
        if (card(board, p)->isVisible())
            names.append(card(board, p)->name());
    return names;
}

// Both ends are included: names(5, 8) gives four names.
QStringList names(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out.append(QStringLiteral("Category %1").arg(i));
    return out;
}

// A click at a point of the window, found by the window as a real press would be.
void pressAt(QWidget *widget, QPoint at)
{
    // The event goes to the native window in window coordinates, so Qt picks the widget under the
    // point. A press on a label, a gap or a failed card therefore takes the route of a real one,
    // which an event sent straight to a chosen widget would not test.
    QWindow *window = widget->window()->windowHandle();
    QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(widget->mapToGlobal(at)));
    Harness::settle();
}

// A press on a part of the body that is not a button: a tap anywhere.
void tapBody(QWidget *board)
{
    // Two pixels in from the content's corner lies outside the buttons, so the press acts on
    // whatever the scan has lit.
    pressAt(board->findChild<QWidget *>(QStringLiteral("boardContent")), {2, 2});
}

// The scan positions written by taps anywhere.
QStringList positionLines(const RecordingConsole &console)
{
    // The pattern is anchored at both ends, so "-1" and "4" are kept while "The width: 1280",
    // which merely contains a number, is not.
    static const QRegularExpression number(QStringLiteral("^-?\\d+$"));
    return console.lines.filter(number);
}

// A lit value of -1 leaves every flag false. Comparing the whole list proves that the expected
// position is lit and that no other one is.
QList<bool> litOnly(int positions, int lit)
{
    QList<bool> flags(positions, false);
    if (lit >= 0)
        flags[lit] = true;
    return flags;
}

// A board whose drawing steps fail on demand, as a real fault inside them would.
class FaultyBoard final : public CategorySelection
{
public:
    using CategorySelection::CategorySelection;
    // The switches are read at every drawing step, so a test can turn a fault on or off between
    // two redraws of the same board.
    bool failBody = false;
    bool failGrid = false;
    // Holds places on the page, the same numbering that card() uses.
    std::set<int> failCards;

protected:
    // The board calls this hook as it draws a step. The exception's text, "boom", is what the
    // tests expect at the end of the board's error lines.
    void _checkDrawing(DrawStep step, int position) override
    {
        if ((step == DrawStep::Body && failBody) || (step == DrawStep::IconGrid && failGrid) ||
            (step == DrawStep::CategoryCard && failCards.contains(position)))
            throw std::runtime_error("boom");
    }
};

} // namespace

// Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
// every row it added. A Harness is made inside the tests, so no state passes from one row or test
// to the next.
class TestCategorySelection : public QObject
{
    Q_OBJECT
private slots:
    void gridAndRowFollowPerPage_data();
    void gridAndRowFollowPerPage();
    void paging_data();
    void paging();
    void pageChangeClearsHighlightAndRestarts_data();
    void pageChangeClearsHighlightAndRestarts();
    void scanCycle_data();
    void scanCycle();
    void tapBeforeFirstTickDoesNothing();
    void chosenMarkShowsWhileLitAndClearsOnHomeTick();
    void activationPushesSymbolBoardAfterOneSecond();
    void twoActivationsPushTwice();
    void openDialogStaysAboveALaterPush();
    void leavingWithinTheSecondCancelsThePush();
    void emptyPlacesOnShortPageDoNothing();
    void pressesOffButtonsAreTapsAnywhere();
    void loadFailureLeavesUsableEmptyBoard_data();
    void loadFailureLeavesUsableEmptyBoard();
    void loadArrivingAfterPopChangesNothing();
    void catalogueFollowsContentLanguage();
    void resizeRestartsScanWithOneTimer();
    void sizeLinesOncePerRedraw();
    void missingPictureLeavesSquareEmpty();
    void nameTakesAtMostTwoLines();
    void ticksOnlyRestyle();
    void gridScrollsWhenRowsDoNotFit();
    void bodyFailureShowsBusyUntilNextRedraw();
    void gridFailureIsPassedToBody();
    void cardFailureSparesOtherCards();
    void realEnglishCatalogue_data();
    void realEnglishCatalogue();
    void oversizedCatalogueIsOneLineAndTheBoardStaysUsable();
};

// The column count is the square root of the cards per page. The picture side is a share of the
// window's width in whole pixels: 1280 * 0.08 is 102.4, expected as 102.
void TestCategorySelection::gridAndRowFollowPerPage_data()
{
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("pictureSide");
    QTest::newRow("4 per page") << 4 << 2 << 192;   // 1280 * 0.15
    QTest::newRow("9 per page") << 9 << 3 << 102;   // 1280 * 0.08
    QTest::newRow("16 per page") << 16 << 4 << 102; // 1280 * 0.08
}

void TestCategorySelection::gridAndRowFollowPerPage()
{
    QFETCH(int, perPage);
    QFETCH(int, columns);
    QFETCH(int, pictureSide);
    Harness h;
    // Holding the catalogue back makes the board's first, empty state visible. Twenty categories
    // are enough to fill the first page at the largest setting, 16.
    h.assets.hold = true;
    auto *board = openBoard(h, 20, perPage);
    QVERIFY(board);
    QCOMPARE(board->title(), QStringLiteral("Category Selection"));
    QVERIFY(board->titleBar()->backButton());

    // Before the catalogue arrives: an empty grid and the whole navigation row, nothing lit.
    auto *label = board->findChild<QLabel *>(QStringLiteral("pageLabel"));
    QCOMPARE(label->text(), QStringLiteral("Page 1"));
    QVERIFY(label->isVisible());
    QVERIFY(button(board, "backArrow")->isVisible());
    QVERIFY(shownNames(board).isEmpty());
    // One flag for each card place plus three for forward, back and home. The places exist before
    // there are any categories to put in them.
    QCOMPARE(board->highlighted(), QList<bool>(perPage + 3, false));

    h.assets.deliver();
    Harness::settle();
    QCOMPARE(shownNames(board), names(1, perPage));

    // A set keeps distinct left edges, so its size is the number of columns: nine cards in three
    // columns leave three values.
    QSet<int> xs;
    for (int p = 0; p < perPage; ++p) {
        const QRect cell = card(board, p)->geometry();
        xs.insert(cell.x());
        // A cell is 2.2 times as wide as it is high. Cells have whole-pixel sizes, and one pixel
        // of height already moves the product by 2.2, which the tolerance of 2.5 allows for.
        QVERIFY2(qAbs(cell.width() - 2.2 * cell.height()) <= 2.5, qPrintable(QString::number(p)));
        QCOMPARE(card(board, p)->pictureSide(), pictureSide);
        QVERIFY(!card(board, p)->picture().isNull());
        QCOMPARE(card(board, p)->font().weight(), QFont::ExtraBold);
    }
    QCOMPARE(xs.size(), columns);
    // QRect::right() is the last pixel inside the rectangle, so the further 1 is taken off to get
    // the gap itself: a card ending at pixel 299 and the next starting at 308 are 8 apart. The
    // same holds for bottom() in the next check.
    QCOMPARE(card(board, 1)->x() - card(board, 0)->geometry().right() - 1, 8);
    // The card numbered "columns" is the first one of the second row, directly below card 0.
    QCOMPARE(card(board, columns)->y() - card(board, 0)->geometry().bottom() - 1, 8);

    // The navigation row: back, label, forward, home; buttons of equal width.
    const int backX = button(board, "backArrow")->x();
    // On screen back comes first, but the scan visits forward (perPage) before back (perPage + 1).
    // The order seen and the order scanned are not the same.
    QVERIFY(backX < label->x() && label->x() < button(board, "forwardArrow")->x());
    QVERIFY(button(board, "forwardArrow")->x() < button(board, "homeButton")->x());
    // A row width that does not divide evenly leaves one button a pixel wider.
    QVERIFY(qAbs(button(board, "backArrow")->width() - button(board, "homeButton")->width()) <= 1);
    QVERIFY(qAbs(button(board, "forwardArrow")->width() - button(board, "homeButton")->width()) <= 1);
    QCOMPARE(label->font().pixelSize(), 26); // 1280 * 0.02
    QCOMPARE(label->font().weight(), QFont::Bold);
    QVERIFY(!button(board, "homeButton")->icon().isNull());
}

// Taps on the arrows ("f" forward, "b" back) from page 1 -> page shown and its cards.
void TestCategorySelection::paging_data()
{
    // Pages are counted from 0 here, and the label shows one more. Ten categories at four per page
    // make pages 0, 1 and 2, so back from 0 goes to 2 and forward from 2 goes to 0.
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("10: first page") << 10 << "" << 0 << names(1, 4);
    QTest::newRow("10: second page") << 10 << "f" << 1 << names(5, 8);
    QTest::newRow("10: third page holds 2") << 10 << "ff" << 2 << names(9, 10);
    QTest::newRow("10: forward from last wraps") << 10 << "fff" << 0 << names(1, 4);
    QTest::newRow("10: back from first wraps") << 10 << "b" << 2 << names(9, 10);
    QTest::newRow("10: back twice") << 10 << "bb" << 1 << names(5, 8);
    QTest::newRow("exactly 4: forward") << 4 << "f" << 0 << names(1, 4);
    QTest::newRow("exactly 4: back") << 4 << "b" << 0 << names(1, 4);
    // Without categories there is no page to wrap to: both arrows must leave the page at 0 and the
    // label at "Page 1".
    QTest::newRow("none: forward and back") << 0 << "fb" << 0 << QStringList();
}

void TestCategorySelection::paging()
{
    QFETCH(int, count);
    QFETCH(QString, clicks);
    QFETCH(int, page);
    QFETCH(QStringList, shown);
    Harness h;
    auto *board = openBoard(h, count);
    for (QChar c : clicks)
        Harness::tap(button(board, c == 'f' ? "forwardArrow" : "backArrow"));
    QCOMPARE(board->currentPage(), page);
    QCOMPARE(shownNames(board), shown);
    QCOMPARE(board->findChild<QLabel *>(QStringLiteral("pageLabel"))->text(),
             QStringLiteral("Page %1").arg(page + 1));
}

// How the page is changed -> it clears the highlight and the next one comes one period later.
void TestCategorySelection::pageChangeClearsHighlightAndRestarts_data()
{
    // Position 4 is the forward arrow and 5 the back arrow. The last row has a single page, so the
    // page stays 0, yet the highlight must still clear and the scan start over.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("litBefore"); // position lit when the page changes
    QTest::addColumn<bool>("byTap");    // tap anywhere on the lit arrow, else click the arrow
    QTest::addColumn<int>("page");
    QTest::newRow("tap on lit forward") << 10 << 4 << true << 1;
    QTest::newRow("tap on lit back") << 10 << 5 << true << 2;
    QTest::newRow("click back while a card is lit") << 10 << 1 << false << 2;
    QTest::newRow("exactly 4: tap on lit forward") << 4 << 4 << true << 0;
}

void TestCategorySelection::pageChangeClearsHighlightAndRestarts()
{
    QFETCH(int, count);
    QFETCH(int, litBefore);
    QFETCH(bool, byTap);
    QFETCH(int, page);
    Harness h;
    auto *board = openBoard(h, count);
    // Position n lights at 2000 * (n + 1) ms, so position 4 lights at 10 s. The extra 500 ms puts
    // the page change in the middle of a period: a timer left running would tick 1500 ms later,
    // and the check after 1999 ms would catch it.
    h.advance(std::chrono::milliseconds(2000 * (litBefore + 1) + 500));
    QCOMPARE(board->highlighted(), litOnly(7, litBefore));
    if (byTap)
        tapBody(board);
    else
        Harness::tap(button(board, "backArrow"));
    QCOMPARE(board->currentPage(), page);
    QCOMPARE(board->highlighted(), QList<bool>(7, false));
    // The flags alone would not show a button or card left in its lit style, so the drawn colour
    // and border are checked too.
    QCOMPARE(button(board, "forwardArrow")->background(), QColor(0xE0, 0xE0, 0xE0));
    QCOMPARE(card(board, 0)->borderWidth(), 0);
    h.advance(1999ms);
    QCOMPARE(board->highlighted(), QList<bool>(7, false));
    h.advance(1ms);
    // The scan begins again at card 0, whichever position was lit before.
    QCOMPARE(board->highlighted(), litOnly(7, 0));
}

void TestCategorySelection::scanCycle_data()
{
    QTest::addColumn<int>("timerDuration");
    QTest::newRow("2 s") << 2;
    QTest::newRow("4 s") << 4;
}

// Looks at the board 1 ms before and exactly at each step, which pins the step to its millisecond.
// A late step fails the second check and an early one the first.
void TestCategorySelection::scanCycle()
{
    QFETCH(int, timerDuration);
    const std::chrono::milliseconds period(timerDuration * 1000);
    Harness h;
    auto *board = openBoard(h, 6, 4, timerDuration);
    QCOMPARE(board->highlighted(), QList<bool>(7, false));
    const QColor red(0xFFF44336);
    const QColor plain(0xE0, 0xE0, 0xE0);
    // Two rounds: cards 0-3, forward, back, home, then card 0 again.
    for (int tick = 0; tick < 14; ++tick) {
        h.advance(period - 1ms);
        // Before the first step nothing is lit; later the previous position still is. At tick 7
        // that is (7 - 1) % 7 = 6, the home button, just before card 0 lights again.
        QCOMPARE(board->highlighted(), tick == 0 ? QList<bool>(7, false) : litOnly(7, (tick - 1) % 7));
        h.advance(1ms);
        const int lit = tick % 7;
        QCOMPARE(board->highlighted(), litOnly(7, lit));
        // The cards are checked one by one, so a red border left on the card just passed would be
        // noticed.
        for (int p = 0; p < 4; ++p) {
            QCOMPARE(card(board, p)->borderWidth(), p == lit ? 6 : 0);
            if (p == lit)
                QCOMPARE(card(board, p)->borderColor(), red);
        }
        QCOMPARE(button(board, "forwardArrow")->background(), lit == 4 ? red : plain);
        QCOMPARE(button(board, "backArrow")->background(), lit == 5 ? red : plain);
        QCOMPARE(button(board, "homeButton")->background(), lit == 6 ? red : plain);
    }
}

void TestCategorySelection::tapBeforeFirstTickDoesNothing()
{
    Harness h;
    auto *board = openBoard(h, 6);
    h.advance(1999ms);
    tapBody(board);
    // A tap anywhere writes the scan position to the console even when nothing is lit, here -1,
    // and then chooses nothing.
    QCOMPARE(positionLines(h.console), QStringList{"-1"});
    QCOMPARE(h.top(), board);
    QCOMPARE(board->selectedIndex(), -1);
    // The second advance reaches 3999 ms, well past the one-second delay a choice would have had,
    // so a symbol board that was on its way would be on top by now.
    h.advance(2s);
    QCOMPARE(h.top(), board);
}

// The chosen card and the lit card are separate states. A card turns green just while it is both;
// when the highlight leaves, it goes white but selectedIndex() keeps its value until the home
// button lights.
void TestCategorySelection::chosenMarkShowsWhileLitAndClearsOnHomeTick()
{
    Harness h;
    auto *board = openBoard(h, 6);
    const QColor lighterGreen(0xFFCCFF90);
    h.advance(4s);                // card 1 lit
    Harness::tap(card(board, 3)); // a direct click on a card that is not lit
    QCOMPARE(board->selectedIndex(), 3);
    // Card 3 is chosen but not lit, so it stays white.
    QCOMPARE(card(board, 3)->background(), QColor(Qt::white));
    tapBody(board); // chooses the lit card
    QCOMPARE(board->selectedIndex(), 1);
    QCOMPARE(card(board, 1)->background(), lighterGreen);
    QCOMPARE(card(board, 1)->borderWidth(), 6);
    h.advance(2s); // the highlight moves on; the mark stays
    QCOMPARE(board->selectedIndex(), 1);
    QCOMPARE(card(board, 1)->background(), QColor(Qt::white));
    h.advance(6s); // back lit: the symbol boards cover the board, it keeps scanning
    QCOMPARE(board->highlighted(), litOnly(7, 5));
    QCOMPARE(board->selectedIndex(), 1);
    h.advance(2s); // home lit: the mark is cleared in the same tick
    QCOMPARE(board->highlighted(), litOnly(7, 6));
    QCOMPARE(board->selectedIndex(), -1);
    h.advance(2s);
    QCOMPARE(board->highlighted(), litOnly(7, 0));
}

// The chosen index counts through the whole catalogue: page 1 * 4 per page + place 0 = 4, which is
// "Category 5". The console line has the place on the page, 0, instead.
void TestCategorySelection::activationPushesSymbolBoardAfterOneSecond()
{
    Harness h;
    auto *board = openBoard(h, 6);
    h.advance(2s);
    Harness::tap(button(board, "forwardArrow")); // page 2: cards 5 and 6, scan restarted
    h.advance(2s);                               // card place 0 (Category 5) lit
    tapBody(board);
    QCOMPARE(positionLines(h.console), QStringList{"0"});
    QCOMPARE(board->selectedIndex(), 4);
    // The two advances put the opening at exactly 1000 ms after the tap.
    h.advance(999ms);
    QCOMPARE(h.top(), board);
    h.advance(1ms);
    QCOMPARE(h.navigator().depth(), 3);
    QCOMPARE(h.top()->title(), QStringLiteral("Category 5"));
    // The board below keeps its page and its scan.
    h.advance(1s);
    QCOMPARE(board->currentPage(), 1);
    // Two seconds have passed since place 0 was lit, one before the symbol board opened and one
    // under it, so the covered board has taken its next step.
    QCOMPARE(board->highlighted(), litOnly(7, 1));
}

// Each choice waits out its own second. Taps at 0 and 500 ms open boards at 1000 and 1500 ms, one
// above the other, so the second neither replaces nor cancels the first.
void TestCategorySelection::twoActivationsPushTwice()
{
    Harness h;
    auto *board = openBoard(h, 6);
    Harness::tap(card(board, 0));
    h.advance(500ms);
    Harness::tap(card(board, 2));
    h.advance(500ms);
    QCOMPARE(h.navigator().depth(), 3);
    QCOMPARE(h.top()->title(), QStringLiteral("Category 1"));
    h.advance(500ms);
    QCOMPARE(h.navigator().depth(), 4);
    QCOMPARE(h.top()->title(), QStringLiteral("Category 3"));
}

void TestCategorySelection::openDialogStaysAboveALaterPush()
{
    Harness h;
    // Has to be set before the card is spoken, because the missing language list is what makes the
    // request end in the dialog.
    h.speech.languages = std::nullopt; // every request ends in the dialog
    auto *board = openBoard(h, 6);
    Harness::tap(card(board, 0));
    h.advance(500ms);
    Harness::tap(card(board, 2));
    h.advance(500ms); // the first symbol board is up; the second push is half a second away
    QCOMPARE(h.top()->title(), QStringLiteral("Category 1"));
    Harness::tap(h.top()->findChild<SymbolCard *>(QStringLiteral("symbolCard0")));
    h.speech.answerAll();
    // The switch press at the end may delete the dialog, and a QPointer then becomes null. The
    // last dialog check accepts either a deleted dialog or one that is closed.
    QPointer<AlertDialog> dialog = h.navigator().openAlert();
    QVERIFY(dialog);

    h.advance(500ms);
    QCOMPARE(h.top()->title(), QStringLiteral("Category 3"));
    // What the user sees at the window's corner and centre is still the dialog.
    for (const QPoint at : {QPoint(4, 4), h.navigator().rect().center()}) {
        QWidget *shown = h.navigator().childAt(at);
        // childAt() returns the deepest widget at the point, often a label or button within the
        // dialog, so a descendant counts as the dialog too.
        QVERIFY2(shown && (shown == dialog || dialog->isAncestorOf(shown)), qPrintable(shown ? shown->objectName() : "none"));
    }
    // The press must reach the dialog and not the board pushed beneath it: the dialog closes and
    // "Category 3" stays on top.
    h.navigator().switchPressed();
    QVERIFY(!dialog || !dialog->isOpen());
    QCOMPARE(h.top()->title(), QStringLiteral("Category 3"));
}

void TestCategorySelection::leavingWithinTheSecondCancelsThePush()
{
    Harness h;
    auto *board = openBoard(h, 6);
    Harness::tap(card(board, 0));
    h.advance(500ms);
    // Home is pressed 500 ms after the choice, half way through its delay. Leaving disposes the
    // board, and the push due at 1000 ms must not happen on top of the home menu.
    Harness::tap(button(board, "homeButton"));
    QCOMPARE(h.navigator().depth(), 1);
    QVERIFY(board->isDisposed());
    h.advance(5s);
    QCOMPARE(h.navigator().depth(), 1);
}

// Empty places keep their turn in the scan, so the rhythm is the same on a short page. A tap on
// one is written to the console but chooses nothing and leaves the timer alone.
void TestCategorySelection::emptyPlacesOnShortPageDoNothing()
{
    Harness h;
    auto *board = openBoard(h, 6);
    Harness::tap(button(board, "backArrow")); // page 2: two cards, two empty places
    QCOMPARE(shownNames(board), names(5, 6));
    h.advance(6s); // place 2 lit: nothing looks lit
    QCOMPARE(board->highlighted(), litOnly(7, 2));
    // The highlight flag is set for an empty place, so the check is made on the drawn cards: no
    // visible one has a border.
    for (int p = 0; p < 4; ++p)
        QVERIFY(!card(board, p)->isVisible() || card(board, p)->borderWidth() == 0);
    tapBody(board);
    QCOMPARE(positionLines(h.console), QStringList{"2"});
    QCOMPARE(board->selectedIndex(), -1);
    QCOMPARE(board->highlighted(), litOnly(7, 2));
    // Place 2 lit 6 s after the page change and place 3 is due at 8 s. After 1500 ms and another
    // 500 ms it lights on time, where a restart would have led to place 0.
    h.advance(1500ms);
    QCOMPARE(h.top(), board);
    QCOMPARE(board->currentPage(), 1);
    QCOMPARE(board->highlighted(), litOnly(7, 2)); // the tap did not restart the scan
    h.advance(500ms);
    QCOMPARE(board->highlighted(), litOnly(7, 3));
}

void TestCategorySelection::pressesOffButtonsAreTapsAnywhere()
{
    Harness h;
    auto *board = openBoard(h, 2);
    // With two categories there is one page, but its four places are still scanned, so 10 s lights
    // position 4, forward.
    h.advance(10s); // forward lit
    auto *cells = board->findChild<QWidget *>(QStringLiteral("cardGridCells"));
    auto *grid = board->findChild<QScrollArea *>(QStringLiteral("cardGrid"));
    // Below the single row of cards, the grid is empty space.
    const QPoint belowCards(5, card(board, 0)->geometry().bottom() + 20);
    // Confirms that the point below the cards is still within the visible grid; outside it the
    // press would land on another widget.
    QVERIFY(belowCards.y() < grid->viewport()->height());
    pressAt(grid->viewport(), belowCards);
    // The forward arrow was chosen on a single page, so the page wraps to itself. That also
    // restarted the scan, which is why the presses after it write -1.
    QCOMPARE(board->currentPage(), 0);
    QCOMPARE(positionLines(h.console), QStringList{"4"});
    pressAt(cells, {card(board, 0)->geometry().right() + 4, 10}); // between two cards
    auto *label = board->findChild<QLabel *>(QStringLiteral("pageLabel"));
    pressAt(label, {5, 5});
    pressAt(label->parentWidget(), {label->geometry().right() + 8, label->y() + 5}); // beside it
    // Title bar: not part of the tap area.
    pressAt(board->titleBar(), {board->titleBar()->width() / 2, 5});
    // Five presses give four lines, because the one on the title bar adds none.
    QCOMPARE(positionLines(h.console), (QStringList{"4", "-1", "-1", "-1"}));
}

// Catalogue text -> a piece of the console line's text.
void TestCategorySelection::loadFailureLeavesUsableEmptyBoard_data()
{
    // A row with empty text puts no file in the bundle, so reading fails. The rest are read but
    // rejected for their encoding, their JSON or their structure.
    QTest::addColumn<QByteArray>("text"); // empty: no file
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QByteArray() << "Unable to load asset";
    QTest::newRow("not UTF-8") << QByteArray("{\"categories\": [\xff]}") << "Invalid UTF-8";
    QTest::newRow("not JSON") << QByteArray("{\"categories\": [") << "not valid JSON";
    QTest::newRow("top level an array") << QByteArray("[]") << "top level";
    QTest::newRow("categories missing") << QByteArray("{}") << "\"categories\"";
    // The first category is valid and the second is not. The board must end up with no categories,
    // so one bad entry rejects the whole catalogue and "A" is not kept.
    QTest::newRow("a category without name")
        << QByteArray(R"({"categories": [{"name": "A", "imageIds": []}, {"imageIds": []}]})") << "\"name\"";
    QTest::newRow("a symbol not an object")
        << QByteArray(R"({"categories": [{"name": "A", "imageIds": [{"id": "x"}, 3]}]})") << "not an object";
}

void TestCategorySelection::loadFailureLeavesUsableEmptyBoard()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    Harness h;
    if (!text.isEmpty())
        h.assets.put(englishPath, text);
    auto *board = openBoard(h);
    const QStringList errors = h.console.linesStartingWith(QStringLiteral("Error"));
    // One failure gives one line, and a second report of the same failure would break this.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(QStringLiteral("Error loading categories: ")), qPrintable(errors[0]));
    QVERIFY2(errors[0].contains(reason), qPrintable(errors[0]));
    QVERIFY(board->categories().isEmpty());
    QVERIFY(shownNames(board).isEmpty());

    h.advance(4s); // card place 1 lit
    tapBody(board);
    // Place 1 is lit but has no category, so the tap chooses nothing.
    QCOMPARE(board->selectedIndex(), -1);
    Harness::tap(button(board, "forwardArrow"));
    QCOMPARE(board->currentPage(), 0);
    QCOMPARE(board->highlighted(), QList<bool>(7, false)); // restarted all the same
    QCOMPARE(board->findChild<QLabel *>(QStringLiteral("pageLabel"))->text(), QStringLiteral("Page 1"));
    // The arrow restarted the scan, and seven steps of 2 s from there light position 6, home. The
    // tap then leads back to the menu, so a board without a catalogue can still be left with the
    // switch.
    h.advance(14s);
    QCOMPARE(board->highlighted(), litOnly(7, 6));
    tapBody(board);
    QCOMPARE(h.navigator().depth(), 1);
}

// Runs once with a good catalogue and once with a broken one, since both outcomes reach a board
// that is already gone. Neither may fill it or write an error line.
void TestCategorySelection::loadArrivingAfterPopChangesNothing()
{
    for (const QByteArray &text :
         {QByteArray(R"({"categories": [{"name": "A", "imageIds": []}]})"), QByteArray("not json")}) {
        Harness h;
        h.assets.hold = true;
        h.assets.put(englishPath, text);
        // The popped board may be deleted while time advances, so the final check allows for a
        // null pointer.
        QPointer<CategorySelection> board = openBoard(h);
        Harness::tap(board->titleBar()->backButton());
        QCOMPARE(h.navigator().depth(), 1);
        // Counted after leaving the board, so the lines it wrote while open do not matter.
        const int linesBefore = static_cast<int>(h.console.lines.size());
        h.assets.deliver();
        h.advance(10s);
        QCOMPARE(h.console.lines.size(), linesBefore);
        QVERIFY(board.isNull() || board->categories().isEmpty());
    }
}

void TestCategorySelection::catalogueFollowsContentLanguage()
{
    Harness h;
    h.preferences.contentLanguage = QStringLiteral("tamil");
    h.assets.put(QStringLiteral("lib/assets/tamil_category.json"),
                 R"({"categories": [{"name": "உணவு", "imageIds": [{"id": 7}]}]})");
    auto *board = openBoard(h);
    // Comparing the whole list shows that the Tamil file is read once and that the English one is
    // not read as well.
    QCOMPARE(h.assets.textReads, QStringList{"lib/assets/tamil_category.json"});
    QCOMPARE(shownNames(board), QStringList{"உணவு"});
}

// A resize redraws the board at its new size and starts its scan again. The old highlight stays
// until the next step, which comes a full period after the resize and goes to card 0.
void TestCategorySelection::resizeRestartsScanWithOneTimer()
{
    Harness h;
    auto *board = openBoard(h, 6);
    // The count covers the covered home menu as well. It must still be 2 after a resize: 3 would
    // mean that the old scan timer was kept beside the new one.
    QCOMPARE(h.clock.activeTimerCount(), 2); // the home menu's scan and this board's
    h.advance(6500ms);                       // place 2 lit since 6 s
    QCOMPARE(board->highlighted(), litOnly(7, 2));
    h.console.lines.clear();
    // The navigation icons are a hundredth of the window's width, whatever the width.
    const auto iconSizes = [board] {
        QList<int> sizes;
        for (const char *name : {"backArrow", "forwardArrow", "homeButton"})
            sizes << button(board, name)->iconPixelSize();
        return sizes;
    };
    // 12.8 pixels are expected as 13, to the nearest whole pixel.
    QCOMPARE(iconSizes(), QList<int>(3, 13)); // 1280 * 0.01

    h.app->resize(1000, 700);
    Harness::settle();
    // The list was cleared just before, so this also shows that one resize leads to one redraw.
    QCOMPARE(h.console.lines, (QStringList{"The width: 1000", "The height: 700"}));
    QCOMPARE(h.clock.activeTimerCount(), 2);
    QCOMPARE(card(board, 0)->pictureSide(), 150); // 1000 * 0.15
    QCOMPARE(board->findChild<QLabel *>(QStringLiteral("pageLabel"))->font().pixelSize(), 20);
    QCOMPARE(iconSizes(), QList<int>(3, 10));
    QCOMPARE(board->highlighted(), litOnly(7, 2)); // kept until the next tick
    // Without a restart the next step would come 1500 ms after the resize and light place 3.
    h.advance(1999ms);
    QCOMPARE(board->highlighted(), litOnly(7, 2));
    h.advance(1ms);
    QCOMPARE(board->highlighted(), litOnly(7, 0));

    // Two resizes in a row before settling must still leave a single scan timer for the board.
    h.app->resize(1100, 700);
    h.app->resize(1200, 750);
    Harness::settle();
    QCOMPARE(h.clock.activeTimerCount(), 2);
    h.advance(2s);
    QCOMPARE(board->highlighted(), litOnly(7, 0));
    QVERIFY(!card(board, 0)->picture().isNull());
}

// Uses the pair of lines written at each redraw as a redraw counter, so the count grows by 2 per
// redraw. A jump of 4 would mean that one event had drawn the board twice.
void TestCategorySelection::sizeLinesOncePerRedraw()
{
    Harness h;
    putCatalogue(h, 6);
    // Held back so that the first frame is counted before the catalogue causes a redraw of its
    // own.
    h.assets.hold = true;
    h.start();
    auto sizeLines = [&] { return h.console.linesStartingWith(QStringLiteral("The ")).size(); };
    h.navigator().pushNamed(QStringLiteral("category_selection"));
    auto *board = h.topAs<CategorySelection>();
    QCOMPARE(sizeLines(), 2); // first frame
    QCOMPARE(h.console.lines.first(), QStringLiteral("The width: 1280"));
    QCOMPARE(h.console.lines.at(1), QStringLiteral("The height: 800"));
    h.assets.deliver();
    QCOMPARE(sizeLines(), 4); // catalogue loaded
    h.advance(2s);
    QCOMPARE(sizeLines(), 6); // a tick
    Harness::tap(card(board, 0));
    QCOMPARE(sizeLines(), 8); // a choice
    Harness::tap(button(board, "forwardArrow"));
    QCOMPARE(sizeLines(), 10); // a page change
    tapBody(board);            // nothing lit: no redraw
    QCOMPARE(sizeLines(), 10);
}

// Covers both ways to have no picture: a symbol whose file is absent and a category without
// symbols. Neither counts as a failed card, the square keeps its 192 pixels, and the card can
// still be lit and chosen.
void TestCategorySelection::missingPictureLeavesSquareEmpty()
{
    Harness h;
    h.assets.put(englishPath, R"({"categories": [{"name": "No picture", "imageIds": [{"id": "gone"}]},
                                                  {"name": "No symbols", "imageIds": []}]})");
    auto *board = openBoard(h);
    for (int p = 0; p < 2; ++p) {
        QVERIFY(card(board, p)->picture().isNull());
        QCOMPARE(card(board, p)->pictureSide(), 192);
        QVERIFY(!card(board, p)->isFailed());
    }
    QCOMPARE(shownNames(board), (QStringList{"No picture", "No symbols"}));
    QVERIFY(h.console.linesStartingWith(QStringLiteral("Error")).isEmpty());
    h.advance(4s);
    QCOMPARE(card(board, 1)->borderWidth(), 6);
    Harness::tap(card(board, 1));
    h.advance(1s);
    QCOMPARE(h.top()->title(), QStringLiteral("No symbols"));
}

void TestCategorySelection::nameTakesAtMostTwoLines()
{
    CategoryCard card;
    card.resize(300, 136);
    card.setName(QStringLiteral("Toys"));
    QCOMPARE(card.nameLines(), QStringList{"Toys"});
    card.setName(QStringLiteral("Things to do on a rainy afternoon with the whole family and friends, "
                                "indoors or out, when nobody wants to sit still any longer"));
    QCOMPARE(card.nameLines().size(), 2);
    QVERIFY(card.nameLines().at(0).startsWith(QStringLiteral("Things to do")));
    // U+2026 is the ellipsis that marks the cut end of the second line.
    QVERIFY2(card.nameLines().at(1).endsWith(QChar(0x2026)), qPrintable(card.nameLines().at(1)));
    const QFontMetrics fm(card.font());
    // The lines are measured with the card's own font, so the limit holds whichever font is
    // installed.
    for (const QString &line : card.nameLines())
        QVERIFY(fm.horizontalAdvance(line) <= 300);
}

// Scan steps and page changes must reuse the widgets and decoded pictures. The list from
// findChildren() holds pointers, so comparing it later shows that no widget was added, removed or
// replaced.
void TestCategorySelection::ticksOnlyRestyle()
{
    Harness h;
    auto *board = openBoard(h, 6);
    const int decodes = h.navigator().pictures().decodeCount();
    QCOMPARE(decodes, 4); // the four card pictures (this bundle has no background)
    const auto widgets = board->findChildren<QWidget *>();
    // Seven steps of 2 s light every position once.
    h.advance(14s);
    QCOMPARE(h.navigator().pictures().decodeCount(), decodes);
    Harness::tap(card(board, 1));
    h.advance(2s);
    // The symbol board it opened decodes its own pictures, at the size it shows them.
    const int withSymbols = h.navigator().pictures().decodeCount();
    h.navigator().popTop();
    QCOMPARE(board->findChildren<QWidget *>(), widgets);
    QCOMPARE(h.navigator().pictures().decodeCount(), withSymbols);
    // With six categories the first click shows page 2 and the second wraps to page 1. Pictures 5
    // and 6 are new, and the four on page 1 are not decoded again.
    Harness::tap(button(board, "forwardArrow"));
    Harness::tap(button(board, "forwardArrow"));
    QCOMPARE(h.navigator().pictures().decodeCount(), withSymbols + 2); // pictures 5 and 6, once
    QCOMPARE(board->findChildren<QWidget *>(), widgets);
}

void TestCategorySelection::gridScrollsWhenRowsDoNotFit()
{
    Harness h;
    h.preferences.iconsPerPage = 16;
    putCatalogue(h, 16);
    // 450 pixels are too few for four rows of cards, so the grid has to scroll.
    h.start({1280, 450});
    h.navigator().pushNamed(QStringLiteral("category_selection"));
    Harness::settle();
    auto *board = h.topAs<CategorySelection>();
    auto *grid = board->findChild<QScrollArea *>(QStringLiteral("cardGrid"));
    QVERIFY(grid->widget()->height() > grid->viewport()->height());
    QVERIFY(grid->verticalScrollBar()->maximum() > 0);
    QCOMPARE(grid->verticalScrollBar()->value(), 0);
    QCOMPARE(shownNames(board).size(), 16);
    // Card 15 lights at the 16th step: 16 * 2 s = 32 s.
    h.advance(32s); // the last card lit: scrolled into view
    QCOMPARE(board->highlighted(), litOnly(19, 15));
    QCOMPARE(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
    // Sixteen places and three buttons make 19 positions. Four more steps pass positions 16, 17
    // and 18 and come back to 0, so the grid must scroll up again.
    h.advance(8s); // around to card 0 again
    QCOMPARE(grid->verticalScrollBar()->value(), 0);
}

// A failed body hides the content and shows the busy indicator, but the scan and the tap area go
// on working behind it. The next redraw that succeeds brings the content back without reopening
// the board.
void TestCategorySelection::bodyFailureShowsBusyUntilNextRedraw()
{
    Harness h;
    putCatalogue(h, 6);
    h.start();
    auto *board = new FaultyBoard(h.context, h.navigator());
    board->failBody = true;
    h.navigator().push(board);
    Harness::settle();
    auto *busy = board->findChild<QProgressBar *>(QStringLiteral("busyIndicator"));
    auto *content = board->findChild<QWidget *>(QStringLiteral("boardContent"));
    QVERIFY(busy->isVisible());
    QVERIFY(!content->isVisible());
    QCOMPARE(h.console.linesStartingWith(QStringLiteral("Error")),
             (QStringList{"Error building body: boom", "Error building body: boom"})); // first frame, load
    QVERIFY(qAbs(busy->geometry().center().x() - busy->parentWidget()->width() / 2) <= 1);
    h.advance(4s);
    Harness::tap(busy->parentWidget(), {3, 3}); // the tap area still works
    QCOMPARE(positionLines(h.console), QStringList{"1"});
    // The tap chose card 1 although no card could be seen, since choosing depends on the scan
    // position and not on the drawing.
    QCOMPARE(board->selectedIndex(), 1);

    board->failBody = false;
    h.advance(1s); // the symbol board: the failing board is not on top but still ticks
    h.navigator().popTop();
    // The choice was made at 4 s and its board opened at 5 s, so this second reaches the step at 6
    // s. That redraw is the first one after the fault was switched off.
    h.advance(1s);
    QVERIFY(!busy->isVisible());
    QVERIFY(content->isVisible());
    QCOMPARE(shownNames(board), names(1, 4));
}

void TestCategorySelection::gridFailureIsPassedToBody()
{
    Harness h;
    putCatalogue(h, 6);
    h.start();
    auto *board = new FaultyBoard(h.context, h.navigator());
    board->failGrid = true;
    h.navigator().push(board);
    // Compared before settling, so the list holds the first frame alone. A fault in the grid is
    // reported twice, first by the grid and then by the body that contains it.
    QCOMPARE(h.console.lines, (QStringList{"The width: 1280", "The height: 800",
                                           "Error building icon grid: boom", "Error building body: boom"}));
    QVERIFY(board->findChild<QProgressBar *>(QStringLiteral("busyIndicator"))->isVisible());
    board->failGrid = false;
    Harness::settle(); // the catalogue arrives: a redraw that succeeds
    QVERIFY(!board->findChild<QProgressBar *>(QStringLiteral("busyIndicator"))->isVisible());
    QCOMPARE(shownNames(board), names(1, 4));
}

// A fault in one card stays in that card: the grid and body are drawn, no busy indicator appears
// and the other cards have their names.
void TestCategorySelection::cardFailureSparesOtherCards()
{
    Harness h;
    putCatalogue(h, 6);
    h.start();
    auto *board = new FaultyBoard(h.context, h.navigator());
    board->failCards = {1};
    h.navigator().push(board);
    Harness::settle();
    // A single line, although the board has drawn twice: in the first frame there was no category
    // yet for place 1.
    QCOMPARE(h.console.linesStartingWith(QStringLiteral("Error")),
             QStringList{"Error building category card: boom"});
    QVERIFY(card(board, 1)->isFailed());
    for (int p : {0, 2, 3}) {
        QVERIFY(!card(board, p)->isFailed());
        QCOMPARE(card(board, p)->name(), QStringLiteral("Category %1").arg(p + 1));
    }
    QVERIFY(!board->findChild<QProgressBar *>(QStringLiteral("busyIndicator"))->isVisible());

    // A press on the failed cell is a tap anywhere; its place is still scanned and activated.
    h.advance(4s);
    // One line from the load and one from each of the two steps, at 2 s and 4 s.
    QCOMPARE(h.console.linesStartingWith(QStringLiteral("Error")).size(), 3); // retried at each redraw
    pressAt(card(board, 1), {20, 20});
    QCOMPARE(positionLines(h.console), QStringList{"1"});
    QCOMPARE(board->selectedIndex(), 1);

    board->failCards.clear();
    // The step at 6 s redraws the card, which drops its failed state and takes its name again.
    h.advance(2s);
    QVERIFY(!card(board, 1)->isFailed());
    QCOMPARE(card(board, 1)->name(), QStringLiteral("Category 2"));
}

void TestCategorySelection::realEnglishCatalogue_data()
{
    QTest::addColumn<int>("perPage");
    QTest::newRow("4") << 4;
    QTest::newRow("9") << 9;
    QTest::newRow("16") << 16;
}

// The shipped catalogue and pictures through the real file bundle: every card of every page
// has its picture. With ORVANEL_GRAB_DIR set, each page is also saved as a picture to look at.
void TestCategorySelection::realEnglishCatalogue()
{
    QFETCH(int, perPage);
    // Locals are destroyed in reverse order, so what the context is built from is declared before
    // the app and outlives it.
    ManualClock clock;
    RecordingConsole console;
    FileAssetBundle assets(QStringLiteral(ORVANEL_DATA_DIR));
    FakeSpeech speech;
    FakeAudio audio;
    FakeUrlOpener urlOpener;
    Preferences preferences;
    preferences.iconsPerPage = perPage;
    Setup setup;
    const AppContext context{clock, console, assets, speech, audio, urlOpener, preferences, setup, nullptr};
    QuilletApp app(context);
    app.resize(1280, 800);
    app.show();
    app.navigator().pushNamed(QStringLiteral("category_selection"));
    Harness::settle();
    auto *board = qobject_cast<CategorySelection *>(app.navigator().top());
    QVERIFY(board);
    // The loading runs in real time while the manual clock stands still, so this keeps the event
    // loop going until the categories arrive and the scan does not move meanwhile.
    QTRY_COMPARE(board->categories().size(), 12); // read and decoded on the bundle's own thread
    const QString grabDir = qEnvironmentVariable("ORVANEL_GRAB_DIR");
    // Division rounded up: 12 categories make (12 + 3) / 4 = 3 pages, (12 + 8) / 9 = 2 pages or
    // (12 + 15) / 16 = 1 page.
    const int pages = static_cast<int>((board->categories().size() + perPage - 1) / perPage);
    for (int page = 0; page < pages; ++page) {
        if (page == 0) {
            clock.advance(2s); // the first card lit, for the pictures
            Harness::settle();
        }
        const QStringList shown = shownNames(board);
        // The last page holds the remainder: at nine per page the second one has 12 - 9 = 3 cards.
        QCOMPARE(shown.size(), qMin<qsizetype>(perPage, board->categories().size() - page * perPage));
        for (int p = 0; p < shown.size(); ++p)
            QVERIFY2(!card(board, p)->picture().isNull(), qPrintable(shown[p]));
        if (!grabDir.isEmpty())
            QVERIFY(app.grab().save(QDir(grabDir).filePath(
                QStringLiteral("category-board-%1-page%2.png").arg(perPage).arg(page + 1))));
        // On the last page this wraps to the first, where the loop ends.
        Harness::tap(button(board, "forwardArrow"));
    }
    QVERIFY(console.linesStartingWith(QStringLiteral("Error")).isEmpty());
}

// A file over the text limit is refused with one line giving its size and the limit, and the board
// then behaves as with any other failed load.
void TestCategorySelection::oversizedCatalogueIsOneLineAndTheBoardStaysUsable()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("lib/assets"))));
    {
        // The inner block closes the file before the bundle looks at it.
        QFile huge(dir.filePath(englishPath)); // sparse: no disk, and never read
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // The cast comes before the shift because 4 << 30 does not fit in a 32-bit int. It gives
        // 4294967296, the size named in the message below.
        QVERIFY(huge.resize(qint64(4) << 30));
    }
    ManualClock clock;
    RecordingConsole console;
    FileAssetBundle assets(dir.path());
    FakeSpeech speech;
    FakeAudio audio;
    FakeUrlOpener urlOpener;
    Preferences preferences;
    Setup setup;
    const AppContext context{clock, console, assets, speech, audio, urlOpener, preferences, setup, nullptr};
    QuilletApp app(context);
    app.resize(1280, 800);
    app.show();
    app.navigator().pushNamed(QStringLiteral("category_selection"));
    auto *board = qobject_cast<CategorySelection *>(app.navigator().top());
    QVERIFY(board);
    // The failure arrives while the event loop runs, so the test waits for the first error line
    // and then compares the whole list.
    QTRY_VERIFY(!console.linesStartingWith(QStringLiteral("Error")).isEmpty());
    QCOMPARE(console.linesStartingWith(QStringLiteral("Error")),
             QStringList{"Error loading categories: Asset too large: \"lib/assets/english_category.json\" has "
                         "4294967296 bytes; a text asset may have at most 33554432."});
    QVERIFY(board->categories().isEmpty());
    // The board goes on scanning, and its home control works.
    for (int tick = 0; tick < 7; ++tick)
        clock.advance(2s);
    Harness::settle();
    // Seven steps from the opening light positions 0 to 6, so home is lit. The tap then pops the
    // board and leaves the menu alone on the stack.
    QCOMPARE(board->litScanPosition(), 6);
    board->tapAnywhere();
    QCOMPARE(app.navigator().depth(), 1);
}

ORVANEL_TEST_MAIN(TestCategorySelection)
#include "tst_categoryselection.moc"
