/*
 * Exercises the screen that switches speech and content between English and Tamil, on a harness
 * whose clock, speech engine, console and preferences the test controls. Most tests open the page
 * through openLanguage, tap a button or the body, release the engine's answer, then compare
 * preferences, button colours, console lines and the open dialog. Unless autoAnswer is set, a
 * pending request waits for answer or answerAll, so the state between request and answer can be
 * checked too. Each test builds its own Harness, so preferences and pending requests do not carry
 * over.
 */
#include "alertdialog.h"
#include "harness.h"
#include "homescreen.h"
#include "languagepage.h"
#include "scanbutton.h"
#include "settingsscreen.h"
#include "testmain.h"
#include "titlebar.h"

#include <QPointer>

#include <optional>

using namespace orvanel;
using namespace orvanel::test;

namespace {
// Red marks the language chosen on this page. The other three are the unmarked backgrounds, and
// their order in initialColours is the button order: English, Tamil, back.
constexpr QRgb red = 0xFFF44336;
constexpr QRgb blueAccent = 0xFF448AFF;
constexpr QRgb greenAccent = 0xFF69F0AE;
constexpr QRgb yellowAccent = 0xFFFFFF00;
const QList<QRgb> initialColours{blueAccent, greenAccent, yellowAccent};

// Packs each colour into a 32-bit ARGB value, so lists compare by what is painted; QColor's own
// equality also looks at the colour spec and its wider components.
QList<QRgb> rgba(const QList<QColor> &colours)
{
    QList<QRgb> out;
    for (const QColor &c : colours)
        out.append(c.rgba());
    return out;
}

// home -> settings -> language, as a user gets there.
LanguagePage *openLanguage(Harness &h)
{
    // Each push adds a screen, so the language page sits at depth 3, the number a later test
    // checks to prove that nothing was popped.
    h.start();
    h.navigator().pushNamed(QStringLiteral("settings_screen"));
    h.navigator().pushNamed(QStringLiteral("language_page"));
    return h.topAs<LanguagePage>();
}

// Index 0 is English, 1 is Tamil and 2 is the way back. findChild gives null for an index with no
// such button, and callers use the result unchecked.
ScanButton *button(Screen *screen, int i)
{
    return screen->findChild<ScanButton *>(QStringLiteral("languageButton%1").arg(i));
}

QWidget *body(Screen *screen) { return screen->findChild<QWidget *>(QStringLiteral("body")); }

// Locale and content language form a pair, and tests set or check both: en-US goes with english,
// ta-IN with tamil.
void setPreferences(Preferences &p, const char *locale, const char *content)
{
    p.ttsLocale = QString::fromLatin1(locale);
    p.contentLanguage = QString::fromLatin1(content);
}
} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name without the suffix. Renaming one of such a pair means renaming the
// other.
class TestLanguagePage : public QObject
{
    Q_OBJECT
private slots:
    void looksAsSpecifiedAndStepsEveryTwoSeconds();
    void tapRightAfterOpeningSelectsEnglish();
    void wholeScreenIsTheSwitch();
    void tamilFollowsTheEngineAnswer_data();
    void tamilFollowsTheEngineAnswer();
    void englishAfterTamilSwapsTheMarking();
    void dialogClosesThreeWaysAndItsTimerNeverClosesTheScreen_data();
    void dialogClosesThreeWaysAndItsTimerNeverClosesTheScreen();
    void eachDialogKeepsItsOwnTimer();
    void answerAfterTheScreenClosedSetsValuesButShowsNothing_data();
    void answerAfterTheScreenClosedSetsValuesButShowsNothing();
    void noEngineOnTheMachineTellsTheUser();
    void backReturnsToSettings();
    void reopeningShowsNoMarkingWhileTamilIsKept();
};

void TestLanguagePage::looksAsSpecifiedAndStepsEveryTwoSeconds()
{
    Harness h;
    h.preferences.timerDuration = 4; // not this screen's period
    LanguagePage *page = openLanguage(h);
    QVERIFY(page);
    QCOMPARE(page->title(), QStringLiteral("Language"));
    QVERIFY(page->titleBar()->backButton());
    // Counted over the whole walk from home through settings, so exactly one handle has been made
    // by the time this page is open.
    QCOMPARE(h.speech.handlesCreated, 1);
    const QStringList labels{"English", "Tamil", "Back to Home Screen"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(button(page, i)->text(), labels[i]);
        QCOMPARE(button(page, i)->background().rgba(), initialColours[i]);
        QCOMPARE(button(page, i)->textColor().rgba(), 0xFF000000u);
        QCOMPARE(button(page, i)->font().pixelSize(), 18);
    }
    // time since opening -> highlighted index
    const QList<QPair<int, int>> steps{{0, 0}, {1999, 0}, {2000, 1}, {4000, 2}, {6000, 0}, {8000, 1}};
    int now = 0;
    for (const auto &[at, lit] : steps) {
        // The table holds absolute times while advance takes a step, so the difference is passed
        // on: going from 1999 to 2000 advances 1 ms and brings the first change. At 6000 three
        // periods have passed and the highlight wraps to 0.
        h.advance(std::chrono::milliseconds(at - now));
        now = at;
        QCOMPARE(page->highlightedIndex(), lit);
        for (int i = 0; i < 3; ++i) {
            // Only the border shows the highlight: black and 7 wide when lit, purple and 1 wide
            // otherwise. The u suffix keeps both sides of QCOMPARE the same unsigned type.
            QCOMPARE(button(page, i)->borderColor().rgba(), i == lit ? 0xFF000000u : 0xFF9C27B0u);
            QCOMPARE(button(page, i)->borderWidth(), i == lit ? 7 : 1);
        }
    }
}

void TestLanguagePage::tapRightAfterOpeningSelectsEnglish()
{
    Harness h;
    // Starting from Tamil makes the English values below proof of a change, not of a default.
    setPreferences(h.preferences, "ta-IN", "tamil");
    LanguagePage *page = openLanguage(h);
    // No time has passed, so index 0 is still lit and a tap on the body counts as choosing
    // English.
    Harness::tap(body(page), {5, 5});
    QCOMPARE(h.preferences.ttsLocale, QStringLiteral("en-US"));
    QCOMPARE(h.preferences.contentLanguage, QStringLiteral("english"));
    QCOMPARE(rgba(page->buttonColors()), (QList<QRgb>{red, greenAccent, yellowAccent}));
    QCOMPARE(button(page, 0)->background().rgba(), red);
    // English is applied without asking the engine; Tamil is the choice that needs getLanguages.
    QVERIFY(h.speech.calls.isEmpty());
    QCOMPARE(page->highlightedIndex(), 0); // a tap never moves the highlight
}

void TestLanguagePage::wholeScreenIsTheSwitch()
{
    Harness h;
    h.speech.languages = QStringList{QStringLiteral("ta-IN")};
    LanguagePage *page = openLanguage(h);
    h.advance(2s); // "Tamil" lit
    Harness::tap(page->titleBar());
    QCOMPARE(h.speech.calls, QStringList{QStringLiteral("getLanguages")});
    h.speech.answerAll();
    QCOMPARE(h.preferences.ttsLocale, QStringLiteral("ta-IN"));
    QCOMPARE(h.top(), page);
    // The back control on that same bar only pops, even while "Tamil" is lit.
    Harness::tap(page->titleBar()->backButton());
    QVERIFY(h.topAs<SettingsScreen>());
    // Still the one request from the first tap: had the back control also acted as the switch, a
    // second getLanguages would be here.
    QCOMPARE(h.speech.calls.size(), 1);
}

// the engine's answer -> console line, resulting language pair, colours, dialog
void TestLanguagePage::tamilFollowsTheEngineAnswer_data()
{
    // The optional separates an engine that returns no list, logged as null, from one that returns
    // an empty list, logged as []. Both lead to the dialog.
    QTest::addColumn<std::optional<QStringList>>("languages");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("tamil");
    QTest::addColumn<bool>("dialog");
    // Qt Test requires the streamed type to match the column's type exactly, so a plain
    // QStringList has to be wrapped first.
    const auto list = [](QStringList l) { return std::optional<QStringList>(std::move(l)); };
    QTest::newRow("ta-IN alone") << list({"ta-IN"}) << false << "[ta-IN]" << true << false;
    QTest::newRow("among others") << list({"en-US", "ta-IN"}) << false << "[en-US, ta-IN]" << true << false;
    // This row and the next two pin an exact match on ta-IN: another separator, other case or the
    // bare language code does not count as support.
    QTest::newRow("underscore") << list({"ta_IN"}) << false << "[ta_IN]" << false << true;
    QTest::newRow("upper case") << list({"TA-IN"}) << false << "[TA-IN]" << false << true;
    QTest::newRow("language only") << list({"en-US", "ta"}) << false << "[en-US, ta]" << false << true;
    QTest::newRow("order and repeats as received")
        << list({"ta-IN", "en-US", "ta-IN"}) << false << "[ta-IN, en-US, ta-IN]" << true << false;
    QTest::newRow("empty list") << list({}) << false << "[]" << false << true;
    QTest::newRow("nothing") << std::optional<QStringList>() << false << "null" << false << true;
    // The list would allow Tamil, but the failed request wins: an error line, no change of
    // language and, unlike the unsupported rows, no dialog.
    QTest::newRow("request fails") << list({"ta-IN"}) << true << "Error occurred: getLanguages failed"
                                   << false << false;
}

void TestLanguagePage::tamilFollowsTheEngineAnswer()
{
    QFETCH(std::optional<QStringList>, languages);
    QFETCH(bool, fails);
    QFETCH(QString, line);
    QFETCH(bool, tamil);
    QFETCH(bool, dialog);
    Harness h;
    h.speech.languages = languages;
    if (fails)
        h.speech.failOperation = QStringLiteral("getLanguages");
    LanguagePage *page = openLanguage(h);
    Harness::tap(button(page, 1));
    QCOMPARE(h.speech.calls, QStringList{QStringLiteral("getLanguages")});
    QVERIFY(h.console.lines.isEmpty()); // nothing happens before the engine answers
    QCOMPARE(rgba(page->buttonColors()), initialColours);
    h.speech.answerAll();
    Harness::settle();

    QCOMPARE(h.console.lines, QStringList{line});
    QCOMPARE(h.preferences.ttsLocale, tamil ? QStringLiteral("ta-IN") : QStringLiteral("en-US"));
    QCOMPARE(h.preferences.contentLanguage, tamil ? QStringLiteral("tamil") : QStringLiteral("english"));
    // Choosing Tamil turns only index 1 red. In the other rows nothing is marked, not even
    // English, though the preferences hold the English pair.
    const QList<QRgb> colours = tamil ? QList<QRgb>{blueAccent, red, yellowAccent} : initialColours;
    QCOMPARE(rgba(page->buttonColors()), colours);
    QCOMPARE(button(page, 1)->background().rgba(), colours[1]);
    AlertDialog *alert = h.navigator().openAlert();
    QCOMPARE(alert != nullptr, dialog);
    if (alert) {
        QCOMPARE(alert->titleText(), QStringLiteral("Language Not Supported"));
        QCOMPARE(alert->contentText(),
                 QStringLiteral("Sorry, Voice is not supported for Tamil language in your device"));
        QCOMPARE(alert->button()->text(), QStringLiteral("This box closes in 5 seconds"));
        QVERIFY(alert->isVisible());
    }
    // An open dialog is reported by openAlert and not by top, so the page is expected on top in
    // every row.
    QCOMPARE(h.top(), page);
}

void TestLanguagePage::englishAfterTamilSwapsTheMarking()
{
    Harness h;
    h.speech.autoAnswer = true;
    LanguagePage *page = openLanguage(h);
    Harness::tap(button(page, 1));
    Harness::settle();
    QCOMPARE(rgba(page->buttonColors()), (QList<QRgb>{blueAccent, red, yellowAccent}));
    // No settle is needed after this tap, since English takes effect at once, while the Tamil tap
    // above had to wait for an answer.
    Harness::tap(button(page, 0));
    QCOMPARE(rgba(page->buttonColors()), (QList<QRgb>{red, greenAccent, yellowAccent}));
    QCOMPARE(h.preferences.ttsLocale, QStringLiteral("en-US"));
    QCOMPARE(h.preferences.contentLanguage, QStringLiteral("english"));
}

// how the dialog is closed ("" = left alone) and when -> it closes then; the screen stays
void TestLanguagePage::dialogClosesThreeWaysAndItsTimerNeverClosesTheScreen_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("closeAtMs");
    QTest::newRow("its button after 2 s") << QStringLiteral("button") << 2000;
    QTest::newRow("a tap outside after 2 s") << QStringLiteral("outside") << 2000;
    QTest::newRow("a tap outside at once") << QStringLiteral("outside") << 0;
    QTest::newRow("left alone") << QString() << 5000;
}

void TestLanguagePage::dialogClosesThreeWaysAndItsTimerNeverClosesTheScreen()
{
    QFETCH(QString, way);
    QFETCH(int, closeAtMs);
    Harness h;
    // Without ta-IN in the list, the Tamil tap below opens the dialog this test is about.
    h.speech.languages = QStringList{QStringLiteral("en-US")};
    LanguagePage *page = openLanguage(h);
    Harness::tap(button(page, 1));
    h.speech.answerAll();
    // QPointer becomes null when the dialog is deleted, which lets the checks below tell a closed
    // dialog from a destroyed one.
    QPointer<AlertDialog> alert = h.navigator().openAlert();
    QVERIFY(alert);
    // Drops the getLanguages call that led here, so the list being empty at the end shows that
    // closing the dialog set off no new request.
    h.speech.calls.clear();

    if (way.isEmpty()) {
        // Checks both sides of the limit: still open at 4999 ms, closed at 5000 ms.
        h.advance(4999ms);
        QVERIFY(alert && alert->isOpen());
        h.advance(1ms);
    } else {
        h.advance(std::chrono::milliseconds(closeAtMs));
        if (way == QStringLiteral("button"))
            Harness::tap(alert->button());
        else
            Harness::tap(alert, {3, 3}); // the dimmed area, over the screen's title bar
    }
    // The navigator must forget the dialog at once, but the object may be deleted later from the
    // event loop, hence the retrying check that follows.
    QVERIFY(!h.navigator().openAlert());
    QTRY_VERIFY(alert.isNull());

    // Brings the total since opening to 6 s in each row: closed at 2000, it advances 4000 more;
    // left alone until 5000, it advances 1000. A timer that outlived its dialog would fire in this
    // stretch and might pop the page.
    h.advance(std::chrono::milliseconds(6000 - closeAtMs)); // past the dialog's timer
    QCOMPARE(h.top(), page);
    QCOMPARE(h.navigator().depth(), 3);
    // Closing the dialog activated nothing underneath.
    QVERIFY(h.speech.calls.isEmpty());
    QCOMPARE(h.preferences.ttsLocale, QStringLiteral("en-US"));
    QCOMPARE(rgba(page->buttonColors()), initialColours);
}

void TestLanguagePage::eachDialogKeepsItsOwnTimer()
{
    Harness h;
    // An empty list is an answer without Tamil, so each of the two requests ends in its own dialog
    // and its own [] line.
    h.speech.languages = QStringList{};
    LanguagePage *page = openLanguage(h);
    Harness::tap(button(page, 1));
    Harness::tap(button(page, 1)); // a second request before the first answer
    QCOMPARE(h.speech.pendingCount(), 2);
    // Releases one of the two pending answers; the other is held for 2 s so that the two dialogs'
    // timers are offset.
    h.speech.answer();
    Harness::settle();
    QPointer<AlertDialog> first = h.navigator().openAlert();
    h.advance(2s);
    h.speech.answer();
    Harness::settle();
    QPointer<AlertDialog> second = h.navigator().openAlert();
    QVERIFY(first && second && first != second);
    h.advance(3s); // 5 s after the first opened
    // The first dialog may be already deleted or only closed by now, and both are accepted. The
    // second opened at 2 s, so it has 2 s left here and closes at 7 s.
    QVERIFY(!first || !first->isOpen());
    QVERIFY(second->isOpen());
    h.advance(2s);
    QVERIFY(!second || !second->isOpen());
    QCOMPARE(h.top(), page);
    QCOMPARE(h.console.lines, (QStringList{"[]", "[]"}));
}

// engine answer, and whether the screen is already deleted (or only popped) when it arrives
void TestLanguagePage::answerAfterTheScreenClosedSetsValuesButShowsNothing_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("tamil");
    QTest::newRow("ta-IN, screen popped") << QStringList{"ta-IN"} << false << true;
    QTest::newRow("ta-IN, screen deleted") << QStringList{"ta-IN"} << true << true;
    QTest::newRow("no ta-IN, screen popped") << QStringList{"en-US"} << false << false;
    QTest::newRow("no ta-IN, screen deleted") << QStringList{"en-US"} << true << false;
}

void TestLanguagePage::answerAfterTheScreenClosedSetsValuesButShowsNothing()
{
    QFETCH(QStringList, languages);
    QFETCH(bool, deleted);
    QFETCH(bool, tamil);
    Harness h;
    h.speech.languages = languages;
    // The page goes away during the test, so a QPointer is used to see whether it still exists.
    QPointer<LanguagePage> page = openLanguage(h);
    Harness::tap(button(page, 1));
    Harness::tap(button(page, 2)); // "Back to Home Screen" before the engine answers
    auto *settings = h.topAs<SettingsScreen>();
    QVERIFY(settings);
    // QTRY_VERIFY runs the event loop until the popped page is deleted. The other rows skip it, so
    // the answer is released straight after the pop.
    if (deleted)
        QTRY_VERIFY(page.isNull());
    h.speech.answerAll();
    Harness::settle();
    // Rebuilds the expected console line from the row: a list holding only ta-IN gives [ta-IN].
    // The answer is logged even with the page gone.
    QCOMPARE(h.console.lines, QStringList{QLatin1Char('[') + languages.join(", ") + QLatin1Char(']')});
    QCOMPARE(h.preferences.ttsLocale, tamil ? QStringLiteral("ta-IN") : QStringLiteral("en-US"));
    QCOMPARE(h.preferences.contentLanguage, tamil ? QStringLiteral("tamil") : QStringLiteral("english"));
    QVERIFY(!h.navigator().openAlert());
    QCOMPARE(h.top(), settings);
    // A page that was only popped may still exist, and it must not have been repainted by the late
    // answer.
    if (page)
        QCOMPARE(rgba(page->buttonColors()), initialColours);
}

void TestLanguagePage::noEngineOnTheMachineTellsTheUser()
{
    Harness h;
    // With no engine the error comes straight from the tap, without an answer to release. Unlike a
    // failed getLanguages request, this case does open the dialog.
    h.speech.unavailable = true;
    LanguagePage *page = openLanguage(h);
    Harness::tap(button(page, 1));
    QCOMPARE(h.console.lines, QStringList{QStringLiteral("Error occurred: no text-to-speech engine")});
    QVERIFY(h.navigator().openAlert());
    QCOMPARE(h.preferences.ttsLocale, QStringLiteral("en-US"));
    h.advance(5s);
    QVERIFY(!h.navigator().openAlert());
    Harness::tap(button(page, 0)); // English still works
    QCOMPARE(h.preferences.ttsLocale, QStringLiteral("en-US"));
    // The locale was en-US before the tap as well, so the red button is what shows that the tap
    // was taken.
    QCOMPARE(page->buttonColors()[0].rgba(), red);
}

void TestLanguagePage::backReturnsToSettings()
{
    Harness h;
    h.start();
    h.advance(6s); // "Settings" lit on the home menu
    Harness::tap(body(h.top()), {5, 5});
    auto *settings = h.topAs<SettingsScreen>();
    QVERIFY(settings);
    // Opens the page through its real button on the settings screen, not by route name as
    // openLanguage does.
    Harness::tap(settings->findChild<ScanButton *>(QStringLiteral("settingsButton5")));
    QPointer<LanguagePage> page = h.topAs<LanguagePage>();
    QVERIFY(page);
    int ticks = 0;
    // The lambda counts scan steps by reference, and the connection ends when the page is
    // destroyed. Two steps fit in the 4 s before leaving, so a count still at 2 after 10 s more
    // shows that the scan stopped with the pop.
    connect(page, &Screen::scanTicked, [&] { ++ticks; });
    h.advance(4s); // "Back to Home Screen" lit
    Harness::tap(page->titleBar()); // the title bar is part of the switch here
    QCOMPARE(h.top(), settings);
    QCOMPARE(h.navigator().depth(), 2);
    h.advance(10s);
    QCOMPARE(ticks, 2); // no tick after leaving
    QTRY_VERIFY(page.isNull());
    // Checked only after the page is really gone, because the handle lives until the page is
    // deleted, not until it is popped.
    QCOMPARE(h.speech.handlesAlive, 0); // the engine handle went with its screen
}

void TestLanguagePage::reopeningShowsNoMarkingWhileTamilIsKept()
{
    Harness h;
    h.speech.autoAnswer = true;
    LanguagePage *page = openLanguage(h);
    Harness::tap(button(page, 1));
    Harness::settle();
    QCOMPARE(h.preferences.ttsLocale, QStringLiteral("ta-IN"));
    // Leaves through the third button, so the push that follows builds a second page. The red
    // marking belongs to a page while the choice lives in the preferences, so the new page starts
    // unmarked although Tamil is still set.
    Harness::tap(button(page, 2));
    h.navigator().pushNamed(QStringLiteral("language_page"));
    auto *again = h.topAs<LanguagePage>();
    QVERIFY(again && again != page);
    QCOMPARE(rgba(again->buttonColors()), initialColours);
    QCOMPARE(button(again, 0)->background().rgba(), blueAccent);
    QCOMPARE(button(again, 1)->background().rgba(), greenAccent);
    QCOMPARE(again->highlightedIndex(), 0);
    QCOMPARE(h.preferences.ttsLocale, QStringLiteral("ta-IN"));
    QCOMPARE(h.preferences.contentLanguage, QStringLiteral("tamil"));
}

// Supplies the program's entry point for this class. The moc include after it is needed because a
// class with Q_OBJECT is declared in a source file, not in a header.
ORVANEL_TEST_MAIN(TestLanguagePage)
#include "tst_languagepage.moc"
