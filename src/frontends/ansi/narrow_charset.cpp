#include "frontends/ansi/narrow_charset.h"

#include "data/cp437.h"

namespace frontends {

namespace {

// The glyphs' nearest ASCII, sixteen codes a line; 20h-7Eh are themselves.
constexpr std::string_view Ascii_Low =
    " oo**** o0o0+dd*"   // 00h-0Fh: the faces, suits, bullets, notes
    "><|!PS_|^v><L-^v";  // 10h-1Fh: pointers and arrows
constexpr std::string_view Ascii_Accented =
    "CueaaaaceeeiiiAA"                               // 80h-8Fh
    "EaAooouuyOUcLYPf"                               // 90h-9Fh
    "aiounNao?--%%!<>";                              // A0h-AFh
constexpr std::string_view Ascii_Blocks = ".:#";     // B0h-B2h, the shades
constexpr std::string_view Ascii_Halves = "#_||\"";  // DBh-DFh
constexpr std::string_view Ascii_Greek =
    "aBGpSsutFOOd8oen"   // E0h-EFh
    "=+><()/~o..vn2# ";  // F0h-FFh

// The line-drawing letter of each box character B3h-DAh, by its shape
// (a double line as the single one).
constexpr std::string_view Box_Letters = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";
constexpr uint8_t First_Box = 0xB3;

// The letter the terminal draws for `letter`, as acsc pairs them; 0 when it
// has none.
char Acs_Letter(std::string_view acsc, char letter) {
    for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
        if (acsc[i] == letter) return acsc[i + 1];
    }
    return 0;
}

}  // namespace

char Nearest_Ascii(uint8_t code) {
    if (code >= 0x20 && code < 0x7F) return static_cast<char>(code);
    if (code == 0x7F) return '^';
    if (code < 0x20) return Ascii_Low[code];
    if (code < 0xB0) return Ascii_Accented[code - 0x80u];
    if (code < First_Box) return Ascii_Blocks[code - 0xB0u];
    if (code < First_Box + Box_Letters.size()) {
        if (code == 0xCD) return '=';
        const char letter = Box_Letters[code - First_Box];
        return letter == 'q' ? '-' : letter == 'x' ? '|' : '+';
    }
    if (code < 0xE0) return Ascii_Halves[code - 0xDBu];
    return Ascii_Greek[code - 0xE0u];
}

Narrow_Charset Make_Narrow_Charset(const std::function<std::string(char32_t)>& local,
                                   const Line_Drawing_Caps& caps) {
    Narrow_Charset charset;
    const std::string_view acsc = caps.acsc;
    const bool line_drawing = !caps.smacs.empty() && !caps.rmacs.empty() && !acsc.empty();
    if (line_drawing) {
        charset.enter_line_drawing = caps.smacs;
        charset.leave_line_drawing = caps.rmacs;
        charset.enable_line_drawing = caps.enacs;
    }
    for (std::size_t code = 0; code < 256; ++code) {
        Narrow_Glyph& glyph = charset.glyphs[code];
        const auto c = static_cast<uint8_t>(code);
        if (c >= 0x20 && c < 0x7F) {
            glyph.bytes = std::string(1, static_cast<char>(c));
            continue;
        }
        if (c == 0x00 || c == 0xFF) {  // blanks
            glyph.bytes = " ";
            continue;
        }
        glyph.bytes = local(data::Cp437_Unicode[code]);
        if (!glyph.bytes.empty()) continue;
        glyph.exact = false;
        if (line_drawing && c >= First_Box && c < First_Box + Box_Letters.size()) {
            const char drawn = Acs_Letter(acsc, Box_Letters[c - First_Box]);
            if (drawn >= 0x20 && drawn < 0x7F) {
                glyph.bytes = std::string(1, drawn);
                glyph.line_drawing = true;
                continue;
            }
        }
        glyph.bytes = std::string(1, Nearest_Ascii(c));
    }
    return charset;
}

}  // namespace frontends
