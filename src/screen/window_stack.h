// Screen rectangles saved and restored, the stack of up to ten windows, the
// one-line message that waits for a key, and the cursor operations.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace screen {

constexpr int Max_Windows = 10;
extern int Window_Count;
extern uint8_t Shadow_Colour;
extern uint8_t Screen_Rows;

// Saves the area (and a shadow's cells) and the cursor, then draws a box with
// a blank interior; styles 5-9 are 0-4 with a shadow.
void Open_Window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t f, uint8_t b, uint8_t style);
// Restores the top window's area and cursor; nothing when none is open.
void Close_Window();
// Shows s at (x, y), waits for a key, gives it back in key, restores the cells.
void Show_Message(uint8_t x, uint8_t y, uint8_t f, uint8_t b, std::string_view s, uint8_t& key);
// Copies a screen rectangle into buffer, row by row, and back. The buffer
// holds at least 2 x width x height bytes.
void Save_Rect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, std::span<uint8_t> buffer);
void Restore_Rect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, std::span<const uint8_t> buffer);
// The console's cursor placement; positions outside the screen are ignored.
void Move_Cursor(uint8_t x, uint8_t y);
// Cursor position (from 1) and scan lines (low four bits).
void Get_Cursor(uint8_t& column, uint8_t& row, uint8_t& top, uint8_t& bottom);
void Set_Cursor_Pos(uint8_t column, uint8_t row);
// (0, 0) hides the cursor.
void Set_Cursor_Shape(uint8_t top, uint8_t bottom);
void Cursor_Full();
void Cursor_Normal();
void Cursor_Off();
// The module's initialisation.
void Window_Init();

}  // namespace screen
