#pragma once

#include "importcontrol.h"
#include "importlimits.h"
#include "importreport.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

namespace orvanel {

class BoardFiles;

// Where a symbol's picture comes from, as the board set says.
struct PictureSource
{
    enum class Kind { None, Data, File };
    Kind kind = Kind::None;
    // File: the file's name in the set. Data: the board that carries the data: URI, which is read
    // again when the picture is made (EmbeddedPictures), never held for each button.
    QString value;
    QString id;  // Data: the picture's id in that board
    QString why; // for None: why there is no picture to decode
};

struct MappedSymbol
{
    QString words;
    QString label; // drawn on the placeholder card
    PictureSource picture;
};

struct MappedCategory
{
    QString name;
    QList<MappedSymbol> symbols;
};

// A board set brought down to the app's two levels: categories of symbols.
struct MappedVocabulary
{
    QList<MappedCategory> categories;
    QString language; // "english" or "tamil"
    QString locale;   // the root board's, as written
    QString licence;  // the root board's license type
    QString author;   // and its author
    QString error;    // not empty: nothing can be imported, and why
};

// Reads every board of the set, each once, and makes a category of each that has a speaking
// button: first those the home board reaches, breadth-first along its links, then the others in
// the manifest's order. The home board is the manifest's root (or the only or top-most .obf), unless
// it reaches less than half of what another board does: sets often name a message bar as root.
// `language` ("english" or "tamil") picks the boards' translations; empty takes it from the root
// board's locale. Stops, with `error` set, when `control` cancels. Nothing here throws.
[[nodiscard]] MappedVocabulary mapBoardSet(BoardFiles &files, const QString &language, const ImportLimits &limits,
                                           ImportReport &report, const ImportControl &control = {});

// The data: pictures of a set, read from their board when they are made. One board's pictures are
// held at a time, so however many buttons name a picture, and however many boards embed some, an
// import holds one board and one picture.
class EmbeddedPictures
{
public:
    EmbeddedPictures(BoardFiles &files, const ImportLimits &limits) : _files(files), _limits(limits) {}

    // The data: URI of a Kind::Data source; nothing, with `why`, when it cannot be read.
    [[nodiscard]] std::optional<QString> uri(const PictureSource &source, QString &why);

private:
    BoardFiles &_files;
    const ImportLimits &_limits;
    QString _board;
    QString _boardError;
    QJsonArray _images;
    QHash<QString, qsizetype> _byId;
};

// "english" for a locale such as "en", "en_US" or "EN-gb", "tamil" for "ta...", else empty.
[[nodiscard]] QString languageOfLocale(const QString &locale);

} // namespace orvanel
