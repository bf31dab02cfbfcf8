// The input loop: drawing the fields, prompts, keys, hooks, moving along the
// neighbour links, and how the loop ends.
#pragma once

#include <cstdint>

namespace fieldio {

// Runs the loop from field `first` (1 when out of range) until a key ends it.
void Edit_Fields(uint8_t first);
void Display_All_Fields();
// One key of the loop.
void Field_Key_Step();
void Move_To_Field(uint8_t target);
void Finish_Fields();
void Apply_Hook_Action(uint8_t action);
// Alt-D and Alt-E.
void Clear_Field(uint8_t n);
void Erase_All_Fields();
// Field n's prompt over the cells it covers; hiding puts back the cells
// under the one prompt shown.
void Show_Field_Message(uint8_t n);
void Hide_Field_Message();
// Text fields: variable to buffer, buffer to variable. A text field may
// always be left, so a move or the finish key stores it unchecked.
void Load_Field_Value(uint8_t n);
void Store_Field_Value(uint8_t n);

}  // namespace fieldio
