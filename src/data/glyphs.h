// The character sets: the VGA's standard 8 x 16 font and the styled set.
// A glyph is 16 bytes, one per scan line from the top, bit 7 the leftmost
// pixel. Generated at build time from the readable sources in fonts/.
#pragma once

#include <array>
#include <cstdint>

namespace data {

using Glyph = std::array<uint8_t, 16>;

// All 256 characters as a VGA shows them in text mode by default (what the
// emulated adapter holds in plane 2 at power-on).
extern const std::array<Glyph, 256> Vga_Font;

// Characters 33 to 255 in ascending order (index = code - 33).
constexpr int First_Glyph = 33;
constexpr int Glyph_Count = 223;
extern const std::array<Glyph, Glyph_Count> Standard_Glyphs;
extern const std::array<Glyph, Glyph_Count> Styled_Glyphs;

}  // namespace data
