#pragma once

#include "importlimits.h"
#include "importreport.h"

#include <QList>
#include <QString>

namespace orvanel {

class BoardFiles;

// Where a symbol's picture comes from, as the board set says.
struct PictureSource
{
    enum class Kind { None, Data, File };
    Kind kind = Kind::None;
    QString value; // the data: URI, or the file's name in the set
    QString why;   // for None: why there is no picture to decode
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

// Reads the board set from its root (the manifest's, or the only or top-most .obf), following
// links inside the set breadth-first, each board once. `language` ("english" or "tamil") picks the
// board's translations; empty takes it from the root board's locale. Nothing here throws.
[[nodiscard]] MappedVocabulary mapBoardSet(BoardFiles &files, const QString &language, const ImportLimits &limits,
                                           ImportReport &report);

// "english" for a locale such as "en", "en_US" or "EN-gb", "tamil" for "ta...", else empty.
[[nodiscard]] QString languageOfLocale(const QString &locale);

} // namespace orvanel
