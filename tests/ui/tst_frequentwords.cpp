/*
 * Checks the counts kept of chosen words and the "Frequent" category built from them. A Rig
 * supplies a small catalogue and a FrequentWords store in a temporary directory; countsBefore()
 * writes a count file as if left by an earlier run, and openCategories() starts the app on its
 * first call. Two views of the same data matter here: current() follows a choice at once, while
 * the board's ranking stays as it was at the start of the run. The last test works on the setup
 * window alone, without starting the app.
 */
#include "categorycard.h"
#include "categoryselection.h"
#include "categoryspecific.h"
#include "frequentwords.h"
#include "harness.h"
#include "setupfile.h"
#include "setupwindow.h"
#include "symbolcard.h"
#include "testmain.h"
#include "testpictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

using namespace orvanel;
using namespace orvanel::test;

class TestFrequentWordsBoards : public QObject
{
    Q_OBJECT
private slots:
    void theCategoryIsThereOnlyWhenSetUpAndCounted_data();
    void theCategoryIsThereOnlyWhenSetUpAndCounted();
    void itsBoardSpeaksTheMostChosenAndNothingMovesDuringTheRun();
    void theSetupWindowListsSavesAndForgets();
};

namespace {

const QString englishPath = QStringLiteral("lib/assets/english_category.json");

// Two categories of symbols "<category letter><n>" whose pictures are in the bundle, and the
// counts kept in a data place of the test's own.
struct Rig
{
    Rig()
    {
        QJsonArray categories;
        for (const QString &name : {QStringLiteral("Animals"), QStringLiteral("Food")}) {
            QJsonArray symbols;
            for (int i = 1; i <= 6; ++i) {
                const QString id = name.left(1) + QString::number(i);
                symbols.append(QJsonObject{{"id", id}, {"text", QJsonArray{id.toLower()}}});
                h.assets.put(QStringLiteral("lib/assets/symbols/%1.png").arg(id), pngBytes(16, Qt::blue));
            }
            categories.append(QJsonObject{{"name", name}, {"imageIds", symbols}});
        }
        h.assets.put(englishPath, QJsonDocument(QJsonObject{{"categories", categories}}).toJson());
        h.context.frequent = &words;
    }
    // Counts as a file of an earlier run holds them: words -> count.
    void countsBefore(const QList<std::pair<QString, int>> &counts)
    {
        // The id is the word in capitals, so "f2" matches the catalogue's F2. Call this before the
        // app starts: the board's order comes from the counts at the start of the run.
        QJsonArray list;
        for (const auto &[w, n] : counts)
            list.append(QJsonObject{{"id", w.toUpper()}, {"words", w}, {"count", n}});
        QDir().mkpath(dir.path());
        QFile f(words.fileFor(QStringLiteral("english"), {}));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{"symbols", list}}).toJson());
    }
    CategorySelection *openCategories()
    {
        // A later call pushes a new screen in the same run, so the ranking taken at the start
        // still holds.
        if (!h.app)
            h.start();
        h.navigator().pushNamed(QStringLiteral("category_selection"));
        Harness::settle();
        return h.topAs<CategorySelection>();
    }

    Harness h;
    QTemporaryDir dir;
    FrequentWords words{dir.path(), {}, h.console};
};

QStringList cardWords(QWidget *board)
{
    QStringList out;
    for (auto *card : board->findChildren<SymbolCard *>()) {
        // Cards hidden within the board are left out. isVisibleTo() asks about the board alone, so
        // the window need not be on screen.
        if (card->isVisibleTo(board))
            out << card->words();
    }
    return out;
}

} // namespace

// Nothing set up, or nothing counted (or nothing the catalogue still has): the board is as it
// always was.
void TestFrequentWordsBoards::theCategoryIsThereOnlyWhenSetUpAndCounted_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("counted");
    QTest::addColumn<QString>("first");
    QTest::newRow("not set up, counted") << false << true << "Animals";
    QTest::newRow("set up, nothing counted") << true << false << "Animals";
    QTest::newRow("set up and counted") << true << true << "Frequent";
}

void TestFrequentWordsBoards::theCategoryIsThereOnlyWhenSetUpAndCounted()
{
    QFETCH(bool, on);
    QFETCH(bool, counted);
    QFETCH(QString, first);
    Rig rig;
    rig.h.setup.frequentWords = on;
    // "gone" has the higher count but no symbol in the catalogue, so it is passed over and F2
    // comes first.
    if (counted)
        rig.countsBefore({{"f2", 5}, {"gone", 9}});
    CategorySelection *board = rig.openCategories();
    QVERIFY(board);
    QCOMPARE(board->categories().size(), first == QLatin1String("Frequent") ? 3 : 2);
    auto *card = board->findChild<CategoryCard *>(QStringLiteral("categoryCard0"));
    QCOMPARE(card->name(), first);
    // Its card shows the most chosen symbol's picture.
    QCOMPARE(board->categories().first().imageIds.first().value("id").toString(),
             first == QLatin1String("Frequent") ? QStringLiteral("F2") : QStringLiteral("A1"));
    QVERIFY(!card->picture().isNull());
    // Neither a missing count file nor a counted word without a symbol is reported on the console.
    QVERIFY(rig.h.console.linesStartingWith(QStringLiteral("Frequent words")).isEmpty());
}

void TestFrequentWordsBoards::itsBoardSpeaksTheMostChosenAndNothingMovesDuringTheRun()
{
    Rig rig;
    rig.h.setup.frequentWords = true;
    // Five counted words for a page of four: "a2", with the lowest count, does not get a card.
    rig.countsBefore({{"f1", 7}, {"a1", 4}, {"f6", 3}, {"a3", 2}, {"a2", 1}});
    CategorySelection *categories = rig.openCategories();
    // The Frequent card, chosen by the switch: its board holds one page of the most chosen.
    rig.h.advance(2s);
    QCOMPARE(categories->litScanPosition(), 0);
    rig.h.navigator().switchPressed();
    rig.h.advance(1s);
    auto *board = rig.h.topAs<CategorySpecific>();
    QVERIFY(board);
    QCOMPARE(board->categoryName(), QStringLiteral("Frequent"));
    QCOMPARE(cardWords(board), (QStringList{"f1", "a1", "f6", "a3"}));

    // "a3", the fourth, chosen twice by the switch: counted at once...
    rig.h.advance(8s);
    // The board has been open for at most 1 s before these 8 s, so it has ticked four times:
    // positions 0 to 3.
    QCOMPARE(board->litScanPosition(), 3);
    rig.h.navigator().switchPressed();
    rig.h.advance(100ms);
    // 100 ms later the same card is still lit, so this counts as a second choice of "a3".
    rig.h.navigator().switchPressed();
    // A speak call may come only after an earlier call is answered, so the answers are given in
    // several rounds until both words are through.
    for (int i = 0; i < 8; ++i)
        rig.h.speech.answerAll();
    QCOMPARE(rig.h.speech.calls.filter(QStringLiteral("speak ")), (QStringList{"speak a3", "speak a3"}));
    QCOMPARE(rig.words.current(QStringLiteral("english")).first().count, 7);
    // "a3" went from 2 to 4, level with "a1"; it passes "f6" with 3 but stays behind "a1".
    QCOMPARE(rig.words.current(QStringLiteral("english"))[2].words, QStringLiteral("a3"));
    // ...and so is a choice on a board of its own category.
    rig.h.navigator().popTop();
    rig.h.navigator().popTop();
    Harness::settle();
    auto *again = rig.openCategories();
    rig.h.navigator().push(new CategorySpecific(rig.h.context, rig.h.navigator(), QStringLiteral("Animals")));
    Harness::settle();
    rig.h.advance(2s);
    rig.h.navigator().switchPressed();
    // A1 had 4 from the earlier run; one choice on the Animals board makes it 5.
    QCOMPARE(rig.words.current(QStringLiteral("english"))[1], (FrequentWords::Count{"A1", "a1", 5}));

    // The order stays as the run started: the Frequent board is the same page whatever was chosen.
    rig.h.navigator().popTop();
    Harness::settle();
    QCOMPARE(rig.h.top(), again);
    QCOMPARE(again->categories().first().imageIds.size(), 4);
    // By the current counts A3 would stand third; it is still fourth, as when the run started.
    QCOMPARE(again->categories().first().imageIds[3].value("id").toString(), QStringLiteral("A3"));
    // The next start takes the new counts: "a3" (4 now) before "f6" (3).
    FrequentWords nextStart(rig.dir.path(), {}, rig.h.console);
    // A second store on the same directory sees the new counts, so they were already in the file
    // while the first store was still in use. All five words are ranked, not one page of them.
    QStringList order;
    for (const auto &c : nextStart.rankedAtStart(QStringLiteral("english")))
        order << c.words;
    QCOMPARE(order, (QStringList{"f1", "a1", "a3", "f6", "a2"}));
}

void TestFrequentWordsBoards::theSetupWindowListsSavesAndForgets()
{
    Rig rig;
    rig.countsBefore({{"a1", 1}, {"f1", 7}});
    SetupFile file(rig.dir.filePath(QStringLiteral("orvanel.ini")), rig.h.console);
    SetupWindow window(Setup{}, file, rig.h.clock);
    window.showFrequentWords(rig.words, QStringLiteral("english"));
    auto *on = window.findChild<QCheckBox *>(QStringLiteral("frequentWords"));
    QVERIFY(on && !on->isChecked());
    on->setChecked(true);
    QVERIFY(window.setup().frequentWords);

    auto *list = window.findChild<QListWidget *>(QStringLiteral("frequentList"));
    QCOMPARE(list->count(), 2);
    // The file lists "a1" first; the window sorts by count. A count of 1 reads "once".
    QCOMPARE(list->item(0)->text(), QStringLiteral("f1: 7 times"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("a1: once"));
    // Tamil has its own counts: none.
    window.findChild<QComboBox *>(QStringLiteral("frequentLanguage"))->setCurrentIndex(1);
    QCOMPARE(list->count(), 0);
    QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("frequentForget"))->isEnabled());
    window.findChild<QComboBox *>(QStringLiteral("frequentLanguage"))->setCurrentIndex(0);

    // Forgetting asks first; keeping them changes nothing.
    const auto forgetAndAnswer = [&](const char *answer) {
        window.findChild<QPushButton *>(QStringLiteral("frequentForget"))->click();
        // click() has returned with the question still open, so the box does not block the caller
        // and can be found by name.
        auto *question = window.findChild<QMessageBox *>(QStringLiteral("forgetQuestion"));
        QVERIFY(question);
        question->findChild<QPushButton *>(QLatin1String(answer))->click();
        // Deletes the answered box now. Otherwise the next call could find this one by the same
        // name and click its button.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    forgetAndAnswer("keep");
    QCOMPARE(list->count(), 2);
    forgetAndAnswer("forget");
    QCOMPARE(list->count(), 0);
    QVERIFY(rig.words.current(QStringLiteral("english")).isEmpty());
    // The file itself is removed, not just emptied.
    QVERIFY(!QFile::exists(rig.words.fileFor(QStringLiteral("english"), {})));
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("frequentSummary"))
                ->text()
                .startsWith(QStringLiteral("Nothing")));

    window.save();
    QVERIFY(file.load().frequentWords);
}

ORVANEL_TEST_MAIN(TestFrequentWordsBoards)
#include "tst_frequentwords.moc"
