// The form input engine's field table: up to 40 numbered input fields with
// neighbours, prompts and bound variables, the table-wide settings, and the
// fatal report for misuse.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/heap.h"
#include "screen/keyboard.h"

namespace fieldio {

constexpr uint8_t MaxInputFields = 40;
constexpr uint8_t MaxFieldTables = 10;
constexpr std::size_t Text_Length = 80;

// Heap bytes a record takes, sized as the packed DOS record of its fields:
// a field is three string[80] of 81 bytes, a far pointer to its variable and
// bytes and Booleans; a table is 40 far pointers to fields, four hook far
// pointers and bytes and Booleans.
constexpr std::size_t Input_Field_Bytes = 263;
constexpr std::size_t Field_Table_Bytes = 192;

// What a hook may ask of the input loop in its action argument (each call
// starts it at Action_None; any value not named here does nothing either).
constexpr uint8_t Action_None = 0;
constexpr uint8_t Action_Reload_Field = 1;     // the current field again from its variable
constexpr uint8_t Action_Redraw_Fields = 2;    // Display_All_Fields
constexpr uint8_t Action_Redraw_And_End = 99;  // Display_All_Fields, and the loop ends

// Field_Error's numbers: what was misused.
constexpr uint8_t Error_Field_Count = 1;    // Create_Fields with 0 or above MaxInputFields
constexpr uint8_t Error_Heap_Short = 2;     // no room on the heap for a record
constexpr uint8_t Error_No_Fields = 3;      // a field operation before Create_Fields
constexpr uint8_t Error_Field_Id = 4;       // a field number 0 or above the count
constexpr uint8_t Error_Field_Place = 6;    // Add_Field off the screen
constexpr uint8_t Error_Message_Place = 9;  // Add_Message off the screen
constexpr uint8_t Error_No_Tables = 14;     // a table operation before any table exists

// The kinds of field: only text fields exist.
constexpr uint8_t Kind_None = 0;
constexpr uint8_t Kind_Text = 1;

using Field_Hook = void (*)(uint8_t& next_field, uint8_t& action);
using Field_Key_Hook_Proc = void (*)(uint8_t& key, uint8_t& next_field, uint8_t& action);
using Insert_Mode_Hook_Proc = void (*)(bool insert_mode);

// The hooks' defaults.
void No_Field_Hook(uint8_t& next_field, uint8_t& action);
void No_Field_Key_Hook(uint8_t& key, uint8_t& next_field, uint8_t& action);
// Underline cursor while inserting, block while overwriting.
void Default_Insert_Mode_Hook(bool insert_mode);

struct Rule_Values {
    bool copied = false;
    bool allow_empty = true;
    bool left_aligned = true;
    bool picture_only = true;
};

struct Input_Field {
    uint8_t up = 0, down = 0, left = 0, right = 0;
    uint8_t column = 0, row = 0;
    std::string message;
    uint8_t message_column = 81;  // 0 = centred, 81 = no message
    uint8_t message_row = 0;
    uint8_t cursor_column = 0;
    uint8_t cursor_index = 1;
    uint8_t maximum_length = 0;
    std::string edit_buffer;
    std::string picture;
    Rule_Values rules;
    uint8_t kind = Kind_None;
    std::string* variable = nullptr;
    platform::Heap_Ptr record = platform::Nil;  // the heap block it occupies
};

struct Field_Table {
    std::array<Input_Field, MaxInputFields + 1> fields;  // 1-40
    uint8_t active_fg = 15, active_bg = 1;
    uint8_t inactive_fg = 1, inactive_bg = 7;
    uint8_t message_fg = 14, message_bg = 4;
    uint8_t field_count = 0;
    uint8_t current_field = 1;
    bool esc_allowed = true;
    bool fields_created = false;
    bool all_drawn = false;
    bool beep = true;
    uint8_t Pad_Char = 250;
    uint8_t Prompt_Row = 24;
    bool insert_mode = true;
    Field_Hook Field_Leave_Hook = No_Field_Hook;
    Field_Hook Field_Enter_Hook = No_Field_Hook;
    Field_Key_Hook_Proc Field_Key_Hook = No_Field_Key_Hook;
    Insert_Mode_Hook_Proc Insert_Mode_Hook = Default_Insert_Mode_Hook;
    uint8_t Finish_Key = screen::Key_F10;
    platform::Heap_Ptr record = platform::Nil;
};

extern uint8_t Active_Table;
extern uint8_t Field_Exit_Key;

// Start-up: no tables.
void Field_Engine_Init();
// `count` tables with their defaults.
void Create_Tables(uint8_t count);
// A fresh set of `count` fields in the active table (one table first if none).
void Create_Fields(uint8_t count);
void Set_Field_Colours(uint8_t af, uint8_t ab, uint8_t inf, uint8_t inb, uint8_t mf, uint8_t mb);
// A null procedure stands for the do-nothing hook.
void Set_Field_Key_Hook(Field_Key_Hook_Proc proc);
void Allow_Esc_Exit(bool allow);
// Places field n and sets its neighbours (a neighbour above the count is ignored).
void Add_Field(uint8_t n, uint8_t up, uint8_t down, uint8_t left, uint8_t right, uint8_t column, uint8_t row);
// The prompt shown while field n is edited; column 0 = centred.
void Add_Message(uint8_t n, uint8_t column, uint8_t row, std::string_view text);
// Binds field n to the caller's string and its picture.
void Add_Text_Field(uint8_t n, std::string& variable, std::string_view picture);
// The common check of a field number (Error_No_Tables, Error_No_Fields, Error_Field_Id).
void Check_Field_Id(uint8_t n);
// The fatal report: one line on row 12, a key, exit code 10. `value` is
// shown where the message has one (for Error_Heap_Short, the bytes required).
[[noreturn]] void Field_Error(uint8_t code, long value = 0);
// The warning tone: 750 Hz for 150 ms.
void Field_Beep();

// The active table (Error_No_Tables when there is none) and its field n.
Field_Table& Table();
Input_Field& Field(uint8_t n);
bool Tables_Exist();

}  // namespace fieldio
