// PSF2 console fonts (the format the Linux console's setfont loads): a
// 32-byte header (magic 72 b5 4a 86), the glyphs, and a Unicode table that
// names the characters each glyph shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/glyphs.h"

namespace tools {

struct Psf2_Font {
    std::array<data::Glyph, 256> glyphs{};
    // The code points each glyph stands for; empty: none.
    std::array<std::vector<char32_t>, 256> unicode{};
};

// `glyphs` with the code page 437 table: each code the Unicode character it
// shows on the PC screen. Code 0 is left without one, since blank U+0020 is
// already code 32's.
Psf2_Font Cp437_Font(const std::array<data::Glyph, 256>& glyphs);

// 256 glyphs of 8 x 16, with the Unicode table.
std::string Write_Psf2(const Psf2_Font& font);
// False, with `error`, for anything but a PSF2 font of 256 glyphs of 8 x 16.
bool Read_Psf2(std::string_view bytes, Psf2_Font& font, std::string& error);

}  // namespace tools
