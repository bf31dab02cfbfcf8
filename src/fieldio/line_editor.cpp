/*
 * Edits and draws the text of one field through its picture. The buffer holds only what was typed,
 * without the picture's literals, and cursor_index counts in that text from 1. The screen column
 * is worked out from the index, so code that changes the index must call Place_Cursor_Column after
 * it. Typing goes from Type_Char, which checks the character, to Insert_Char or Overwrite_Char,
 * while drawing merges buffer and picture afresh.
 */
#include "fieldio/line_editor.h"

#include <algorithm>

#include "fieldio/field_table.h"
#include "screen/screen_writes.h"
#include "screen/window_stack.h"

namespace fieldio {

namespace {

// Stands in when no table exists, since asking Table for its Pad_Char would then end the program.
constexpr uint8_t Default_Pad_Char = 250;

// The national letters the "@" position takes: ü ä Ä ö Ö Ü ß.
constexpr std::array<uint8_t, 7> National_Letters = {129, 132, 142, 148, 153, 154, 225};

bool Is_Letter(uint8_t ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

// Changes a to z only; national letters pass through as typed.
uint8_t Upper(uint8_t ch) {
    return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 'a' + 'A') : ch;
}

// Judges one character by itself, not the text as a whole, so "#" positions also let through an
// order such as "1-2". Literals, and the 0 that Type_Char passes outside the picture, accept
// nothing.
bool Accepts(uint8_t picture_char, uint8_t ch) {
    switch (picture_char) {
        case '#':
            return ch == '-' || ch == '.' || (ch >= '0' && ch <= '9') || ch == 'E' || ch == 'e';
        case '@':
            return Is_Letter(ch) || ch == ' ' || ch == ',' || ch == '.' || ch == ':' || ch == ';' ||
                   std::find(National_Letters.begin(), National_Letters.end(), ch) != National_Letters.end();
        case '*':
        case '!':
            return true;
        default:
            return false;
    }
}

// Picture position (from 1) of the j-th input position, 0 when there is none.
std::size_t Input_Position(std::string_view picture, std::size_t j) {
    std::size_t seen = 0;
    // In "##.##" the third input position is picture position 4, because the point is skipped.
    for (std::size_t pos = 1; pos <= picture.size(); ++pos) {
        if (Is_Input_Char(static_cast<uint8_t>(picture[pos - 1])) && ++seen == j) return pos;
    }
    return 0;
}

// The cursor column always follows from the index, so it stands on an
// input position whatever literals lie between.
void Place_Cursor_Column(Input_Field& field) {
    std::size_t pos = Input_Position(field.picture, field.cursor_index);
    if (pos == 0) pos = 1;  // a picture without input positions
    // With the field at column 10 and picture position 4, the cursor stands at 10 - 1 + 4 = 13.
    field.cursor_column = static_cast<uint8_t>(field.column - 1 + pos);
}

// The cursor stands at most one past the text; kept so even if a hook
// shortened the buffer behind the editor's back.
std::size_t Insert_At(const Input_Field& field) {
    return std::min<std::size_t>(field.cursor_index - 1u, field.edit_buffer.size());
}

Input_Field& Current() {
    return Field(Table().current_field);
}

void Draw_Field(uint8_t n, uint8_t fg, uint8_t bg) {
    const Input_Field& field = Field(n);
    screen::Put_Text(field.column, field.row, fg, bg, Merge_Picture(field.edit_buffer, field.picture));
}

}  // namespace

bool Is_Input_Char(uint8_t picture_char) {
    return picture_char == '#' || picture_char == '@' || picture_char == '*' || picture_char == '!';
}

uint8_t Count_Input_Positions(std::string_view picture) {
    // The count fits a byte because Add_Text_Field cuts the picture to 80 characters.
    return static_cast<uint8_t>(std::count_if(picture.begin(), picture.end(),
                                              [](char c) { return Is_Input_Char(static_cast<uint8_t>(c)); }));
}

std::string Merge_Picture(std::string_view text, std::string_view picture) {
    const char pad = static_cast<char>(Tables_Exist() ? Table().Pad_Char : Default_Pad_Char);
    std::string line(picture);
    // Counts input positions only: "123" in "##.##" gives "12.3" and one pad character. Text
    // beyond the last input position is not drawn.
    std::size_t j = 0;
    for (char& cell : line) {
        if (!Is_Input_Char(static_cast<uint8_t>(cell))) continue;
        cell = j < text.size() ? text[j] : pad;
        ++j;
    }
    return line;
}

void Draw_Field_Active(uint8_t n) {
    Draw_Field(n, Table().active_fg, Table().active_bg);
}

void Draw_Field_Inactive(uint8_t n) {
    Draw_Field(n, Table().inactive_fg, Table().inactive_bg);
}

void Cursor_To_End(uint8_t n) {
    Input_Field& field = Field(n);
    const std::size_t length = field.edit_buffer.size();
    // With 5 positions, 3 characters put the cursor on 4, but 5 characters keep it on 5, the last
    // one, as there is no sixth. The lower limit of 1 covers a picture without input positions.
    std::size_t index = length == 0 ? 1 : std::min<std::size_t>(length + 1, field.maximum_length);
    field.cursor_index = static_cast<uint8_t>(std::max<std::size_t>(index, 1));
    Place_Cursor_Column(field);
}

void Cursor_Right() {
    Input_Field& field = Current();
    // Stops one past the text and on the last input position, so no gap can arise in the buffer.
    if (field.cursor_index <= field.edit_buffer.size() && field.cursor_index < field.maximum_length) {
        ++field.cursor_index;
        Place_Cursor_Column(field);
    }
    screen::Move_Cursor(field.cursor_column, field.row);
}

// Only the stored position changes; Field_Key_Step moves the visible cursor.
void Cursor_Left() {
    Input_Field& field = Current();
    if (field.cursor_index > 1) {
        --field.cursor_index;
        Place_Cursor_Column(field);
    }
}

void Cursor_Home() {
    Input_Field& field = Current();
    field.cursor_index = 1;
    Place_Cursor_Column(field);
}

void Delete_At_Cursor() {
    Input_Field& field = Current();
    // The rest of the text closes up to the left. One past the end there is nothing to delete.
    if (field.cursor_index <= field.edit_buffer.size()) field.edit_buffer.erase(field.cursor_index - 1, 1);
}

void Delete_Before_Cursor() {
    Input_Field& field = Current();
    if (field.cursor_index <= 1) return;
    // Steps back first, so the index then names the character to erase: in "abc" with the cursor
    // on 4 it moves to 3 and "c" goes.
    Cursor_Left();
    if (field.cursor_index <= field.edit_buffer.size()) field.edit_buffer.erase(field.cursor_index - 1, 1);
}

void Type_Char(uint8_t ch) {
    const Input_Field& field = Current();
    // The reverse of Place_Cursor_Column: column 13 in a field at column 10 gives picture position
    // 4.
    const std::size_t pos = static_cast<std::size_t>(field.cursor_column - field.column + 1);
    const uint8_t p =
        pos >= 1 && pos <= field.picture.size() ? static_cast<uint8_t>(field.picture[pos - 1]) : 0;
    // Done before the check, so the raised letter is what gets tested and stored.
    if (p == '!') ch = Upper(ch);
    if (!Accepts(p, ch)) {
        Field_Beep();
        return;
    }
    if (Table().insert_mode) {
        Insert_Char(ch);
    } else {
        Overwrite_Char(ch);
    }
}

void Insert_Char(uint8_t ch) {
    Input_Field& field = Current();
    if (field.edit_buffer.size() < field.maximum_length) {
        field.edit_buffer.insert(Insert_At(field), 1, static_cast<char>(ch));
        // Follows the insertion because Cursor_Right needs a character under the cursor before it
        // will move.
        Cursor_Right();
    } else if (field.maximum_length == 1) {
        // A full field of one position takes the new character in place of the old, so a
        // single-letter choice can be retyped without deleting; longer full fields refuse.
        field.edit_buffer.assign(1, static_cast<char>(ch));
    } else {
        Field_Beep();
    }
}

void Overwrite_Char(uint8_t ch) {
    Input_Field& field = Current();
    // Erasing and then inserting at the same index keeps the length; one past the text nothing is
    // erased and the character is appended.
    if (field.cursor_index <= field.edit_buffer.size()) field.edit_buffer.erase(field.cursor_index - 1, 1);
    field.edit_buffer.insert(Insert_At(field), 1, static_cast<char>(ch));
    Cursor_Right();
}

}  // namespace fieldio
