// One field's line: the picture, merging the text into it, drawing, the
// cursor and the editing keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fieldio {

// True for the four picture characters that take input: # @ * !
bool Is_Input_Char(uint8_t picture_char);
// Number of input positions in a picture.
uint8_t Count_Input_Positions(std::string_view picture);
// The line that is drawn: literals as they stand, input positions filled
// from the text or with Pad_Char.
std::string Merge_Picture(std::string_view text, std::string_view picture);
void Draw_Field_Active(uint8_t n);
void Draw_Field_Inactive(uint8_t n);
void Cursor_To_End(uint8_t n);
// These work on the current field.
void Cursor_Right();
void Cursor_Left();
void Cursor_Home();
void Delete_At_Cursor();
void Delete_Before_Cursor();
void Type_Char(uint8_t ch);
void Insert_Char(uint8_t ch);
void Overwrite_Char(uint8_t ch);

}  // namespace fieldio
