#include "fileassetbundle.h"
#include "manualclock.h"
#include "platformfixtures.h"
#include "recordingconsole.h"
#include "soundeffectoutput.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>

using namespace orvanel;
using namespace orvanel::test;
using namespace std::chrono_literals;

namespace {

// A WAV of silence, `ms` long, 8 kHz mono 16-bit, in the given format (1 = PCM); `extraChunk`
// adds an odd-sized chunk before the data, as some editors write.
QByteArray wav(int ms, quint16 formatTag = 1, bool extraChunk = false)
{
    const int rate = 8000;
    const int bits = 16;
    auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    auto le16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    const quint16 blockAlign = quint16(bits / 8);
    const QByteArray data(qsizetype(rate) * ms / 1000 * blockAlign, '\0');
    QByteArray fmt = le16(formatTag) + le16(1) + le32(quint32(rate)) + le32(quint32(rate) * blockAlign) + le16(blockAlign)
                     + le16(quint16(bits));
    QByteArray body = QByteArray("WAVE") + "fmt " + le32(quint32(fmt.size())) + fmt;
    if (extraChunk)
        body += QByteArray("LIST") + le32(3) + QByteArray("abc") + QByteArray(1, '\0');
    body += QByteArray("data") + le32(quint32(data.size())) + data;
    return QByteArray("RIFF") + le32(quint32(body.size())) + body;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QList<QObject *> effects(const QObject &output)
{
    QList<QObject *> found;
    for (QObject *child : output.children())
        if (child->inherits("QSoundEffect"))
            found.append(child);
    return found;
}

constexpr int Loading = 1; // QSoundEffect::Loading
constexpr int Ready = 2;   // QSoundEffect::Ready

// A bundle whose check and load see different files, as when a sound file is swapped just after
// its check: "stuck.wav" is checked as a complete WAV and loaded from a FIFO nobody writes to, so
// Qt's loader waits for it until the test lets it go.
class SwappedAfterCheck final : public AssetBundle
{
public:
    SwappedAfterCheck(const QString &root, QString fifo) : _files(root), _fifo(std::move(fifo)) {}
    void readDecoded(const QString &, const QObject *, Decode, Deliver) override {}
    [[nodiscard]] std::optional<QByteArray> readBytes(const QString &path) const override
    {
        return path == stuck ? std::optional(wav(1000)) : _files.readBytes(path);
    }
    [[nodiscard]] std::optional<QString> resolve(const QString &path) const override
    {
        return path == stuck ? std::optional(_fifo) : _files.resolve(path);
    }

private:
    const QString stuck = QStringLiteral("assets/stuck.wav");
    FileAssetBundle _files;
    QString _fifo;
};

} // namespace

class TestSoundEffectOutput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void realNotesPlayOverlappingAndAreReleasedAfterTheirEnd();
    void failuresWriteOneLineAndRelease_data();
    void failuresWriteOneLineAndRelease();
    void givenUpWhenStillLoadingAtTheDeadline();
    void loadedSoundIsReleasedWhenItsEndIsNeverReported();
    void destroyingTheOutputWithLivePlayers();
    // Last of the players: the load it leaves stuck lasts as long as the process.
    void stuckLoadBlocksNeitherCleanUpNorExit();
    void wavDurationFromTheHeader_data();
    void wavDurationFromTheHeader();

private:
    struct Rig
    {
        explicit Rig(const QString &root) : assets(root), output(assets, console, clock) {}
        FileAssetBundle assets;
        RecordingConsole console;
        ManualClock clock;
        SoundEffectOutput output;
    };
    [[nodiscard]] std::unique_ptr<Rig> rig() const { return std::make_unique<Rig>(_dir.filePath(QStringLiteral("bundle"))); }

    QTemporaryDir _dir;
    std::unique_ptr<PrivateSoundSink> _sink;
};

void TestSoundEffectOutput::initTestCase()
{
    QVERIFY(_dir.isValid());
    const QString sounds = _dir.filePath(QStringLiteral("bundle/assets"));
    QVERIFY(QDir().mkpath(sounds));
    for (const char *note : {"note1.wav", "note5.wav"})
        QVERIFY(QFile::copy(QStringLiteral(ORVANEL_DATA_DIR "/assets/") + QLatin1String(note),
                            sounds + QLatin1Char('/') + QLatin1String(note)));
    QVERIFY(write(sounds + QStringLiteral("/text.wav"), "not a sound\n"));
    QVERIFY(write(sounds + QStringLiteral("/empty.wav"), {}));
    QVERIFY(write(sounds + QStringLiteral("/adpcm.wav"), wav(200, 2)));
    QVERIFY(write(sounds + QStringLiteral("/cut.wav"), wav(1000).left(2000)));
    QVERIFY(write(sounds + QStringLiteral("/long.wav"), wav(30000)));
    QVERIFY(write(_dir.filePath(QStringLiteral("bundle/outside.wav")), wav(200)));

    // Playback that really runs and really ends.
    _sink = std::make_unique<PrivateSoundSink>(_dir.filePath(QStringLiteral("pulse")));
}

void TestSoundEffectOutput::cleanupTestCase()
{
    _sink.reset();
}

void TestSoundEffectOutput::realNotesPlayOverlappingAndAreReleasedAfterTheirEnd()
{
    auto r = rig();
    r->output.play(QStringLiteral("note1.wav"));
    r->output.play(QStringLiteral("note5.wav"));
    r->output.play(QStringLiteral("note5.wav"));
    QCOMPARE(r->output.livePlayers(), 3);
    QCOMPARE(effects(r->output).size(), 3);
    // all three load and play at once; none stops another
    QTRY_VERIFY([&] {
        const QList<QObject *> all = effects(r->output);
        return std::all_of(all.cbegin(), all.cend(), [](QObject *e) {
            return e->property("status").toInt() == Ready && e->property("playing").toBool();
        });
    }());
    r->clock.advance(SoundEffectOutput::LoadingDeadline); // loaded: the loading deadline is off
    QCOMPARE(r->output.livePlayers(), 3);
    QVERIFY(r->console.lines.isEmpty());
    if (const QString why = _sink->whyNone(); !why.isEmpty())
        QSKIP(qPrintable(why + QStringLiteral("; without an audio sink playback never reports its end")));
    // the notes are 1 s long; the sink reports their end within a few seconds
    QTRY_COMPARE_WITH_TIMEOUT(r->output.livePlayers(), 0, 15000);
    QTRY_VERIFY(effects(r->output).isEmpty());
    QVERIFY(r->console.lines.isEmpty());
}

// sound name -> the reason given on the one console line
void TestSoundEffectOutput::failuresWriteOneLineAndRelease_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "note9.wav" << "not found in the asset bundle";
    QTest::newRow("the sound folder itself") << ".." << "not found in the asset bundle";
    QTest::newRow("outside the sound folder") << "../outside.wav" << "not a plain sound file name";
    QTest::newRow("backslash") << "..\\outside.wav" << "not a plain sound file name";
    // files Qt's loader would never finish reading
    QTest::newRow("text, not a WAV") << "text.wav" << "not a complete WAV file";
    QTest::newRow("empty file") << "empty.wav" << "not a complete WAV file";
    QTest::newRow("data cut short") << "cut.wav" << "not a complete WAV file";
    // a complete WAV that QSoundEffect cannot decode
    QTest::newRow("compressed WAV") << "adpcm.wav" << "the file could not be decoded as a WAV sound";
}

void TestSoundEffectOutput::failuresWriteOneLineAndRelease()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    auto r = rig();
    r->output.play(name);
    QTRY_COMPARE(r->console.lines,
                 QStringList{QStringLiteral("Error playing sound: assets/") + name + QStringLiteral(": ") + reason});
    QCOMPARE(r->output.livePlayers(), 0);
    QTRY_VERIFY(effects(r->output).isEmpty());
    r->clock.advance(120s);
    QCOMPARE(r->console.lines.size(), 1);
    // a good note still plays afterwards
    r->output.play(QStringLiteral("note1.wav"));
    QTRY_COMPARE(effects(r->output).value(0)->property("status").toInt(), Ready);
    QCOMPARE(r->output.livePlayers(), 1);
}

void TestSoundEffectOutput::givenUpWhenStillLoadingAtTheDeadline()
{
    auto r = rig();
    r->output.play(QStringLiteral("note1.wav"));
    // no event has run, so as far as this thread knows it is still loading
    r->clock.advance(SoundEffectOutput::LoadingDeadline - 1ms);
    QCOMPARE(r->output.livePlayers(), 1);
    r->clock.advance(1ms);
    QCOMPARE(r->console.lines, QStringList{"Error playing sound: assets/note1.wav: still loading after 3 s"});
    QCOMPARE(r->output.livePlayers(), 0);
    // deleted once its load has ended, not before (deleting would wait for the loader)
    QTRY_VERIFY(effects(r->output).isEmpty());
    QCOMPARE(r->console.lines.size(), 1);
}

void TestSoundEffectOutput::loadedSoundIsReleasedWhenItsEndIsNeverReported()
{
    auto r = rig();
    r->output.play(QStringLiteral("long.wav")); // 30 s: its real end is far beyond this test
    QTRY_COMPARE(effects(r->output).value(0)->property("status").toInt(), Ready);
    r->clock.advance(30s + SoundEffectOutput::EndGrace - 1ms);
    QCOMPARE(r->output.livePlayers(), 1);
    QVERIFY(r->console.lines.isEmpty());
    r->clock.advance(1ms);
    QCOMPARE(r->console.lines,
             QStringList{"Error playing sound: assets/long.wav: no end of playback reported within 35 s; "
                         "is there an audio output?"});
    QCOMPARE(r->output.livePlayers(), 0);
    QTRY_VERIFY(effects(r->output).isEmpty());
}

void TestSoundEffectOutput::destroyingTheOutputWithLivePlayers()
{
    auto r = rig();
    r->output.play(QStringLiteral("note1.wav"));
    r->output.play(QStringLiteral("long.wav"));
    QTRY_VERIFY(effects(r->output).size() == 2 && effects(r->output).value(0)->property("status").toInt() == Ready
                && effects(r->output).value(1)->property("status").toInt() == Ready);
    r.reset(); // players still sounding go with it, without calling back into it
    QCoreApplication::processEvents();
}

void TestSoundEffectOutput::stuckLoadBlocksNeitherCleanUpNorExit()
{
    // The stuck load lasts as long as the process, and Qt leaves its reader behind at the end; so
    // this runs in a process of its own, where the leak checker (if any) ignores what is left at
    // exit. Everything else, the address checks included, applies there as here.
    if (const QString why = whyNoFifos(); !why.isEmpty())
        QSKIP(qPrintable(why));
    if (!qEnvironmentVariableIsSet("ORVANEL_STUCK_LOAD_CHILD")) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVANEL_STUCK_LOAD_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")).replace(QStringLiteral("detect_leaks=1"),
                                                                     QStringLiteral("detect_leaks=0")));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("stuckLoadBlocksNeitherCleanUpNorExit")});
        QVERIFY(child.waitForFinished(240000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : TestSoundEffectOutput::stuckLoadBlocksNeitherCleanUpNorExit()"),
                 output.constData());
        return;
    }
    const QString fifo = _dir.filePath(QStringLiteral("never-written.wav"));
    QVERIFY(makeFifo(fifo));
    SwappedAfterCheck bundle(_dir.filePath(QStringLiteral("bundle")), fifo);
    RecordingConsole console;
    ManualClock clock;
    auto output = std::make_unique<SoundEffectOutput>(bundle, console, clock);
    const auto readyCount = [&output] {
        const QList<QObject *> all = effects(*output);
        return std::count_if(all.cbegin(), all.cend(), [](QObject *e) { return e->property("status").toInt() == Ready; });
    };
    // The notes load before the loader gets stuck; from then on they are served from Qt's cache.
    output->play(QStringLiteral("note1.wav"));
    output->play(QStringLiteral("note5.wav"));
    QTRY_COMPARE(readyCount(), 2);
    output->play(QStringLiteral("stuck.wav"));
    clock.advance(SoundEffectOutput::LoadingDeadline);
    QCOMPARE(console.lines, QStringList{"Error playing sound: assets/stuck.wav: still loading after 3 s"});

    // While it stays stuck, notes come and go: every released player is deleted, but for one per
    // file (deleting the last player of a file would wait for the stuck loader).
    for (int round = 0; round < 3; ++round) {
        for (const char *note : {"note1.wav", "note5.wav", "note1.wav", "stuck.wav"})
            output->play(QLatin1String(note));
        QTRY_COMPARE(readyCount(), 5); // three new, and two from before
        clock.advance(1s + SoundEffectOutput::EndGrace); // released, whether or not their end is reported
        QCOMPARE(output->livePlayers(), 0);
        QTRY_COMPARE(effects(*output).size(), 3); // one each for note1.wav, note5.wav and stuck.wav
        QCOMPARE(readyCount(), 2);
    }
    QCOMPARE(console.linesStartingWith(QStringLiteral("Error playing sound: assets/stuck.wav: still loading")).size(), 4);

    // A note still plays, and the output goes without waiting for the loader.
    output->play(QStringLiteral("note5.wav"));
    QTRY_COMPARE(readyCount(), 3);
    const QPointer<QObject> stuck = effects(*output).value(2); // left to the system: it would wait
    QCOMPARE(stuck->property("status").toInt(), Loading);
    output.reset();
    QVERIFY(stuck);

    // Let Qt's loader out of its open(), so that the process can end. Qt never finishes that load:
    // its reader and decoder stay behind when the process ends.
    QVERIFY(releaseFifoReaders(fifo));
}

void TestSoundEffectOutput::wavDurationFromTheHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("ms"); // -1: not a WAV
    QFile note(QStringLiteral(ORVANEL_DATA_DIR "/assets/note1.wav"));
    QVERIFY(note.open(QIODevice::ReadOnly));
    QTest::newRow("shipped note") << note.readAll() << 1000;
    QTest::newRow("30 s at 8 kHz") << wav(30000) << 30000;
    QTest::newRow("odd chunk before the data") << wav(500, 1, true) << 500;
    QTest::newRow("data cut short") << wav(1000).left(44 + 8000) << -1;
    QTest::newRow("format chunk cut short") << wav(1000).left(30) << -1;
    QTest::newRow("text") << QByteArray("not a sound\n") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
    QTest::newRow("RIFF without fmt") << QByteArray("RIFF\x0c\0\0\0WAVEdata\0\0\0\0", 20) << -1;
}

void TestSoundEffectOutput::wavDurationFromTheHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, ms);
    const auto duration = wavDuration(bytes);
    if (ms < 0)
        QVERIFY(!duration);
    else
        QCOMPARE(duration.value_or(-1ms).count(), ms);
}

ORVANEL_TEST_MAIN(TestSoundEffectOutput)
#include "tst_soundeffectoutput.moc"
