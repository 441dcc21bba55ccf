#pragma once

#include <cstdint>

namespace orvanel::colors {

// Colours that carry meaning, as 32-bit ARGB.
constexpr std::uint32_t red = 0xFFF44336;           // highlight and chosen option
constexpr std::uint32_t black = 0xFF000000;
constexpr std::uint32_t purple = 0xFF9C27B0;
constexpr std::uint32_t blue = 0xFF2196F3;          // home title bar
constexpr std::uint32_t lightYellow = 0xFFFFFF8D;
constexpr std::uint32_t lightGreen = 0xFFB9F6CA;
constexpr std::uint32_t lighterGreen = 0xFFCCFF90;  // chosen card while lit
constexpr std::uint32_t lightBrown = 0xFFD7CCC8;
constexpr std::uint32_t blueAccent = 0xFF448AFF;
constexpr std::uint32_t greenAccent = 0xFF69F0AE;
constexpr std::uint32_t yellowAccent = 0xFFFFFF00;
constexpr std::uint32_t green = 0xFF4CAF50;
constexpr std::uint32_t transparent = 0x00000000;

} // namespace orvanel::colors
