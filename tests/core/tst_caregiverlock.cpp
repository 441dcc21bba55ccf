/*
 * Checks which PINs are allowed, how a PIN is hashed and matched, and how the set-up file keeps
 * the result. Two table-driven tests call caregiverlock directly: one hashes PINs and tries right
 * and wrong guesses, the other feeds stored texts to state() and matches() and expects the two to
 * agree. The last test goes through SetupFile, saving and loading real files in a temporary folder
 * while a RecordingConsole catches what is reported.
 */
#include "caregiverlock.h"
#include "recordingconsole.h"
#include "setupfile.h"
#include "testmain.h"

#include <QFile>
#include <QTemporaryDir>

using namespace orvanel;

// The PIN is kept only as a salted hash, read back as the set-up file's other keys are, and a
// value that is no hash of ours keeps the set-up locked without ever opening to a guess.
class TestCaregiverLock : public QObject
{
    Q_OBJECT
private slots:
    void pins_data();
    void pins();
    void storedValues_data();
    void storedValues();
    void theHashOnDisk();
};

void TestCaregiverLock::pins_data()
{
    QTest::addColumn<QString>("pin");
    QTest::addColumn<bool>("valid");
    QTest::newRow("four digits") << "0000" << true;
    QTest::newRow("eight digits") << "12345678" << true;
    QTest::newRow("three digits") << "123" << false;
    QTest::newRow("nine digits") << "123456789" << false;
    QTest::newRow("a letter") << "12a4" << false;
    // QChar::isDigit() accepts these four characters, so the row holds the rule to ASCII 0 to 9.
    QTest::newRow("other digits (Tamil)") << QStringLiteral("௧௨௩௪") << false;
    QTest::newRow("a space") << "12 34" << false;
}

void TestCaregiverLock::pins()
{
    QFETCH(QString, pin);
    QFETCH(bool, valid);
    QCOMPARE(caregiverlock::isValidPin(pin), valid);
    if (!valid)
        return;
    const QString stored = caregiverlock::hash(pin);
    QCOMPARE(caregiverlock::state(stored), caregiverlock::State::On);
    QVERIFY(caregiverlock::matches(stored, pin));
    // The wrong guess must differ from the row's PIN: "0000" is tried with "0001", "12345678" with
    // "0000".
    QVERIFY(!caregiverlock::matches(stored, pin == "0000" ? "0001" : "0000"));
    QVERIFY(!caregiverlock::matches(stored, pin + "0"));
}

// What a pin= line may hold, and whether it opens with "2468".
void TestCaregiverLock::storedValues_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("state");
    // A fixed salt keeps the text the same on each run and lets the last row find its 32 hex
    // digits and cut them out.
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QString good = caregiverlock::hash("2468", salt, 1000);
    QTest::newRow("none") << "" << int(caregiverlock::State::Off);
    QTest::newRow("one of ours") << good << int(caregiverlock::State::On);
    QTest::newRow("the PIN itself, typed in by hand") << "2468" << int(caregiverlock::State::Broken);
    QTest::newRow("another algorithm")
        << QString(good).replace("sha256", "md5") << int(caregiverlock::State::Broken);
    QTest::newRow("too few rounds") << caregiverlock::hash("2468", salt, 1)
                                    << int(caregiverlock::State::Broken);
    QTest::newRow("not hex") << QString(good).replace(good.size() - 2, 2, "zz")
                             << int(caregiverlock::State::Broken);
    // Two characters are one byte in hex, so what is left is still whole bytes and has to be
    // refused by its length.
    QTest::newRow("cut short") << good.chopped(2) << int(caregiverlock::State::Broken);
    QTest::newRow("no salt") << QString(good).replace("00112233445566778899aabbccddeeff", "")
                             << int(caregiverlock::State::Broken);
}

void TestCaregiverLock::storedValues()
{
    QFETCH(QString, stored);
    QFETCH(int, state);
    QCOMPARE(int(caregiverlock::state(stored)), state);
    // The row holding plain "2468" equals the guess and the one-round hash was made from it, yet
    // neither may match, since both are Broken.
    QCOMPARE(caregiverlock::matches(stored, "2468"), state == int(caregiverlock::State::On));
}

// Saved with the PIN 31415926 twice, in two files: no trace of the PIN, two different salts, and
// read back as it was. A broken value is one line that does not repeat it, and stays (locked).
void TestCaregiverLock::theHashOnDisk()
{
    QTemporaryDir dir;
    test::RecordingConsole console;
    QStringList stored;
    for (const char *name : {"a.ini", "b.ini"}) {
        const SetupFile file(dir.filePath(name), console);
        Setup setup;
        setup.lockPin = caregiverlock::hash("31415926");
        QCOMPARE(file.save(setup), QString());
        QFile written(file.path());
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        // A PIN of eight digits hardly turns up by chance among the hex digits of a random salt
        // and hash, where one of four might.
        QVERIFY2(!bytes.contains("31415926"), bytes.constData());
        QVERIFY(bytes.contains("[lock]\npin=pbkdf2-sha256$"));
        QCOMPARE(file.load(), setup);
        QVERIFY(caregiverlock::matches(file.load().lockPin, "31415926"));
        stored.append(setup.lockPin);
    }
    // Split at '$' and counted from 0, part 2 is the salt: 16 bytes written as 32 hex digits.
    QCOMPARE(stored.at(0).section(u'$', 2, 2).size(), 32);
    QVERIFY(stored.at(0).section(u'$', 2, 2) != stored.at(1).section(u'$', 2, 2));
    QVERIFY(console.lines.isEmpty());

    QFile hand(dir.filePath("c.ini"));
    QVERIFY(hand.open(QIODevice::WriteOnly));
    hand.write("[scan]\nperiod=3\n[lock]\npin=86420\n");
    hand.close();
    const Setup read = SetupFile(hand.fileName(), console).load();
    QCOMPARE(caregiverlock::state(read.lockPin), caregiverlock::State::Broken);
    // The bad pin= does not cost the file its other keys: period=3 still loads, as 3 seconds.
    QCOMPARE(read.timing.scanPeriod, std::chrono::milliseconds(3000));
    QCOMPARE(console.lines.size(), 1);
    QVERIFY2(console.lines.first().contains("stays locked until the pin= line is removed") &&
                 !console.lines.first().contains("86420"),
             qPrintable(console.lines.first()));
}

// The moc output is included after this because the Q_OBJECT class is defined in a .cpp file and
// not in a header.
ORVANEL_TEST_MAIN(TestCaregiverLock)
#include "tst_caregiverlock.moc"
