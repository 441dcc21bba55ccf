/*
 * Checks that a backup carries the set-up and the vocabularies from one computer to another, keeps
 * what is already there unless told otherwise, and is refused whole when anything in it is wrong.
 * A Place stands for one computer, with its own temporary folder, store and set-up file. Tests
 * fill one Place, write a zip from it and restore that into another, or build a bad zip by hand
 * with makeZip() and manifest(). They then compare words, pictures, set-up and leftover files. The
 * last test takes the same path through the set-up window, where the choice comes from a callback.
 */
#include "backup.h"
#include "catalogue.h"
#include "manualclock.h"
#include "recordingconsole.h"
#include "setupbackup.h"
#include "setupfile.h"
#include "setupwindow.h"
#include "storevocabularyservice.h"
#include "svgpicture.h"
#include "testmain.h"
#include "vocabularyimporter.h"
#include "vocabularystore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <zip.h>

using namespace orvanel;

// One file holding the set-up and every personal vocabulary, brought back on another computer;
// a backup from anywhere is refused whole when it is not what it says, and nothing changes.
class TestBackup : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip();
    void whatIsHereIsReplacedOnlyWhenChosen();
    void aHostileBackupChangesNothing_data();
    void aHostileBackupChangesNothing();
    void theSetupWindowBacksUpAndRestores();
};

namespace {

// Used in two ways: imported as a vocabulary, and copied byte for byte into handmade backups as a
// board set that is valid.
const QString fixture = QStringLiteral(ORVANEL_TEST_DIR "/fixtures/boards/lots_of_stuff.obz");

// A computer's places: the store and the set-up file.
struct Place
{
    // Stays the first member: store and setupPath are built from its path, and members are
    // destroyed in reverse order, so the folder is removed last.
    QTemporaryDir dir;
    VocabularyStore store{dir.filePath(QStringLiteral("vocabularies"))};
    QString setupPath = dir.filePath(QStringLiteral("config/orvanel.ini"));
    test::RecordingConsole console;

    // Makes a new Backup on each call, so inspect() and restore() share only what is on disk. The
    // tests leave limits out, so the refusals below are those of the default BackupLimits.
    [[nodiscard]] Backup backup(BackupLimits limits = {}) const
    {
        return Backup(store, setupPath, QStringLiteral(ORVANEL_DATA_DIR), limits);
    }
    // A failed check inside a helper like this marks the test as failed but returns only from the
    // helper; the calling test goes on.
    void import(const QString &name)
    {
        const ImportResult r = VocabularyImporter(store).import(fixture, name, QStringLiteral("english"));
        QVERIFY2(r.ok(), qPrintable(r.error));
    }
    // A vocabulary of one word, unlike the fixture's.
    void importSmall(const QString &name)
    {
        // Lies beside the store's folder and not in it, so it does not turn up when a test lists
        // store.root().
        QFile board(dir.filePath(QStringLiteral("small.obf")));
        QVERIFY(board.open(QIODevice::WriteOnly));
        board.write(
            R"({"format":"open-board-0.1","id":"1","locale":"en","buttons":[{"id":"1","label":"mine"}],
                        "grid":{"rows":1,"columns":1,"order":[["1"]]}})");
        // Closing writes out what is still buffered; the importer opens the file by name and would
        // otherwise find it short or empty.
        board.close();
        const ImportResult r =
            VocabularyImporter(store).import(board.fileName(), name, QStringLiteral("english"));
        QVERIFY2(r.ok(), qPrintable(r.error));
    }
    // Reads the file afresh on each call, so a comparison sees what was really saved.
    [[nodiscard]] Setup setup() { return SetupFile(setupPath, console).load(); }
    // Each category's name and its symbols' words: what the person sees of a vocabulary.
    [[nodiscard]] QStringList words(const QString &name) const
    {
        // A vocabulary that is not there gives the single entry (none), which keeps it apart from
        // one with an empty catalogue.
        QFile f(store.folder(name) + u'/' + vocabulary::catalogueFile);
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("(none)")};
        // Symbols' words get a leading space, so a category called mine and a symbol called mine
        // do not compare equal. The order of the catalogue is kept and counts in comparisons.
        QStringList out;
        for (const Category &c : catalogue::parseCategories(QString::fromUtf8(f.readAll()))) {
            out.append(c.name);
            for (const auto &entry : c.imageIds)
                out.append(u' ' + catalogue::words(entry));
        }
        return out;
    }
    [[nodiscard]] int pictures(const QString &name) const
    {
        return int(QDir(store.folder(name) + QStringLiteral("/symbols")).entryList(QDir::Files).size());
    }
};

using Entries = QList<QPair<QByteArray, QByteArray>>;

// Writes entries in the given order and with names as they stand, including ones that a proper
// backup would not hold.
void makeZip(const QString &path, const Entries &entries)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    QVERIFY(archive);
    for (const auto &[name, data] : entries) {
        // The last argument, 0, leaves the buffer with the caller. libzip reads it only in
        // zip_close(), so entries has to outlive that call.
        zip_source_t *source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        QVERIFY(source);
        QVERIFY2(zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_RAW) >= 0, zip_strerror(archive));
    }
    // The archive is written to disk here, so errors in writing show up at this point and not
    // while entries are added.
    QVERIFY2(zip_close(archive) == 0, zip_strerror(archive));
}

// Takes pairs of vocabulary name and path inside the zip, and checks neither, so a test can name
// files that are missing or names that are not allowed.
QByteArray manifest(bool settings, const QList<QPair<QString, QString>> &vocabularies)
{
    QJsonArray list;
    for (const auto &[name, file] : vocabularies)
        list.append(QJsonObject{{"name", name}, {"language", "english"}, {"file", file}});
    return QJsonDocument(
               QJsonObject{{"format", "orvanel-backup"}, {"settings", settings}, {"vocabularies", list}})
        .toJson();
}

QByteArray fileBytes(const QString &path)
{
    // A file that cannot be opened gives (none), so a set-up file that vanished differs from an
    // empty one.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

void writeSetup(const QString &path, const Setup &setup)
{
    test::RecordingConsole console;
    // save() returns its error as text, and an empty string means it worked.
    QCOMPARE(SetupFile(path, console).save(setup), QString());
}

} // namespace

// Backed up on one computer, restored on another with nothing set up: the same set-up and the same
// words and pictures.
void TestBackup::roundTrip()
{
    Place from;
    from.import(QStringLiteral("Home words"));
    from.import(QStringLiteral("School"));
    Setup setup;
    setup.timing.scanPeriod = std::chrono::milliseconds(3500);
    // Names one of the two vocabularies, so the set-up that arrives refers to something that
    // arrives with it.
    setup.englishVocabulary = QStringLiteral("School");
    setup.iconsPerPage = 9;
    writeSetup(from.setupPath, setup);
    const QString file = from.dir.filePath(QStringLiteral("backup.zip"));
    const BackupOutcome written = from.backup().write(file);
    QVERIFY2(written.ok(), qPrintable(written.error));

    Place to;
    QString error;
    const auto contents = to.backup().inspect(file, error);
    QVERIFY2(contents, qPrintable(error));
    QVERIFY(contents->settings);
    QCOMPARE(contents->vocabularies.size(), 2);
    // The second computer has neither a set-up file nor vocabularies, so there is nothing to
    // replace, and the empty choice given to restore() below still lets everything in.
    QVERIFY(!to.backup().wouldReplaceSettings(*contents));
    QVERIFY(to.backup().wouldReplace(*contents).isEmpty());

    const BackupOutcome restored = to.backup().restore(file, {});
    QVERIFY2(restored.ok(), qPrintable(restored.error));
    QVERIFY(restored.setup);
    // The set-up is checked twice: as handed back to the caller, and as read again from the file.
    QCOMPARE(*restored.setup, setup);
    QCOMPARE(to.setup(), setup);
    for (const QString &name : {QStringLiteral("Home words"), QStringLiteral("School")}) {
        QCOMPARE(to.words(name), from.words(name));
        // Stands before the SVG probe, so that even where the exact count is skipped some pictures
        // must have arrived.
        QVERIFY(to.pictures(name) > 0);
        // Where the system cannot draw SVG at all (Wine), the fixture's SVG symbols become cards
        // on the first import, and the count of stored pictures is not kept across the round trip.
        QString why;
        // Tries a tiny drawing first; a null image means this system draws no SVG.
        if (drawSvg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>", 16, why).isNull())
            continue;
        QCOMPARE(to.pictures(name), from.pictures(name));
    }
    // Nothing left behind beside the vocabularies.
    QCOMPARE(QDir(to.store.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"Home words", "School"}));
}

// What is already here is kept unless chosen; what is not here comes in either way.
void TestBackup::whatIsHereIsReplacedOnlyWhenChosen()
{
    Place from;
    from.import(QStringLiteral("Home words"));
    from.import(QStringLiteral("New"));
    Setup setup;
    // Has to differ from the default in Setup{}, or the kept and the replaced set-up could not be
    // told apart below.
    setup.iconsPerPage = 16;
    writeSetup(from.setupPath, setup);
    const QString file = from.dir.filePath(QStringLiteral("backup.zip"));
    QVERIFY(from.backup().write(file).ok());

    for (const bool replace : {false, true}) {
        // Made anew for each pass, so the pass that replaces does not start from what the other
        // one restored.
        Place to;
        // Here, "Home words" is another board set altogether, and a set-up of its own.
        to.importSmall(QStringLiteral("Home words"));
        writeSetup(to.setupPath, Setup{});
        // The one-word board makes this list differ from the fixture's, so the comparison after
        // the restore shows which of the two is there.
        const QStringList before = to.words(QStringLiteral("Home words"));

        QString error;
        const auto contents = to.backup().inspect(file, error);
        QVERIFY(contents);
        QVERIFY(to.backup().wouldReplaceSettings(*contents));
        // New is in the backup but not on this computer, so it is not listed.
        QCOMPARE(to.backup().wouldReplace(*contents), QStringList{"Home words"});
        // The first field of the choice is for the set-up, the second lists the vocabularies that
        // may be replaced. The empty choice permits neither.
        const BackupOutcome restored =
            to.backup().restore(file, replace ? RestoreChoice{true, {"Home words"}} : RestoreChoice{});
        QVERIFY2(restored.ok(), qPrintable(restored.error));
        QCOMPARE(to.words(QStringLiteral("New")), from.words(QStringLiteral("New")));
        QCOMPARE(to.words(QStringLiteral("Home words")),
                 replace ? from.words(QStringLiteral("Home words")) : before);
        QCOMPARE(to.setup(), replace ? setup : Setup{});
        // The outcome carries a set-up only when one was put in place, so a caller can tell
        // whether there is a new one to use.
        QCOMPARE(restored.setup.has_value(), replace);
    }
}

// Each backup is refused with one line saying why, and the computer it is restored on keeps its
// vocabulary and set-up exactly as they were.
void TestBackup::aHostileBackupChangesNothing_data()
{
    QTest::addColumn<Entries>("entries");
    // A piece of the expected message, so that each row fails for its own reason and not for some
    // other fault in the zip.
    QTest::addColumn<QString>("said");

    // A real board set, so in the rows that use it the refusal has to come from something else.
    const QByteArray good = fileBytes(fixture);
    const QByteArray vocabulary = manifest(false, {{"Fine", "vocabularies/1.obz"}});
    const QByteArray withSettings = manifest(true, {{"Fine", "vocabularies/1.obz"}});

    QTest::newRow("no manifest") << Entries{{"orvanel.ini", "[scan]\nperiod=3\n"}}
                                 << "it has no manifest.json";
    QTest::newRow("a manifest of something else")
        << Entries{{"manifest.json", R"({"format":"open-board-0.1"})"}} << "is not one";
    QTest::newRow("a name leading out")
        << Entries{{"manifest.json", vocabulary}, {"../orvanel.ini", "x"}, {"vocabularies/1.obz", good}}
        << "no part of a backup (../orvanel.ini)";
    // The board set named in the manifest is absent here too, yet the message must be about the
    // path: stray names are refused before missing files are.
    QTest::newRow("an absolute name") << Entries{{"manifest.json", vocabulary}, {"/etc/passwd", "x"}}
                                      << "no part of a backup (/etc/passwd)";
    QTest::newRow("a backslash name")
        << Entries{{"manifest.json", vocabulary}, {"vocabularies\\..\\x.obz", "x"}} << "no part of a backup";
    QTest::newRow("a file of another kind")
        << Entries{{"manifest.json", vocabulary}, {"run.sh", "x"}} << "no part of a backup (run.sh)";
    // The entries in the zip have proper names here; it is the vocabulary's name in the manifest
    // that would lead out of the store.
    QTest::newRow("a vocabulary named to lead out")
        << Entries{{"manifest.json", manifest(false, {{"../x", "vocabularies/1.obz"}})},
                   {"vocabularies/1.obz", good}}
        << "cannot be one";
    QTest::newRow("a vocabulary twice")
        << Entries{{"manifest.json",
                    manifest(false, {{"Fine", "vocabularies/1.obz"}, {"Fine", "vocabularies/1.obz"}})},
                   {"vocabularies/1.obz", good}}
        << "twice";
    QTest::newRow("a board set missing") << Entries{{"manifest.json", vocabulary}} << "is missing";
    // The first board set could be restored, so this row shows that a fault in the second also
    // holds back the first. The message names the vocabulary at fault.
    QTest::newRow("a board set that is broken, after a good one")
        << Entries{{"manifest.json",
                    manifest(false, {{"Fine", "vocabularies/1.obz"}, {"Broken", "vocabularies/2.obz"}})},
                   {"vocabularies/1.obz", good},
                   {"vocabularies/2.obz", "PK\x03\x04 not a zip at all"}}
        << "vocabulary \"Broken\": ";
    // The length is given because the text holds a zero byte: 6 bytes of [scan], the zero and 8 of
    // period=3 make 15. Without it the array would end after 6.
    QTest::newRow("a set-up file that is binary")
        << Entries{{"manifest.json", withSettings},
                   {"orvanel.ini", QByteArray("[scan]\0period=3", 15)},
                   {"vocabularies/1.obz", good}}
        << "not a text file";
    // With the two characters in front, this is maxSize + 2 bytes. A run of one letter packs very
    // small, so it is the unpacked size that has to be measured.
    QTest::newRow("a set-up file that is huge")
        << Entries{{"manifest.json", withSettings},
                   {"orvanel.ini", "; " + QByteArray(SetupFile::maxSize, 'x')},
                   {"vocabularies/1.obz", good}}
        << "inflates to more than 64 KiB";
    QTest::newRow("a set-up file missing")
        << Entries{{"manifest.json", withSettings}, {"vocabularies/1.obz", good}}
        << "set-up file it names is missing";
    // Four MiB of zeros, 4194304 bytes, deflate to a few KiB.
    QTest::newRow("a bomb") << Entries{{"manifest.json", vocabulary},
                                       {"vocabularies/1.obz", QByteArray(4 * 1024 * 1024, '\0')}}
                            << "zip bomb";
    // The manifest and 1000 more make 1001 entries, one above the limit in the message.
    Entries many{{"manifest.json", vocabulary}};
    for (int i = 0; i < 1000; ++i)
        many.append({"vocabularies/" + QByteArray::number(i) + ".obz", "x"});
    QTest::newRow("too many files") << many << "more than the 1000";
    // An empty list tells the test to write plain text in place of a zip.
    QTest::newRow("not a zip") << Entries{} << "not a readable zip";
}

void TestBackup::aHostileBackupChangesNothing()
{
    QFETCH(Entries, entries);
    QFETCH(QString, said);
    Place to;
    to.importSmall(QStringLiteral("Fine"));
    Setup setup;
    setup.iconsPerPage = 9;
    writeSetup(to.setupPath, setup);
    // Kept as raw bytes, so even a rewrite of the same settings in another form would be noticed.
    const QByteArray setupBefore = fileBytes(to.setupPath);
    const QStringList wordsBefore = to.words(QStringLiteral("Fine"));
    const QString file = to.dir.filePath(QStringLiteral("backup.zip"));
    if (entries.isEmpty()) {
        QFile junk(file);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("just some text");
    } else {
        makeZip(file, entries);
    }

    // Permits replacing both the set-up and Fine, so nothing is kept merely because it was not
    // chosen; only the refusal protects it.
    const BackupOutcome restored = to.backup().restore(file, {true, {QStringLiteral("Fine")}});
    QVERIFY(!restored.ok());
    QVERIFY2(restored.error.startsWith(QLatin1String("Nothing was restored: ")) &&
                 restored.error.contains(said) && !restored.error.contains(u'\n'),
             qPrintable(restored.error));
    QCOMPARE(fileBytes(to.setupPath), setupBefore);
    QCOMPARE(to.words(QStringLiteral("Fine")), wordsBefore);
    // Hidden entries are listed as well, so a half-restored folder left in the store would show.
    QCOMPARE(QDir(to.store.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"Fine"});
}

// In the set-up window: the backup of one computer restored on another that has a set-up of its
// own, replaced only once the caregiver ticks it; the restored set-up is in use at once.
void TestBackup::theSetupWindowBacksUpAndRestores()
{
    Place from;
    from.import(QStringLiteral("Home words"));
    Setup setup;
    setup.iconsPerPage = 16;
    setup.englishVocabulary = QStringLiteral("Home words");
    writeSetup(from.setupPath, setup);
    const QString file = from.dir.filePath(QStringLiteral("backup.zip"));
    // Outside the block because the windows of both computers use it.
    test::ManualClock clock;
    {
        // The window is given pointers and references to the service and the set-up file, so both
        // are declared before it and outlive it.
        StoreVocabularyService service(from.store.root(), QStringLiteral(ORVANEL_DATA_DIR), from.setupPath);
        const SetupFile fromFile(from.setupPath, from.console);
        SetupWindow window(setup, fromFile, clock, &service);
        auto *part = window.findChild<SetupBackup *>();
        QVERIFY(part);
        part->backUp(file);
        QVERIFY2(part->report().startsWith(QStringLiteral("Backed up to backup.zip:")),
                 qPrintable(part->report()));
    }

    Place to;
    writeSetup(to.setupPath, Setup{});
    StoreVocabularyService service(to.store.root(), QStringLiteral(ORVANEL_DATA_DIR), to.setupPath);
    const SetupFile toFile(to.setupPath, to.console);
    SetupWindow window(Setup{}, toFile, clock, &service);
    auto *part = window.findChild<SetupBackup *>();
    QSignalSpy saved(&window, &SetupWindow::saved);
    // The order matters, as both passes restore into the same place. In the first, Home words is
    // not there yet and comes in while the set-up is kept. In the second it is there, so the plan
    // lists it as replaced, and the ticked set-up is taken over.
    for (const bool tick : {false, true}) {
        // The checks sit in an inner lambda returning nothing because QVERIFY and QCOMPARE leave
        // with a plain return, which would not compile in a function that returns a Choice.
        part->setAsk([tick](const VocabularyService::BackupPlan &plan) {
            [&] {
                QVERIFY(plan.settings && plan.replacesSettings);
                QCOMPARE(plan.vocabularies, QStringList{"Home words"});
                QVERIFY(plan.replaces.isEmpty() == !tick);
            }();
            // Ticks the set-up at most and no vocabulary. In the second pass Home words is
            // therefore kept, and its words still match because the first pass brought them in.
            return SetupBackup::Choice{tick, {}};
        });
        part->restore(file);
        QVERIFY2(part->report().startsWith(QStringLiteral("Restored from backup.zip:")),
                 qPrintable(part->report()));
        QCOMPARE(to.words(QStringLiteral("Home words")), from.words(QStringLiteral("Home words")));
        // The spy adds up over both passes: no signal while the set-up is kept, one once it is
        // replaced.
        QCOMPARE(saved.size(), tick ? 1 : 0);
        QCOMPARE(to.setup(), tick ? setup : Setup{});
    }
    // The first argument of the one signal is the restored set-up, which is how a listener gets it
    // without reading the file.
    QCOMPARE(saved.first().first().value<Setup>(), setup);

    // No such file was written; the failure is told in the report, under the file's name without
    // its folder.
    part->restore(from.dir.filePath(QStringLiteral("missing.zip")));
    QVERIFY2(part->report().startsWith(QStringLiteral("missing.zip cannot be restored: ")),
             qPrintable(part->report()));
}

ORVANEL_TEST_MAIN(TestBackup)
#include "tst_backup.moc"
