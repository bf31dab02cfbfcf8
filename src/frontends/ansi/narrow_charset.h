// What a terminal gets for each code page 437 character when its locale has
// neither UTF-8 nor code page 437 (LANG=C, a Latin-1 or KOI8 locale): the
// locale's own character where it has one, the terminal's line-drawing set
// (terminfo's acsc, between smacs and rmacs) for the box characters, and the
// nearest ASCII for the rest. Never a byte of a character the locale lacks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace frontends {

struct Narrow_Glyph {
    std::string bytes;          // what goes on the wire
    bool line_drawing = false;  // the bytes are a letter of the line-drawing set
    bool exact = true;          // the glyph is the PC's own, not a stand-in
};

struct Narrow_Charset {
    std::array<Narrow_Glyph, 256> glyphs{};
    std::string enter_line_drawing, leave_line_drawing;  // smacs, rmacs
    std::string enable_line_drawing;                     // enacs, sent once at the start
    // A locale of one byte a character: what a typed byte 80h-FFh is, its
    // code page 437 code, or -1 when the PC has no such character.
    bool single_byte = false;
    std::array<int16_t, 128> typed{};
};

// The terminal's line-drawing set as terminfo gives it.
struct Line_Drawing_Caps {
    std::string_view acsc, smacs, rmacs, enacs;
};

// `local` gives a character's bytes in the locale, or nothing when the locale
// has no such character (or only one of another width).
Narrow_Charset Make_Narrow_Charset(const std::function<std::string(char32_t)>& local,
                                   const Line_Drawing_Caps& caps);

// The nearest ASCII character to a code's glyph.
char Nearest_Ascii(uint8_t code);

}  // namespace frontends
