#include "sapispeechengine.h"
#include "testmain.h"

#include <windows.h>

#include <QElapsedTimer>
#include <QRegularExpression>

using namespace orvanel;

// The SAPI engine: its pure mappings, and the machine's own SAPI (under Wine: one voice with no
// language, and E_NOTIMPL for rate, volume and speaking). Whatever SAPI answers, every call
// returns at once with an answer, and a failure is one readable error. Nothing is spoken aloud.
class TestSapiSpeechEngine : public QObject
{
    Q_OBJECT
private slots:
    void languageTags_data();
    void languageTags();
    void rateAndVolumeFollowTheAppScale();
    void errorTextNamesWhatFailedAndTheCode();
    void everyCallAnswersWithTheMachinesSapi();
    void cueCallsAnswerWithTheMachinesSapi();
};

// a token's Language attribute -> the tags
void TestSapiSpeechEngine::languageTags_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QStringList>("tags");

    QTest::newRow("English (US)") << "409" << QStringList{"en-US"};
    QTest::newRow("Tamil (India)") << "449" << QStringList{"ta-IN"};
    QTest::newRow("leading zero, upper case") << "0C09" << QStringList{"en-AU"};
    QTest::newRow("several") << "409;809" << QStringList{"en-US", "en-GB"};
    QTest::newRow("spaces and empty parts") << " 409 ;; 449" << QStringList{"en-US", "ta-IN"};
    QTest::newRow("garbage kept out") << "zz;449;-1" << QStringList{"ta-IN"};
    QTest::newRow("none") << "" << QStringList();
    QTest::newRow("zero") << "0" << QStringList();
}

void TestSapiSpeechEngine::languageTags()
{
    QFETCH(QString, attribute);
    QFETCH(QStringList, tags);
    QCOMPARE(SapiSpeechEngine::languageTags(attribute), tags);
}

void TestSapiSpeechEngine::rateAndVolumeFollowTheAppScale()
{
    // 0.5 is the voice's own normal pace, as on Linux; the ends are SAPI's ends.
    const QList<std::pair<double, long>> rates{{0.5, 0},  {0.0, -10},  {1.0, 10},
                                               {0.75, 5}, {-3.0, -10}, {7.0, 10}};
    for (const auto &[rate, sapi] : rates)
        QCOMPARE(SapiSpeechEngine::sapiRate(rate), sapi);
    const QList<std::pair<double, unsigned short>> volumes{
        {1.0, 100}, {0.0, 0}, {0.5, 50}, {2.0, 100}, {-1.0, 0}};
    for (const auto &[volume, sapi] : volumes)
        QCOMPARE(SapiSpeechEngine::sapiVolume(volume), sapi);
}

void TestSapiSpeechEngine::errorTextNamesWhatFailedAndTheCode()
{
    const QString known = SapiSpeechEngine::errorText("Windows speech could not speak", E_NOTIMPL);
    QVERIFY2(known.startsWith("Windows speech could not speak: ") && known.endsWith(" (0x80004001)"),
             qPrintable(known));
    QVERIFY(!known.contains('\n') && !known.contains('\r'));
    // A code the system has no words for still says what failed.
    const QString unknown = SapiSpeechEngine::errorText("Windows speech could not speak", 0x8004ffff);
    QVERIFY2(unknown.startsWith("Windows speech could not speak") && unknown.contains("0x8004ffff"),
             qPrintable(unknown));
}

void TestSapiSpeechEngine::everyCallAnswersWithTheMachinesSapi()
{
    SapiSpeechEngine engine;
    const auto wellFormed = [](const SpeechAnswer &answer) {
        return !answer.failed || (!answer.error.isEmpty() && !answer.error.contains('\n'));
    };

    const SpeechAnswer languages = engine.languages();
    QVERIFY(wellFormed(languages));
    if (languages.languages) {
        const QRegularExpression tag("^[a-z]{2,3}(-[A-Za-z0-9]+)+$");
        QVERIFY(!languages.languages->isEmpty());
        for (const QString &t : *languages.languages)
            QVERIFY2(tag.match(t).hasMatch(), qPrintable(t));
    }
    qInfo() << "voices' languages:" << languages.languages.value_or(QStringList{"(none)"})
            << "voice:" << engine.voiceName().text;

    // A language no voice speaks is left to the caller's check of the list: it fails only when
    // the list itself does (no SAPI at all), and then with the same reason.
    const SpeechAnswer unknown = engine.setLanguage("xx-XX");
    QCOMPARE(unknown.failed, languages.failed);
    QCOMPARE(unknown.error, languages.error);
    // Repeated, as the app does per request: each call answers for itself, none hangs or spins.
    for (int i = 0; i < 20; ++i) {
        for (const SpeechAnswer &answer :
             {engine.setLanguage("en-US"), engine.setRate(0.5), engine.setVolume(1.0)})
            QVERIFY2(wellFormed(answer), qPrintable(answer.error));
    }
    const SpeechAnswer blank = engine.speak("  ");
    QVERIFY(blank.failed);
    QVERIFY(!blank.error.isEmpty());
}

void TestSapiSpeechEngine::cueCallsAnswerWithTheMachinesSapi()
{
    SapiSpeechEngine engine;
    const auto wellFormed = [](const SpeechAnswer &answer) {
        return !answer.failed || (!answer.error.isEmpty() && !answer.error.contains('\n'));
    };
    // The audio outputs: the default first, then SAPI's output tokens, each "id<TAB>name".
    const SpeechAnswer outputs = engine.outputs();
    QVERIFY2(wellFormed(outputs), qPrintable(outputs.error));
    if (!outputs.failed) {
        QVERIFY(outputs.languages && !outputs.languages->isEmpty());
        QCOMPARE(outputs.languages->first(), QStringLiteral("\tDefault output"));
        for (const QString &entry : outputs.languages->mid(1)) {
            const QStringList parts = entry.split(u'\t');
            QCOMPARE(parts.size(), 2);
            QVERIFY2(!parts[0].isEmpty() && !parts[1].isEmpty(), qPrintable(entry));
            // The cue voice sent to each listed output in turn.
            const SpeechAnswer set = engine.setOutput(parts[0]);
            QVERIFY2(!set.failed, qPrintable(set.error));
        }
        qInfo() << "audio outputs:" << *outputs.languages;
        // Back to the default output: Wine 8 answers "not implemented" here, as for speaking.
        const SpeechAnswer back = engine.setOutput({});
        QVERIFY2(wellFormed(back), qPrintable(back.error));
        qInfo() << "back to the default output:" << (back.failed ? back.error : QStringLiteral("done"));
        const SpeechAnswer gone = engine.setOutput(QStringLiteral("HKEY_LOCAL_MACHINE\\No\\Such\\Output"));
        QVERIFY(gone.failed);
        QVERIFY(gone.error.contains(QStringLiteral("not there")));
    }

    const SpeechAnswer voices = engine.voices(QStringLiteral("en-US"));
    QVERIFY2(wellFormed(voices), qPrintable(voices.error));
    QVERIFY(engine.setVoice(QStringLiteral("No Such Voice")).failed);

    // A cue spoken to its end returns when SAPI says it ended (or at once with SAPI's error, as
    // under Wine); one cut at once returns at once, never waiting for its end.
    const SpeechAnswer spoken = engine.speakToEnd(QStringLiteral("Home"), [] { return false; });
    QVERIFY2(wellFormed(spoken), qPrintable(spoken.error));
    qInfo() << "a cue spoken to its end:" << (spoken.failed ? spoken.error : QStringLiteral("ended"));
    QElapsedTimer took;
    took.start();
    const SpeechAnswer cut = engine.speakToEnd(QStringLiteral("Picture Communication"), [] { return true; });
    QVERIFY2(wellFormed(cut), qPrintable(cut.error));
    QVERIFY2(took.elapsed() < 5000, "a cut cue was waited for");
}

ORVANEL_TEST_MAIN(TestSapiSpeechEngine)
#include "tst_sapispeechengine.moc"
