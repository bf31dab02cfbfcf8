/*
 * Runs a form from the first field until something ends it. Each key goes to the key hook, then to
 * the typed or extended dispatcher, which edits the current field's buffer or moves along its
 * neighbour links. A move stores the buffer, runs the leave hook and then the enter hook, and
 * either hook may redirect it. Loop_Ended is the shared stop signal, so code that has run a hook
 * action tests it before going on. The bound variables change only when a buffer is stored, not on
 * each keystroke.
 */
#include "fieldio/input_loop.h"

#include <array>
#include <string_view>

#include "fieldio/field_table.h"
#include "fieldio/line_editor.h"
#include "platform/video_memory.h"
#include "screen/keyboard.h"
#include "screen/screen_writes.h"
#include "screen/string_utils.h"
#include "screen/window_stack.h"

namespace fieldio {

namespace {

using namespace screen::key_codes;

constexpr std::string_view Erase_Question = "Erase all entries!  Are you sure? (Y/N)";

// Edit_Fields clears it at the start. Esc, the finish key, a move to field 0 and
// Action_Redraw_And_End set it.
bool Loop_Ended = false;

// What the shown prompt covers; one prompt at a time.
std::array<uint8_t, 2 * Text_Length> Message_Save{};
// True while Message_Save holds the cells under a prompt. One row of 80 cells at two bytes each
// fills its 160 bytes.
bool Message_Shown = false;
uint8_t Message_X1 = 0, Message_X2 = 0, Message_Y = 0;

// The default column 81 fails this test, while 0, still waiting to be centred, passes.
bool Has_Message(uint8_t n) {
    return Field(n).message_column <= platform::Text_Columns;
}

// Enters `next` and lets the enter hook redirect, until it stays put.
void Enter_Field(uint8_t next) {
    Field_Table& table = Table();
    // If field 3 is entered and its hook names 5, field 5 becomes current and its own hook runs;
    // the loop stops once a hook leaves the number alone. Enter hooks must therefore settle on a
    // field at some point.
    do {
        // A hook that names a field outside the set is misuse like any other.
        if (next == 0 || next > table.field_count) Field_Error(Error_Field_Id, next);
        table.current_field = next;
        uint8_t action = Action_None;
        table.Field_Enter_Hook(next, action);
        Apply_Hook_Action(action);
        if (Loop_Ended) return;
    } while (next != table.current_field);
}

void Show_Current_Field() {
    const uint8_t current = Table().current_field;
    Draw_Field_Active(current);
    if (Has_Message(current)) Show_Field_Message(current);
    screen::Move_Cursor(Field(current).cursor_column, Field(current).row);
}

void Escape() {
    if (Table().esc_allowed) {
        // Ends without storing, so what was typed in the current field since it was entered does
        // not reach its variable. Fields left earlier were already stored by Move_To_Field.
        Loop_Ended = true;
    } else {
        Field_Beep();
    }
}

void Dispatch_Typed(uint8_t key) {
    const Input_Field& current = Field(Table().current_field);
    switch (key) {
        case Key_Esc:
            Escape();
            break;
        case Key_Backspace:
            Delete_Before_Cursor();
            break;
        case Key_Tab:
        case Key_Enter:
            // A right link of 0 makes Tab or Enter end the form, with this field stored.
            Move_To_Field(current.right);
            break;
        default:
            // Other control codes are dropped without a tone.
            if (key >= Key_Space) Type_Char(key);
            break;
    }
}

void Dispatch_Extended(uint8_t key) {
    Field_Table& table = Table();
    const Input_Field& current = Field(table.current_field);
    // Mouse movement and buttons arrive as key codes: the right button acts as Esc, the left one
    // follows the right link as Tab does.
    switch (key) {
        case Key_Right_Button:
            Escape();
            break;
        case Key_Left_Button:
        case Key_Mouse_Right:
        case Key_Ctrl_Right:
            Move_To_Field(current.right);
            break;
        case Key_Mouse_Left:
        case Key_Ctrl_Left:
        case Key_Shift_Tab:
            Move_To_Field(current.left);
            break;
        case Key_Mouse_Up:
        case Key_Up:
            Move_To_Field(current.up);
            break;
        case Key_Mouse_Down:
        case Key_Down:
            Move_To_Field(current.down);
            break;
        case Key_Del:
            Delete_At_Cursor();
            break;
        case Key_Left:
            Cursor_Left();
            break;
        case Key_Right:
            Cursor_Right();
            break;
        case Key_Home:
            Cursor_Home();
            break;
        case Key_End:
            Cursor_To_End(table.current_field);
            break;
        case Key_Alt_D:
            Clear_Field(table.current_field);
            break;
        case Key_Alt_E:
            Erase_All_Fields();
            break;
        case Key_Ins:
            table.insert_mode = !table.insert_mode;
            table.Insert_Mode_Hook(table.insert_mode);
            break;
        default:
            Field_Beep();
            break;
    }
}

}  // namespace

void Edit_Fields(uint8_t first) {
    if (!Tables_Exist()) Field_Error(Error_No_Tables);
    Field_Table& table = Table();
    if (!table.fields_created) Field_Error(Error_No_Fields);
    Loop_Ended = false;
    Message_Shown = false;
    // Done only the first time for a table. On a later call the buffers stand as they were, so a
    // caller that changed a variable in between must call Display_All_Fields to have it shown.
    if (!table.all_drawn) Display_All_Fields();
    if (first < 1 || first > table.field_count) first = 1;
    Enter_Field(first);
    if (Loop_Ended) return;
    Show_Current_Field();
    // Gives the cursor the shape for the table's current mode, since Ins is otherwise the only
    // thing that calls this hook.
    table.Insert_Mode_Hook(table.insert_mode);
    while (!Loop_Ended)
        Field_Key_Step();
    if (Has_Message(table.current_field)) Hide_Field_Message();
}

void Display_All_Fields() {
    Field_Table& table = Table();
    for (uint8_t n = 1; n <= table.field_count; ++n) {
        // Replaces each buffer by its variable, so typing that has not been stored yet is lost.
        Load_Field_Value(n);
        Cursor_To_End(n);
        Draw_Field_Inactive(n);
    }
    table.all_drawn = true;
}

void Field_Key_Step() {
    Field_Table& table = Table();
    uint8_t key = screen::Get_Key();
    uint8_t next = table.current_field;
    uint8_t action = Action_None;
    // The hook sees the key first and may change it, name another field or ask for an action. The
    // action runs first, then the move, and the key is still dispatched afterwards, to the new
    // field, unless the hook sets it to Key_None.
    table.Field_Key_Hook(key, next, action);
    Apply_Hook_Action(action);
    if (next != table.current_field) Move_To_Field(next);
    // The finish key ends the form whether it came as F10 or as a typed 196.
    if (key == table.Finish_Key) Finish_Fields();
    if (key != Key_None && !Loop_Ended) {
        if (screen::Last_Key_Extended) {
            Dispatch_Extended(key);
        } else {
            Dispatch_Typed(key);
        }
    }
    // The editing functions change only the buffer and the cursor values; this is where their
    // result reaches the screen.
    Draw_Field_Active(table.current_field);
    screen::Move_Cursor(Field(table.current_field).cursor_column, Field(table.current_field).row);
    // Holds the key as the hook left it, so after the loop the caller can tell which key ended it.
    Field_Exit_Key = key;
}

void Move_To_Field(uint8_t target) {
    Field_Table& table = Table();
    const uint8_t current = table.current_field;
    // Stored before the leave hook runs, so the hook finds the new value in the bound variable.
    Store_Field_Value(current);
    Draw_Field_Inactive(current);
    if (Has_Message(current)) Hide_Field_Message();
    uint8_t next = current;
    uint8_t action = Action_None;
    table.Field_Leave_Hook(next, action);
    // Moving from field 2 to 3, a hook that sets 0 stays on 2, which is then entered again with
    // its enter hook; one that sets 7 goes to 7. Leaving the 2 keeps target 3.
    if (next == 0) {
        target = current;
    } else if (next != current) {
        target = next;
    }
    // The field being left is still current here, so a reload acts on it and not on the target.
    Apply_Hook_Action(action);
    if (Loop_Ended) return;
    if (target == 0) {
        Loop_Ended = true;
        return;
    }
    Enter_Field(target);
    if (Loop_Ended) return;
    Show_Current_Field();
}

// Neither the leave hook nor the neighbour links take part: the form ends from whichever field is
// current.
void Finish_Fields() {
    const uint8_t current = Table().current_field;
    Store_Field_Value(current);
    Loop_Ended = true;
}

void Apply_Hook_Action(uint8_t action) {
    switch (action) {
        case Action_Reload_Field: {
            const uint8_t current = Table().current_field;
            Load_Field_Value(current);
            Cursor_To_End(current);
            // Drawn inactive even if it is the current field; the callers draw the active colours
            // afterwards if the loop goes on.
            Draw_Field_Inactive(current);
            break;
        }
        case Action_Redraw_Fields:
            Display_All_Fields();
            break;
        case Action_Redraw_And_End:
            Display_All_Fields();
            Loop_Ended = true;
            break;
        default:
            break;
    }
}

// Stores the empty text at once, so a later Esc does not bring the old value back. Drawing is left
// to the caller.
void Clear_Field(uint8_t n) {
    Field(n).edit_buffer.clear();
    Store_Field_Value(n);
    Cursor_To_End(n);
}

void Erase_All_Fields() {
    Field_Table& table = Table();
    Field_Beep();
    const std::string question = screen::Centre_Align(Erase_Question, platform::Text_Columns, ' ');
    uint8_t key = 0;
    screen::Show_Message(1, table.Prompt_Row, table.message_fg, table.message_bg, question, key);
    if (key != 'Y' && key != 'y') return;
    for (uint8_t n = 1; n <= table.field_count; ++n)
        Clear_Field(n);
    Display_All_Fields();
    // The prompt line follows the cursor to field 1 rather than keeping the
    // prompt of the field that was left.
    if (Has_Message(table.current_field)) Hide_Field_Message();
    // Set directly, without Move_To_Field, so neither leave nor enter hooks run on this jump.
    table.current_field = 1;
    if (Has_Message(1)) Show_Field_Message(1);
}

void Show_Field_Message(uint8_t n) {
    Input_Field& field = Field(n);
    // A prompt of 10 characters starts at (80 - 10) / 2 = 35 and ends at 44. The result replaces
    // the 0, so the centring is worked out once.
    if (field.message_column == 0) {
        // A prompt of 79 or 80 characters would centre onto column 0, off the
        // screen; it starts at column 1 instead.
        const auto column = static_cast<uint8_t>((platform::Text_Columns - field.message.size()) / 2);
        field.message_column = column == 0 ? 1 : column;
    }
    // Must come before Save_Rect, which reuses the same buffer; otherwise the cells under the old
    // prompt would be lost.
    if (Message_Shown) Hide_Field_Message();
    if (field.message.empty()) return;
    Message_X1 = field.message_column;
    Message_X2 = static_cast<uint8_t>(field.message_column + field.message.size() - 1);
    Message_Y = field.message_row;
    screen::Save_Rect(Message_X1, Message_Y, Message_X2, Message_Y, Message_Save);
    Message_Shown = true;
    screen::Put_Text(field.message_column, field.message_row, Table().message_fg, Table().message_bg,
                     field.message);
}

void Hide_Field_Message() {
    if (!Message_Shown) return;
    screen::Restore_Rect(Message_X1, Message_Y, Message_X2, Message_Y, Message_Save);
    Message_Shown = false;
}

void Load_Field_Value(uint8_t n) {
    Input_Field& field = Field(n);
    // The cut is at 80 characters, not at the picture's input positions. Fields without a bound
    // variable keep their buffer.
    if (field.kind == Kind_Text && field.variable) field.edit_buffer = field.variable->substr(0, Text_Length);
}

void Store_Field_Value(uint8_t n) {
    Input_Field& field = Field(n);
    if (field.kind == Kind_Text && field.variable) *field.variable = field.edit_buffer.substr(0, Text_Length);
}

}  // namespace fieldio
