/*
 * Keeps up to ten tables of input fields and works on the one Active_Table selects. The contents
 * live in ordinary C++ objects, while a created table or field also holds a block of the platform
 * heap, given back when the set is replaced. Tables come first, then fields, then the placing and
 * binding of a field by its number; Create_Fields makes a first table itself. A failed check ends
 * in Field_Error, which does not return, so the code after it may rely on the check having passed.
 */
#include "fieldio/field_table.h"

#include <algorithm>
#include <string>
#include <vector>

#include "fieldio/line_editor.h"
#include "platform/clock.h"
#include "platform/halt.h"
#include "platform/keyboard_buffer.h"
#include "platform/speaker.h"
#include "platform/video_memory.h"
#include "screen/screen_writes.h"
#include "screen/window_stack.h"

namespace fieldio {

uint8_t Active_Table = 1;
uint8_t Field_Exit_Key = 0;

namespace {

bool Tables_Created = false;
uint8_t Table_Count = 0;
// 1-10, as many as were created (0 is never used). The room for all ten is
// taken once, so a table stays where it is while more are created; only
// the tables a program creates are ever written.
std::vector<Field_Table> Tables;

// Slot 0 is reset too; its record is Nil, so nothing is freed for it. The reset drops neighbours,
// prompt and variable binding along with the record, so a second call finds only Nil and frees
// nothing twice.
void Release_Fields(Field_Table& table) {
    for (Input_Field& field : table.fields) {
        if (field.record != platform::Nil) platform::Free_Mem(field.record, Input_Field_Bytes);
        field = Input_Field{};
    }
}

// Asking Max_Avail first turns a shortage into error 2 with the bytes required, before Get_Mem is
// tried.
platform::Heap_Ptr Take_Record(std::size_t size) {
    if (platform::Max_Avail() < size) Field_Error(Error_Heap_Short, static_cast<long>(size));
    return platform::Get_Mem(size);
}

// What `value` means depends on the code: a count, a number of bytes or a field number. The
// available memory is read while the text is built, not when the shortage was found.
std::string Error_Text(uint8_t code, long value) {
    const std::string v = std::to_string(value);
    switch (code) {
        case Error_Field_Count:
            return "Error 1: Invalid value of " + v + " in Create_Fields with a MaxInputFields of " +
                   std::to_string(MaxInputFields);
        case Error_Heap_Short:
            return "Error 2 : Insufficient Memory on Heap. Available " +
                   std::to_string(platform::Max_Avail()) + ". Required " + v;
        case Error_No_Fields:
            return "Error 3 : Field operation not allowed before before Create_Fields";
        case Error_Field_Id:
            return "Error 4 : Field ID: " + v + " out of range";
        case Error_Field_Place:
            return "Error 6 : Invalid X or Y value defined in Add_Field ID: " + v;
        case Error_Message_Place:
            return "Error 9 : Invalid X or Y coordinate defined in Add_Message ID: " + v;
        case Error_No_Tables:
            return "Error 14 : call Create_Tables or Create_Fields first";
        default:
            return "Error " + std::to_string(code) + " : " + v;
    }
}

}  // namespace

void No_Field_Hook(uint8_t&, uint8_t&) {}
void No_Field_Key_Hook(uint8_t&, uint8_t&, uint8_t&) {}

void Default_Insert_Mode_Hook(bool insert_mode) {
    if (insert_mode) {
        screen::Cursor_Normal();
    } else {
        screen::Cursor_Full();
    }
}

void Field_Engine_Init() {
    // The heap is new at power-on, so the old records are forgotten, not freed.
    Active_Table = 1;
    Tables_Created = false;
    Table_Count = 0;
    Tables.clear();
    Field_Exit_Key = 0;
}

// Active_Table can be set from outside, so it is checked at each call: 3 with two tables created
// counts as no table.
bool Tables_Exist() {
    return Tables_Created && Active_Table >= 1 && Active_Table <= Table_Count;
}

Field_Table& Table() {
    if (!Tables_Exist()) Field_Error(Error_No_Tables);
    return Tables[Active_Table];
}

// Only the array's bound is checked here, so slot 0 and numbers above field_count get through;
// Check_Field_Id is the strict test.
Input_Field& Field(uint8_t n) {
    Field_Table& table = Table();
    if (n > MaxInputFields) Field_Error(Error_Field_Id, n);
    return table.fields[n];
}

void Create_Tables(uint8_t count) {
    // A count outside 1-10 creates nothing; the next table operation then
    // reports error 14 instead of working on a table that is not there.
    if (count < 1 || count > MaxFieldTables) return;
    // Tables left from an earlier call give back their fields' records before their own, each with
    // the size it was taken with.
    for (uint8_t t = 1; t <= Table_Count; ++t) {
        Release_Fields(Tables[t]);
        if (Tables[t].record != platform::Nil) platform::Free_Mem(Tables[t].record, Field_Table_Bytes);
        Tables[t] = Field_Table{};
    }
    Table_Count = 0;
    Tables.reserve(MaxFieldTables + 1);
    // One more than `count`, as slot 0 is unused. The vector never shrinks here: after three
    // tables, a call for one keeps four slots, and Table_Count alone bars the rest.
    Tables.resize(std::max<std::size_t>(Tables.size(), count + 1));
    for (uint8_t t = 1; t <= count; ++t) {
        Tables[t] = Field_Table{};
        Tables[t].record = Take_Record(Field_Table_Bytes);
        // Raised only once the record is held, so the count never covers a table without one.
        Table_Count = t;
    }
    // Active_Table is left alone; if it lies above the new count, the next Table() reports error
    // 14.
    Tables_Created = true;
}

void Create_Fields(uint8_t count) {
    if (!Tables_Exist()) Create_Tables(1);
    if (count == 0 || count > MaxInputFields) Field_Error(Error_Field_Count, count);
    Field_Table& table = Table();
    // Nothing refers to the previous set any more; giving its records back
    // keeps a long session of forms from running the heap dry.
    Release_Fields(table);
    table.fields_created = false;
    table.field_count = 0;
    // A set of 13 fields takes 13 x 263 = 3419 bytes. The table's colours, hooks and other
    // settings are kept, as only its fields were reset.
    for (uint8_t n = 1; n <= count; ++n)
        table.fields[n].record = Take_Record(Input_Field_Bytes);
    table.field_count = count;
    table.fields_created = true;
}

void Set_Field_Colours(uint8_t af, uint8_t ab, uint8_t inf, uint8_t inb, uint8_t mf, uint8_t mb) {
    Field_Table& table = Table();
    table.active_fg = af;
    table.active_bg = ab;
    table.inactive_fg = inf;
    table.inactive_bg = inb;
    table.message_fg = mf;
    table.message_bg = mb;
}

void Set_Field_Key_Hook(Field_Key_Hook_Proc proc) {
    Table().Field_Key_Hook = proc ? proc : No_Field_Key_Hook;
}

void Allow_Esc_Exit(bool allow) {
    Table().esc_allowed = allow;
}

// The checks run from the widest cause to the narrowest: no table (14), no fields (3), then a bad
// number (4).
void Check_Field_Id(uint8_t n) {
    if (!Tables_Exist()) Field_Error(Error_No_Tables);
    const Field_Table& table = Table();
    if (!table.fields_created) Field_Error(Error_No_Fields);
    if (n == 0 || n > table.field_count) Field_Error(Error_Field_Id, n);
}

void Add_Field(uint8_t n, uint8_t up, uint8_t down, uint8_t left, uint8_t right, uint8_t column,
               uint8_t row) {
    Check_Field_Id(n);
    if (column < 1 || column > platform::Text_Columns || row < 1 || row > screen::Screen_Rows)
        Field_Error(Error_Field_Place, n);
    Field_Table& table = Table();
    Input_Field& field = table.fields[n];
    // Neighbour 0 passes and is stored. One above the count leaves the old value: with 13 fields,
    // a `down` of 14 stays 0 on a fresh field.
    if (up <= table.field_count) field.up = up;
    if (down <= table.field_count) field.down = down;
    if (left <= table.field_count) field.left = left;
    if (right <= table.field_count) field.right = right;
    field.column = column;
    field.row = row;
}

void Add_Message(uint8_t n, uint8_t column, uint8_t row, std::string_view text) {
    Check_Field_Id(n);
    // Column 0 passes because it means centred, but 81, the default that marks a field without a
    // prompt, is refused.
    if (column > platform::Text_Columns || row < 1 || row > platform::Text_Rows)
        Field_Error(Error_Message_Place, n);
    Input_Field& field = Field(n);
    field.message_column = column;
    field.message_row = row;
    field.message = std::string(text.substr(0, Text_Length));
}

void Add_Text_Field(uint8_t n, std::string& variable, std::string_view picture) {
    Check_Field_Id(n);
    Input_Field& field = Field(n);
    field.kind = Kind_Text;
    // Only the address is kept, so the caller's string must outlive the binding; the edit buffer
    // is a separate copy, cut to 80 characters.
    field.variable = &variable;
    field.edit_buffer = variable.substr(0, Text_Length);
    field.picture = std::string(picture.substr(0, Text_Length));
    field.maximum_length = Count_Input_Positions(field.picture);
    // Rules are set to their defaults on the first binding only; binding the field again keeps
    // them until Create_Fields resets the field.
    if (!field.rules.copied) {
        field.rules = Rule_Values{};
        field.rules.copied = true;
    }
    // Comes last, when the buffer, picture and maximum length are in place.
    Cursor_To_End(n);
}

// Needs no table, so it can report that none exists.
void Field_Error(uint8_t code, long value) {
    screen::Put_Text(1, 12, 0, 7, Error_Text(code, value));
    // The key only ends the wait; it stays in the buffer.
    while (!platform::Key_Pressed())
        platform::Wait_For_Input();
    platform::Halt(10);
}

void Field_Beep() {
    // Tables_Exist is asked first because Table() would turn a mere warning into the fatal error
    // 14.
    if (!Tables_Exist() || !Table().beep) return;
    platform::Sound(750);
    platform::Delay(150);
    platform::No_Sound();
}

}  // namespace fieldio
