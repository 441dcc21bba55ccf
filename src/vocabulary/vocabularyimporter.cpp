/*
 * Imports one board file as a vocabulary. The first bytes decide whether it is read as a zip or as
 * a lone board; either reader then serves the mapping, which yields categories of symbols, and the
 * picture writer, which gives each symbol a PNG. The ids of those PNGs go into the catalogue,
 * which is written beside a record of where the boards came from. All of it is made in a work
 * folder that the store swaps into place as the last step. One report is filled along the way and
 * returned even with an error.
 */
#include "vocabularyimporter.h"

#include "boardfiles.h"
#include "boardsetmapping.h"
#include "datauri.h"
#include "picturemaker.h"
#include "vocabularystore.h"
#include "ziparchive.h"
#include "zipentryname.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace orvanel {

namespace {

// A lone .obf file: a set of one board.
class LoneBoard final : public BoardFiles
{
public:
    LoneBoard(QString name, QByteArray bytes) : _name(std::move(name)), _bytes(std::move(bytes)) {}
    [[nodiscard]] QStringList names() const override { return {_name}; }
    [[nodiscard]] std::optional<QByteArray> read(const QString &name, qint64 limit, QString &error) override
    {
        // A board can name pictures or other boards by path. A lone file has none of them beside
        // it, so each such read ends here with a reason.
        if (name != _name) {
            error = QStringLiteral("not in the file");
            return std::nullopt;
        }
        // The limit belongs to this read and can be lower than the one the bytes were loaded
        // under: a picture entry that names the board itself is asked for with the picture limit.
        if (_bytes.size() > limit) {
            error = QStringLiteral("larger than %1 bytes").arg(limit);
            return std::nullopt;
        }
        return _bytes;
    }

private:
    QString _name;
    QByteArray _bytes;
};

// Writes the pictures, one PNG per distinct picture, and counts every byte written. A picture
// named by many buttons, or embedded in many boards, is read, decoded and written once.
class PictureWriter
{
public:
    PictureWriter(BoardFiles &files, const QString &folder, const ImportLimits &limits, ImportReport &report)
        : _files(files), _embedded(files, limits), _folder(folder), _limits(limits), _report(report), _maker(limits)
    {
    }

    // The symbol's picture id; empty, with `error`, when the folder cannot take it.
    QString idFor(const MappedSymbol &symbol, QString &error)
    {
        // `why` is the text for the note, `kind` the group counted in the report. For a symbol
        // without a picture both are the mapping's reason, and the lookups below are skipped.
        QString why = symbol.picture.why;
        QString kind = why;
        QImage image;
        QString key;
        QByteArray content;
        if (symbol.picture.kind != PictureSource::Kind::None) {
            // The prefixes let pictures and label cards share one table: a picture file named
            // "cat" is kept under "file:cat", a card for the word "cat" under "label:cat".
            key = symbol.picture.kind == PictureSource::Kind::File
                      ? QStringLiteral("file:") + symbol.picture.value
                      : QStringLiteral("data:") + symbol.picture.value + u'\n' + symbol.picture.id;
            // picturesFound counts symbols that have a picture, not files, so a reused one counts
            // again.
            if (const auto known = _made.constFind(key); known != _made.cend()) {
                ++_report.picturesFound;
                return *known;
            }
            // A picture that failed is not read again, and its note is made once, however many
            // buttons name it.
            if (_failed.contains(key)) {
                why = _failed.value(key);
                kind = QStringLiteral("not decodable");
            } else {
                image = _decode(symbol.picture, why, kind, content);
                // Must come before the isNull() test: _decode() also returns a null image when
                // these bytes already have an id, and that would be noted as a failure. The new
                // key is remembered too, so its next use ends at the first lookup.
                if (const auto same = _byContent.constFind(content); !content.isEmpty() && same != _byContent.cend()) {
                    ++_report.picturesFound;
                    _made.insert(key, *same);
                    return *same;
                }
                if (image.isNull()) {
                    _failed.insert(key, why);
                    _report.note(QStringLiteral("Picture of \"%1\" %2; a card with its label is used").arg(symbol.label.left(80), why));
                }
            }
        }
        // Counted for each symbol, though symbols with the same label share one card. The digest
        // is cleared because the card must not be stored under the failed picture's bytes: another
        // symbol with the same bytes would then get this label's card as its picture.
        if (image.isNull()) {
            ++_report.placeholders;
            ++_report.placeholderWhy[kind];
            key = QStringLiteral("label:") + symbol.label;
            content.clear();
            if (const auto known = _made.constFind(key); known != _made.cend())
                return *known;
            image = _maker.placeholder(symbol.label);
        } else {
            ++_report.picturesFound;
        }
        // Unique within the import because every id written adds a key before the next is made.
        // Numbers can skip: after "-1", a second key for the same picture raises the table to two
        // entries, and the next file is "-3".
        const QString id = QStringLiteral("%1-%2").arg(_stamp).arg(_made.size() + 1);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Light compression: flat cards and pictures of 400 px gain little from more, and an import
        // of thousands of symbols spends most of its time here.
        image.save(&buffer, "PNG", 80);
        // Added up before the file is opened, so the picture that passes the limit is never
        // written.
        _written += png.size();
        if (_written > _limits.maxWrittenBytes) {
            error = QStringLiteral("the pictures would take more than %1 MiB").arg(_limits.maxWrittenBytes / ImportLimits::MiB);
            return {};
        }
        QFile out(_folder + u'/' + id + QStringLiteral(".png"));
        // write() may only fill QFile's buffer, so a full disk can first show in flush().
        if (!out.open(QIODevice::WriteOnly) || out.write(png) != png.size() || !out.flush()) {
            error = QStringLiteral("%1 cannot be written (%2)").arg(out.fileName(), out.errorString());
            return {};
        }
        // Remembered only once the file is written, so an id found in the tables has its PNG.
        _made.insert(key, id);
        if (!content.isEmpty())
            _byContent.insert(content, id);
        return id;
    }

private:
    // `content` is set to a digest of the picture's bytes when they could be read.
    QImage _decode(const PictureSource &source, QString &why, QString &kind, QByteArray &content)
    {
        std::optional<QByteArray> bytes;
        if (source.kind == PictureSource::Kind::Data) {
            if (const auto uri = _embedded.uri(source, why))
                bytes = datauri::bytes(*uri, _limits.maxPictureBytes, why);
        } else {
            bytes = _files.read(source.value, _limits.maxPictureBytes, why);
        }
        // Both branches leave their reason in `why`. For a file the path goes in front, so that
        // the note tells which entry was meant.
        if (!bytes) {
            kind = QStringLiteral("not readable");
            if (source.kind == PictureSource::Kind::File)
                why = source.value + u' ' + why;
            return {};
        }
        // Taken from the encoded bytes, so a copy under another path costs a read and a hash but
        // no decoding. The null image returned for it comes with `content` set, by which idFor()
        // finds the id.
        content = QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256);
        if (_byContent.contains(content))
            return {};
        QImage image = _maker.decode(*bytes, why);
        if (image.isNull())
            kind = QStringLiteral("not decodable");
        return image;
    }

    // The reader, limits and report are held by reference and must outlive the writer.
    BoardFiles &_files;
    EmbeddedPictures _embedded;
    QString _folder;
    const ImportLimits &_limits;
    ImportReport &_report;
    PictureMaker _maker;
    // Holds label cards too, and several keys may lead to one id.
    QHash<QString, QString> _made;       // picture key -> id
    QHash<QString, QString> _failed;     // picture key -> why
    QHash<QByteArray, QString> _byContent; // digest of a picture's bytes -> id
    qint64 _written = 0;
    // Picture ids differ from one import to the next, and from the built-in ones: the app keeps
    // pictures it has drawn by their path, and two vocabularies (or one imported again while the
    // app runs) must never show each other's.
    const QString _stamp = QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, u'0');
};

// Success means the bytes have left QFile's buffer; the store's install() flushes the files to the
// disk.
bool writeJson(const QString &path, const QByteArray &bytes, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        error = QStringLiteral("%1 cannot be written (%2)").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

ImportResult VocabularyImporter::import(const QString &file, const QString &name, const QString &language,
                                        const ImportControl &control) const
{
    ImportResult result;
    // A name made from the file's name has to pass the same check below as one that was given.
    result.name = name.isEmpty() ? vocabulary::nameFromFile(file) : name;
    // Returns a copy of the result as it stands, so the notes and counts gathered so far go out
    // with the error.
    const auto fail = [&result](const QString &why) {
        result.error = vocabulary::notImported(why);
        return result;
    };
    if (!vocabulary::isValidName(result.name))
        return fail(QStringLiteral("\"%1\" cannot name a vocabulary (letters, digits, spaces, - _ and ., at most 64, not "
                                   "\"builtin\")")
                        .arg(result.name.left(80)));
    if (!language.isEmpty() && language != QLatin1String("english") && language != QLatin1String("tamil"))
        return fail(QStringLiteral("the language must be english or tamil, not \"%1\"").arg(language.left(40)));
    const QFileInfo info(file);
    if (const auto why = vocabulary::unreadable(file))
        return fail(*why);
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1 cannot be read (%2)").arg(file, in.errorString()));

    // What the file is, by its first bytes: .obz files are often saved as .zip, and the other way.
    std::unique_ptr<BoardFiles> files;
    // Borrowed from `files`, which owns the archive; moving the unique_ptr does not move the
    // object. Null for a lone board, hence the tests before each use.
    ZipArchive *archive = nullptr;
    // peek() leaves the position at the start, so the lone board below is still read whole. A file
    // shorter than two bytes takes that branch as well.
    if (in.peek(2) == "PK") {
        in.close();
        QString why;
        auto zip = ZipArchive::open(file, _limits, result.report, why);
        if (!zip)
            return fail(QStringLiteral("%1: %2").arg(info.fileName(), why));
        archive = zip.get();
        files = std::move(zip);
    } else {
        if (in.size() > _limits.maxJsonBytes)
            return fail(QStringLiteral("%1 is %2 bytes, more than a board file may have").arg(info.fileName()).arg(in.size()));
        // The board goes by the file's own name if that is a safe path, with the extension added
        // where it lacks one: animals.json becomes animals.json.obf.
        QString boardName = zipentry::safePath(info.fileName()).value_or(QStringLiteral("board.obf"));
        if (!boardName.endsWith(QLatin1String(".obf"), Qt::CaseInsensitive))
            boardName += QStringLiteral(".obf");
        // One byte over the limit is let in, so that a file that grew after the size check is
        // refused by a read() with that limit instead of passing as a board cut short.
        files = std::make_unique<LoneBoard>(boardName, in.read(_limits.maxJsonBytes + 1));
    }

    const auto cancelled = [&result] {
        result.error = cancelledError();
        return result;
    };
    // Cancelling is looked at first, since a stopped mapping may be incomplete. The archive's own
    // reason then goes before the mapping's error, which may only follow from it.
    const MappedVocabulary mapped = mapBoardSet(*files, language, _limits, result.report, control);
    if (control.stopped())
        return cancelled();
    if (archive && !archive->exhausted().isEmpty())
        return fail(archive->exhausted());
    if (!mapped.error.isEmpty())
        return fail(mapped.error);

    QString error;
    // Every return from here on destroys the work folder with all that was written to it.
    const auto work = _store.workFolder(error);
    if (!work)
        return fail(error);
    const QString symbols = work->path() + u'/' + vocabulary::symbolsFolder;
    if (!QDir().mkpath(symbols))
        return fail(QStringLiteral("%1 cannot be made").arg(symbols));
    PictureWriter pictures(*files, symbols, _limits, result.report);
    QJsonArray categories;
    int done = 0;
    for (const MappedCategory &category : mapped.categories) {
        QJsonArray entries;
        for (const MappedSymbol &symbol : category.symbols) {
            if (control.stopped())
                return cancelled();
            // The count is passed before it is raised: three symbols report 0, 1 and 2, and the
            // call after the loops reports 3.
            control.report(done++, result.report.symbols);
            const QString id = pictures.idFor(symbol, error);
            if (id.isEmpty())
                return fail(error);
            // idFor() turns a failed read into a label card, not an error. Without this test an
            // archive that gave out midway would be imported with cards for the rest.
            if (archive && !archive->exhausted().isEmpty())
                return fail(archive->exhausted());
            entries.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("text"), QJsonArray{symbol.words}}});
        }
        categories.append(QJsonObject{{QStringLiteral("name"), category.name}, {QStringLiteral("imageIds"), entries}});
    }
    control.report(done, result.report.symbols);
    VocabularyRecord &record = result.record;
    record.source = info.fileName();
    record.imported = QDateTime::currentDateTimeUtc();
    record.language = mapped.language;
    record.locale = mapped.locale;
    record.licence = mapped.licence;
    record.author = mapped.author;
    record.categories = result.report.categories;
    record.symbols = result.report.symbols;
    const QByteArray catalogue =
        QJsonDocument(QJsonObject{{QStringLiteral("categories"), categories}}).toJson(QJsonDocument::Indented);
    // The text is made, so the tree is let go rather than kept in memory beside it.
    categories = {};
    // The app reads a catalogue only up to its limit: a larger one would import and then show
    // empty boards.
    if (catalogue.size() > _limits.maxCatalogueBytes)
        return fail(QStringLiteral("the boards' words make a catalogue of %1 bytes, more than the %2 the app reads")
                        .arg(catalogue.size())
                        .arg(_limits.maxCatalogueBytes));
    // The last point where cancelling counts; once the files are written and the swap begins, the
    // import runs to its end.
    if (control.stopped())
        return cancelled();
    if (!writeJson(work->path() + u'/' + vocabulary::catalogueFile, catalogue, error) ||
        !writeJson(work->path() + u'/' + vocabulary::recordFile, QJsonDocument(record.toJson()).toJson(), error))
        return fail(error);
    if (!_store.install(*work, result.name, error))
        return fail(error);
    return result;
}

} // namespace orvanel
