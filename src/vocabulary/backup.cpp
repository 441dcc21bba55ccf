/*
 * Packs the vocabularies and the set-up into one zip, and brings them back from such a zip.
 * Writing exports each vocabulary to a temporary folder, then adds the results and a manifest to
 * the archive. Reading goes through one zip wrapper that checks names and counts inflated bytes,
 * and then through the manifest check, which inspecting and restoring share. Restoring first
 * imports everything into a staging store, then swaps the vocabularies in one at a time, and saves
 * the set-up last. A failure during the swaps undoes the ones already made.
 */
#include "backup.h"

#include "boundedjson.h"
#include "console.h"
#include "setupfile.h"
#include "vocabularyexporter.h"
#include "vocabularyimporter.h"
#include "vocabularyrecord.h"
#include "vocabularystore.h"
#include "zipentryname.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <list>
#include <memory>

#include <zip.h>

namespace orvanel {

namespace {

// Writer and reader share these names, so a change here makes older backups unreadable. The folder
// keeps its trailing slash so that a prefix test matches only entries inside it.
const QString manifestEntry = QStringLiteral("manifest.json");
const QString settingsEntry = QStringLiteral("orvanel.ini");
const QString vocabulariesFolder = QStringLiteral("vocabularies/");

// Whole units, rounded down: 512 * 1024 bytes gives "512 KiB", and one and a half MiB gives "1
// MiB".
QString mib(qint64 bytes)
{
    return bytes < BackupLimits::MiB ? QStringLiteral("%1 KiB").arg(bytes / 1024)
                                     : QStringLiteral("%1 MiB").arg(bytes / BackupLimits::MiB);
}

bool isText(const QByteArray &bytes)
{
    // Tested apart from the decoding because a NUL byte is valid UTF-8 and the decoder would let
    // it through.
    if (bytes.contains('\0'))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    (void)decoder.decode(bytes);
    return !decoder.hasError();
}

// The set-up file's own lines, kept to be said with the outcome.
class LineCollector final : public Console
{
public:
    void writeLine(const QString &line) override { lines.append(line); }
    QStringList lines;
};

QString zipError(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    // The text belongs to the error object, so it is copied into a QString before zip_error_fini
    // frees it.
    const QString why = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return why;
}

// A backup opened for reading: every entry's name checked, every byte inflated counted.
class BackupZip
{
public:
    // Takes over the archive and discards it when destroyed. The limits are kept by reference and
    // must outlive this object.
    BackupZip(zip_t *archive, const BackupLimits &limits) : _zip(archive), _limits(limits) {}
    ~BackupZip() { zip_discard(_zip); }
    BackupZip(const BackupZip &) = delete;
    BackupZip &operator=(const BackupZip &) = delete;

    static std::unique_ptr<BackupZip> open(const QString &file, const BackupLimits &limits, QString &error)
    {
        int code = 0;
        // ZIP_CHECKCONS has libzip run stricter consistency checks on the archive and refuse it if
        // they fail.
        zip_t *archive = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
        if (!archive) {
            error = QStringLiteral("it is not a readable zip file (%1)").arg(zipError(code));
            return nullptr;
        }
        // Wrapped before the checks, so each early return below also closes the archive.
        auto out = std::make_unique<BackupZip>(archive, limits);
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        // Folders count too. With the standard limit 1000 entries pass and 1001 are refused.
        if (count < 0 || count > limits.maxEntries) {
            error = QStringLiteral("it holds %1 files, more than the %2 a backup may have")
                        .arg(count)
                        .arg(limits.maxEntries);
            return nullptr;
        }
        for (zip_int64_t i = 0; i < count; ++i) {
            // Raw, so the checks see the bytes stored in the archive and not a name libzip has
            // converted. A null name is handled as an empty one.
            const char *raw = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW);
            const QByteArrayView rawName(raw ? raw : "");
            // For "vocabularies/" the part without the slash is checked. A folder that passes is
            // skipped and never indexed, so it cannot be asked for by name.
            if (rawName.endsWith('/') && zipentry::safePath(QString::fromUtf8(rawName.chopped(1))))
                continue; // a folder
            const auto name = zipentry::safeName(rawName);
            // Only what a backup is made of: a name leading anywhere else is no backup of ours.
            const bool expected = name && (*name == manifestEntry || *name == settingsEntry ||
                                           (name->startsWith(vocabulariesFolder) &&
                                            !name->mid(vocabulariesFolder.size()).contains(u'/')));
            // "vocabularies/1.obz" is accepted, "vocabularies/a/1.obz" is not: the sets lie
            // directly in the folder. One unexpected name refuses the whole file.
            if (!expected) {
                error = QStringLiteral("it holds a file that is no part of a backup (%1)")
                            .arg(QString::fromUtf8(rawName.first(std::min<qsizetype>(80, rawName.size()))));
                return nullptr;
            }
            // Reads look entries up here by checked name. If a name came twice, the later index
            // would take the place of the earlier.
            out->_index.insert(*name, zip_uint64_t(i));
        }
        return out;
    }

    [[nodiscard]] bool contains(const QString &name) const { return _index.contains(name); }

    // The entry whole, at most `limit` bytes; into `sink` as it inflates.
    bool read(const QString &name, qint64 limit, const std::function<bool(const char *, qint64)> &sink,
              QString &error)
    {
        // The index holds only names that open() accepted, so a name from the manifest cannot
        // reach anything else in the archive.
        const auto it = _index.constFind(name);
        if (it == _index.cend()) {
            error = QStringLiteral("%1 is missing").arg(name);
            return false;
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(_zip, *it, 0, &stat) != 0) {
            error = QStringLiteral("%1 cannot be read").arg(name);
            return false;
        }
        // What the archive claims is only a first check; what inflates is counted below.
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > quint64(limit)) {
            error = QStringLiteral("%1 inflates to more than %2").arg(name, mib(limit));
            return false;
        }
        // Without a stated packed size this is 0, and the ratio test below then refuses the entry
        // as soon as it passes ratioFrom.
        const qint64 packed = (stat.valid & ZIP_STAT_COMP_SIZE) ? qint64(stat.comp_size) : 0;
        zip_file_t *file = zip_fopen_index(_zip, *it, 0);
        if (!file) {
            error = QStringLiteral("%1 cannot be read (%2)").arg(name, QString::fromUtf8(zip_strerror(_zip)));
            return false;
        }
        qint64 inflated = 0;
        char chunk[64 * 1024];
        for (;;) {
            // Gives the number of bytes read, 0 at the end of the entry and a negative number on
            // an error.
            const zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
            if (n < 0) {
                error = QStringLiteral("%1 cannot be read (%2)")
                            .arg(name, QString::fromUtf8(zip_file_strerror(file)));
                zip_fclose(file);
                return false;
            }
            if (n == 0)
                break;
            // Counted before the chunk goes to the sink, so bytes beyond a limit are inflated but
            // not passed on. With the standard limits, 10 KiB packed may inflate to 1 MiB, where
            // the ratio test starts, and is refused beyond it; 30 KiB packed may reach 3000 KiB.
            inflated += n;
            // Runs on over all reads made through this object, so the manifest, the board sets and
            // the set-up share one allowance. Reading an entry twice counts it twice.
            _total += n;
            QString why;
            if (inflated > limit)
                why = QStringLiteral("%1 inflates to more than %2").arg(name, mib(limit));
            else if (_total > _limits.maxTotalBytes)
                why = QStringLiteral("it inflates to more than %1 in all").arg(mib(_limits.maxTotalBytes));
            else if (inflated > _limits.ratioFrom && inflated > packed * _limits.maxRatio)
                why = QStringLiteral("%1 inflates to more than %2 times its size (a zip bomb?)")
                          .arg(name)
                          .arg(_limits.maxRatio);
            else if (!sink(chunk, n))
                why = QStringLiteral("%1 cannot be written out to be read").arg(name);
            if (!why.isEmpty()) {
                error = why;
                zip_fclose(file);
                return false;
            }
        }
        // A damaged entry reads to its end but fails its checksum here.
        if (zip_fclose(file) != 0) {
            // The sink may already have received the entire content by now, so callers must throw
            // away what they collected whenever this function returns false.
            error = QStringLiteral("%1 is damaged").arg(name);
            return false;
        }
        return true;
    }

    // Holds the whole entry in memory, so it suits entries with a small limit; the board sets are
    // streamed to disk through read() instead. A partly read entry is dropped, not returned.
    std::optional<QByteArray> readAll(const QString &name, qint64 limit, QString &error)
    {
        QByteArray out;
        if (!read(
                name, limit,
                [&out](const char *data, qint64 n) {
                    out.append(data, qsizetype(n));
                    return true;
                },
                error))
            return std::nullopt;
        return out;
    }

private:
    zip_t *_zip;
    const BackupLimits &_limits;
    QHash<QString, quint64> _index;
    qint64 _total = 0;
};

// The manifest, checked: names that can name a vocabulary here, once each, and their sets present.
std::optional<BackupContents> readContents(BackupZip &zip, const BackupLimits &limits, QString &error)
{
    const auto bytes = zip.readAll(manifestEntry, limits.maxManifestBytes, error);
    if (!bytes) {
        // A missing manifest means some other zip file, so the plain "is missing" from the read is
        // replaced. Other read errors keep their own text.
        if (!zip.contains(manifestEntry))
            error = QStringLiteral("it is not an Orvanel backup (it has no %1)").arg(manifestEntry);
        return std::nullopt;
    }
    const BoundedJson json = BoundedJson::parse(*bytes, limits.maxManifestBytes, 8);
    if (!json.ok() ||
        json.object.value(QStringLiteral("format")).toString() != QLatin1String(Backup::format)) {
        error = QStringLiteral("it is not an Orvanel backup (its %1 is not one)").arg(manifestEntry);
        return std::nullopt;
    }
    BackupContents contents;
    // A missing value, or one that is not a boolean, counts as false, and the set-up is then left
    // out of the restore.
    contents.settings = json.object.value(QStringLiteral("settings")).toBool();
    if (contents.settings && !zip.contains(settingsEntry)) {
        error = QStringLiteral("the set-up file it names is missing");
        return std::nullopt;
    }
    // A missing or mistyped list is read as empty, which gives a backup without vocabularies and
    // not an error.
    for (const QJsonValue &v : json.object.value(QStringLiteral("vocabularies")).toArray()) {
        // Values of the wrong type turn into empty objects or strings; an empty language, for one,
        // is refused below.
        const QJsonObject o = v.toObject();
        const BackupContents::Vocabulary vocabulary{o.value(QStringLiteral("name")).toString(),
                                                    o.value(QStringLiteral("language")).toString(),
                                                    o.value(QStringLiteral("file")).toString()};
        if (!vocabulary::isValidName(vocabulary.name)) {
            error = QStringLiteral("it names a vocabulary \"%1\" that cannot be one")
                        .arg(vocabulary.name.left(80));
            return std::nullopt;
        }
        if (vocabulary.language != QLatin1String("english") &&
            vocabulary.language != QLatin1String("tamil")) {
            error = QStringLiteral("vocabulary \"%1\" has no language Orvanel shows").arg(vocabulary.name);
            return std::nullopt;
        }
        // The prefix keeps the manifest from naming itself or the set-up file as a board set,
        // though both are in the index.
        if (!vocabulary.entry.startsWith(vocabulariesFolder) || !zip.contains(vocabulary.entry)) {
            error = QStringLiteral("the board set of vocabulary \"%1\" is missing").arg(vocabulary.name);
            return std::nullopt;
        }
        // Compared with sameName and not ==, the vocabularies' own rule for when two names are
        // one. Each name is checked against those accepted before it.
        for (const auto &earlier : contents.vocabularies) {
            if (vocabulary::sameName(earlier.name, vocabulary.name)) {
                error = QStringLiteral("it names vocabulary \"%1\" twice").arg(vocabulary.name);
                return std::nullopt;
            }
        }
        contents.vocabularies.append(vocabulary);
    }
    return contents;
}

} // namespace

// Collects everything in a temporary folder before the target is opened, so a failed export or
// set-up copy leaves an existing backup alone.
BackupOutcome Backup::write(const QString &file) const
{
    BackupOutcome outcome;
    const auto fail = [&outcome](const QString &why) {
        outcome.error = QStringLiteral("Nothing was backed up: %1").arg(why);
        return outcome;
    };
    // Must live until zip_close has run: the archive sources only name the files in here, and
    // libzip reads them on closing.
    QTemporaryDir work;
    if (!work.isValid())
        return fail(QStringLiteral("no work folder can be made (%1)").arg(work.errorString()));

    QJsonArray vocabularies;
    std::list<std::pair<QString, QString>> sets; // entry, file
    const VocabularyExporter exporter(_builtinRoot, _store);
    int index = 0;
    for (const VocabularyStore::Entry &entry : _store.list()) {
        // A vocabulary without a record has no language of its own, so it is exported as English.
        const QString language = entry.record ? entry.record->language : QStringLiteral("english");
        // Numbered, so no vocabulary name has to serve as a file name. The number rises even when
        // an export fails: if the first is left out, the second is still "2.obz", and the manifest
        // names it so.
        const QString entryName = vocabulariesFolder + QStringLiteral("%1.obz").arg(++index);
        const QString path = work.filePath(QStringLiteral("%1.obz").arg(index));
        const ExportResult exported = exporter.write(entry.name, language, path);
        if (!exported.ok()) {
            // One that cannot be read (no categories, a broken catalogue) cannot be restored either.
            outcome.lines.append(
                QStringLiteral("Vocabulary \"%1\" was left out: %2").arg(entry.name, exported.error));
            continue;
        }
        vocabularies.append(QJsonObject{{QStringLiteral("name"), entry.name},
                                        {QStringLiteral("language"), language},
                                        {QStringLiteral("file"), entryName}});
        // Listed together with the manifest line and only after a good export, so the manifest
        // names no set that is absent from the archive.
        sets.emplace_back(entryName, path);
        outcome.lines.append(QStringLiteral("Vocabulary \"%1\" (%2): %3 categories, %4 symbols")
                                 .arg(entry.name, language)
                                 .arg(exported.categories)
                                 .arg(exported.symbols));
    }
    // The set-up as the app reads it, written by the set-up file itself: what a restore reads back.
    QByteArray settings;
    // Without a set-up file the bytes stay empty; the manifest then says false and no entry is
    // added.
    if (QFileInfo(_setupFile).isFile()) {
        LineCollector said;
        const Setup setup = SetupFile(_setupFile, said).load();
        const SetupFile copy(work.filePath(settingsEntry), said);
        if (const QString why = copy.save(setup); !why.isEmpty())
            return fail(why);
        QFile written(copy.path());
        if (!written.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("the set-up cannot be read back"));
        settings = written.readAll();
        outcome.lines.append(QStringLiteral("The set-up"));
        outcome.lines.append(said.lines);
    }
    // "settings" follows the same test as the adding of the entry below. If the two differed,
    // readContents would refuse the backup for a missing set-up.
    const QJsonObject manifest{
        {QStringLiteral("format"), QLatin1String(format)},
        {QStringLiteral("version"), 1},
        {QStringLiteral("created"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
        {QStringLiteral("settings"), !settings.isEmpty()},
        {QStringLiteral("vocabularies"), vocabularies}};
    const QByteArray manifestBytes = QJsonDocument(manifest).toJson(QJsonDocument::Indented);

    int code = 0;
    // ZIP_TRUNCATE ignores what the old file holds, but that file stays on disk until zip_close
    // puts the new one in its place.
    zip_t *archive = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return fail(QStringLiteral("%1 cannot be written (%2)").arg(file, zipError(code)));
    // After a successful zip_file_add the archive owns the source. After a failed one it is still
    // ours and has to be freed here.
    const auto add = [archive](const QString &name, zip_source_t *source, bool compress) {
        if (!source)
            return false;
        const zip_int64_t at = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (at < 0) {
            zip_source_free(source);
            return false;
        }
        // The board sets are zips of PNG already.
        zip_set_file_compression(archive, zip_uint64_t(at), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        return true;
    };
    // The last argument 0 leaves the buffers ours: manifestBytes and settings must stay alive and
    // unchanged until zip_close.
    bool added = add(
        manifestEntry,
        zip_source_buffer(archive, manifestBytes.constData(), zip_uint64_t(manifestBytes.size()), 0), true);
    if (!settings.isEmpty())
        added = added &&
                add(settingsEntry,
                    zip_source_buffer(archive, settings.constData(), zip_uint64_t(settings.size()), 0), true);
    // The length -1 takes each file to its end. Once an add has failed, the && skips those that
    // remain.
    for (const auto &[entry, path] : sets)
        added =
            added && add(entry, zip_source_file(archive, QFile::encodeName(path).constData(), 0, -1), false);
    // The files are read and compressed within zip_close, so most write errors show up here. A
    // failed close leaves the archive open; its error text is copied before zip_discard frees it.
    if (!added || zip_close(archive) != 0) {
        const QString why = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive); // the file it would have replaced stays
        return fail(QStringLiteral("%1 cannot be written (%2)").arg(file, why));
    }
    return outcome;
}

// Only reads: the caller can show the contents and ask what to replace before it calls restore.
std::optional<BackupContents> Backup::inspect(const QString &file, QString &error) const
{
    if (const auto why = vocabulary::unreadable(file)) {
        error = *why;
        return std::nullopt;
    }
    const auto zip = BackupZip::open(file, _limits, error);
    return zip ? readContents(*zip, _limits, error) : std::nullopt;
}

// False when there is no set-up file here; restore then brings the one in the backup back without
// being asked to replace anything.
bool Backup::wouldReplaceSettings(const BackupContents &contents) const
{
    return contents.settings && QFileInfo::exists(_setupFile);
}

// Gives the names as the backup spells them. restore looks for that exact spelling in the choice,
// so pass them on unchanged.
QStringList Backup::wouldReplace(const BackupContents &contents) const
{
    QStringList out;
    for (const auto &v : contents.vocabularies) {
        if (_store.contains(v.name))
            out.append(v.name);
    }
    return out;
}

// Works in two phases: reading and importing into a work folder, where a failure needs no undoing,
// and then the swaps, where it does.
BackupOutcome Backup::restore(const QString &file, const RestoreChoice &choice) const
{
    BackupOutcome outcome;
    // Lines gathered so far tell of work that no longer counts, so a failure clears them and
    // leaves only the error.
    const auto fail = [&outcome](const QString &why) {
        outcome.error = QStringLiteral("Nothing was restored: %1").arg(why);
        outcome.lines.clear();
        outcome.setup.reset();
        return outcome;
    };
    QString error;
    if (const auto why = vocabulary::unreadable(file))
        return fail(*why);
    const auto zip = BackupZip::open(file, _limits, error);
    if (!zip)
        return fail(error);
    // The file is opened and checked anew, since it may have changed after an earlier inspect.
    const auto contents = readContents(*zip, _limits, error);
    if (!contents)
        return fail(error);

    // Everything is read and made beside the vocabularies first; only then is anything replaced.
    const auto work = _store.workFolder(error);
    if (!work)
        return fail(error);
    // A second store inside the work folder. The importer works on it as on the real one, but the
    // real one is not touched yet.
    const VocabularyStore staged(work->filePath(QStringLiteral("staged")));
    QStringList taken; // the names to put in place
    for (const auto &v : contents->vocabularies) {
        // Only a vocabulary that is already here needs to be chosen. One that is not here is
        // restored in either case.
        if (_store.contains(v.name) && !choice.replaceVocabularies.contains(v.name)) {
            outcome.lines.append(QStringLiteral("Vocabulary \"%1\" was kept as it is here").arg(v.name));
            continue;
        }
        // Named after the vocabulary: its record says where it came from.
        QFile set(work->filePath(v.name + QStringLiteral(".obz")));
        if (!set.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("%1 cannot be written").arg(set.fileName()));
        // A short write, as on a full disk, makes the sink return false, and that ends the read
        // with an error.
        const bool read = zip->read(
            v.entry, _limits.maxVocabularyBytes,
            [&set](const char *data, qint64 n) { return set.write(data, n) == n; }, error);
        // Closed before the importer opens the file by name, so that no bytes are still waiting in
        // the buffer.
        set.close();
        if (!read)
            return fail(error);
        const ImportResult imported = VocabularyImporter(staged).import(set.fileName(), v.name, v.language);
        if (!imported.ok())
            return fail(QStringLiteral("vocabulary \"%1\": %2").arg(v.name, imported.error));
        taken.append(v.name);
        outcome.lines.append(QStringLiteral("Vocabulary \"%1\" (%2): %3 categories, %4 symbols")
                                 .arg(v.name, v.language)
                                 .arg(imported.report.categories)
                                 .arg(imported.report.symbols));
    }
    std::optional<Setup> setup;
    if (contents->settings && (choice.replaceSettings || !QFileInfo::exists(_setupFile))) {
        const auto bytes = zip->readAll(settingsEntry, SetupFile::maxSize, error);
        if (!bytes)
            return fail(QStringLiteral("the set-up file: %1").arg(error));
        if (!isText(*bytes))
            return fail(QStringLiteral("its set-up file is not a text file"));
        QFile copy(work->filePath(settingsEntry));
        if (!copy.open(QIODevice::WriteOnly) || copy.write(*bytes) != bytes->size())
            return fail(QStringLiteral("%1 cannot be written").arg(copy.fileName()));
        copy.close();
        // Read as the app reads it: a file that is no set-up is refused, a bad value is said.
        LineCollector said;
        setup = SetupFile(copy.fileName(), said).load();
        // A file that is no set-up is recognised by the wording of the line the loader writes. If
        // that sentence changes, this test has to change with it.
        for (const QString &line : std::as_const(said.lines)) {
            if (line.contains(QLatin1String("the standard set-up is used")))
                return fail(QStringLiteral("its set-up file is not one (%1)").arg(line));
        }
        outcome.lines.append(QStringLiteral("The set-up"));
        outcome.lines.append(said.lines);
    } else if (contents->settings) {
        outcome.lines.append(QStringLiteral("The set-up was kept as it is here"));
    }

    // Put in place one by one; what was replaced waits in its work folder until all is done, and
    // goes back if anything fails.
    struct Installed
    {
        QString name;
        // Also keeps the replaced vocabulary on disk: destroying the QTemporaryDir deletes its
        // folder, so the list must last until nothing can fail any more.
        std::unique_ptr<QTemporaryDir> old; // holds the replaced vocabulary, if there was one
    };
    std::list<Installed> installed;
    const auto rollBack = [&] {
        // Newest first, the reverse of the order of installing.
        for (auto it = installed.rbegin(); it != installed.rend(); ++it) {
            QString ignored;
            // A folder still at this path holds the vocabulary that was replaced, so it is
            // installed again. No folder means the name was new here, and it is removed.
            if (QFileInfo::exists(it->old->path())) {
                (void)_store.install(*it->old, it->name, ignored);
            } else {
                (void)_store.remove(it->name, ignored);
            }
        }
    };
    for (const QString &name : std::as_const(taken)) {
        auto place = _store.workFolder(error);
        // The empty work folder is removed first so that the rename can take its path. The
        // QTemporaryDir then stands for the staged vocabulary, ready to be installed.
        if (!place || !QDir().rmdir(place->path()) ||
            !QDir().rename(staged.folder(staged.storedName(name)), place->path()) ||
            !_store.install(*place, name, error)) {
            // The name that failed is not in the list yet, so only the completed installs are
            // undone.
            rollBack();
            return fail(error.isEmpty() ? QStringLiteral("vocabulary \"%1\" cannot be put in place").arg(name)
                                        : error);
        }
        // Added only after a successful install, because rollBack treats each entry as one that is
        // in place.
        installed.push_back({name, std::move(place)});
    }
    // Saved last: no step after it can fail, so the set-up itself never needs rolling back. If the
    // save fails, the vocabularies go back.
    if (setup) {
        LineCollector ignored;
        if (const QString why = SetupFile(_setupFile, ignored).save(*setup); !why.isEmpty()) {
            rollBack();
            return fail(why);
        }
        outcome.setup = setup;
    }
    return outcome;
}

} // namespace orvanel
