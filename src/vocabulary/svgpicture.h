#pragma once

#include "importlimits.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace orvanel {

// SVG pictures are drawn by what the system offers, one implementation per platform: Qt Svg on
// Linux, Direct2D's SVG documents on Windows (Windows 10 and later).

// Whether `bytes` is an SVG document: XML text whose root element is <svg>.
[[nodiscard]] bool isSvg(const QByteArray &bytes);

// The document rewritten so that drawing it can open no file and reach no network: no doctype,
// comments, processing instructions, scripts or foreign objects, entities spelt out. A document
// that refers to anything outside itself (an <image> or <use> of a file or address, a CSS url()
// or @import, an external entity, an XInclude) is refused whole, with `why` naming what it
// refers to; pictures embedded as data: addresses stay when they are in a raster format taken
// and fit the limits.
[[nodiscard]] std::optional<QByteArray> selfContainedSvg(const QByteArray &svg, const ImportLimits &limits,
                                                         QString &why);

// The document drawn to fit a square of `side` pixels, keeping its shape; or a null image with
// `why` set, when this system cannot draw it. Only for documents made self-contained above.
[[nodiscard]] QImage drawSvg(const QByteArray &svg, int side, QString &why);

} // namespace orvanel
