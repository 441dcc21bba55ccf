#include "alertdialog.h"
#include "categoryselection.h"
#include "groupframe.h"
#include "messagebar.h"
#include "messagemodel.h"
#include "setupfile.h"
#include "symbolboardfixture.h"
#include "testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace orvanel;
using namespace orvanel::test;

// The message bar on the category and symbol boards: one message for the run, built by choosing
// symbols, spoken whole as one request, scanned as one group.
class TestMessageBar : public QObject
{
    Q_OBJECT
private slots:
    void noBarUnlessSetUp_data();
    void noBarUnlessSetUp();
    void theMessageFollowsThePersonAcrossBoards();
    void theSentenceIsOneRequestTheWatchdogNeverCuts();
    void aSentenceNotSpokenIsKeptAndSaidWhy();
    void theBarIsOneGroupInTheScan_data();
    void theBarIsOneGroupInTheScan();
    void aLongMessageShowsItsNewestSymbols();
    void aSentenceBuiltWithTheSwitchFromASetUpFile();
};

namespace {

constexpr QRgb red = 0xFFF44336;

// Two categories (Food: w1..w10, Big: w1..w20) on the category board of the app on fakes.
struct Boards
{
    SymbolBoard s;

    explicit Boards(MessageBarOptions options = barOn()) { s.h.setup.messageBar = options; }
    static MessageBarOptions barOn()
    {
        MessageBarOptions o;
        o.enabled = true;
        return o;
    }
    CategorySelection *categories()
    {
        s.h.assets.put(QStringLiteral("lib/assets/english_category.json"), symbolCatalogue());
        for (int id = 1; id <= 20; ++id)
            s.h.assets.put(QStringLiteral("lib/assets/symbols/%1.png").arg(id), tinyPng());
        s.h.start();
        s.h.navigator().pushNamed(QStringLiteral("category_selection"));
        Harness::settle();
        return s.h.topAs<CategorySelection>();
    }
    [[nodiscard]] MessageModel &message() const { return *s.h.navigator().message(); }
    [[nodiscard]] QStringList speaks() const { return s.h.speech.calls.filter(QStringLiteral("speak ")); }
};

MessageBar *barOf(Screen *screen)
{
    return screen->findChild<MessageBar *>();
}

} // namespace

// Nothing set up: the boards are as they always were; the bar is there only when turned on.
void TestMessageBar::noBarUnlessSetUp_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("symbolBoard");
    QTest::newRow("off, category board") << false << false;
    QTest::newRow("off, symbol board") << false << true;
    QTest::newRow("on, category board") << true << false;
    QTest::newRow("on, symbol board") << true << true;
}

void TestMessageBar::noBarUnlessSetUp()
{
    QFETCH(bool, enabled);
    QFETCH(bool, symbolBoard);
    MessageBarOptions options;
    options.enabled = enabled;
    Boards b(options);
    Screen *board = symbolBoard ? static_cast<Screen *>(b.s.open(QStringLiteral("Food"))) : b.categories();
    QVERIFY(board);
    MessageBar *bar = barOf(board);
    QCOMPARE(bar != nullptr, enabled);
    // Four card places, three navigation buttons; with the bar, its three controls.
    QCOMPARE(board->scanWidgets().size(), enabled ? 10 : 7);
    if (!enabled) {
        QCOMPARE(b.s.h.speech.handlesCreated, symbolBoard ? 1 : 0);
        return;
    }
    // Across the top of the body, above the cards.
    const QWidget *firstCard = board->scanWidgets().at(0);
    QVERIFY(bar->isVisible());
    QVERIFY(bar->mapTo(board, QPoint(0, bar->height())).y() <= firstCard->mapTo(board, QPoint()).y());
    QCOMPARE(bar->control(MessageBar::Speak)->accessibleName(), QStringLiteral("Speak"));
    QCOMPARE(bar->control(MessageBar::DeleteLast)->accessibleName(), QStringLiteral("Delete last"));
    QCOMPARE(bar->control(MessageBar::Clear)->accessibleName(), QStringLiteral("Clear"));
    QCOMPARE(bar->accessibleName(), QStringLiteral("Message, empty"));
}

// Symbols chosen on two symbol boards gather in one message, which the category board shows too;
// each is said as it is added, and Speak says them all in one request.
void TestMessageBar::theMessageFollowsThePersonAcrossBoards()
{
    Boards b;
    b.s.h.speech.autoAnswer = true;
    CategorySelection *categories = b.categories();
    Harness::tap(categories->findChild<QWidget *>(QStringLiteral("categoryCard0"))); // Food
    b.s.h.advance(1s);
    auto *food = b.s.h.topAs<CategorySpecific>();
    QVERIFY(food);
    for (int p : {0, 2})
        Harness::tap(food->findChild<QWidget *>(QStringLiteral("symbolCard%1").arg(p)));
    QCOMPARE(barOf(food)->shownWords(), (QStringList{"w1", "w3"}));
    // A chosen symbol is still marked as chosen, as without the bar.
    QCOMPARE(food->selectedIconIndex(), 2);
    Harness::tap(food->findChild<QWidget *>(QStringLiteral("homeButton")));

    Harness::tap(categories->findChild<QWidget *>(QStringLiteral("categoryCard1"))); // Big
    b.s.h.advance(1s);
    auto *big = b.s.h.topAs<CategorySpecific>();
    QVERIFY(big && big != food);
    QCOMPARE(barOf(big)->shownWords(), (QStringList{"w1", "w3"}));
    Harness::tap(big->findChild<QWidget *>(QStringLiteral("symbolCard3")));
    // The picture chooses its symbol like the rest of the card while a sentence is built.
    Harness::tap(big->findChild<SymbolCard *>(QStringLiteral("symbolCard1"))->pictureButton());
    Harness::tap(big->findChild<QWidget *>(QStringLiteral("homeButton")));

    MessageBar *bar = barOf(categories);
    QCOMPARE(bar->shownWords(), (QStringList{"w1", "w3", "w4", "w2"}));
    QCOMPARE(bar->accessibleName(), QStringLiteral("Message: w1 w3 w4 w2"));
    Harness::tap(bar->control(MessageBar::Speak));
    Harness::settle();
    QCOMPARE(b.speaks(), (QStringList{"speak w1", "speak w3", "speak w4", "speak w2", "speak w1 w3 w4 w2"}));
    // Kept after Speak (the standard): Speak again says it again; Delete last and Clear work here too.
    Harness::tap(bar->control(MessageBar::Speak));
    Harness::tap(bar->control(MessageBar::DeleteLast));
    QCOMPARE(b.message().sentence(), QStringLiteral("w1 w3 w4"));
    Harness::tap(bar->control(MessageBar::Speak));
    Harness::tap(bar->control(MessageBar::Clear));
    Harness::tap(bar->control(MessageBar::Speak));
    Harness::settle();
    QCOMPARE(b.speaks().mid(4), (QStringList{"speak w1 w3 w4 w2", "speak w1 w3 w4 w2", "speak w1 w3 w4"}));
    QCOMPARE(bar->cardCount(), 0);
    QVERIFY(b.s.h.console.lines.filter(QStringLiteral("Error")).isEmpty());
}

// The whole sentence goes to the engine in one request. Once the engine has taken it, nothing cuts
// it, however long it takes to say; and a request the engine never takes is still reported.
void TestMessageBar::theSentenceIsOneRequestTheWatchdogNeverCuts()
{
    MessageBarOptions options = Boards::barOn();
    options.speakEachSymbol = false;
    Boards b(options);
    CategorySpecific *board = b.s.open(QStringLiteral("Big"));
    for (int page = 0; page < 3; ++page) {
        for (int p = 0; p < 4; ++p)
            Harness::tap(b.s.card(p));
        Harness::tap(b.s.control("forwardArrow"));
    }
    QVERIFY(b.s.h.speech.calls.isEmpty());
    Harness::tap(barOf(board)->control(MessageBar::Speak));
    // Before the engine takes the words, a single word chosen meanwhile is a request of its own.
    options.speakEachSymbol = true;
    b.s.h.setup.messageBar.speakEachSymbol = true;
    b.s.tapBody();
    const QString sentence = QStringLiteral("w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12");
    // Four steps answered at once; the engine takes the words only after 19 s, and they take a
    // minute to say.
    for (int i = 0; i < 4; ++i)
        QVERIFY(b.s.h.speech.answer());
    QCOMPARE(b.s.h.speech.calls, (QStringList{"setLanguage en-US", "getLanguages", "setSpeechRate 0.5",
                                              "setVolume 1", "speak " + sentence}));
    b.s.h.advance(19s);
    QVERIFY(b.s.h.speech.answer());
    b.s.h.advance(60s);
    QVERIFY(b.s.h.speech.withdrawn.isEmpty());
    QVERIFY(b.s.h.console.lines.filter(QStringLiteral("Error speaking")).isEmpty());
    QCOMPARE(b.speaks(), QStringList{"speak " + sentence});

    // The engine never takes the next one: it is reported once, and withdrawn.
    Harness::tap(barOf(board)->control(MessageBar::Speak));
    b.s.h.advance(20s);
    QCOMPARE(b.s.h.console.lines.filter(QStringLiteral("Error speaking")),
             QStringList{"Error speaking: the speech engine did not answer within 20 seconds"});
    QCOMPARE(b.s.h.speech.withdrawn, QStringList{"setLanguage en-US"});
}

// With clear-after-Speak, a sentence the engine cannot say stays in the bar, and the person is told.
void TestMessageBar::aSentenceNotSpokenIsKeptAndSaidWhy()
{
    MessageBarOptions options = Boards::barOn();
    options.speakEachSymbol = false;
    options.clearAfterSpeak = true;
    Boards b(options);
    b.s.h.speech.autoAnswer = true;
    CategorySpecific *board = b.s.open(QStringLiteral("Food"));
    Harness::tap(b.s.card(0));
    Harness::tap(b.s.card(1));
    b.s.h.speech.languages = QStringList{QStringLiteral("de-DE")};
    Harness::tap(barOf(board)->control(MessageBar::Speak));
    Harness::settle();
    QVERIFY(b.s.h.navigator().openAlert());
    QCOMPARE(b.s.h.navigator().openAlert()->titleText(), QStringLiteral("Language Not Supported"));
    QCOMPARE(barOf(board)->shownWords(), (QStringList{"w1", "w2"}));
    b.s.h.advance(5s);
    QVERIFY(!b.s.h.navigator().openAlert());

    b.s.h.speech.languages = QStringList{QStringLiteral("en-US")};
    b.s.h.speech.failOperation = QStringLiteral("speak");
    Harness::tap(barOf(board)->control(MessageBar::Speak));
    Harness::settle();
    QCOMPARE(barOf(board)->shownWords(), (QStringList{"w1", "w2"}));
    b.s.h.speech.failOperation.clear();
    Harness::tap(barOf(board)->control(MessageBar::Speak));
    Harness::settle();
    QCOMPARE(barOf(board)->cardCount(), 0);
    QCOMPARE(b.speaks(), (QStringList{"speak w1 w2", "speak w1 w2"}));
}

// (bar first?, ms of each tap after opening) -> the message after, and what is lit then: "bar",
// a control of the bar, or a board position (card place, "forward", ...).
void TestMessageBar::theBarIsOneGroupInTheScan_data()
{
    QTest::addColumn<bool>("first");
    QTest::addColumn<QList<int>>("tapsMs");
    QTest::addColumn<int>("thenMs");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("lit");

    // Bar first: 2 s bar, 4 s card 0, ... 10 s card 3, 12 s forward, 14 s back, 16 s home, 18 s bar.
    QTest::newRow("first: the bar is lit as a whole first") << true << QList<int>{} << 2000 << ""
                                                            << "bar";
    QTest::newRow("first: then the cards, as before") << true << QList<int>{} << 4000 << ""
                                                      << "card0";
    QTest::newRow("first: a press enters the bar, framed until Speak is lit")
        << true << QList<int>{4000, 6000, 18000} << 19999 << "w1 w2"
        << "bar";
    QTest::newRow("first: inside, the controls one by one")
        << true << QList<int>{4000, 18000} << 22000 << "w1"
        << "Delete last";
    QTest::newRow("first: Delete last taken stays lit for a period")
        << true << QList<int>{4000, 6000, 18000, 22000} << 22000 << "w1"
        << "Delete last";
    QTest::newRow("first: after Delete last, the bar a period later")
        << true << QList<int>{4000, 6000, 18000, 22000} << 24000 << "w1"
        << "bar";
    QTest::newRow("first: Clear taken") << true << QList<int>{4000, 6000, 18000, 24000} << 24000 << ""
                                        << "Clear";
    QTest::newRow("first: the last control of the second round")
        << true << QList<int>{4000, 18000} << 30000 << "w1"
        << "Clear";
    QTest::newRow("first: two rounds with no press, then back to the bar")
        << true << QList<int>{4000, 18000} << 32000 << "w1"
        << "bar";
    QTest::newRow("first: an empty bar can be entered too") << true << QList<int>{2000} << 4000 << ""
                                                            << "Speak";
    // Bar last: cards 2..8 s, forward 10, back 12, home 14, bar 16 s.
    QTest::newRow("last: the cards first") << false << QList<int>{} << 2000 << ""
                                           << "card0";
    QTest::newRow("last: after home") << false << QList<int>{4000} << 16000 << "w2"
                                      << "bar";
    QTest::newRow("last: entered, Speak after a period") << false << QList<int>{4000, 16000} << 18000 << "w2"
                                                         << "Speak";
    QTest::newRow("last: round again from the first card") << false << QList<int>{4000} << 18000 << "w2"
                                                           << "card0";
}

void TestMessageBar::theBarIsOneGroupInTheScan()
{
    QFETCH(bool, first);
    QFETCH(QList<int>, tapsMs);
    QFETCH(int, thenMs);
    QFETCH(QString, message);
    QFETCH(QString, lit);

    MessageBarOptions options = Boards::barOn();
    options.speakEachSymbol = false;
    options.scannedFirst = first;
    Boards b(options);
    CategorySpecific *board = b.s.open(QStringLiteral("Food"));
    MessageBar *bar = barOf(board);
    int now = 0;
    for (int at : tapsMs) {
        b.s.h.advance(std::chrono::milliseconds(at - now));
        now = at;
        b.s.tapBody();
    }
    b.s.h.advance(std::chrono::milliseconds(thenMs - now));
    QCOMPARE(b.message().sentence(), message);

    // What the eye and a screen reader see lit.
    auto *frame = board->findChild<GroupFrame *>();
    QString seen;
    if (board->isGroupLit()) {
        seen = frame->members() == QList<QWidget *>{bar} ? QStringLiteral("bar") : frame->accessibleName();
        if (seen == QLatin1String("bar"))
            QCOMPARE(frame->accessibleName(), message.isEmpty() ? QStringLiteral("Message, empty")
                                                                : QStringLiteral("Message: ") + message);
    } else if (const int at = board->litScanPosition(); at >= 0) {
        QWidget *w = board->scanWidgets().at(at);
        if (bar->controls().contains(w))
            seen = w->accessibleName();
        else if (w->objectName().startsWith(QLatin1String("symbolCard")))
            seen = QStringLiteral("card") + w->objectName().mid(10);
        else
            seen = w->objectName();
    }
    QCOMPARE(seen, lit);
    for (ScanButton *control : bar->controls())
        QCOMPARE(control->background().rgba() == red, control->accessibleName() == lit);
    for (int p = 0; p < 4; ++p)
        QCOMPARE(b.s.card(p)->borderColor().rgba() == red, lit == QStringLiteral("card%1").arg(p));
}

// A message longer than the bar scrolls so that its newest symbol is in view.
void TestMessageBar::aLongMessageShowsItsNewestSymbols()
{
    MessageBarOptions options = Boards::barOn();
    options.speakEachSymbol = false;
    Boards b(options);
    CategorySpecific *board = b.s.open(QStringLiteral("Big"));
    MessageBar *bar = barOf(board);
    for (int i = 0; i < 40; ++i)
        Harness::tap(b.s.card(i % 4));
    QCOMPARE(bar->cardCount(), 40);
    QScrollBar *scroll = bar->strip()->horizontalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    QCOMPARE(scroll->value(), scroll->maximum());
    const QList<QWidget *> cards =
        bar->strip()->widget()->findChildren<QWidget *>(QStringLiteral("messageCard"));
    QWidget *newest = cards.last();
    const QRect inView = QRect(newest->mapTo(bar->strip()->viewport(), QPoint()), newest->size());
    QVERIFY(bar->strip()->viewport()->rect().contains(inView));
    // Taking symbols off brings the start back into view.
    for (int i = 0; i < 38; ++i)
        Harness::tap(bar->control(MessageBar::DeleteLast));
    QCOMPARE(bar->shownWords(), (QStringList{"w1", "w2"}));
    QCOMPARE(scroll->maximum(), 0);
}

// The app as a person with a set-up file uses it: the shipped English words, one switch (Space),
// the scan on its clock. Three symbols from two pages, then the bar's Speak: one request.
void TestMessageBar::aSentenceBuiltWithTheSwitchFromASetUpFile()
{
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("orvanel.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[message_bar]\nenabled=true\nspeak_each_symbol=false\nscan_position=first\n");
    ini.close();
    Harness h;
    h.setup = SetupFile(ini.fileName(), h.console).load();
    QFile catalogue(QStringLiteral(ORVANEL_DATA_DIR "/lib/assets/english_category.json"));
    QVERIFY(catalogue.open(QIODevice::ReadOnly));
    h.assets.put(QStringLiteral("lib/assets/english_category.json"), catalogue.readAll());
    h.speech.autoAnswer = true;
    h.start();
    h.navigator().pushNamed(QStringLiteral("category_selection"));
    Harness::settle();
    auto pressAt = [&h, now = 0](int ms) mutable {
        h.advance(std::chrono::milliseconds(ms - now));
        now = ms;
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        QApplication::sendEvent(h.app.get(), &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
        QApplication::sendEvent(h.app.get(), &up);
        Harness::settle();
    };
    // Category board: bar 2 s, "Quick words" 4 s; its symbol board opens a second later, at 5 s.
    pressAt(4000);
    h.advance(1s);
    auto *board = h.topAs<CategorySpecific>();
    QVERIFY(board);
    QCOMPARE(board->categoryName(), QStringLiteral("Quick words"));
    // Symbol board from 5 s: bar 7, "yes" 9, no 11, help 13, stop 15, forward 17; page 2 from 17:
    // bar 19, "more" 21, finished 23, "please" 25, hello 27, forward 29, back 31, home 33, bar 35.
    for (int ms : {9000, 17000, 21000, 25000, 35000})
        pressAt(ms);
    QCOMPARE(barOf(board)->shownWords(), (QStringList{"yes", "more", "please"}));
    QVERIFY(h.speech.calls.filter(QStringLiteral("speak")).isEmpty());
    // Inside the bar: Speak lit one period later.
    pressAt(37000);
    Harness::settle();
    QCOMPARE(h.speech.calls.filter(QStringLiteral("speak")),
             QStringList{QStringLiteral("speak yes more please")});
    QCOMPARE(h.speech.calls.size(), 5); // one request: language, its check, rate, volume, the words
}

ORVANEL_TEST_MAIN(TestMessageBar)
#include "tst_messagebar.moc"
