/*
 * Checks the spoken cues that name scan positions as they light: which words are said, when a cue
 * is cut short and when the voice stays silent. Each test builds a CueBoard, puts the fake voice
 * into the context before the app starts or a board opens, then moves the harness clock by hand.
 * The voice stamps its events with that clock, and the tests compare its logs with the expected
 * words.
 */
#include "fakecuevoice.h"
#include "harness.h"
#include "setupfile.h"
#include "setupwindow.h"
#include "symbolboardfixture.h"
#include "testmain.h"

#include <QKeyEvent>
#include <QObject>
#include <QTemporaryDir>

using namespace orvanel;
using namespace orvanel::test;

namespace {

// The app with a cue voice; the app goes before the voice it speaks through.
struct CueBoard
{
    explicit CueBoard(bool on = true) { s.h.setup.cues.enabled = on; }
    // Members are destroyed in reverse order, so voice would go before s and the app inside it.
    // Resetting the app first means it is gone while the voice still exists.
    ~CueBoard() { s.h.app.reset(); }
    SymbolBoard s;
    FakeCueVoice voice{s.h.clock};
    Harness &h = s.h;

    void start()
    {
        h.context.cues = &voice;
        h.start();
    }
    void key(QEvent::Type type, int code = Qt::Key_Space) const
    {
        QKeyEvent event(type, code, Qt::NoModifier);
        QApplication::sendEvent(h.app.get(), &event);
        Harness::settle();
    }
    void press() const
    {
        key(QEvent::KeyPress);
        key(QEvent::KeyRelease);
    }
};

} // namespace

class TestCues : public QObject
{
    Q_OBJECT
private slots:
    void homeMenuIsNamedTickByTick();
    void offByDefault();
    void pressCutsTheCueBeforeTheWords();
    void rowsAreNamedByTheirCards();
    void setupWindowAndHeldSwitchSilenceTheScan();
    void tamilCuesAndAFailingVoiceShowNoBox();
};

void TestCues::homeMenuIsNamedTickByTick()
{
    CueBoard b;
    // Shorter than the 2 s scan step, so each cue ends by itself before the next. Eight seconds
    // give four ticks: three buttons, then the first again.
    b.voice.cueLength = 800ms;
    b.start();
    b.h.advance(8s);
    QCOMPARE(b.voice.said,
             (QStringList{"Picture Communication", "Xylophone", "Settings", "Picture Communication"}));
    QCOMPARE(b.voice.saidWith.first().rate, 0.75);
    QCOMPARE(b.voice.saidWith.first().volume, 0.5);
    // Into the settings menu: the new screen is named from its first tick.
    b.h.navigator().pushNamed(QStringLiteral("settings_screen"));
    b.h.advance(4s);
    // Home goes on scanning underneath, yet mid(4) holds just the two settings cues: a covered
    // screen is not named.
    QCOMPARE(b.voice.said.mid(4), (QStringList{"2 seconds", "4 seconds"}));
    // A menu that opens with a position lit names it at once; so does a screen uncovered.
    b.h.navigator().pushNamed(QStringLiteral("language_page"));
    QCOMPARE(b.voice.said.last(), QStringLiteral("English"));
    b.h.navigator().popTop();
    QCOMPARE(b.voice.said.last(), QStringLiteral("4 seconds"));
}

void TestCues::offByDefault()
{
    CueBoard b(false);
    b.start();
    b.h.advance(10s);
    b.press();
    b.h.advance(4s);
    // The voice was in the context all the same, so it is the setup flag that keeps it silent,
    // through ticks and a switch press alike.
    QVERIFY(b.voice.events.isEmpty());
    QVERIFY(b.voice.configured.isEmpty());
}

// The symbol's words are asked for only once its cue has stopped.
void TestCues::pressCutsTheCueBeforeTheWords()
{
    CueBoard b;
    // Longer than the scan step, so the cue for "w1", begun at 2 s, is still running when the
    // switch is pressed.
    b.voice.cueLength = 5000ms;
    b.h.context.cues = &b.voice;
    b.s.open(QStringLiteral("Food"));
    b.h.advance(2s);
    QCOMPARE(b.voice.said.last(), QStringLiteral("w1"));
    QVERIFY(b.voice.isSpeaking());
    b.press();
    QVERIFY(!b.h.speech.calls.isEmpty());
    QCOMPARE(b.voice.events.last(), QStringLiteral("2000 cut w1"));
    b.h.speech.answerAll();
    b.h.advance(2s);
    QVERIFY(b.h.speech.calls.contains(QStringLiteral("speak w1")));
    QCOMPARE(b.voice.said.last(), QStringLiteral("w2"));
}

void TestCues::rowsAreNamedByTheirCards()
{
    CueBoard b;
    b.h.preferences.iconsPerPage = 16;
    b.h.setup.timing.pattern = ScanPattern::Rows;
    b.h.context.cues = &b.voice;
    b.s.open(QStringLiteral("Big"));
    // Sixteen cards make four rows of four, and 8 s at 2 s a step light each row once. The fifth
    // tick, below, reaches the page controls.
    b.h.advance(8s);
    QCOMPARE(b.voice.said, (QStringList{"Row 1: w1, w2, w3, w4", "Row 2: w5, w6, w7, w8",
                                        "Row 3: w9, w10, w11, w12", "Row 4: w13, w14, w15, w16"}));
    b.h.advance(2s);
    // Into the navigation row: its controls one by one; the row itself is not named again.
    b.press();
    b.h.advance(4s);
    QCOMPARE(b.voice.said.mid(4),
             (QStringList{"Page controls: Next page, Previous page, Home", "Next page", "Previous page"}));
}

void TestCues::setupWindowAndHeldSwitchSilenceTheScan()
{
    CueBoard b;
    b.voice.cueLength = 5000ms;
    QTemporaryDir dir;
    SetupFile file(dir.filePath(QStringLiteral("orvanel.ini")), b.h.console);
    b.h.context.setupFile = &file;
    b.h.setup.timing.acceptanceTime = 500ms;
    b.start();
    b.h.advance(2s);
    SetupWindow *window = b.h.app->openSetup();
    QVERIFY(window);
    QCOMPARE(b.voice.events,
             (QStringList{"2000 say Picture Communication", "2000 cut Picture Communication"}));
    b.h.advance(10s);
    QCOMPARE(b.voice.said.size(), 1);
    window->reject();
    Harness::settle();
    // Held toward its hold time, the switch keeps the highlight, and no cue comes.
    b.h.advance(2s);
    QCOMPARE(b.voice.said.size(), 2);
    b.key(QEvent::KeyPress);
    // Still short of the 500 ms acceptance time. With the next 3 s the key is down for 3.4 s,
    // longer than a scan step, and no third cue comes.
    b.h.advance(400ms);
    b.h.advance(3s);
    QCOMPARE(b.voice.said.size(), 2);
    b.key(QEvent::KeyRelease);
}

void TestCues::tamilCuesAndAFailingVoiceShowNoBox()
{
    CueBoard b;
    b.voice.error = QStringLiteral("no voice for ta-IN");
    b.h.preferences.contentLanguage = QStringLiteral("tamil");
    b.start();
    b.h.advance(6s);
    // All three ticks ask the voice to speak although it fails each time; the console gets the
    // error once and no alert opens.
    QCOMPARE(b.voice.said.size(), 3);
    QCOMPARE(b.voice.saidWith.last().localeTag, QStringLiteral("ta-IN"));
    QVERIFY(!b.h.navigator().openAlert());
    QCOMPARE(b.h.console.linesStartingWith(QStringLiteral("Error speaking a cue: ")),
             QStringList{"Error speaking a cue: no voice for ta-IN"});
}

ORVANEL_TEST_MAIN(TestCues)
#include "tst_cues.moc"
