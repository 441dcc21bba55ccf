// Speaking a symbol on the symbol board, against the scripted engine; and which screens get the
// engine ready for a first word.
#include "alertdialog.h"
#include "routes.h"
#include "symbolboardfixture.h"
#include "testmain.h"

#include <QPointer>

using namespace orvanel;
using namespace orvanel::test;

namespace {
const QStringList spokenCalls{"setLanguage en-US", "getLanguages", "setSpeechRate 0.5", "setVolume 1", "speak w1"};
}

class TestSpeakText : public QObject
{
    Q_OBJECT
private slots:
    void supportedLanguageStepByStep();
    void unsupportedLanguageOpensDialog_data();
    void unsupportedLanguageOpensDialog();
    void dialogLeftAloneClosesAfterFiveSeconds();
    void dialogClosedEarlyLeavesBoardAlone_data();
    void dialogClosedEarlyLeavesBoardAlone();
    void overlappingRequestsAndDialogsStayApart();
    void requestOutlivesTheBoard_data();
    void requestOutlivesTheBoard();
    void engineFailureWritesOneLine_data();
    void engineFailureWritesOneLine();
    void engineThatNeverAnswersIsReported();
    void requestReportedAsFailedIsNeverSpokenLate_data();
    void requestReportedAsFailedIsNeverSpokenLate();
    void engineIsReadiedOnTheWayToAWord_data();
    void engineIsReadiedOnTheWayToAWord();
};

// The first card, chosen by a click.
static void chooseFirst(SymbolBoard &s)
{
    Harness::tap(s.card(0), {s.card(0)->width() / 2, s.card(0)->height() - 4});
}

void TestSpeakText::supportedLanguageStepByStep()
{
    SymbolBoard s;
    s.open(QStringLiteral("Food"));
    chooseFirst(s);
    // Each step waits for the answer to the one before.
    for (int step = 1; step <= spokenCalls.size(); ++step) {
        QCOMPARE(s.h.speech.calls, spokenCalls.mid(0, step));
        QCOMPARE(s.h.speech.pendingCount(), 1);
        QVERIFY(s.h.speech.answer());
    }
    QCOMPARE(s.h.speech.pendingCount(), 0);
    QCOMPARE(s.h.console.lines, QStringList{QStringLiteral("[en-US, ta-IN]")});
    QVERIFY(!s.h.navigator().openAlert());
    QCOMPARE(s.h.speech.handlesCreated, 1); // the board's own handle, kept for every request

    // The language is read afresh at every request.
    s.h.preferences.ttsLocale = QStringLiteral("ta-IN");
    chooseFirst(s);
    s.h.speech.answerAll();
    QCOMPARE(s.h.speech.calls.mid(5),
             (QStringList{"setLanguage ta-IN", "getLanguages", "setSpeechRate 0.5", "setVolume 1", "speak w1"}));
    QCOMPARE(s.h.speech.handlesCreated, 1);
}

void TestSpeakText::unsupportedLanguageOpensDialog_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("listed"); // false: the engine answers nothing
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("line");
    QTest::newRow("other case") << "en-US" << true << QStringList{"EN-US", "ta-IN"} << "[EN-US, ta-IN]";
    QTest::newRow("underscore") << "en-US" << true << QStringList{"en_US"} << "[en_US]";
    QTest::newRow("order and repeats as received")
        << "xx-YY" << true << QStringList{"ta-IN", "en-US", "ta-IN"} << "[ta-IN, en-US, ta-IN]";
    QTest::newRow("empty list") << "en-US" << true << QStringList{} << "[]";
    QTest::newRow("nothing") << "en-US" << false << QStringList{} << "null";
    QTest::newRow("tag the engine lacks") << "xx-YY" << true << QStringList{"en-US"} << "[en-US]";
}

void TestSpeakText::unsupportedLanguageOpensDialog()
{
    QFETCH(QString, locale);
    QFETCH(bool, listed);
    QFETCH(QStringList, languages);
    QFETCH(QString, line);
    SymbolBoard s;
    s.h.preferences.ttsLocale = locale;
    s.h.speech.languages = listed ? std::optional<QStringList>(languages) : std::nullopt;
    s.open(QStringLiteral("Food"));
    chooseFirst(s);
    s.h.speech.answerAll();
    QCOMPARE(s.h.speech.calls, (QStringList{QStringLiteral("setLanguage ") + locale, "getLanguages"}));
    QCOMPARE(s.h.console.lines, QStringList{line});
    AlertDialog *dialog = s.h.navigator().openAlert();
    QVERIFY(dialog);
    QCOMPARE(dialog->titleText(), QStringLiteral("Language Not Supported"));
    QCOMPARE(dialog->contentText(), QStringLiteral("Sorry, Voice is not supported for the selected Language"));
    QCOMPARE(dialog->button()->text(), QStringLiteral("This Box Closes Automatically"));
}

void TestSpeakText::dialogLeftAloneClosesAfterFiveSeconds()
{
    SymbolBoard s;
    s.h.speech.languages = std::nullopt;
    s.open(QStringLiteral("Food"));
    chooseFirst(s);
    s.h.speech.answerAll();
    QPointer<AlertDialog> dialog = s.h.navigator().openAlert();
    QVERIFY(dialog);
    int ticks = 0;
    connect(s.board, &Screen::scanTicked, [&] { ++ticks; });
    s.h.advance(4999ms);
    QVERIFY(dialog && dialog->isOpen());
    QCOMPARE(ticks, 2); // the scan goes on under the dialog
    s.h.advance(1ms);
    QVERIFY(!dialog || !dialog->isOpen());
    QVERIFY(s.boardIsOpen());
    QVERIFY(!s.h.navigator().openAlert());
}

void TestSpeakText::dialogClosedEarlyLeavesBoardAlone_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("button") << true;
    QTest::newRow("tap outside") << false;
}

void TestSpeakText::dialogClosedEarlyLeavesBoardAlone()
{
    QFETCH(bool, byButton);
    SymbolBoard s;
    s.h.speech.languages = std::nullopt;
    s.open(QStringLiteral("Food"));
    chooseFirst(s);
    s.h.speech.answerAll();
    QPointer<AlertDialog> dialog = s.h.navigator().openAlert();
    s.h.advance(2s);
    if (byButton)
        Harness::tap(dialog->button());
    else
        Harness::tap(dialog, {3, 3});
    QVERIFY(!dialog || !dialog->isOpen());
    QVERIFY(s.boardIsOpen());
    s.h.advance(3s); // the dialog's own timer is due now
    QVERIFY(s.boardIsOpen());
    QVERIFY(!s.h.navigator().openAlert());
    QCOMPARE(s.h.speech.calls.filter(QStringLiteral("speak")), QStringList{});
}

void TestSpeakText::overlappingRequestsAndDialogsStayApart()
{
    SymbolBoard s;
    s.h.speech.languages = std::nullopt;
    s.open(QStringLiteral("Food"));
    // Two requests before any answer: nothing waits for the first to end.
    chooseFirst(s);
    chooseFirst(s);
    QCOMPARE(s.h.speech.calls, (QStringList{"setLanguage en-US", "setLanguage en-US"}));
    s.h.speech.answer();
    s.h.speech.answer();
    s.h.speech.answer(); // the first request's list: its dialog opens
    QPointer<AlertDialog> first = s.h.navigator().openAlert();
    QVERIFY(first);
    s.h.advance(3s);
    s.h.speech.answer(); // the second one's, 3 s later
    QPointer<AlertDialog> second = s.h.navigator().openAlert();
    QVERIFY(second && second != first);
    s.h.advance(2s);
    QVERIFY(!first || !first->isOpen());
    QVERIFY(second && second->isOpen());
    s.h.advance(2999ms);
    QVERIFY(second && second->isOpen());
    s.h.advance(1ms);
    QVERIFY(!second || !second->isOpen());
    QVERIFY(s.boardIsOpen());

    // Closed early by the user, the first dialog's timer cannot close a later one.
    chooseFirst(s);
    s.h.speech.answerAll();
    QPointer<AlertDialog> third = s.h.navigator().openAlert();
    s.h.advance(1s);
    Harness::tap(third->button());
    chooseFirst(s);
    s.h.speech.answerAll();
    QPointer<AlertDialog> fourth = s.h.navigator().openAlert();
    QVERIFY(fourth && fourth != third);
    s.h.advance(4s); // the third's 5 s are up
    QVERIFY(fourth && fourth->isOpen());
    s.h.advance(1s);
    QVERIFY(!fourth || !fourth->isOpen());
    QVERIFY(s.boardIsOpen());
}

// answers before the board is left, language listed -> engine calls and console lines in the end
void TestSpeakText::requestOutlivesTheBoard_data()
{
    QTest::addColumn<int>("answeredBefore");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("lines");
    const QStringList list{"[en-US, ta-IN]"};
    QTest::newRow("left before any answer") << 0 << true << spokenCalls << list;
    QTest::newRow("left with the list to come") << 1 << true << spokenCalls << list;
    QTest::newRow("left with the volume to set") << 3 << true << spokenCalls << list;
    QTest::newRow("unsupported: no dialog") << 1 << false << spokenCalls.mid(0, 2) << QStringList{"null"};
}

void TestSpeakText::requestOutlivesTheBoard()
{
    QFETCH(int, answeredBefore);
    QFETCH(bool, listed);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, lines);
    SymbolBoard s;
    if (!listed)
        s.h.speech.languages = std::nullopt;
    s.open(QStringLiteral("Food"));
    chooseFirst(s);
    for (int i = 0; i < answeredBefore; ++i)
        QVERIFY(s.h.speech.answer());
    QPointer<CategorySpecific> board(s.board);
    Harness::tap(s.control("homeButton"));
    QVERIFY(!s.boardIsOpen());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!board);

    // The rest of the request still runs; only the dialog is left out.
    s.h.speech.answerAll();
    QCOMPARE(s.h.speech.calls, calls);
    QCOMPARE(s.h.console.lines, lines);
    QVERIFY(!s.h.navigator().openAlert());
    QCOMPARE(s.h.speech.handlesAlive, 0); // the handle went with its last request
    s.h.advance(30s);                      // nor does the watchdog speak up for an answered request
    QCOMPARE(s.h.console.lines, lines);
    QCOMPARE(s.h.navigator().depth(), 1);
}

void TestSpeakText::engineFailureWritesOneLine_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("set language") << "setLanguage" << QStringList{"Error speaking: setLanguage failed"};
    QTest::newRow("list") << "getLanguages" << QStringList{"Error speaking: getLanguages failed"};
    QTest::newRow("rate") << "setSpeechRate" << QStringList{"[en-US, ta-IN]", "Error speaking: setSpeechRate failed"};
    QTest::newRow("speak") << "speak" << QStringList{"[en-US, ta-IN]", "Error speaking: speak failed"};
}

void TestSpeakText::engineFailureWritesOneLine()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, lines);
    SymbolBoard s;
    s.h.speech.failOperation = operation;
    s.open(QStringLiteral("Food"));
    chooseFirst(s);
    s.h.speech.answerAll();
    QCOMPARE(s.h.console.lines, lines);
    // The request stops at the failed step, and nothing is shown to the user.
    QCOMPARE(s.h.speech.calls.last().section(u' ', 0, 0), operation);
    QVERIFY(!s.h.navigator().openAlert());
    QVERIFY(s.boardIsOpen());
}

void TestSpeakText::engineThatNeverAnswersIsReported()
{
    SymbolBoard s;
    s.open(QStringLiteral("Food"));
    chooseFirst(s);
    s.h.advance(19s);
    QVERIFY(s.h.console.lines.isEmpty());
    s.h.advance(1s);
    QCOMPARE(s.h.console.lines,
             QStringList{QStringLiteral("Error speaking: the speech engine did not answer within 20 seconds")});

    // Answered in time: nothing more, however long afterwards.
    s.h.speech.answerAll();
    s.h.console.lines.clear();
    chooseFirst(s);
    s.h.advance(1s);
    s.h.speech.answerAll();
    s.h.advance(60s);
    QCOMPARE(s.h.console.lines, QStringList{QStringLiteral("[en-US, ta-IN]")});
}

// steps answered before the watchdog fires
void TestSpeakText::requestReportedAsFailedIsNeverSpokenLate_data()
{
    QTest::addColumn<int>("answeredBefore");
    QTest::addColumn<QString>("withdrawn"); // the call the engine is told to give up
    QTest::newRow("waiting for the language") << 0 << "setLanguage en-US";
    QTest::newRow("waiting for the volume") << 3 << "setVolume 1";
    QTest::newRow("waiting for the words to be taken") << 4 << "speak w1";
}

void TestSpeakText::requestReportedAsFailedIsNeverSpokenLate()
{
    QFETCH(int, answeredBefore);
    QFETCH(QString, withdrawn);
    SymbolBoard s;
    s.open(QStringLiteral("Food"));
    chooseFirst(s);
    for (int i = 0; i < answeredBefore; ++i)
        QVERIFY(s.h.speech.answer());
    s.h.advance(20s);
    const QString timedOut = QStringLiteral("Error speaking: the speech engine did not answer within 20 seconds");
    QCOMPARE(s.h.console.lines.last(), timedOut);
    QCOMPARE(s.h.speech.withdrawn, QStringList{withdrawn});
    // The engine wakes up: the request goes no further, and says nothing more.
    const QStringList sent = s.h.speech.calls;
    const QStringList lines = s.h.console.lines;
    s.h.speech.answerAll();
    s.h.advance(60s);
    QCOMPARE(s.h.speech.calls, sent);
    QCOMPARE(s.h.console.lines, lines);
    QCOMPARE(s.h.console.lines.count(timedOut), 1);
    QVERIFY(s.boardIsOpen());
}

// screens opened from the home menu -> whether the engine was asked to get ready
void TestSpeakText::engineIsReadiedOnTheWayToAWord_data()
{
    QTest::addColumn<QStringList>("screens");
    QTest::addColumn<bool>("readied");
    QTest::newRow("home menu") << QStringList{} << false;
    QTest::newRow("settings and xylophone") << QStringList{routes::settingsScreen, routes::xylophonePage} << false;
    QTest::newRow("categories") << QStringList{"category_selection"} << true;
    QTest::newRow("a symbol board") << QStringList{"board"} << true;
    QTest::newRow("language") << QStringList{routes::settingsScreen, routes::languagePage} << true;
}

void TestSpeakText::engineIsReadiedOnTheWayToAWord()
{
    QFETCH(QStringList, screens);
    QFETCH(bool, readied);
    SymbolBoard s;
    s.h.assets.put(QStringLiteral("lib/assets/english_category.json"), symbolCatalogue());
    s.h.start();
    for (const QString &screen : screens) {
        if (screen == QLatin1String("board"))
            s.h.navigator().push(new CategorySpecific(s.h.context, s.h.navigator(), QStringLiteral("Food")));
        else
            s.h.navigator().pushNamed(screen);
        Harness::settle();
    }
    QCOMPARE(s.h.speech.prepared > 0, readied);
    // Getting ready is the engine's own business: no screen waits for it or asks anything yet.
    QVERIFY(s.h.speech.calls.isEmpty());
}

ORVANEL_TEST_MAIN(TestSpeakText)
#include "tst_speaktext.moc"
