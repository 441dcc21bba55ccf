/*
 * Checks that SetupFile turns an INI file into a Setup and a Setup back into a file. For reading,
 * each table row writes its content into a fresh temporary folder, loads it once with a
 * RecordingConsole and compares both the values and the console lines. The rule behind most rows
 * is that a refused value costs one line and takes its default, while the rest of the file is
 * still read. The [cues] group has its own table, since a whole CueOptions is expected there. The
 * last two tests go through save(), which answers with an error text, empty on success.
 */
#include "recordingconsole.h"
#include "setupfile.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace orvanel;
using namespace std::chrono_literals;

// Lets a CueOptions travel through a table column in cues_data() and cues(). The macro specialises
// a Qt template, so it stands outside every namespace, with the type's name written in full.
Q_DECLARE_METATYPE(orvanel::CueOptions)

class TestSetupFile : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the private slots in the order declared and finds a test's table by the _data
    // suffix, so both names of a pair have to change together.
    void reading_data();
    void reading();
    void cues_data();
    void cues();
    void whatIsSavedReadsBackTheSame();
    void aFolderThatCannotBeWrittenKeepsTheOldFile();
};

namespace {
// reading() compares a row's content with this text to decide whether to check the remaining
// fields, so a key added here needs a check there as well. Where the default is known from the
// other rows, the value differs from it (period 3.5 against 2, symbols 9 against 4), so that a key
// passed over would show. "Columns" has a capital on purpose of the comparison below: it must
// still give ScanPattern::Columns.
const QByteArray valid = "[scan]\nperiod=3.5\nfirst_position_delay=1.2\nstep_scanning=true\n"
                         "pattern=Columns\nrow_rounds=4\nfirst_position_at_once=true\n"
                         "[switch]\nacceptance_time=0.3\nactivate_on=release\nignore_time=0.75\n"
                         "[start]\nlanguage=tamil\nsymbols_per_page=9\n"
                         "[vocabulary]\nenglish=Home words\ntamil=builtin\n"
                         "[message_bar]\nenabled=true\nspeak_each_symbol=false\nclear_after_speak=true\n"
                         "scan_position=last\n"
                         "[boards]\nfrequent_first=true\n";
}

// File content (or a special case) -> the scan period and hold time read, how many console
// lines, and a piece of the first line.
void TestSetupFile::reading_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<int>("acceptanceMs");
    QTest::addColumn<int>("lines");
    // Looked for inside the first console line, and not used when `lines` is 0.
    QTest::addColumn<QString>("line");

    QTest::newRow("no file: the standard set-up, silently") << QByteArray("<none>") << 2000 << 0 << 0 << "";
    QTest::newRow("empty") << QByteArray() << 2000 << 0 << 0 << "";
    QTest::newRow("every key") << valid << 3500 << 300 << 0 << "";
    // 3.46 s is 34.6 tenths, which rounds to 35 and gives 3500 ms. Rounding is no error, so no
    // line is expected.
    QTest::newRow("period rounded to 0.1 s") << QByteArray("[scan]\nperiod=3.46\n") << 3500 << 0 << 0 << "";
    // The hold time after the bad period must still arrive as 300 ms: one bad value does not cost
    // the others.
    QTest::newRow("period: a word") << QByteArray("[scan]\nperiod=fast\n[switch]\nacceptance_time=0.3\n") << 2000 << 300
                                    << 1 << "scan/period = \"fast\"";
    // A value out of range is refused, not moved to the nearest limit: that would give 500 ms here
    // and 10000 ms in the next row.
    QTest::newRow("period: too short") << QByteArray("[scan]\nperiod=0.2\n") << 2000 << 0 << 1 << "0.5 to 10.0";
    QTest::newRow("period: too long") << QByteArray("[scan]\nperiod=11\n") << 2000 << 0 << 1 << "scan/period = \"11\"";
    // Every ordered comparison with NaN is false, so a check that only asks "below the minimum or
    // above the maximum" would let it through.
    QTest::newRow("period: not a number") << QByteArray("[scan]\nperiod=nan\n") << 2000 << 0 << 1 << "\"nan\"";
    QTest::newRow("period: infinite") << QByteArray("[scan]\nperiod=inf\n") << 2000 << 0 << 1 << "\"inf\"";
    // Far beyond the range: refused before any conversion to whole milliseconds could overflow.
    QTest::newRow("period: 1e300") << QByteArray("[scan]\nperiod=1e300\n") << 2000 << 0 << 1 << "\"1e300\"";
    QTest::newRow("period: -1e300") << QByteArray("[scan]\nperiod=-1e300\n") << 2000 << 0 << 1 << "0.5 to 10.0";
    // A signed 64-bit number ends at about 9.22e18, so 1e19 does not fit even before seconds are
    // multiplied by 1000.
    QTest::newRow("hold: 1e19 (just past 64 bits)") << QByteArray("[switch]\nacceptance_time=1e19\n") << 2000 << 0 << 1
                                                     << "switch/acceptance_time";
    // Qt's INI format reads an unquoted comma as a list of strings. The console line must still
    // show the value as typed.
    QTest::newRow("period: a list") << QByteArray("[scan]\nperiod=1,5\n") << 2000 << 0 << 1 << "\"1,5\"";
    QTest::newRow("hold: negative") << QByteArray("[switch]\nacceptance_time=-1\n") << 2000 << 0 << 1
                                    << "switch/acceptance_time = \"-1\"";
    QTest::newRow("hold: over 2 s") << QByteArray("[switch]\nacceptance_time=2.5\n") << 2000 << 0 << 1 << "0.00 to 2.00";
    QTest::newRow("ignore: over 3 s") << QByteArray("[switch]\nignore_time=3.5\n") << 2000 << 0 << 1 << "switch/ignore_time";
    QTest::newRow("first delay: over 5 s") << QByteArray("[scan]\nfirst_position_delay=6\n") << 2000 << 0 << 1
                                           << "scan/first_position_delay";
    QTest::newRow("activate on: sideways") << QByteArray("[switch]\nactivate_on=sideways\n") << 2000 << 0 << 1
                                           << "press or release";
    QTest::newRow("step scanning: yes") << QByteArray("[scan]\nstep_scanning=yes\n") << 2000 << 0 << 1 << "true or false";
    QTest::newRow("pattern: diagonal")
        << QByteArray("[scan]\npattern=diagonal\n") << 2000 << 0 << 1 << "linear, rows or columns";
    QTest::newRow("row rounds: 0") << QByteArray("[scan]\nrow_rounds=0\n") << 2000 << 0 << 1 << "from 1 to 5";
    // Cutting 2.5 down would also give 2, the same as the default, so only the console line shows
    // that the value was refused.
    QTest::newRow("row rounds: 2.5") << QByteArray("[scan]\nrow_rounds=2.5\n") << 2000 << 0 << 1 << "using 2";
    QTest::newRow("at once: sometimes")
        << QByteArray("[scan]\nfirst_position_at_once=sometimes\n") << 2000 << 0 << 1 << "true or false";
    QTest::newRow("frequent first: often") << QByteArray("[boards]\nfrequent_first=often\n") << 2000 << 0 << 1
                                           << "boards/frequent_first";
    QTest::newRow("language: french") << QByteArray("[start]\nlanguage=french\n") << 2000 << 0 << 1 << "english or tamil";
    QTest::newRow("vocabulary: a path") << QByteArray("[vocabulary]\nenglish=../elsewhere\n") << 2000 << 0 << 1
                                        << "builtin or a vocabulary's name";
    QTest::newRow("symbols per page: 5") << QByteArray("[start]\nsymbols_per_page=5\n") << 2000 << 0 << 1 << "4, 9 or 16";
    // The first line is about other/x although scan/speed comes earlier in the file, so the
    // expected order is that of the key names, not of the file. The known key between them,
    // period=4, is read as usual.
    QTest::newRow("unknown keys, one line each") << QByteArray("[scan]\nperiod=4\nspeed=9\n[other]\nx=1\n") << 4000 << 0
                                                 << 2 << "unknown key other/x = \"1\"";
    QTest::newRow("a value without a key") << QByteArray("=5\n[scan]\nperiod=4\n") << 4000 << 0 << 1
                                           << "a value without a key";
    // The length is given because the bytes contain zeros: without it the array would end at the
    // first one, after 8 of the 18 bytes.
    QTest::newRow("binary garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18) << 2000 << 0 << 1
                                    << "not a text file";
    // 0xC3 opens a two-byte UTF-8 character and needs a second byte from 0x80 to 0xBF, which 0x28
    // is not. The whole file is then refused: period=3 is well formed, yet the default of 2000 ms
    // is expected.
    QTest::newRow("not UTF-8") << QByteArray("[scan]\nperiod=3\n\xc3\x28\n") << 2000 << 0 << 1 << "not a text file";
    QTest::newRow("message bar: on") << QByteArray("[message_bar]\nenabled=on\n") << 2000 << 0 << 1
                                     << "message_bar/enabled = \"on\" is not true or false";
    QTest::newRow("message bar: scanned in the middle")
        << QByteArray("[message_bar]\nscan_position=middle\n") << 2000 << 0 << 1 << "first or last";
    // One byte over the limit and otherwise plain text, so it is the size that has to be reported.
    QTest::newRow("huge") << QByteArray(SetupFile::maxSize + 1, 'a') << 2000 << 0 << 1 << "more than a set-up file can be";
    QTest::newRow("a folder in its place") << QByteArray("<folder>") << 2000 << 0 << 1 << "is a folder";
}

// Every row checks the period, the hold time and the number of lines. The row holding `valid` goes
// on to the other fields, and a row with complaints checks that a set of other fields kept their
// defaults.
void TestSetupFile::reading()
{
    QFETCH(QByteArray, content);
    QFETCH(int, periodMs);
    QFETCH(int, acceptanceMs);
    QFETCH(int, lines);
    QFETCH(QString, line);

    // What the file says wrong is told in our own lines only, never in Qt's warnings.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvanel/orvanel.ini"));
    QDir().mkpath(dir.filePath(QStringLiteral("orvanel")));
    if (content == "<folder>") {
        QVERIFY(QDir().mkpath(path));
    } else if (content != "<none>") {
        // The file object lives only in this block: its destructor flushes and closes the file
        // before load() reads it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    test::RecordingConsole console;
    const Setup setup = SetupFile(path, console).load();
    QCOMPARE(setup.timing.scanPeriod, std::chrono::milliseconds(periodMs));
    QCOMPARE(setup.timing.acceptanceTime, std::chrono::milliseconds(acceptanceMs));
    QCOMPARE(console.lines.size(), lines);
    // first() needs a list that is not empty. QCOMPARE leaves the test on a mismatch, so at this
    // point the list has exactly `lines` entries.
    if (lines > 0)
        QVERIFY2(console.lines.first().contains(line), qPrintable(console.lines.first()));
    if (content == valid) {
        QCOMPARE(setup.timing.firstPositionDelay, 1200ms);
        QVERIFY(setup.timing.stepScanning);
        QVERIFY(setup.timing.activateOnRelease);
        QCOMPARE(setup.timing.ignoreAfterActivation, 750ms);
        QCOMPARE(setup.language, QStringLiteral("tamil"));
        QCOMPARE(setup.iconsPerPage, 9);
        QCOMPARE(setup.englishVocabulary, QStringLiteral("Home words"));
        // The file says tamil=builtin, and the built-in vocabulary is held as an empty name.
        QVERIFY(setup.tamilVocabulary.isEmpty());
        QCOMPARE(setup.timing.pattern, ScanPattern::Columns);
        QCOMPARE(setup.timing.roundsInGroup, 4);
        QVERIFY(setup.timing.firstPositionAtOnce);
        // The inner parentheses keep the commas between the braces from splitting the macro's
        // arguments.
        QCOMPARE(setup.messageBar, (MessageBarOptions{true, false, true, false}));
        QVERIFY(setup.frequentWords);
    } else if (lines > 0) {
        // A bad value takes its default, and nothing else changes.
        QCOMPARE(setup.language, QStringLiteral("english"));
        // These defaults are fixed for all rows with complaints, so a new row that joins a bad
        // value with a good, non-default one for any of these fields would fail here. Only the
        // period and the hold time have columns of their own.
        QCOMPARE(setup.iconsPerPage, 4);
        QVERIFY(!setup.timing.stepScanning && !setup.timing.activateOnRelease && !setup.frequentWords);
        QCOMPARE(setup.timing.pattern, ScanPattern::Linear);
        QCOMPARE(setup.timing.roundsInGroup, 2);
        QVERIFY(!setup.timing.firstPositionAtOnce);
        QCOMPARE(setup.messageBar, MessageBarOptions{});
    }
}

// The [cues] group: what each value gives, and a bad one its default with one line.
void TestSetupFile::cues_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<CueOptions>("expected");
    // Empty means that no console line may appear; otherwise exactly one is expected, containing
    // this text.
    QTest::addColumn<QString>("line");

    CueOptions all;
    all.enabled = true;
    all.voice = QStringLiteral("Valluvar, soft");
    all.rate = 0.9;
    all.volume = 0.25;
    all.output = QStringLiteral("alsa_output.usb-headset");
    all.waitForCue = true;
    QTest::newRow("none: off") << QByteArray("[scan]\nperiod=2\n") << CueOptions{} << QString();
    // The quotes keep the voice one string. Unquoted, its comma would make a list of it, as in the
    // "period: a list" row.
    QTest::newRow("every key") << QByteArray("[cues]\nenabled=true\nvoice=\"Valluvar, soft\"\nrate=0.9\nvolume=0.25\n"
                                             "output=alsa_output.usb-headset\nwait_for_cue=true\n")
                               << all << QString();
    // Expected where one value besides `enabled` is bad: the cues are still switched on, and the
    // bad field has its default.
    CueOptions on;
    on.enabled = true;
    QTest::newRow("rate over 1") << QByteArray("[cues]\nenabled=true\nrate=1.5\n") << on << "cues/rate = \"1.5\"";
    // Not raised to the nearest limit, 0, but replaced by the default, 0.50.
    QTest::newRow("volume negative") << QByteArray("[cues]\nenabled=true\nvolume=-0.1\n") << on
                                     << "a number from 0 to 1; using 0.50";
    QTest::newRow("volume a word") << QByteArray("[cues]\nenabled=true\nvolume=loud\n") << on << "cues/volume";
    // The bad key is the one that turns cues on, so they stay off.
    QTest::newRow("enabled: yes") << QByteArray("[cues]\nenabled=yes\n") << CueOptions{} << "cues/enabled";
    QTest::newRow("wait: sometimes") << QByteArray("[cues]\nenabled=true\nwait_for_cue=sometimes\n") << on
                                     << "cues/wait_for_cue";
    QTest::newRow("voice too long") << QByteArray("[cues]\nenabled=true\nvoice=" + QByteArray(300, 'v') + "\n") << on
                                    << "a name of one line; using the standard voice";
}

// The options are compared as a whole, so a bad value that disturbed a neighbouring field would
// show too.
void TestSetupFile::cues()
{
    QFETCH(QByteArray, content);
    QFETCH(CueOptions, expected);
    QFETCH(QString, line);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvanel.ini"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    // `f` lives until the end of the test, so without this the content could still sit in its
    // buffer when load() reads the file.
    f.close();
    test::RecordingConsole console;
    QCOMPARE(SetupFile(path, console).load().cues, expected);
    QCOMPARE(console.lines.size(), line.isEmpty() ? 0 : 1);
    if (!line.isEmpty())
        QVERIFY2(console.lines.first().contains(line), qPrintable(console.lines.first()));
}

// Saves a set-up with many values changed, then the defaults over it. The second round shows that
// save() replaces what the file held: a value left out because it equals its default must not let
// the old one, such as tamil, come back.
void TestSetupFile::whatIsSavedReadsBackTheSame()
{
    QTemporaryDir dir;
    // The folder is made on the way.
    const QString path = dir.filePath(QStringLiteral("config/orvanel/orvanel.ini"));
    test::RecordingConsole console;
    SetupFile file(path, console);
    Setup setup;
    // A whole number of tenths of a second. 7250 ms would come back rounded, as 3.46 s does in the
    // reading table, and the comparison would fail.
    setup.timing.scanPeriod = 7300ms;
    setup.timing.firstPositionDelay = 2500ms;
    setup.timing.acceptanceTime = 1950ms;
    setup.timing.activateOnRelease = true;
    // Exactly the 3 s limit, as the 5 rounds below are the top of their range: the upper limits
    // themselves are valid.
    setup.timing.ignoreAfterActivation = 3000ms;
    setup.timing.stepScanning = true;
    setup.timing.pattern = ScanPattern::Rows;
    setup.timing.roundsInGroup = 5;
    setup.timing.firstPositionAtOnce = true;
    setup.language = QStringLiteral("tamil");
    setup.iconsPerPage = 16;
    setup.englishVocabulary = QStringLiteral("Sam school");
    setup.messageBar = {true, false, true, false};
    setup.frequentWords = true;
    // Names as engines give them, with the characters an INI file treats specially.
    setup.cues = {true, QStringLiteral("Tamil; \"soft\", \\ = male"), 0.35, 0.8, QStringLiteral("வெளியீடு #2"), true};
    QCOMPARE(file.save(setup), QString());
    QCOMPARE(file.load(), setup);
    QCOMPARE(file.save(Setup{}), QString());
    QCOMPARE(file.load(), Setup{});
    // Covers both loads: a value that save() writes but load() refuses would leave a line here.
    QVERIFY2(console.lines.isEmpty(), qPrintable(console.lines.join(QLatin1Char('\n'))));
    // Nothing left beside it.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("config/orvanel"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("orvanel.ini")});
}

// A save that cannot work must say so in its answer, and load() afterwards must give the standard
// set-up, not the 5000 ms that never reached the disk.
void TestSetupFile::aFolderThatCannotBeWrittenKeepsTheOldFile()
{
    QTemporaryDir dir;
    test::RecordingConsole console;
    // A file where the folder should be: no user, root included, can write there.
    QFile blocker(dir.filePath(QStringLiteral("orvanel")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    // Closing leaves an empty plain file named like the folder, so the path used below can be
    // neither created nor opened.
    blocker.close();
    SetupFile blocked(dir.filePath(QStringLiteral("orvanel/orvanel.ini")), console);
    Setup setup;
    setup.timing.scanPeriod = 5000ms;
    const QString error = blocked.save(setup);
    QVERIFY(error.contains(QStringLiteral("nothing was saved")));
    QCOMPARE(blocked.load(), Setup{});

}

// The class with Q_OBJECT is defined in this .cpp, so the code moc generates for it is included
// below, where the class is already known.
ORVANEL_TEST_MAIN(TestSetupFile)
#include "tst_setupfile.moc"
