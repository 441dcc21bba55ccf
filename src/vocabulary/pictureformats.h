#pragma once

#include "importlimits.h"

#include <QByteArray>
#include <QString>

class QImageReader;

namespace orvanel::pictureformats {

// The formats a board's pictures are taken in. Qt may have readers for many more (TIFF, TGA, XPM,
// ICO, PBM...) whose code was never meant for files from strangers; those are refused.
inline constexpr char taken[] = "PNG, JPEG, GIF, BMP, WebP and SVG";

// Whether a format Qt recognised from the content is one of the raster formats taken.
[[nodiscard]] bool isTakenRaster(const QByteArray &qtFormat);

// Why the raster picture `bytes`, which `reader` was opened on, is not to be decoded, judged from
// its headers alone; empty when it may be. It must be in a format taken, say its size, and fit the limits,
// decoding included: what decoding it takes is counted against `budget` (bytes), which is
// lowered by that much. With `fitInto` > 0, decoders that can shrink while decoding (JPEG) are
// asked for that size, and only what they then allocate is counted.
[[nodiscard]] QString refusal(QImageReader &reader, const QByteArray &bytes, const ImportLimits &limits,
                              int fitInto, qint64 &budget);

} // namespace orvanel::pictureformats
