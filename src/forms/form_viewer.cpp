#include "forms/form_viewer.h"

#include <string_view>
#include <utility>

#include "fieldio/input_loop.h"
#include "fieldio/line_editor.h"
#include "platform/video_memory.h"
#include "screen/keyboard.h"
#include "screen/screen_writes.h"

namespace forms {

namespace {

using namespace screen::key_codes;

std::vector<Application> Applications;
// The answers of the application on the screen; its fields refer to them.
Answers Viewed;

constexpr uint8_t Status_Row = 25;
constexpr std::string_view Status_Keys = "[ESC] QUiT  [PgUp] PREViOUS  [PgDn] NEXT  ";
constexpr uint8_t Status_Bar_Column = 43;
constexpr std::size_t Status_Name_Width = platform::Text_Columns - Status_Bar_Column;

// " 2/17  Blue~2-cod.zor", cut at the front when long: the end of a name
// says which form it is.
std::string File_Label(std::size_t index) {
    std::string label = " " + std::to_string(index + 1) + "/" + std::to_string(Applications.size()) + "  ";
    const std::string& name = Applications[index].name;
    const std::size_t room = Status_Name_Width - label.size();
    label += name.size() <= room ? name : ".." + name.substr(name.size() - (room - 2));
    label.resize(Status_Name_Width, ' ');
    return label;
}

void Write_Status_Row(std::size_t index) {
    screen::Put_Text(1, Status_Row, 11, 3, Status_Keys);
    screen::Put_Text(Status_Bar_Column, Status_Row, 0, 3, "\xB3");
    screen::Put_Text(Status_Bar_Column + 1, Status_Row, 11, 3, File_Label(index));
}

void Enter_Field(uint8_t n) {
    fieldio::Table().current_field = n;
    fieldio::Draw_Field_Active(n);
    fieldio::Show_Field_Message(n);
}

void Leave_Field() {
    fieldio::Draw_Field_Inactive(fieldio::Table().current_field);
    fieldio::Hide_Field_Message();
}

// The fields form one ring by number, as in the form itself.
void Step_Field(bool forward) {
    const fieldio::Field_Table& table = fieldio::Table();
    const uint8_t current = table.current_field;
    const uint8_t count = table.field_count;
    const uint8_t next =
        forward ? (current == count ? 1 : current + 1) : (current == 1 ? count : current - 1);
    Leave_Field();
    Enter_Field(next);
}

// -1 previous file, +1 next, 0 neither; the same keys as the form's for its fields.
int File_Step(uint8_t key, bool extended) {
    if (!extended) return 0;
    if (key == Key_PgDn || key == Key_Left_Button) return 1;
    if (key == Key_PgUp || key == Key_Right_Button) return -1;
    return 0;
}

int Field_Step(uint8_t key, bool extended) {
    if (!extended) return key == Key_Tab || key == Key_Enter ? 1 : 0;
    switch (key) {
        case Key_Down:
        case Key_Mouse_Down:
        case Key_Mouse_Right:
        case Key_Ctrl_Right:
            return 1;
        case Key_Up:
        case Key_Mouse_Up:
        case Key_Mouse_Left:
        case Key_Ctrl_Left:
        case Key_Shift_Tab:
            return -1;
        default:
            return 0;
    }
}

}  // namespace

void Set_Applications(std::vector<Application> applications) {
    Applications = std::move(applications);
}

void View_Applications() {
    if (Applications.empty()) return;
    std::size_t index = 0;
    Show_Application(index, 1);
    for (;;) {
        const uint8_t key = screen::Get_Key();
        const bool extended = screen::Last_Key_Extended;
        // Only the extended Alt-X: a typed 173 is a character, as in the forms.
        if ((key == Key_Esc && !extended) || (key == Key_Alt_X && extended)) break;
        const int file_step = File_Step(key, extended);
        const int field_step = Field_Step(key, extended);
        if (file_step > 0 && index + 1 < Applications.size()) {
            Show_Application(++index, 1);
        } else if (file_step < 0 && index > 0) {
            Show_Application(--index, 1);
        } else if (field_step != 0) {
            Step_Field(field_step > 0);
        } else if (key != Key_None) {
            // The end of the list, or a key that would change an answer.
            fieldio::Field_Beep();
        }
    }
    fieldio::Hide_Field_Message();
}

void Show_Application(std::size_t index, uint8_t current) {
    const Application& application = Applications[index];
    // The prompt row is put back before the screen under it goes.
    fieldio::Hide_Field_Message();
    for (std::size_t i = 0; i < Viewed.size(); ++i)
        Viewed[i] = i < application.answers.size() ? application.answers[i] : std::string{};
    Build_Form(*application.form, Viewed);
    Write_Status_Row(index);
    fieldio::Display_All_Fields();
    Enter_Field(current);
}

}  // namespace forms
