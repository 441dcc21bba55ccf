#pragma once

#include <QString>

namespace orvanel {

class VocabularyStore;

struct ExportResult
{
    QString error; // empty: written; else one line saying why the file was left as it was
    QString vocabulary; // "builtin" or the personal vocabulary's name
    int categories = 0;
    int symbols = 0;
    int pictures = 0;     // distinct picture files written
    int withoutPicture = 0; // symbols whose picture is missing or unreadable: buttons without one

    [[nodiscard]] bool ok() const { return error.isEmpty(); }
};

// The attribution of what is exported: licence and author fields of the boards.
struct ExportCredit
{
    QString licence;
    QString licenceUrl;
    QString author;
    QString authorUrl;
    QString sourceUrl;
};

// Writes a vocabulary as one Open Board .obz file: a root board with a button per category, each
// linking to a board of that category's symbols, and the symbols' pictures as files in the zip.
// The file appears whole or not at all (libzip writes a temporary file beside it and renames it
// over the old one), so a failed export leaves whatever was there before.
class VocabularyExporter
{
public:
    // `builtinRoot`: the app's bundle folder (holding lib/assets/...).
    VocabularyExporter(QString builtinRoot, const VocabularyStore &store) : _builtinRoot(std::move(builtinRoot)), _store(store) {}

    // The vocabulary `name` ("builtin" or empty for the app's own) shown for `language`
    // ("english" or "tamil"), written to `file`.
    [[nodiscard]] ExportResult write(const QString &name, const QString &language, const QString &file) const;

    // Our own vocabulary's attribution: its pictures are OpenMoji's.
    [[nodiscard]] static ExportCredit builtinCredit();

private:
    QString _builtinRoot;
    const VocabularyStore &_store;
};

} // namespace orvanel
