#pragma once

#include <QtGlobal>

namespace orvanel {

// How much of a board file an import reads, decodes and writes at most. Real board sets stay far
// below each; a file beyond one ends the import with a line saying which.
struct ImportLimits
{
    static constexpr qint64 MiB = 1024 * 1024;

    int maxEntries = 20000;               // files in an archive
    qint64 maxEntryBytes = 32 * MiB;      // one file, as inflated
    qint64 maxTotalBytes = 512 * MiB;     // all files read, as inflated
    qsizetype maxJsonBytes = 16 * MiB;    // one board or manifest
    int maxJsonDepth = 64;                // nesting of arrays and objects
    int maxBoards = 2000;
    int maxButtons = 100000;              // in the whole set
    qint64 maxPictureBytes = 16 * MiB;    // one picture, encoded
    int maxPictureSide = 16384;           // pixels a picture may claim on either side
    int decodeAllocationMiB = 64;         // what the image decoder may allocate for one picture
    int pictureSide = 400;                // pictures are stored at most this large
    qint64 maxWrittenBytes = 1024 * MiB;  // the vocabulary folder
    int maxTextChars = 300;               // a label, a symbol's words, a category's name
    // The catalogue the app reads back: at most what it reads as one text asset.
    qint64 maxCatalogueBytes = 32 * MiB;
};

} // namespace orvanel
