#pragma once

#include <QColor>

#include <cstdint>

namespace orvanel {

// A colour from a 32-bit ARGB value, alpha included (QColor(QRgb) would drop the alpha).
inline QColor argb(std::uint32_t value) { return QColor::fromRgba(value); }

} // namespace orvanel
