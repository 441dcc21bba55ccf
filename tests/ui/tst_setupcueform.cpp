/*
 * Checks the set-up controls for spoken cues, first inside the whole set-up window and then on the
 * form alone with a fake voice. Options go in through setSetup(), setOptions() or the constructor
 * and are read back from the controls, so a value lost on the way shows as a difference. The
 * fake's lists, error and cue length are filled in before setVoice() hands it to the form, and a
 * manual clock decides when time passes.
 */
#include "fakecuevoice.h"
#include "manualclock.h"
#include "recordingconsole.h"
#include "setupcueform.h"
#include "setupfile.h"
#include "setupwindow.h"
#include "testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

using namespace orvanel;
using namespace orvanel::test;
using namespace std::chrono_literals;

class TestSetupCueForm : public QObject
{
    Q_OBJECT
private slots:
    void showsAndKeepsTheOptions();
    void listsTheVoicesAndOutputs();
    void tryItSaysACueThenTheWord_data();
    void tryItSaysACueThenTheWord();
};

// The set-up window shows the cues as kept and gives back what its controls show.
void TestSetupCueForm::showsAndKeepsTheOptions()
{
    // Declared before the window that is given them, so they are destroyed after it.
    ManualClock clock;
    RecordingConsole console;
    QTemporaryDir dir;
    SetupFile file(dir.filePath(QStringLiteral("orvanel.ini")), console);
    Setup setup;
    setup.cues = {true, QStringLiteral("Valluvar"), 0.9, 0.35, QStringLiteral("usb-headset"), true};
    SetupWindow window(setup, file, clock);
    QCOMPARE(window.setup().cues, setup.cues);
    auto *form = window.cueForm();
    QVERIFY(form->findChild<QLabel *>(QStringLiteral("cuesNote"))
                ->text()
                .contains(QStringLiteral("screen reader")));
    form->findChild<QCheckBox *>(QStringLiteral("cuesEnabled"))->setChecked(false);
    // The box counts in percent while the option is a fraction: 60 is read back as 0.6.
    form->findChild<QSpinBox *>(QStringLiteral("cueVolume"))->setValue(60);
    // Copied from the first options, so the comparison also proves that switching cues off leaves
    // the voice, output and other values alone.
    CueOptions changed = setup.cues;
    changed.enabled = false;
    changed.volume = 0.6;
    QCOMPARE(window.setup().cues, changed);
    // Off: its options wait, greyed, with their values.
    QVERIFY(!form->findChild<QComboBox *>(QStringLiteral("cueVoice"))->isEnabled());
    window.setSetup(Setup{});
    QCOMPARE(window.setup().cues, CueOptions{});
}

void TestSetupCueForm::listsTheVoicesAndOutputs()
{
    ManualClock clock;
    FakeCueVoice voice(clock);
    voice.voiceNames = QStringList{QStringLiteral("Alpha"), QStringLiteral("Valluvar")};
    voice.outputList = {{QStringLiteral("hp"), QStringLiteral("Headphones")}};
    SetupCueForm form;
    CueOptions options;
    options.voice = QStringLiteral("Valluvar");
    options.output = QStringLiteral("gone-card");
    // The options arrive before any list does. The form has to hold the wanted voice and select it
    // once the names are known.
    form.setOptions(options);
    form.setVoice(&voice, {}, QStringLiteral("ta-IN"));
    clock.advance(10ms);
    QCOMPARE(voice.askedVoicesFor, QStringList{QStringLiteral("ta-IN")});
    auto *voices = form.findChild<QComboBox *>(QStringLiteral("cueVoice"));
    // The two voices come after a leading entry that carries no voice name.
    QCOMPARE(voices->count(), 3);
    QCOMPARE(voices->itemData(0).toString(), QString());
    QCOMPARE(voices->currentText(), QStringLiteral("Valluvar"));
    auto *outputs = form.findChild<QComboBox *>(QStringLiteral("cueOutput"));
    QCOMPARE(outputs->itemText(1), QStringLiteral("Headphones"));
    // A choice the computer no longer has is kept, and said to be missing.
    QVERIFY(outputs->currentText().contains(QStringLiteral("not found")));
    // The form gives back the bare identifier, not the text with the notice, so saving while the
    // device is unplugged does not lose the choice.
    QCOMPARE(form.options().output, QStringLiteral("gone-card"));
}

void TestSetupCueForm::tryItSaysACueThenTheWord_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("status");
    // Both rows go through the same checks, so a cue that fails must still be followed by the
    // word, after the same 700 ms.
    QTest::newRow("spoken") << QString() << "Cue said";
    QTest::newRow("failed") << "no engine"
                            << "The cue could not be said: no engine";
}

void TestSetupCueForm::tryItSaysACueThenTheWord()
{
    QFETCH(QString, error);
    QFETCH(QString, status);
    ManualClock clock;
    FakeCueVoice voice(clock);
    voice.error = error;
    voice.cueLength = 700ms;
    int words = 0;
    SetupCueForm form;
    form.setVoice(
        &voice, [&words] { ++words; }, QStringLiteral("en-US"));
    // Tried as the part shows it, before it is saved.
    form.findChild<QDoubleSpinBox *>(QStringLiteral("cueRate"))->setValue(0.95);
    // The cue is asked for during the click itself: the clock has not moved when the next line
    // looks at it.
    form.findChild<QPushButton *>(QStringLiteral("tryCue"))->click();
    QCOMPARE(voice.said, QStringList{QStringLiteral("Picture Communication")});
    QCOMPARE(voice.saidWith.last().rate, 0.95);
    QCOMPARE(voice.saidWith.last().localeTag, QStringLiteral("en-US"));
    // 699 ms and then 1 ms show that the word waits for the full cue length and follows at once.
    clock.advance(699ms);
    QCOMPARE(words, 0);
    clock.advance(1ms);
    QCOMPARE(words, 1);
    QVERIFY(form.findChild<QLabel *>(QStringLiteral("cueTryStatus"))->text().startsWith(status));
}

ORVANEL_TEST_MAIN(TestSetupCueForm)
#include "tst_setupcueform.moc"
