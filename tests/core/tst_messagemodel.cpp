/*
 * Runs MessageModel through short scripts of actions and checks what it asks the speech engine to
 * say and what stays in the bar. The Recorder stands in for the engine: it logs each request and
 * holds back the callback that reports it as taken, so a script can put other actions between
 * Speak and that moment. script_data() feeds options, scripts and expected results to script();
 * the other two tests cover the size limit and options changed while the model lives.
 */
#include "messagemodel.h"
#include "testmain.h"

#include <QObject>

using namespace orvanel;

class TestMessageModel : public QObject
{
    Q_OBJECT
private slots:
    void script_data();
    void script();
    void aFullMessageRefusesMoreAndKeepsWhatItHas();
    void optionsSavedMeanwhileApplyAtTheNextAction();
};

namespace {

// The model on a recording engine: every request is one entry in `said`; the engine takes a
// request only when the script says so.
struct Recorder
{
    // Declared before `model`, as are `said` and `waiting`, because members are built in
    // declaration order and the model's callback uses them. The model also sees later changes to
    // `options`, which the tests rely on. The callback captures `this`, so a Recorder must stay
    // where it was built.
    MessageBarOptions options;
    QStringList said;
    QList<std::function<void()>> waiting; // the `taken` of each request, in order
    MessageModel model{options, [this](const QString &text, std::function<void()> taken) {
                           said.append(text);
                           waiting.append(std::move(taken));
                       }};

    // Space-separated steps: "+word" adds a symbol, "del", "clear", "speak", "take1" (the engine
    // takes request 1, counting from 1).
    void run(const QString &script)
    {
        for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step.startsWith(QLatin1Char('+'))) {
                model.add({step.mid(1).replace(QLatin1Char('_'), QLatin1Char(' ')),
                           QStringLiteral("p/%1.png").arg(step.mid(1))});
            } else if (step == QLatin1String("del")) {
                model.deleteLast();
            } else if (step == QLatin1String("clear")) {
                model.clear();
            } else if (step == QLatin1String("speak")) {
                model.speak();
            } else if (step.startsWith(QLatin1String("take"))) {
                // value() gives an empty function for a number out of range, so "take3" after two
                // requests does nothing.
                const auto taken = waiting.value(step.mid(4).toInt() - 1);
                if (taken)
                    taken();
            } else {
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
        }
    }
    [[nodiscard]] QStringList shown() const
    {
        QStringList words;
        for (const MessageSymbol &s : model.symbols())
            words.append(s.words);
        return words;
    }
};

} // namespace

// Options and a script of actions -> the speech requests in the order made, and the bar after.
void TestMessageModel::script_data()
{
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<bool>("clearAfterSpeak");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QStringList>("bar");

    const QStringList none;
    // "take4" because building already made requests 1 to 3, one per symbol; the sentence is the
    // fourth.
    QTest::newRow("each symbol said as added, then the sentence as one request")
        << false << false << "+I_want +juice +please speak take4"
        << QStringList{"I want", "juice", "please", "I want juice please"}
        << QStringList{"I want", "juice", "please"};
    QTest::newRow("quiet building: only the sentence is heard")
        << true << false << "+I_want +juice +please speak" << QStringList{"I want juice please"}
        << QStringList{"I want", "juice", "please"};
    QTest::newRow("speak again repeats the kept message")
        << true << false << "+more +drink speak take1 speak take2" << QStringList{"more drink", "more drink"}
        << QStringList{"more", "drink"};
    QTest::newRow("delete last takes the newest symbol off, and Speak leaves it out")
        << true << false << "+I_want +juice +milk del +water speak" << QStringList{"I want juice water"}
        << QStringList{"I want", "juice", "water"};
    QTest::newRow("clear empties the bar; Speak then says nothing")
        << false << false << "+yes +no clear speak" << QStringList{"yes", "no"} << none;
    QTest::newRow("delete last and Speak on an empty bar do nothing")
        << false << false << "del speak clear" << none << none;
    QTest::newRow("cleared after Speak once the engine has the sentence")
        << true << true << "+hello +friend speak take1" << QStringList{"hello friend"} << none;
    QTest::newRow("a sentence the engine did not take stays, so it is not lost")
        << true << true << "+hello +friend speak" << QStringList{"hello friend"}
        << QStringList{"hello", "friend"};
    // Clearing removes what was spoken, not the whole bar: "again" came after Speak and survives
    // the callback.
    QTest::newRow("symbols added while the sentence was on its way stay")
        << true << true << "+hello +friend speak +again take1" << QStringList{"hello friend"}
        << QStringList{"again"};
    // Words alone cannot decide what to clear: the second "friend" reads the same as the spoken
    // one but is a new symbol, so only "hello" goes.
    QTest::newRow("a symbol deleted and chosen again before the engine took it stays")
        << true << true << "+hello +friend speak del +friend take1" << QStringList{"hello friend"}
        << QStringList{"friend"};
    // One symbol was spoken and one is in the bar, yet they are not the same one, so a clear that
    // went by count would wrongly remove "bye".
    QTest::newRow("cleared by hand before the engine took it: nothing left to clear")
        << true << true << "+hi speak clear +bye take1" << QStringList{"hi"} << QStringList{"bye"};
}

void TestMessageModel::script()
{
    QFETCH(bool, quiet);
    QFETCH(bool, clearAfterSpeak);
    QFETCH(QString, script);
    QFETCH(QStringList, said);
    QFETCH(QStringList, bar);

    Recorder r;
    r.options.speakEachSymbol = !quiet;
    r.options.clearAfterSpeak = clearAfterSpeak;
    r.run(script);
    QCOMPARE(r.said, said);
    QCOMPARE(r.shown(), bar);
    QCOMPARE(r.model.sentence(), bar.join(QLatin1Char(' ')));
}

void TestMessageModel::aFullMessageRefusesMoreAndKeepsWhatItHas()
{
    Recorder r;
    r.options.speakEachSymbol = false;
    for (int i = 0; i < MessageModel::maxSymbols; ++i)
        QVERIFY(r.model.add({QStringLiteral("w%1").arg(i), {}}));
    QVERIFY(!r.model.add({QStringLiteral("one more"), {}}));
    QCOMPARE(r.model.symbols().size(), MessageModel::maxSymbols);
    // Names count from 0, so the last one is w(maxSymbols - 1): the refused symbol neither
    // replaced nor pushed out another. Deleting one makes room again.
    QCOMPARE(r.model.symbols().last().words, QStringLiteral("w%1").arg(MessageModel::maxSymbols - 1));
    r.model.deleteLast();
    QVERIFY(r.model.add({QStringLiteral("one more"), {}}));
}

void TestMessageModel::optionsSavedMeanwhileApplyAtTheNextAction()
{
    Recorder r;
    r.run(QStringLiteral("+tea"));
    r.options.speakEachSymbol = false;
    r.options.clearAfterSpeak = true;
    // "please" makes no request now that symbols are added quietly, so the sentence is request 2,
    // after "tea". The bar ends up empty only if the new clearAfterSpeak is in force.
    r.run(QStringLiteral("+please speak take2"));
    QCOMPARE(r.said, (QStringList{"tea", "tea please"}));
    QVERIFY(r.model.isEmpty());
}

ORVANEL_TEST_MAIN(TestMessageModel)
#include "tst_messagemodel.moc"
