// Colours the terminal can show for the PC's 8-bit RGB: itself (24-bit), the
// nearest of the xterm 256-colour palette, or the nearest of the 16 ANSI
// colours; or the terminal's 16 indexed colours set to the PC's own.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vga_palette.h"

namespace frontends {

// Colour_8: 30-37 and 40-47 only, a bright foreground as bold (the ANSI-BBS
// way). Mono: no colours; a cell on a background other than black is drawn in
// reverse video, a bright foreground in bold.
enum class Colour_Depth : uint8_t { True_Colour, Colour_256, Colour_16, Colour_8, Mono };

// Index 16-255 of the xterm palette (the 6 x 6 x 6 cube and the grey ramp;
// 0-15 are left out because terminals theme them).
uint8_t Nearest_256(platform::Rgb colour);
// Index 0-15 in ANSI order (0 black, 1 red, ... 8-15 the bright ones), each
// taken as the VGA shows it, so the PC's own 16 colours match exactly.
uint8_t Nearest_16(platform::Rgb colour);

// A colour as this depth sends it: the RGB value or a palette index. Two
// colours that send the same are the same on screen.
uint32_t Colour_Code(Colour_Depth depth, platform::Rgb colour);
// The SGR parameters for a colour code: "38;2;r;g;b", "48;5;n", "31", "104"...
// (the 8 colours and none are written by the screen writer, with bold and
// reverse video)
void Append_Sgr_Colour(std::string& out, Colour_Depth depth, uint32_t code, bool background);

// The ANSI index (0 black, 1 red, ...) of a PC text colour (1 blue, 4 red, ...).
uint8_t Ansi_Index(uint8_t pc_colour);
// A colour as X11 names it, "rgb:aa/55/00".
void Append_Rgb_Name(std::string& out, platform::Rgb colour);
// One entry of an OSC 4 setting, ";3;rgb:aa/55/00": entry `ansi_index` shows `colour`.
void Append_Palette_Entry(std::string& out, uint8_t ansi_index, platform::Rgb colour);

}  // namespace frontends
