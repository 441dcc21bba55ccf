/*
 * Opens a vocabulary as a draft for editing, and saves a draft as a new or replaced vocabulary.
 * Opening notes a revision, a hash of the catalogue and record files, and a replacing save goes
 * ahead only if the stored files still give that hash. Saving builds the complete vocabulary in a
 * work folder, first the pictures, then the catalogue that names them and the record, and installs
 * it as the last step. Pictures chosen from files and cards for labels are turned into PNG bytes
 * here too.
 */
#include "draftstore.h"

#include "picturemaker.h"
#include "vocabularystore.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

namespace orvanel::draftstore {

namespace {

// A file of exactly `limit` bytes is still read; one byte more is refused before anything is
// loaded.
std::optional<QByteArray> readAtMost(const QString &path, qint64 limit, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1 cannot be read (%2)").arg(path, file.errorString());
        return std::nullopt;
    }
    if (file.size() > limit) {
        error = QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(limit);
        return std::nullopt;
    }
    return file.readAll();
}

bool writeFile(const QString &path, const QByteArray &bytes, QString &error)
{
    QFile file(path);
    // Flushed here because an error while the destructor closes the file would go unnoticed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        error = QStringLiteral("%1 cannot be written (%2)").arg(path, file.errorString());
        return false;
    }
    return true;
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // As imports compress theirs.
    image.save(&buffer, "PNG", 80);
    return bytes;
}

} // namespace

// Empty when neither file can be opened. Pictures are not part of the hash.
QString revision(const QString &folder)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    bool any = false;
    for (const QString &file : {vocabulary::catalogueFile, vocabulary::recordFile}) {
        QFile in(folder + u'/' + file);
        if (in.open(QIODevice::ReadOnly)) {
            any = true;
            hash.addData(&in);
        }
        // Added even for a file that is missing, so the same bytes give another hash when they
        // move from one file to the other.
        hash.addData(QByteArrayView("\n--\n"));
    }
    return any ? QString::fromLatin1(hash.result().toHex()) : QString();
}

// For the built-in vocabulary the draft gets an empty stored name and an empty revision, and the
// language picks the catalogue. For a personal one, the language only fills in when its record has
// none.
std::optional<VocabularyDraft> open(const VocabularyStore &store, const QString &builtinRoot,
                                    const QString &name, const QString &language, QString &error,
                                    const ImportLimits &limits)
{
    const bool builtin = name.isEmpty() || name.compare(vocabulary::builtin, Qt::CaseInsensitive) == 0;
    QString folder;
    QString cataloguePath;
    QString pictures;
    VocabularyRecord record;
    QString stored;
    if (builtin) {
        if (language != QLatin1String("english") && language != QLatin1String("tamil")) {
            error =
                QStringLiteral("the language must be english or tamil, not \"%1\"").arg(language.left(40));
            return std::nullopt;
        }
        folder = builtinRoot;
        cataloguePath = builtinRoot + u'/' + catalogue::path(language);
        pictures = builtinRoot + QStringLiteral("/lib/assets/symbols");
        record.language = language;
    } else {
        stored = store.storedName(name);
        if (stored.isEmpty()) {
            error = QStringLiteral("there is no vocabulary named \"%1\"").arg(name.left(80));
            return std::nullopt;
        }
        folder = store.folder(stored);
        cataloguePath = folder + u'/' + vocabulary::catalogueFile;
        pictures = folder + u'/' + vocabulary::symbolsFolder;
        QFile recordFile(folder + u'/' + vocabulary::recordFile);
        // A missing or unreadable record does not stop the opening: the record stays at its
        // defaults, and the language comes from the caller or, failing that, is English.
        if (recordFile.open(QIODevice::ReadOnly)) {
            if (const auto read = VocabularyRecord::fromJson(recordFile.read(64 * 1024)))
                record = *read;
        }
        if (record.language.isEmpty())
            record.language = language.isEmpty() ? QStringLiteral("english") : language;
    }
    // Read before the catalogue: a save in between then shows as a change, never hides one.
    const QString rev = builtin ? QString() : revision(folder);
    const auto text = readAtMost(cataloguePath, limits.maxCatalogueBytes, error);
    if (!text)
        return std::nullopt;
    QList<Category> categories;
    // The parser reports a bad catalogue by throwing; here that becomes an error text like the
    // other failures.
    try {
        categories = catalogue::parseCategories(QString::fromUtf8(*text));
    } catch (const CatalogueError &e) {
        error = QStringLiteral("%1: %2").arg(cataloguePath, e.message());
        return std::nullopt;
    }
    return VocabularyDraft(stored, record.language, record, std::move(categories), pictures, rev,
                           limits.maxTextChars);
}

// Each failure before the install leaves the stored vocabulary as it was, because all files are
// written to the work folder.
Result save(const VocabularyStore &store, const VocabularyDraft &draft, const QString &name, Mode mode,
            VocabularyRecord record, const ImportLimits &limits, const SwapSteps &steps)
{
    Result result;
    const auto fail = [&result](const QString &why) {
        result.status = Result::Status::Failed;
        result.error = why;
        return result;
    };
    if (!vocabulary::isValidName(name))
        return fail(
            QStringLiteral(
                "\"%1\" cannot name a vocabulary (letters, digits, spaces, - _ and ., at most 64, not "
                "\"builtin\")")
                .arg(name.left(80)));
    const QString stored = store.storedName(name);
    if (mode == Mode::New && !stored.isEmpty())
        return fail(
            QStringLiteral("There is already a vocabulary named “%1”; choose another name.").arg(stored));
    // The draft's revision dates from its opening, so a save or import made since then shows as a
    // different hash. A mode other than New and Replace skips both this check and the one above.
    if (mode == Mode::Replace && (stored.isEmpty() || revision(store.folder(stored)) != draft.revision())) {
        result.status = Result::Status::ChangedSinceOpened;
        result.error =
            stored.isEmpty()
                ? QStringLiteral("“%1” was removed since it was opened here.").arg(name)
                : QStringLiteral("“%1” changed since it was opened here: someone else saved or imported it.")
                      .arg(stored);
        return result;
    }

    QString error;
    const auto work = store.workFolder(error);
    if (!work)
        return fail(error);
    const QString symbols = work->path() + u'/' + vocabulary::symbolsFolder;
    if (!QDir().mkpath(symbols))
        return fail(QStringLiteral("%1 cannot be made").arg(symbols));

    // Pictures keep their ids, so the app's cache of them stays right; a new picture or card gets
    // an id no picture of any vocabulary had (the app keeps drawn pictures by their path).
    QSet<QString> taken;
    // Collected from the whole draft before the first new id is made, so a new id cannot meet one
    // that comes later in the draft.
    for (const auto &category : draft.categories()) {
        for (const auto &symbol : category.symbols)
            taken.insert(symbol.id);
    }
    // Eight hex digits, padded with zeros: 0x1a2b gives "00001a2b", and the first new id is then
    // "00001a2b-1". The random part makes a clash with ids from other saves unlikely.
    const QString stamp = QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, u'0');
    int made = 0;
    const auto freshId = [&] {
        QString id;
        do
            id = QStringLiteral("%1-%2").arg(stamp).arg(++made);
        while (taken.contains(id));
        taken.insert(id);
        return id;
    };
    PictureMaker maker(limits);
    // Counts the bytes that put() is given; linked pictures add nothing.
    qint64 written = 0;
    // These three maps let symbols share one file. newIds goes by the address of the bytes, so
    // equal pictures held in two separate arrays are written twice.
    QHash<QString, QString> storedIds;         // stored id -> id written
    QHash<const QByteArray *, QString> newIds; // picture chosen -> id written
    QHash<QString, QString> cardIds;           // label -> id written
    const auto put = [&](const QString &id, const QByteArray &bytes) {
        written += bytes.size();
        // Checked before the write, so the picture that would pass the limit never reaches the
        // disk.
        if (written > limits.maxWrittenBytes) {
            error = QStringLiteral("the pictures would take more than %1 MiB")
                        .arg(limits.maxWrittenBytes / ImportLimits::MiB);
            return false;
        }
        return writeFile(symbols + u'/' + id + QStringLiteral(".png"), bytes, error);
    };
    QList<QStringList> ids;
    int symbolCount = 0;
    for (const auto &category : draft.categories()) {
        QStringList categoryIds;
        for (const auto &symbol : category.symbols) {
            ++symbolCount;
            QString id;
            switch (symbol.picture) {
            case VocabularyDraft::Picture::Stored:
                if (const auto known = storedIds.constFind(symbol.id); known != storedIds.cend()) {
                    id = *known;
                    break;
                }
                // A picture is copied as it is, at its stored size. One missing from where it
                // was (another save, forced over, took it) becomes the card, as imports draw it.
                if (const QString from = draft.picturePath(symbol); QFileInfo(from).isFile()) {
                    // A new vocabulary gets ids of its own even for pictures it shares with the
                    // old one; otherwise the id stays.
                    id = mode == Mode::New ? freshId() : symbol.id;
                    storedIds.insert(symbol.id, id);
                    // Pictures are never changed in place (a new one gets a new id), so the new
                    // vocabulary may share the old one's files.
                    if (QFileInfo(from).size() <= limits.maxPictureBytes &&
                        linkFile(from, symbols + u'/' + id + QStringLiteral(".png")))
                        break;
                    // Reached when the link cannot be made or the picture is over the limit. The
                    // first is copied, the second is refused by readAtMost.
                    const auto bytes = readAtMost(from, limits.maxPictureBytes, error);
                    if (!bytes || !put(id, *bytes))
                        return fail(error);
                    break;
                }
                // Only a stored picture whose file is gone gets this far, and it is then drawn as
                // a card.
                [[fallthrough]];
            case VocabularyDraft::Picture::Card:
                // Symbols that show the same text share one card.
                if (const auto known = cardIds.constFind(symbol.shown()); known != cardIds.cend()) {
                    id = *known;
                    break;
                }
                id = freshId();
                cardIds.insert(symbol.shown(), id);
                if (!put(id, png(maker.placeholder(symbol.shown()))))
                    return fail(error);
                break;
            case VocabularyDraft::Picture::New:
                if (const auto known = newIds.constFind(symbol.png.get()); known != newIds.cend()) {
                    id = *known;
                    break;
                }
                id = freshId();
                newIds.insert(symbol.png.get(), id);
                if (!put(id, *symbol.png))
                    return fail(error);
                break;
            }
            // Ids are gathered in the order of the draft's categories and symbols, the only link
            // between them and the words when the catalogue is written.
            categoryIds.append(id);
        }
        ids.append(categoryIds);
    }
    const QByteArray catalogue = draft.catalogueJson(ids);
    // The same limit that open() applies, so a save does not produce a catalogue too large to open
    // again under equal limits.
    if (catalogue.size() > limits.maxCatalogueBytes)
        return fail(QStringLiteral("the words make a catalogue of %1 bytes, more than the %2 the app reads")
                        .arg(catalogue.size())
                        .arg(limits.maxCatalogueBytes));
    // Counted from the draft, whatever numbers the caller's record came with.
    record.categories = int(draft.categories().size());
    record.symbols = symbolCount;
    if (!writeFile(work->path() + u'/' + vocabulary::catalogueFile, catalogue, error) ||
        !writeFile(work->path() + u'/' + vocabulary::recordFile, QJsonDocument(record.toJson()).toJson(),
                   error))
        return fail(error);
    // Taken while the new files are still in the work folder. It gives the caller the revision of
    // what was just saved.
    result.revision = revision(work->path());
    // An existing vocabulary keeps its stored spelling; only a name not yet in the store is used
    // as given.
    if (!store.install(*work, stored.isEmpty() ? name : stored, error, steps))
        return fail(error);
    result.status = Result::Status::Saved;
    return result;
}

// Returns empty bytes, with the reason in `why`, when the file cannot be used. Otherwise the
// result is PNG, whatever format the file had.
QByteArray pictureFromFile(const QString &file, const ImportLimits &limits, QString &why)
{
    const QString shown = QFileInfo(file).fileName();
    if (const auto unreadable = vocabulary::unreadable(file)) {
        why = *unreadable;
        return {};
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("%1 cannot be read (%2)").arg(file, in.errorString());
        return {};
    }
    if (in.size() > limits.maxPictureBytes) {
        why = QStringLiteral("%1 larger than %2 bytes").arg(shown).arg(limits.maxPictureBytes);
        return {};
    }
    // The read is capped as well, in case the file has grown since its size was checked.
    const QImage image = PictureMaker(limits).decode(in.read(limits.maxPictureBytes), why);
    if (image.isNull()) {
        // The decoder's reason does not name the file, so the file name is put in front of it.
        why = shown + u' ' + why;
        return {};
    }
    return png(image);
}

// Uses the same drawing and PNG settings as save() does for a card, so both give the same kind of
// picture for a label.
QByteArray card(const QString &label, const ImportLimits &limits)
{
    return png(PictureMaker(limits).placeholder(label));
}

} // namespace orvanel::draftstore
