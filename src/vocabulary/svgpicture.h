#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace orvanel {

// SVG pictures are drawn by what the system offers, one implementation per platform: Qt Svg on
// Linux, Direct2D's SVG documents on Windows (Windows 10 and later).

// Whether `bytes` is an SVG document: XML text whose root element is <svg>.
[[nodiscard]] bool isSvg(const QByteArray &bytes);

// The document drawn to fit a square of `side` pixels, keeping its shape; or a null image with
// `why` set, when this system cannot draw it.
[[nodiscard]] QImage drawSvg(const QByteArray &svg, int side, QString &why);

} // namespace orvanel
