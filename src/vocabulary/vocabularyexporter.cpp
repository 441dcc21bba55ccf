/*
 * Writes one vocabulary, built in or stored, as an Open Board Format zip: a board for each
 * category, a root board whose buttons open them, the pictures they show and a manifest naming the
 * entries. Names, folders and the catalogue are checked first, and the target is opened only when
 * there is something to write. Boards are then built category by category, sharing one table of
 * pictures and one error text, while ObzWriter collects the entries. Nothing reaches the target
 * until its close() at the very end, so a failure on the way drops the whole archive.
 */
#include "vocabularyexporter.h"

#include "catalogue.h"
#include "vocabularyrecord.h"
#include "vocabularystore.h"
#include "zipentryname.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <zip.h>

#include <cmath>
#include <list>

namespace orvanel {

namespace {

const QString kFormat = QStringLiteral("open-board-0.1");
// Far above any catalogue or picture the app writes; a larger file is not one of ours.
constexpr qint64 maxCatalogueBytes = 32 * 1024 * 1024;

// Any language but "tamil" becomes "en"; write() has refused everything except the two known names
// before this is called.
QString codeOf(const QString &language)
{
    return language == QLatin1String("tamil") ? QStringLiteral("ta") : QStringLiteral("en");
}

// A near-square grid holding `ids` row by row.
QJsonObject gridOf(const QStringList &ids)
{
    const int n = int(ids.size());
    // Five ids give ceil(2.24) = 3 columns and (5 + 2) / 3 = 2 rows, the last cell null. With no
    // ids both fall back to 1, so the grid is a single null cell.
    const int columns = std::max(1, int(std::ceil(std::sqrt(double(n)))));
    const int rows = std::max(1, (n + columns - 1) / columns);
    QJsonArray order;
    for (int r = 0; r < rows; ++r) {
        QJsonArray row;
        for (int c = 0; c < columns; ++c) {
            const int i = r * columns + c;
            // The cells after the last id are filled with null so that each row is as long as
            // "columns" says.
            row.append(i < n ? QJsonValue(ids.at(i)) : QJsonValue(QJsonValue::Null));
        }
        order.append(row);
    }
    return {{QStringLiteral("rows"), rows}, {QStringLiteral("columns"), columns}, {QStringLiteral("order"), order}};
}

// The zip being written: every entry's bytes are kept alive until it is closed, when libzip
// writes them out.
class ObzWriter
{
public:
    explicit ObzWriter(zip_t *archive) : _zip(archive) {}
    // An archive that was not closed successfully is dropped here without being written. The early
    // returns in write() rely on this for their clean-up.
    ~ObzWriter()
    {
        if (_zip)
            zip_discard(_zip);
    }
    // Two copies would hold the same archive and both discard it.
    ObzWriter(const ObzWriter &) = delete;
    ObzWriter &operator=(const ObzWriter &) = delete;

    // The bytes are moved into the list before libzip sees them, because the source only points at
    // them and reads them in close().
    bool addBytes(const QString &name, QByteArray bytes, bool compress, QString &error)
    {
        _kept.push_back(std::move(bytes));
        const QByteArray &kept = _kept.back();
        // The last argument, 0, tells libzip not to free the buffer: it belongs to _kept.
        zip_source_t *source = zip_source_buffer(_zip, kept.constData(), zip_uint64_t(kept.size()), 0);
        return _add(name, source, compress, error);
    }

    // A file read only when the zip is closed, so pictures never all sit in memory at once.
    bool addFile(const QString &name, const QString &path, QString &error)
    {
        // Offset 0 and length -1 take the whole file. It must still be readable when close() runs,
        // and a failure to read it shows up there.
        zip_source_t *source = zip_source_file(_zip, QFile::encodeName(path).constData(), 0, -1);
        return _add(name, source, false, error);
    }

    bool close(QString &error)
    {
        if (zip_close(_zip) != 0) {
            error = QString::fromUtf8(zip_strerror(_zip));
            return false; // the destructor discards it; the old file stays
        }
        // A successful zip_close has freed the archive, so the pointer is cleared to keep the
        // destructor from discarding it again.
        _zip = nullptr;
        return true;
    }

private:
    // Takes over `source`: once added it belongs to the archive, and when adding fails it has to
    // be freed here. A null source is the caller's failed creation, whose reason libzip keeps in
    // the archive.
    bool _add(const QString &name, zip_source_t *source, bool compress, QString &error)
    {
        if (!source) {
            error = QString::fromUtf8(zip_strerror(_zip));
            return false;
        }
        const zip_int64_t index = zip_file_add(_zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            error = QString::fromUtf8(zip_strerror(_zip));
            return false;
        }
        // PNG is compressed already: stored as it is, it costs nothing to read back.
        zip_set_file_compression(_zip, zip_uint64_t(index), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        return true;
    }

    zip_t *_zip;
    // Buffers the archive still points into. The destructor's body discards the archive before
    // this member is destroyed, so they outlive it.
    std::list<QByteArray> _kept;
};

// A picture already added to the zip: the id boards refer to it by, its path inside the zip, and
// its size in pixels.
struct Picture
{
    QString id;
    QString zipPath;
    QSize size;
};

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

} // namespace

// Used as it stands for the built-in vocabulary only; for a stored one write() starts from an
// empty credit and fills in what its record says.
ExportCredit VocabularyExporter::builtinCredit()
{
    return {QStringLiteral("CC BY-SA 4.0"), QStringLiteral("https://creativecommons.org/licenses/by-sa/4.0/"),
            QStringLiteral("OpenMoji – the open-source emoji and icon project"), QStringLiteral("https://openmoji.org/"),
            QStringLiteral("https://openmoji.org/")};
}

ExportResult VocabularyExporter::write(const QString &name, const QString &language, const QString &file) const
{
    ExportResult result;
    // An empty name also means the built-in vocabulary, and its own name is matched whatever the
    // case.
    const bool builtin = name.isEmpty() || name.compare(vocabulary::builtin, Qt::CaseInsensitive) == 0;
    result.vocabulary = builtin ? vocabulary::builtin : name;
    // Sets the error in the shared result and returns a copy, so counts reached before the failure
    // stay in it.
    const auto fail = [&result](const QString &why) {
        result.error = QStringLiteral("Nothing was exported: %1.").arg(why);
        return result;
    };
    // For a stored vocabulary the language chooses only the boards' locale; for the built-in one
    // it also chooses the catalogue.
    if (language != QLatin1String("english") && language != QLatin1String("tamil"))
        return fail(QStringLiteral("the language must be english or tamil, not \"%1\"").arg(language.left(40)));
    // The name is checked for validity first, so the store is never asked here about an invalid
    // one.
    if (!builtin && (!vocabulary::isValidName(name) || !_store.contains(name)))
        return fail(QStringLiteral("there is no vocabulary named \"%1\"").arg(name.left(80)));

    // Where the catalogue and its pictures are, and whose they are.
    const QString root = QFileInfo(builtin ? _builtinRoot : _store.folder(name)).canonicalFilePath();
    if (root.isEmpty())
        return fail(QStringLiteral("the folder of the vocabulary is not there"));
    const QString cataloguePath = builtin ? catalogue::path(language) : vocabulary::catalogueFile;
    const QString picturesFolder = builtin ? QStringLiteral("lib/assets/symbols") : vocabulary::symbolsFolder;
    ExportCredit credit = builtinCredit();
    QString boardsName = builtin ? QStringLiteral("Orvanel %1").arg(language == QLatin1String("tamil") ? "Tamil" : "English") : name;
    if (!builtin) {
        credit = {};
        // The record is optional: if it cannot be opened, is too large or does not parse, the
        // credit stays empty and the export goes on.
        QFile recordFile(root + u'/' + vocabulary::recordFile);
        if (recordFile.open(QIODevice::ReadOnly) && recordFile.size() < maxCatalogueBytes) {
            if (const auto record = VocabularyRecord::fromJson(recordFile.readAll())) {
                credit.licence = record->licence;
                credit.author = record->author;
            }
        }
    }

    QFile catalogueFile(root + u'/' + cataloguePath);
    if (!catalogueFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1 cannot be read (%2)").arg(catalogueFile.fileName(), catalogueFile.errorString()));
    if (catalogueFile.size() > maxCatalogueBytes)
        return fail(QStringLiteral("%1 is larger than a catalogue may be").arg(catalogueFile.fileName()));
    QList<Category> categories;
    try {
        categories = catalogue::parseCategories(QString::fromUtf8(catalogueFile.readAll()));
    } catch (const CatalogueError &e) {
        return fail(QStringLiteral("%1: %2").arg(catalogueFile.fileName(), e.message()));
    }
    if (categories.isEmpty())
        return fail(QStringLiteral("the vocabulary has no categories"));

    int code = 0;
    // ZIP_TRUNCATE starts from an empty archive whatever the file holds now, but the file itself
    // is not replaced until the archive is closed.
    zip_t *archive = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        // With no archive to ask, the code is turned into text through a temporary error object;
        // the text is copied into a QString before that object is released.
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        const QString why = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        return fail(QStringLiteral("%1 cannot be written (%2)").arg(file, why));
    }
    ObzWriter obz(archive);
    // Also set by pictureOf, which returns nothing both for a symbol without a usable picture and
    // for a zip failure; only a non-empty error marks the second.
    QString error;

    // Pictures by their file in the vocabulary: each goes into the zip once, whoever shows it.
    QHash<QString, Picture> pictures;
    const auto pictureOf = [&](const SymbolEntry &entry) -> std::optional<Picture> {
        const QString id = catalogue::textForm(entry.value(QStringLiteral("id")));
        // An id names one file in the pictures' folder, never a path out of it.
        const auto safe = zipentry::safePath(id + QStringLiteral(".png"));
        if (!safe || safe->contains(u'/'))
            return std::nullopt;
        const QFileInfo info(root + u'/' + picturesFolder + u'/' + *safe);
        const QString real = info.canonicalFilePath();
        // The slash matters: without it, a picture in "/data/birds2" would pass as lying inside
        // "/data/birds".
        if (real.isEmpty() || !real.startsWith(root + u'/') || !info.isFile())
            return std::nullopt;
        // Keyed by the resolved path, so two ids that link to one file share a single entry.
        if (const auto known = pictures.constFind(real); known != pictures.cend())
            return *known;
        QImageReader reader(real);
        const QSize size = reader.size();
        if (!size.isValid() || reader.format() != "png")
            return std::nullopt;
        // Numbered by first use: the table is empty for the first picture, giving "image-1" and
        // "images/image-1.png".
        Picture picture{QStringLiteral("image-%1").arg(pictures.size() + 1), {}, size};
        picture.zipPath = QStringLiteral("images/%1.png").arg(picture.id);
        if (!obz.addFile(picture.zipPath, real, error))
            return std::nullopt;
        pictures.insert(real, picture);
        return picture;
    };
    const auto imageJson = [](const Picture &p) {
        return QJsonObject{{QStringLiteral("id"), p.id},
                           {QStringLiteral("path"), p.zipPath},
                           {QStringLiteral("content_type"), QStringLiteral("image/png")},
                           {QStringLiteral("width"), p.size.width()},
                           {QStringLiteral("height"), p.size.height()}};
    };
    // Empty credit fields are left out, so a stored vocabulary gives at most a type and an
    // author's name.
    QJsonObject license{{QStringLiteral("type"), credit.licence}};
    if (!credit.licenceUrl.isEmpty())
        license.insert(QStringLiteral("copyright_notice_url"), credit.licenceUrl);
    if (!credit.author.isEmpty())
        license.insert(QStringLiteral("author_name"), credit.author);
    if (!credit.authorUrl.isEmpty())
        license.insert(QStringLiteral("author_url"), credit.authorUrl);
    if (!credit.sourceUrl.isEmpty())
        license.insert(QStringLiteral("source_url"), credit.sourceUrl);
    const QString locale = codeOf(language);
    // Serves both category boards and the root. `buttonIds` must list the ids of `buttons` in
    // display order, since the grid places buttons by id alone.
    const auto boardJson = [&](const QString &id, const QString &boardName, const QJsonArray &buttons,
                               const QStringList &buttonIds, const QJsonArray &images) {
        QJsonObject board{{QStringLiteral("format"), kFormat},
                          {QStringLiteral("id"), id},
                          {QStringLiteral("locale"), locale},
                          {QStringLiteral("name"), boardName},
                          {QStringLiteral("buttons"), buttons},
                          {QStringLiteral("grid"), gridOf(buttonIds)},
                          {QStringLiteral("images"), images},
                          {QStringLiteral("sounds"), QJsonArray{}}};
        // Without a licence the whole block is omitted, even when an author is known.
        if (!credit.licence.isEmpty())
            board.insert(QStringLiteral("license"), license);
        return board;
    };

    QJsonObject boardPaths{{QStringLiteral("root"), QStringLiteral("boards/root.obf")}};
    QJsonArray rootButtons;
    QStringList rootIds;
    QJsonArray rootImages;
    QSet<QString> rootImageIds;
    for (qsizetype c = 0; c < categories.size(); ++c) {
        const Category &category = categories.at(c);
        // Ids come from the position, not the name, so repeated names or ones unfit for a path
        // cannot clash: the third category is "category-3" in "boards/category-3.obf".
        const QString boardId = QStringLiteral("category-%1").arg(c + 1);
        const QString boardPath = QStringLiteral("boards/%1.obf").arg(boardId);
        QJsonArray buttons;
        QStringList ids;
        QJsonArray images;
        // Keeps a picture shown by several buttons from being described twice on the same board.
        QSet<QString> imageIds;
        // Taken from the first symbol that has a usable picture; it stays empty when none has, and
        // the link is then text only.
        std::optional<Picture> card;
        for (qsizetype s = 0; s < category.imageIds.size(); ++s) {
            const SymbolEntry &entry = category.imageIds.at(s);
            QString words;
            QString label;
            // One symbol whose words or label cannot be read ends the whole export.
            try {
                words = catalogue::words(entry);
                label = catalogue::label(entry);
            } catch (const CatalogueError &e) {
                return fail(QStringLiteral("category \"%1\": %2").arg(category.name, e.message()));
            }
            const QString buttonId = QStringLiteral("%1-%2").arg(boardId).arg(s + 1);
            QJsonObject button{{QStringLiteral("id"), buttonId},
                               {QStringLiteral("label"), label},
                               {QStringLiteral("vocalization"), words}};
            const auto picture = pictureOf(entry);
            if (!error.isEmpty())
                return fail(QStringLiteral("%1 cannot be written (%2)").arg(file, error));
            if (picture) {
                button.insert(QStringLiteral("image_id"), picture->id);
                if (!imageIds.contains(picture->id)) {
                    imageIds.insert(picture->id);
                    images.append(imageJson(*picture));
                }
                if (!card)
                    card = picture;
            } else {
                // The symbol still gets its button, with label and vocalization but no image.
                ++result.withoutPicture;
            }
            buttons.append(button);
            ids.append(buttonId);
            ++result.symbols;
        }
        if (!obz.addBytes(boardPath, json(boardJson(boardId, category.name, buttons, ids, images)), true, error))
            return fail(QStringLiteral("%1 cannot be written (%2)").arg(file, error));
        boardPaths.insert(boardId, boardPath);
        ++result.categories;

        // The category's card on the root board shows its first symbol's picture, as in the app.
        const QString linkId = QStringLiteral("open-%1").arg(boardId);
        QJsonObject link{{QStringLiteral("id"), linkId},
                         {QStringLiteral("label"), category.name},
                         {QStringLiteral("load_board"),
                          QJsonObject{{QStringLiteral("id"), boardId}, {QStringLiteral("path"), boardPath}}}};
        if (card) {
            link.insert(QStringLiteral("image_id"), card->id);
            if (!rootImageIds.contains(card->id)) {
                rootImageIds.insert(card->id);
                rootImages.append(imageJson(*card));
            }
        }
        rootButtons.append(link);
        rootIds.append(linkId);
    }
    // Written after the loop, as its buttons and images are gathered from each category in turn.
    if (!obz.addBytes(QStringLiteral("boards/root.obf"), json(boardJson(QStringLiteral("root"), boardsName, rootButtons, rootIds, rootImages)),
                      true, error))
        return fail(QStringLiteral("%1 cannot be written (%2)").arg(file, error));

    QJsonObject imagePaths;
    for (const Picture &p : std::as_const(pictures))
        imagePaths.insert(p.id, p.zipPath);
    const QJsonObject manifest{{QStringLiteral("format"), kFormat},
                               {QStringLiteral("root"), QStringLiteral("boards/root.obf")},
                               {QStringLiteral("paths"),
                                QJsonObject{{QStringLiteral("boards"), boardPaths},
                                            {QStringLiteral("images"), imagePaths},
                                            {QStringLiteral("sounds"), QJsonObject{}}}}};
    // The archive is closed only if the manifest was added; closing is what reads the pictures and
    // writes the file.
    if (!obz.addBytes(QStringLiteral("manifest.json"), json(manifest), true, error) || !obz.close(error))
        return fail(QStringLiteral("%1 cannot be written (%2)").arg(file, error));
    // Counts distinct picture files, so it can be lower than the number of symbols that show one.
    result.pictures = int(pictures.size());
    return result;
}

} // namespace orvanel
