#include "accessibility.h"
#include "categoryselection.h"
#include "groupframe.h"
#include "scancycle.h"
#include "symbolboardfixture.h"
#include "testmain.h"

#include <QAccessible>
#include <QFile>
#include <QKeyEvent>

using namespace orvanel;
using namespace orvanel::test;

// Row–column and column–row scanning on the real boards, through the real switch input.
class TestScanPatterns : public QObject
{
    Q_OBJECT
private slots:
    void aWholeRowIsFramedAndNamed();
    void cardTenIsRowThreeThenCellTwo();
    void switchTimingAtBothLevels_data();
    void switchTimingAtBothLevels();
    void columnsOnTheCategoryBoard();
    void screensOfOneRowStayLinear();
};

namespace {

void key(QWidget *to, QEvent::Type type, int code)
{
    QKeyEvent event(type, code, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
    Harness::settle();
}

// What the board has lit: a group by its accessible name, a position by its number, "-" none.
QString lit(Screen *board)
{
    auto *frame = board->findChild<GroupFrame *>();
    if (board->isGroupLit()) {
        const QString name = frame->accessibleName();
        return name.left(name.indexOf(QLatin1Char(':')));
    }
    if (frame->isVisible())
        return QStringLiteral("frame shown with no group lit");
    const int p = board->litScanPosition();
    return p < 0 ? QStringLiteral("-") : QString::number(p);
}

// The words spoken, once every engine answer under way has come.
QStringList spoken(const Harness &h)
{
    for (int i = 0; i < 4; ++i)
        Harness::settle();
    QStringList words;
    for (const QString &call : h.speech.calls.filter(QStringLiteral("speak ")))
        words << call.mid(6);
    return words;
}

} // namespace

// A lit row is one red frame round its cards, above them and none of the next row's, and a
// screen reader is told a selected group named by its cards.
void TestScanPatterns::aWholeRowIsFramedAndNamed()
{
    SymbolBoard s;
    s.h.preferences.iconsPerPage = 16;
    s.h.setup.timing.pattern = ScanPattern::Rows;
    s.open(QStringLiteral("Big"));
    auto *frame = s.board->findChild<GroupFrame *>();
    QVERIFY(frame);
    QVERIFY(!frame->isVisible());
    s.h.advance(4s);
    QCOMPARE(lit(s.board), QStringLiteral("Row 2"));
    QVERIFY(frame->isVisible());
    const QRect box = frame->geometry();
    const auto inFrame = [&](int position) {
        SymbolCard *card = s.card(position);
        return QRect(card->mapTo(frame->parentWidget(), QPoint(0, 0)), card->size());
    };
    for (int p = 4; p < 8; ++p) {
        QVERIFY(box.contains(inFrame(p)));
        QCOMPARE(s.card(p)->borderWidth(), 0); // the row is lit, not one card
    }
    QVERIFY(!box.intersects(inFrame(0)));
    QVERIFY(!box.intersects(inFrame(8)));
    const QImage shot = s.board->grab().toImage();
    const QPoint edge = frame->mapTo(s.board, QPoint(frame->width() / 2, 2));
    QCOMPARE(shot.pixelColor(edge), QColor::fromRgba(0xFFF44336));

    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(frame);
    QCOMPARE(a->role(), QAccessible::Grouping);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Row 2: w5, w6, w7, w8"));
    QVERIFY(a->state().selected);
    QVERIFY(accessibility::hasFocus(frame));

    // The navigation row is a row of its own.
    s.h.advance(6s);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Page controls: Next page, Previous page, Home"));
    // A lit card takes the lit state and the focus from the group.
    key(s.h.app.get(), QEvent::KeyPress, Qt::Key_Space);
    key(s.h.app.get(), QEvent::KeyRelease, Qt::Key_Space);
    s.h.advance(2s);
    QCOMPARE(lit(s.board), QStringLiteral("16"));
    QVERIFY(!a->state().selected);
    QVERIFY(accessibility::isLit(s.control("forwardArrow")));
    QVERIFY(accessibility::hasFocus(s.control("forwardArrow")));
    // Forward, then the second page's one short row and the navigation row.
    key(s.h.app.get(), QEvent::KeyPress, Qt::Key_Space);
    QCOMPARE(s.board->currentPage(), 1);
    s.h.advance(2s);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Row 1: w17, w18, w19, w20"));
}

// The person waits for row 3, presses, waits for its second cell, presses: card 10 is spoken,
// and the scan goes back to the rows.
void TestScanPatterns::cardTenIsRowThreeThenCellTwo()
{
    SymbolBoard s;
    s.h.preferences.iconsPerPage = 16;
    s.h.setup.timing.pattern = ScanPattern::Rows;
    s.h.speech.autoAnswer = true;
    s.open(QStringLiteral("Big"));
    QStringList seen;
    const auto pressWhenLit = [&](const QString &wanted) {
        for (int tick = 0; tick < 10 && lit(s.board) != wanted; ++tick) {
            s.h.advance(2s);
            seen << lit(s.board);
        }
        key(s.h.app.get(), QEvent::KeyPress, Qt::Key_Space);
        key(s.h.app.get(), QEvent::KeyRelease, Qt::Key_Space);
    };
    pressWhenLit(QStringLiteral("Row 3"));
    pressWhenLit(QStringLiteral("9"));
    s.h.settle();
    QCOMPARE(seen, (QStringList{"Row 1", "Row 2", "Row 3", "8", "9"}));
    QCOMPARE(spoken(s.h), QStringList{QStringLiteral("w10")});
    QCOMPARE(s.board->selectedIconIndex(), 9);
    QCOMPARE(s.card(9)->background(), QColor::fromRgba(0xFFCCFF90)); // chosen while lit
    s.h.advance(2s);
    QCOMPARE(lit(s.board), QStringLiteral("Row 1"));
}

// A symbol board of 4 per page with rows of two, driven by the switch: "d"/"u" Return down/up,
// "M"/"N" Space down/up (it moves in step scanning), "m" both, "+N" N ms. After the start and each action the
// lit row or position is written down; then what was spoken.
void TestScanPatterns::switchTimingAtBothLevels_data()
{
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<bool>("onRelease");
    QTest::addColumn<int>("ignoreMs");
    QTest::addColumn<bool>("atOnce");
    QTest::addColumn<bool>("stepping");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<QString>("said");

    // Too short a press neither enters nor takes; a held one stops the scan where it was.
    QTest::newRow("hold time") << 500 << false << 0 << false << false
                               << "+2000 d +300 u +2000 d +500 u +2000 +1900 d +500 u"
                               << "- Row 1 Row 1 Row 1 Row 1 Row 2 Row 2 Row 2 Row 2 2 2 2 2 2"
                               << "w3";
    QTest::newRow("hold time, too short in a row")
        << 500 << false << 0 << false << false << "+2000 d +500 u +2000 d +200 u +2000"
        << "- Row 1 Row 1 Row 1 Row 1 0 0 0 0 1"
        << "";
    // What is lit when the switch is let go is taken, at both levels.
    QTest::newRow("on release") << 0 << true << 0 << false << false << "+2000 d +2000 u +2000 d u"
                                << "- Row 1 Row 1 Row 2 Row 2 2 2 2"
                                << "w3";
    // A bounce right after entering a row does not take its first card, nor one right after a
    // choice the card still lit.
    QTest::newRow("ignore time") << 0 << false << 1000 << true << false << "d u +300 d u +2000 d u"
                                 << "Row 1 0 0 0 0 0 1 1 1"
                                 << "w2";
    QTest::newRow("ignore time after a take")
        << 0 << false << 1000 << true << false << "d u +2000 d u +100 d u"
        << "Row 1 0 0 1 1 1 1 1 1"
        << "w2";
    QTest::newRow("two switches") << 0 << false << 0 << false << true << "m m d u m d u m"
                                  << "- Row 1 Row 2 Row 2 Row 2 2 2 2 Row 1"
                                  << "w3";
    QTest::newRow("two switches, hold time")
        << 400 << false << 0 << false << true << "M +400 N d +400 u M +400 N d +100 u d +400 u"
        << "- - Row 1 Row 1 Row 1 Row 1 Row 1 Row 1 0 0 0 0 0 0 0 0"
        << "w1";
}

void TestScanPatterns::switchTimingAtBothLevels()
{
    QFETCH(int, holdMs);
    QFETCH(bool, onRelease);
    QFETCH(int, ignoreMs);
    QFETCH(bool, atOnce);
    QFETCH(bool, stepping);
    QFETCH(QString, script);
    QFETCH(QString, seen);
    QFETCH(QString, said);

    SymbolBoard s;
    AccessTiming &t = s.h.setup.timing;
    t.pattern = ScanPattern::Rows;
    t.acceptanceTime = std::chrono::milliseconds(holdMs);
    t.activateOnRelease = onRelease;
    t.ignoreAfterActivation = std::chrono::milliseconds(ignoreMs);
    t.firstPositionAtOnce = atOnce;
    t.stepScanning = stepping;
    s.h.speech.autoAnswer = true;
    s.open(QStringLiteral("Food"));
    QWidget *window = s.h.app.get();
    QStringList trace{lit(s.board)};
    for (const QString &action : script.split(QLatin1Char(' '))) {
        if (action.startsWith(QLatin1Char('+'))) {
            s.h.advance(std::chrono::milliseconds(action.mid(1).toInt()));
        } else if (action == QLatin1String("d")) {
            key(window, QEvent::KeyPress, Qt::Key_Return);
        } else if (action == QLatin1String("u")) {
            key(window, QEvent::KeyRelease, Qt::Key_Return);
        } else {
            if (action != QLatin1String("N"))
                key(window, QEvent::KeyPress, Qt::Key_Space);
            if (action != QLatin1String("M"))
                key(window, QEvent::KeyRelease, Qt::Key_Space);
        }
        trace << lit(s.board);
    }
    QCOMPARE(trace.join(QLatin1Char(' ')), seen);
    QCOMPARE(spoken(s.h).join(QLatin1Char(' ')), said);
}

// Column–row scanning on the category board: the first column holds the first and third
// categories; the one taken opens its symbol board.
void TestScanPatterns::columnsOnTheCategoryBoard()
{
    QFile catalogue(QStringLiteral(ORVANEL_DATA_DIR "/lib/assets/english_category.json"));
    QVERIFY(catalogue.open(QIODevice::ReadOnly));
    Harness h;
    h.assets.put(QStringLiteral("lib/assets/english_category.json"), catalogue.readAll());
    h.setup.timing.pattern = ScanPattern::Columns;
    h.setup.timing.firstPositionAtOnce = true;
    h.start();
    h.navigator().pushNamed(QStringLiteral("category_selection"));
    Harness::settle();
    auto *board = h.topAs<CategorySelection>();
    QVERIFY(board);
    QCOMPARE(lit(board), QStringLiteral("Column 1"));
    const QString name = board->findChild<GroupFrame *>()->accessibleName();
    QCOMPARE(
        name,
        QStringLiteral("Column 1: %1, %2").arg(board->categories()[0].name, board->categories()[2].name));
    key(h.app.get(), QEvent::KeyPress, Qt::Key_Space);
    QCOMPARE(lit(board), QStringLiteral("0"));
    h.advance(2s);
    QCOMPARE(lit(board), QStringLiteral("2"));
    key(h.app.get(), QEvent::KeyPress, Qt::Key_Space);
    QCOMPARE(board->selectedIndex(), 2);
    h.advance(1s);
    auto *symbols = h.topAs<CategorySpecific>();
    QVERIFY(symbols);
    QCOMPARE(symbols->categoryName(), board->categories()[2].name);
}

// The home menu and the settings menu are one column: they scan one button at a time whatever
// the pattern.
void TestScanPatterns::screensOfOneRowStayLinear()
{
    Harness h;
    h.setup.timing.pattern = ScanPattern::Rows;
    h.start();
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        h.advance(2s);
        seen << QString::number(h.top()->litScanPosition());
    }
    h.navigator().pushNamed(QStringLiteral("settings_screen"));
    for (int i = 0; i < 2; ++i) {
        h.advance(2s);
        seen << QString::number(h.top()->litScanPosition());
    }
    QCOMPARE(seen.join(QLatin1Char(' ')), QStringLiteral("0 1 2 0 0 1"));
    QVERIFY(!h.top()->scanCycle()->isTwoLevel());
}

ORVANEL_TEST_MAIN(TestScanPatterns)
#include "tst_scanpatterns.moc"
