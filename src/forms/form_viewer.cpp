#include "forms/form_viewer.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "fieldio/input_loop.h"
#include "fieldio/line_editor.h"
#include "forms/application_file.h"
#include "platform/clock.h"
#include "platform/keyboard_buffer.h"
#include "platform/speaker.h"
#include "platform/video_memory.h"
#include "screen/keyboard.h"
#include "screen/screen_writes.h"
#include "screen/string_utils.h"
#include "screen/window_stack.h"

namespace forms {

namespace {

using namespace screen::key_codes;

std::vector<Application> Applications;
Desk* The_Desk = nullptr;
// The answers of the application on the screen; its fields refer to them.
Answers Viewed;

constexpr uint8_t Status_Row = 25;
constexpr std::string_view Status_Keys = "[ESC] QUiT ";
// Waiting for a key with arrivals followed, the desk is looked at this often.
constexpr uint32_t Arrival_Look_Ms = 100;
// The most a line typed on the prompt row holds.
constexpr std::size_t Longest_Typed = 76;

std::string_view Decision_Word(Decision decision) {
    switch (decision) {
        case Decision::Accepted:
            return "ACCEPTED";
        case Decision::Rejected:
            return "REJECTED";
        default:
            return "";
    }
}

std::size_t Refused_Count() {
    return The_Desk ? The_Desk->Refused() : 0;
}

// The left of the status row: the way out, or, when some files named could
// not be shown, which of how many is and how many not
// (" 2/5 shown, 12 refused: see after ": those are named after the viewer).
std::string Status_Left(std::size_t index) {
    const std::size_t refused = Refused_Count();
    if (refused == 0) return std::string(Status_Keys);
    return " " + std::to_string(index + 1) + "/" + std::to_string(Applications.size()) + " shown, " +
           std::to_string(refused) + " refused: see after ";
}

// "3 Jan 2027 21:40" without its year, for a short row.
std::string Without_Year(const std::string& received) {
    const std::size_t first = received.find(' ');
    const std::size_t second = first == std::string::npos ? first : received.find(' ', first + 1);
    const std::size_t third = second == std::string::npos ? second : received.find(' ', second + 1);
    if (third == std::string::npos) return received;
    return received.substr(0, second) + received.substr(third);
}

// The name in at most `room` columns, cut at the front (its end says which
// form it is).
std::string Fitted_Name(const std::string& name, std::size_t room) {
    if (name.size() <= room) return name;
    if (room <= 2) return name.substr(name.size() - room);
    return ".." + name.substr(name.size() - (room - 2));
}

// " 2/17  coder  3 Jan 2027 21:40  ACCEPTED  Blue~2-cod.zor  note: ...", in
// `width` columns (without its position where the left of the row has it).
// What does not fit gives way in turn: the double blanks, the year, the
// front of the name (its end says which form it is), the end of the note.
std::string Status_Info(std::size_t index, std::size_t width) {
    const Application& application = Applications[index];
    const bool with_position = Refused_Count() == 0;
    const std::string_view decided = Decision_Word(application.decision);
    const std::string& name = application.name;
    auto prefix = [&](const std::string& gap, bool year) {
        std::string info = " ";
        if (with_position)
            info += std::to_string(index + 1) + "/" + std::to_string(Applications.size()) + gap;
        info += std::string(Form_Name(*application.form));
        if (!application.received.empty())
            info += gap + (year ? application.received : Without_Year(application.received));
        if (!decided.empty()) info += gap + std::string(decided);
        return info + gap;
    };
    auto note = [&](const std::string& gap) {
        return application.note.empty() ? std::string() : gap + "note: " + application.note;
    };
    for (const auto& [gap, year] : {std::pair<std::string, bool>{"  ", true}, {" ", true}, {" ", false}}) {
        std::string info = prefix(gap, year) + name + note(gap);
        if (info.size() <= width) {
            info.resize(width, ' ');
            return info;
        }
    }
    std::string info = prefix(" ", false);
    const std::string noted = note(" ");
    const std::size_t room = info.size() < width ? width - info.size() : 0;
    constexpr std::size_t Least_Name = 14;  // "Blue~2-cod.zor"
    const std::size_t name_room =
        std::min(room, std::max(Least_Name, room > noted.size() ? room - noted.size() : 0));
    const std::string shown = Fitted_Name(name, name_room);
    info += shown + noted.substr(0, room - shown.size());
    info.resize(width, ' ');
    return info;
}

void Write_Status_Row(std::size_t index) {
    const std::string left = Status_Left(index);
    const auto bar = static_cast<uint8_t>(left.size() + 1);
    screen::Put_Text(1, Status_Row, 11, 3, left);
    screen::Put_Text(bar, Status_Row, 0, 3, "\xB3");
    screen::Put_Text(static_cast<uint8_t>(bar + 1), Status_Row, 11, 3,
                     Status_Info(index, platform::Text_Columns - bar));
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

void Arrival_Tone() {
    platform::Sound(1200);
    platform::Delay(40);
    platform::Sound(1600);
    platform::Delay(40);
    platform::No_Sound();
}

// New applications join at the front, newest first, as the list was read;
// the one on the screen stays. True when any came, or more were refused
// (the status row counts them).
bool Take_Arrivals(std::size_t& index) {
    if (The_Desk == nullptr) return false;
    const std::size_t refused = Refused_Count();
    std::vector<Application> arrived = The_Desk->Arrivals();
    if (arrived.empty()) return Refused_Count() != refused;
    const bool had_any = !Applications.empty();
    Applications.insert(Applications.begin(), std::make_move_iterator(arrived.begin()),
                        std::make_move_iterator(arrived.end()));
    if (had_any) index += arrived.size();
    Arrival_Tone();
    return true;
}

// Where the pointer is and whether a button is down, to tell when the mouse
// acts while the viewer waits.
struct Pointer {
    uint8_t buttons = 0;
    int column = 0, row = 0;
};

Pointer Read_Pointer() {
    Pointer pointer;
    if (screen::Mouse_Present) screen::Read_Mouse(pointer.buttons, pointer.column, pointer.row);
    return pointer;
}

// The pointer moved from `start` or a button is down: Get_Key takes it from there.
bool Mouse_Acted(const Pointer& start) {
    const Pointer now = Read_Pointer();
    return now.buttons != 0 || now.column != start.column || now.row != start.row;
}

// A key, looking at the desk for arrivals meanwhile; Key_None with
// `arrived` set when some came first.
uint8_t Next_Key(std::size_t& index, bool& arrived, bool& extended) {
    arrived = Take_Arrivals(index);
    if (!arrived && The_Desk != nullptr && The_Desk->Follow_While_Waiting()) {
        const Pointer start = Read_Pointer();
        while (!platform::Key_Pressed() && !Mouse_Acted(start)) {
            platform::Delay(Arrival_Look_Ms);
            if (Take_Arrivals(index)) {
                arrived = true;
                break;
            }
        }
    }
    if (arrived) {
        extended = false;
        return Key_None;
    }
    const uint8_t key = screen::Get_Key();
    extended = screen::Last_Key_Extended;
    return key;
}

// One line on the prompt row for a key: the row comes back as it was.
void Tell(std::string_view text) {
    fieldio::Hide_Field_Message();
    std::string line = std::string(text) + " - press a key";
    line = screen::Centre_Align(line.substr(0, platform::Text_Columns), platform::Text_Columns, ' ');
    const fieldio::Field_Table& table = fieldio::Table();
    uint8_t key = 0;
    screen::Show_Message(1, table.Prompt_Row, table.message_fg, table.message_bg, line, key);
    fieldio::Show_Field_Message(fieldio::Table().current_field);
}

// A line typed on the prompt row after `label`, starting from `text`: Enter
// takes it, Esc leaves it (false). `digits_only` for a number.
bool Type_Line(std::string_view label, std::string& text, bool digits_only) {
    fieldio::Hide_Field_Message();
    const fieldio::Field_Table& table = fieldio::Table();
    std::array<uint8_t, 160> saved{};
    screen::Save_Rect(1, table.Prompt_Row, platform::Text_Columns, table.Prompt_Row, saved);
    bool taken = false;
    for (;;) {
        std::string line = std::string(label) + text + "_";
        line.resize(platform::Text_Columns, ' ');
        screen::Put_Text(1, table.Prompt_Row, table.message_fg, table.message_bg, line);
        const uint8_t key = screen::Get_Key();
        const bool extended = screen::Last_Key_Extended;
        if (!extended && key == Key_Enter) {
            taken = true;
            break;
        }
        if ((!extended && key == Key_Esc) || (extended && key == Key_Alt_X)) break;
        if (!extended && key == Key_Backspace) {
            if (!text.empty()) text.pop_back();
            continue;
        }
        const bool typed = !extended && key >= 0x20 && (!digits_only || (key >= '0' && key <= '9'));
        if (typed && text.size() + label.size() < Longest_Typed) {
            text += static_cast<char>(key);
        } else if (key != Key_None) {
            fieldio::Field_Beep();
        }
    }
    screen::Restore_Rect(1, table.Prompt_Row, platform::Text_Columns, table.Prompt_Row, saved);
    fieldio::Show_Field_Message(fieldio::Table().current_field);
    return taken;
}

char Lower(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

bool Starts_Case_Blind(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) return false;
    for (std::size_t i = 0; i < start.size(); ++i) {
        if (Lower(text[i]) != Lower(start[i])) return false;
    }
    return true;
}

// The next application after `from` whose handle starts with `handle`, round the list.
std::size_t Find_Handle(std::size_t from, std::string_view handle) {
    for (std::size_t step = 1; step <= Applications.size(); ++step) {
        const std::size_t at = (from + step) % Applications.size();
        const Application& application = Applications[at];
        if (!application.answers.empty() && Starts_Case_Blind(application.answers[0], handle)) return at;
    }
    return Applications.size();
}

Decision Decision_Key(uint8_t key) {
    if (key == 'a' || key == 'A') return Decision::Accepted;
    if (key == 'r' || key == 'R') return Decision::Rejected;
    return Decision::Undecided;
}

// The keys that decide, note, find and go to; false for a key of none of them.
bool Desk_Key(uint8_t key, std::size_t& index) {
    Application& application = Applications[index];
    const Decision decision = Decision_Key(key);
    if (decision != Decision::Undecided) {
        if (The_Desk == nullptr) return false;
        const std::string fault = The_Desk->Decide(application, decision);
        if (!fault.empty()) Tell(fault);
        Write_Status_Row(index);
        return true;
    }
    if (key == 'u' || key == 'U') {
        if (The_Desk == nullptr) return false;
        std::size_t id = 0;
        Application restored;
        const std::string fault = The_Desk->Undo(id, restored);
        if (!fault.empty()) {
            Tell(fault);
            return true;
        }
        for (std::size_t i = 0; i < Applications.size(); ++i) {
            if (Applications[i].id != id) continue;
            Applications[i].decision = restored.decision;
            Applications[i].name = restored.name;
            if (i != index) Show_Application(index = i, 1);
        }
        Write_Status_Row(index);
        return true;
    }
    if (key == 'n' || key == 'N') {
        if (The_Desk == nullptr) return false;
        std::string note = application.note;
        if (!Type_Line("Note: ", note, false)) return true;
        const std::string fault = The_Desk->Keep_Note(application, note);
        if (!fault.empty()) Tell(fault);
        Write_Status_Row(index);
        return true;
    }
    if (key == '/') {
        std::string handle;
        if (!Type_Line("Find the handle: ", handle, false) || handle.empty()) return true;
        const std::size_t found = Find_Handle(index, handle);
        if (found == Applications.size()) {
            Tell("No handle starts with " + handle);
        } else if (found != index) {
            Show_Application(index = found, 1);
        }
        return true;
    }
    if (key >= '0' && key <= '9') {
        std::string number(1, static_cast<char>(key));
        if (!Type_Line("Go to number: ", number, true)) return true;
        const std::size_t wanted = number.size() > 9 ? 0 : std::stoul(number);
        if (wanted < 1 || wanted > Applications.size()) {
            Tell("No number " + number + ": there are " + std::to_string(Applications.size()));
        } else if (wanted - 1 != index) {
            Show_Application(index = wanted - 1, 1);
        }
        return true;
    }
    return false;
}

}  // namespace

void Set_Applications(std::vector<Application> applications, Desk* desk) {
    Applications = std::move(applications);
    The_Desk = desk;
}

void View_Applications() {
    if (Applications.empty()) return;
    std::size_t index = 0;
    Show_Application(index, 1);
    for (;;) {
        bool arrived = false;
        bool extended = false;
        const uint8_t key = Next_Key(index, arrived, extended);
        if (arrived) {
            Write_Status_Row(index);
            continue;
        }
        // Only the extended Alt-X: a typed 173 is a character, as in the forms.
        if ((key == Key_Esc && !extended) || (key == Key_Alt_X && extended)) break;
        const int file_step = File_Step(key, extended);
        const int field_step = Field_Step(key, extended);
        const std::size_t last = Applications.size() - 1;
        if (file_step > 0 && index < last) {
            Show_Application(++index, 1);
        } else if (file_step < 0 && index > 0) {
            Show_Application(--index, 1);
        } else if (extended && key == Key_Home && index > 0) {
            Show_Application(index = 0, 1);
        } else if (extended && key == Key_End && index < last) {
            Show_Application(index = last, 1);
        } else if (field_step != 0) {
            Step_Field(field_step > 0);
        } else if (!extended && Desk_Key(key, index)) {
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
