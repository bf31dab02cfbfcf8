// The runtime's console: text written at the BIOS cursor of the active page
// in the current text attribute, line breaks, scrolling of the whole-screen
// window, clear screen, cursor placement.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

void Console_Reset();

// TextColor: the foreground (and blink bit) of the current attribute; the
// background stays.
void Text_Color(uint8_t colour);
uint8_t Text_Attr();

// Write: each byte at the cursor, the cursor moving on; CR to column 1, LF to
// the next row, BS back one, BEL a short tone; past column 80 the text wraps,
// past row 25 the window scrolls up one row (blank row in the current
// attribute).
void Write(std::string_view text);
void Write_Line(std::string_view text = {});  // text, then CR LF

// ClrScr: the window blank in the current attribute, cursor to 1, 1.
void Clr_Scr();
// GotoXY: positions outside the window are ignored.
void Goto_XY(int col, int row);
int Where_X();
int Where_Y();
// The window's last row counted from 0 (24 on the 80 x 25 screen).
int Window_Bottom();

}  // namespace platform
