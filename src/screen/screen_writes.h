// Direct writes of text, colours and frames into the text screen buffer,
// and the display detection that chooses the buffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/video_memory.h"

namespace screen {

extern uint16_t Video_Base;  // segment of the screen buffer in use
extern bool Snow_Check;      // every cell waits for the retrace
extern bool Colour_Display;  // false in video mode 7

// Writes the first 80 characters of s from (x, y) on with attribute attr,
// wrapping past column 80 onto the next row; never moves the cursor.
void Put_Attr_Text(uint8_t x, uint8_t y, uint8_t attr, std::string_view s);
// (b shl 4) or f, kept to 8 bits.
uint8_t Make_Attr(uint8_t f, uint8_t b);
// n copies of ch; none for 0, one for n above 80.
std::string Repeat_Char(uint8_t n, uint8_t ch);
// The rectangle filled with blanks in f on b (x2 above 80 counts as 80).
void Clear_Area(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t f, uint8_t b);
// The frame of the rectangle in style 0-4 (any other value: that character).
void Draw_Box(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t f, uint8_t b, uint8_t style);
// Draw_Box, then the interior cleared.
void Fill_Box(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t f, uint8_t b, uint8_t style);
// The first 80 characters of s at (x, y) in f on b.
void Put_Text(uint8_t x, uint8_t y, uint8_t f, uint8_t b, std::string_view s);
// s on row y centred between columns x1 and x2 (extra blank on the right).
void Put_Centred(uint8_t x1, uint8_t x2, uint8_t y, uint8_t f, uint8_t b, std::string_view s);
// True when an EGA or VGA answers one of the three BIOS probes.
bool Is_EGA_VGA();
// The current BIOS video mode.
uint8_t Video_Mode();
// Sets Video_Base, Snow_Check and Colour_Display.
void Detect_Display();
// The module's initialisation.
void Screen_Init();

// For the rectangle copies of the window stack: the byte offset of a cell,
// whether a cell at that offset lies inside the page, and one cell stored or
// read with the retrace wait (cells outside the page are left alone).
constexpr int Row_Bytes = platform::Text_Columns * 2;
int Cell_Offset(int x, int y);
bool In_Page(int offset);
void Synced_Store(int offset, uint8_t ch, uint8_t attr);
void Synced_Read(int offset, uint8_t& ch, uint8_t& attr);

}  // namespace screen
