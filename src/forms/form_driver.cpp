#include "forms/form_driver.h"

#include <string>

#include "data/images.h"
#include "fieldio/field_table.h"
#include "fieldio/input_loop.h"
#include "forms/editor_help.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/video_memory.h"
#include "screen/screen_writes.h"
#include "screen/string_utils.h"
#include "screen/window_stack.h"

namespace forms {

namespace {

constexpr uint8_t Prompt_Line = 24;

void Write_Status_Row() {
    screen::Put_Text(1, 25, 11, 3, "[ESC] QUiT TO MAiN  [F1] HELP  [F10] SAVE ");
    screen::Put_Text(43, 25, 0, 3, "\xB3");
    screen::Put_Text(44, 25, 11, 3, "    Press F1 to see Editing Keys     ");
}

// Every form links its fields in one ring by number, whatever the layout.
uint8_t Previous_Field(uint8_t i, uint8_t count) {
    return i == 1 ? count : static_cast<uint8_t>(i - 1);
}

uint8_t Next_Field(uint8_t i, uint8_t count) {
    return i == count ? 1 : static_cast<uint8_t>(i + 1);
}

void Define_Fields(const Form_Definition& form, Answers& answers) {
    const uint8_t count = form.field_count;
    for (uint8_t i = 1; i <= count; ++i) {
        const Field_Row& row = form.fields[i - 1];
        const uint8_t back = Previous_Field(i, count);
        const uint8_t on = Next_Field(i, count);
        fieldio::Add_Field(i, back, on, back, on, row.column, row.row);
        fieldio::Add_Message(i, 0, Prompt_Line, row.prompt);
        fieldio::Add_Text_Field(i, answers[i - 1], std::string(row.width, '*'));
    }
}

std::string File_Name(const Form_Definition& form, std::string_view handle) {
    std::string name = screen::First_Chars(form.prefix_length, screen::Strip_Char('a', ' ', handle));
    name += form.suffix;
    return name;
}

// Returns the DOS error of the first step that failed. A failed file is
// dropped, so neither a half-written file nor its temporary stays behind.
uint16_t Save_Answers(std::string_view name, const Answers& answers, uint8_t count) {
    platform::Text_File file;
    uint16_t error = platform::File_Rewrite(file, name);
    for (uint8_t i = 0; i < count && error == platform::Dos_Ok; ++i) {
        error = platform::File_Write_Line(file, answers[i]);
    }
    if (error == platform::Dos_Ok) {
        error = platform::File_Close(file);
    }
    if (error != platform::Dos_Ok) {
        platform::File_Abandon(file);
    }
    return error;
}

// One line over the whole prompt row, as the engine asks its own questions;
// the row comes back as it was once a key is pressed. A DOS name has at most
// 13 characters, so the line always fits the row.
void Report_Save_Failure(std::string_view name, uint16_t error) {
    std::string text = "Can't save ";
    text += name;
    text += ": ";
    text += platform::Dos_Error_Text(error);
    text += " (DOS error " + std::to_string(error) + ") - press a key";
    text = screen::Centre_Align(text, platform::Text_Columns, ' ');
    const fieldio::Field_Table& table = fieldio::Table();
    uint8_t key = 0;
    screen::Show_Message(1, table.Prompt_Row, table.message_fg, table.message_bg, text, key);
}

}  // namespace

void Build_Form(const Form_Definition& form, Answers& answers) {
    platform::Clr_Scr();
    fieldio::Create_Fields(form.field_count);
    fieldio::Set_Field_Colours(15, 1, 11, 0, 15, 0);
    fieldio::Set_Field_Key_Hook(Help_Key_Hook);
    platform::Move_To_Memory(platform::Colour_Segment, 0, data::Form_Images[form.image - 1]);
    Write_Status_Row();
    Define_Fields(form, answers);
}

void Run_Form(const Form_Definition& form) {
    // A form's answers live only while the form runs.
    Answers answers;
    Build_Form(form, answers);
    fieldio::Edit_Fields(1);
    // A save that fails keeps the form open on the same field with every
    // answer, so F10 can try again and Esc still leaves.
    // The finish key: F10, or a typed 196 (the input loop ends on either).
    while (fieldio::Field_Exit_Key == fieldio::Table().Finish_Key) {
        const std::string name = File_Name(form, answers[0]);
        const uint16_t error = Save_Answers(name, answers, form.field_count);
        if (error == platform::Dos_Ok) {
            return;
        }
        Report_Save_Failure(name, error);
        fieldio::Edit_Fields(fieldio::Table().current_field);
    }
}

}  // namespace forms
