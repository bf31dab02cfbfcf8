// The five forms under random keys. The input picks the first form, whether
// keys come through the emulated keyboard (typed characters, extended scan
// codes, mouse moves and clicks) or straight to the engine as any key code
// with Last_Key_Extended either way, and then the keys. Each time a form
// returns the next one starts, so the engine's settings carry over as they
// do in a session. Alt-X and Ctrl-Break are left out: they end the program.
//
// At every wait: each edit buffer fits its field, the cursor stands inside
// the current field (in the table and on the screen, with the insert mode's
// shape), each field shows its text, row 24 shows the current prompt or a
// one-line question, and nothing else differs from the form's image while no
// window is open. After every form: an F10 left exactly N lines, the
// fields' texts, in one file named from the handle in the current
// directory; any other ending left no file; no window and no heap is held.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "data/images.h"
#include "fieldio/field_table.h"
#include "fieldio/line_editor.h"
#include "forms/form_catalogue.h"
#include "fuzz_machine.h"
#include "platform/bios_video.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/video_memory.h"
#include "screen/keyboard.h"
#include "screen/screen_writes.h"
#include "screen/string_utils.h"
#include "screen/window_stack.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t Max_Keys = 3000;
constexpr uint8_t Alt_X_Scan = 45;
constexpr uint8_t Save_Key = screen::Key_F10;
constexpr int Prompt_Row = 24;
constexpr uint8_t Active_Attr = 0x1F;    // 15 on 1
constexpr uint8_t Inactive_Attr = 0x0B;  // 11 on 0
constexpr uint8_t Message_Attr = 0x0F;   // 15 on 0
// The editor help's box.
constexpr int Help_Left = 14, Help_Top = 7, Help_Right = 67, Help_Bottom = 20;

const std::array<const forms::Form_Definition*, 5> Forms = {
    &forms::Coder_Definition, &forms::Courier_Definition, &forms::Member_Definition,
    &forms::Distro_Definition, &forms::HQ_Board_Definition};

// Cells that may differ from the image: the fields, the prompt row, and the
// help's box while it is open.
using Cell_Mask = std::array<bool, 2000>;

struct Direct_Key {
    uint8_t code;
    bool extended;
};

struct Run_State {
    std::size_t form = 0;  // index into Forms of the running form
    data::Screen_Image baseline{};
    Cell_Mask free{}, free_with_help{};
    std::deque<Direct_Key> direct;
    std::array<std::size_t, 5> heap_after{};  // free heap after each form first returned
    bool failing_saves = false;               // every other F10 finds its name taken by a directory
    bool fail_next = true;
    bool name_blocked = false;
};

Run_State State;
fs::path Work_Dir;

std::string Cell_Name(int col, int row) {
    return "(" + std::to_string(col) + "," + std::to_string(row) + ")";
}

uint8_t Base_Char(int col, int row) {
    return State.baseline[static_cast<std::size_t>((row - 1) * 160 + (col - 1) * 2)];
}

uint8_t Base_Attr(int col, int row) {
    return State.baseline[static_cast<std::size_t>((row - 1) * 160 + (col - 1) * 2 + 1)];
}

void Put_Base(int col, int row, uint8_t attr, std::string_view text) {
    for (char c : text) {
        const auto at = static_cast<std::size_t>((row - 1) * 160 + (col - 1) * 2);
        State.baseline[at] = static_cast<uint8_t>(c);
        State.baseline[at + 1] = attr;
        ++col;
    }
}

// The form's image with its status row: what the screen holds outside the
// fields and the prompt row.
void Make_Baseline(const forms::Form_Definition& form) {
    State.baseline = data::Form_Images[form.image - 1];
    Put_Base(1, 25, 0x3B, "[ESC] QUiT TO MAiN  [F1] HELP  [F10] SAVE ");
    Put_Base(43, 25, 0x30, "\xB3");
    Put_Base(44, 25, 0x3B, "    Press F1 to see Editing Keys     ");
}

const forms::Form_Definition& Form() {
    return *Forms[State.form];
}

std::size_t Cell_Index(int col, int row) {
    return static_cast<std::size_t>((row - 1) * 80 + (col - 1));
}

Cell_Mask Free_Cells(bool help_open) {
    Cell_Mask free{};
    for (int col = 1; col <= 80; ++col)
        free[Cell_Index(col, Prompt_Row)] = true;
    const forms::Form_Definition& form = Form();
    for (uint8_t i = 0; i < form.field_count; ++i) {
        const forms::Field_Row& f = form.fields[i];
        for (int col = f.column; col < f.column + f.width; ++col)
            free[Cell_Index(col, f.row)] = true;
    }
    if (help_open) {
        for (int row = Help_Top; row <= Help_Bottom; ++row)
            for (int col = Help_Left; col <= Help_Right; ++col)
                free[Cell_Index(col, row)] = true;
    }
    return free;
}

bool Shows(int col, int row, std::string_view text, uint8_t attr) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int c = col + static_cast<int>(i);
        if (fuzz::Char_At(c, row) != static_cast<uint8_t>(text[i]) || fuzz::Attr_At(c, row) != attr)
            return false;
    }
    return true;
}

bool Shows_Base(int col, int row, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        const int c = col + static_cast<int>(i);
        if (fuzz::Char_At(c, row) != Base_Char(c, row) || fuzz::Attr_At(c, row) != Base_Attr(c, row))
            return false;
    }
    return true;
}

void Check_Fields() {
    const forms::Form_Definition& form = Form();
    const fieldio::Field_Table& table = fieldio::Table();
    if (table.field_count != form.field_count) fuzz::Fail("field count " + std::to_string(table.field_count));
    const uint8_t current = table.current_field;
    if (current < 1 || current > form.field_count) fuzz::Fail("current field " + std::to_string(current));
    for (uint8_t n = 1; n <= form.field_count; ++n) {
        const fieldio::Input_Field& field = table.fields[n];
        const forms::Field_Row& row = form.fields[n - 1];
        if (field.maximum_length != row.width || field.edit_buffer.size() > row.width) {
            fuzz::Fail("field " + std::to_string(n) + " holds " + std::to_string(field.edit_buffer.size()) +
                       " characters in a width of " + std::to_string(row.width));
        }
    }
    const fieldio::Input_Field& field = table.fields[current];
    const forms::Field_Row& row = form.fields[current - 1];
    if (field.cursor_index < 1 || field.cursor_index > row.width ||
        field.cursor_index > field.edit_buffer.size() + 1 ||
        field.cursor_column != row.column + field.cursor_index - 1) {
        fuzz::Fail("cursor index " + std::to_string(field.cursor_index) + " column " +
                   std::to_string(field.cursor_column) + " in field " + std::to_string(current));
    }
    const platform::Cursor_State cursor = platform::Cursor();
    if (cursor.col != field.cursor_column || cursor.row != row.row) {
        fuzz::Fail("screen cursor at " + Cell_Name(cursor.col, cursor.row) + ", field cursor at " +
                   Cell_Name(field.cursor_column, row.row));
    }
    const uint8_t start = table.insert_mode ? 6 : 0;
    if (cursor.start != start || cursor.end != 7 || cursor.hidden) {
        fuzz::Fail("cursor shape " + std::to_string(cursor.start) + "-" + std::to_string(cursor.end) +
                   " in insert mode " + std::to_string(table.insert_mode));
    }
}

// Row 24: the current field's prompt over the image, or a question over the
// whole row.
void Check_Prompt_Row() {
    const fieldio::Field_Table& table = fieldio::Table();
    const std::string& prompt = table.fields[table.current_field].message;
    const int column = (80 - static_cast<int>(prompt.size())) / 2;
    const bool prompt_shown =
        Shows_Base(1, Prompt_Row, static_cast<std::size_t>(column - 1)) &&
        Shows(column, Prompt_Row, prompt, Message_Attr) &&
        Shows_Base(column + static_cast<int>(prompt.size()), Prompt_Row,
                   static_cast<std::size_t>(81 - column - static_cast<int>(prompt.size())));
    bool question = true;
    for (int col = 1; col <= 80; ++col)
        question = question && fuzz::Attr_At(col, Prompt_Row) == Message_Attr;
    if (!prompt_shown && !question) fuzz::Fail("row 24 shows neither the prompt nor a question");
}

void Check_Screen() {
    const bool window = screen::Window_Count > 0;
    if (screen::Window_Count > 1) fuzz::Fail(std::to_string(screen::Window_Count) + " windows open");
    // The page with its free cells taken from the image must be the image.
    const Cell_Mask& free = window ? State.free_with_help : State.free;
    data::Screen_Image masked;
    std::memcpy(masked.data(), platform::Visible_Page().data(), masked.size());
    for (std::size_t cell = 0; cell < free.size(); ++cell) {
        if (free[cell]) {
            masked[2 * cell] = State.baseline[2 * cell];
            masked[2 * cell + 1] = State.baseline[2 * cell + 1];
        }
    }
    if (std::memcmp(masked.data(), State.baseline.data(), masked.size()) != 0) {
        std::size_t at = 0;
        while (masked[at] == State.baseline[at])
            ++at;
        const int cell = static_cast<int>(at / 2);
        fuzz::Fail("cell " + Cell_Name(cell % 80 + 1, cell / 80 + 1) + " differs from the form's image");
    }
    if (window) return;
    const fieldio::Field_Table& table = fieldio::Table();
    for (uint8_t n = 1; n <= table.field_count; ++n) {
        const fieldio::Input_Field& field = table.fields[n];
        const std::string line = fieldio::Merge_Picture(field.edit_buffer, field.picture);
        if (n == table.current_field) {
            if (!Shows(field.column, field.row, line, Active_Attr)) {
                fuzz::Fail("current field " + std::to_string(n) + " does not show its text");
            }
        } else if (!Shows(field.column, field.row, line, Inactive_Attr) &&
                   !Shows_Base(field.column, field.row, line.size())) {
            fuzz::Fail("field " + std::to_string(n) + " shows neither its text nor the image");
        }
    }
    Check_Prompt_Row();
}

std::string Expected_File_Name() {
    const fieldio::Field_Table& table = fieldio::Table();
    const std::string handle = screen::Strip_Char('a', ' ', table.fields[1].edit_buffer);
    return platform::Host_File_Name(screen::First_Chars(Form().prefix_length, handle) +
                                    std::string(Form().suffix));
}

bool F10_Comes_Next() {
    if (!State.direct.empty()) return State.direct.front().code == Save_Key;
    const fuzz::Event* next = fuzz::Next_Event();
    return next != nullptr && next->kind == fuzz::Event::Kind::Key &&
           ((next->character == 0 && next->scan == 68) || next->character == Save_Key);
}

void Free_The_Name() {
    if (!State.name_blocked) return;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(Work_Dir, ignored))
        fs::remove_all(entry.path(), ignored);
    State.name_blocked = false;
}

// Takes the file's name away with a directory before every other F10, and
// gives it back at the next wait (the report's). A mouse action can still
// come before the F10 and end the form: the name is given back then too.
void Block_Or_Free_The_Name() {
    Free_The_Name();
    if (!State.failing_saves || !F10_Comes_Next()) return;
    State.fail_next = !State.fail_next;
    if (State.fail_next) return;
    fs::create_directory(Work_Dir / Expected_File_Name());
    State.name_blocked = true;
}

void Check_Wait() {
    if (!fieldio::Tables_Exist() || !fieldio::Table().fields_created) fuzz::Fail("a wait outside the form");
    Check_Fields();
    Check_Screen();
    Block_Or_Free_The_Name();
}

std::string File_Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// After a form returned: the file an F10 wrote, and nothing else.
void Check_Return() {
    const forms::Form_Definition& form = Form();
    const fieldio::Field_Table& table = fieldio::Table();
    Free_The_Name();
    const std::string expected_name = fieldio::Field_Exit_Key == Save_Key ? Expected_File_Name() : "";
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(Work_Dir)) {
        ++entries;
        if (entry.path().filename() != expected_name) {
            fuzz::Fail("unexpected file " + entry.path().filename().string());
        }
    }
    if (!expected_name.empty()) {
        if (entries != 1) fuzz::Fail("F10 left no file " + expected_name);
        std::string lines;
        for (uint8_t n = 1; n <= form.field_count; ++n)
            lines += table.fields[n].edit_buffer + "\r\n";
        if (File_Bytes(Work_Dir / expected_name) != lines) fuzz::Fail("the file does not hold the N answers");
        fs::remove(Work_Dir / expected_name);
    }
    if (screen::Window_Count != 0) fuzz::Fail("a window left open");
    const std::size_t free_heap = platform::Mem_Avail();
    std::size_t& first = State.heap_after[State.form];
    if (first == 0) first = free_heap;
    if (free_heap != first)
        fuzz::Fail("the heap shrank from " + std::to_string(first) + " to " + std::to_string(free_heap));
}

std::string Explain() {
    std::string text = "form " + std::to_string(State.form + 1) + ", exit key " +
                       std::to_string(fieldio::Field_Exit_Key) + ", saves failing " +
                       std::to_string(State.failing_saves) + ", name blocked " +
                       std::to_string(State.name_blocked) + "\n";
    if (fieldio::Tables_Exist()) {
        const fieldio::Field_Table& table = fieldio::Table();
        text += "current field " + std::to_string(table.current_field) + "\n";
        for (uint8_t n = 1; n <= table.field_count; ++n)
            text += "  field " + std::to_string(n) + " [" + table.fields[n].edit_buffer + "]\n";
    }
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(Work_Dir, ignored))
        text += "  file " + entry.path().filename().string() + "\n";
    return text;
}

void Direct_Hook(uint8_t& key) {
    if (State.direct.empty()) return;
    key = State.direct.front().code;
    screen::Last_Key_Extended = State.direct.front().extended;
    State.direct.pop_front();
}

void Session() {
    for (;;) {
        Make_Baseline(Form());
        State.free = Free_Cells(false);
        State.free_with_help = Free_Cells(true);
        forms::Run_Form(Form());
        Check_Return();
        State.form = (State.form + 1) % Forms.size();
    }
}

// A key through the keyboard: a typed character, an extended key, a mouse
// move or a click.
fuzz::Event Keyboard_Event(uint8_t kind, uint8_t value) {
    fuzz::Event event;
    switch (kind % 8) {
        case 0:
        case 1:
        case 2:
            event.character = value == 0 ? ' ' : value;
            break;
        case 3:
        case 4:
        case 5:
            event.scan = value == Alt_X_Scan ? value + 1 : value;
            break;
        case 6:
            return fuzz::Mouse_Event(value);
        default:
            return fuzz::Click_Event(value);
    }
    return event;
}

void Make_Work_Dir() {
    // tmpfs keeps the saves' fsync cheap.
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "appgen-fuzz-forms-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) fuzz::Fail("cannot make a work directory");
    Work_Dir = pattern;
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(Work_Dir, ignored);
    });
}

}  // namespace

// A crash inside the session happens in the work directory, so the crash
// file is given the starting directory unless the command line names one.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args;
    static std::string prefix = "-artifact_prefix=" + fs::current_path().string() + "/";
    args.assign(*argv, *argv + *argc);
    for (char* arg : args) {
        if (std::string_view(arg).starts_with("-artifact_prefix=")) return 0;
    }
    args.insert(args.begin() + 1, prefix.data());
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size() - 1);
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (Work_Dir.empty()) Make_Work_Dir();
    // The forms save into the current directory; libFuzzer's own files go
    // where it was started.
    const fs::path home = fs::current_path();
    fs::current_path(Work_Dir);
    fuzz::Input in{data, size};
    const uint8_t setup = in.Byte();
    platform::Machine_Config config;
    config.mouse = (setup & 0x10) == 0;
    fuzz::Boot(config);
    fieldio::Field_Engine_Init();
    State = Run_State{};
    State.form = setup % Forms.size();
    const bool direct = (setup & 0x08) != 0;
    State.failing_saves = (setup & 0x20) != 0;
    if (direct) screen::Set_Key_Hook(Direct_Hook);

    for (std::size_t n = 0; n < Max_Keys && !in.Used_Up(); ++n) {
        const uint8_t kind = in.Byte();
        const uint8_t value = in.Byte();
        if (direct) {
            State.direct.push_back({value, (kind & 1) != 0});
            fuzz::Queue({.character = 'x'});
        } else {
            fuzz::Queue(Keyboard_Event(kind, value));
        }
    }
    fuzz::Set_Wait_Check(Check_Wait);
    fuzz::Set_Explainer(Explain);
    const int code = fuzz::Run(Session);
    if (code != 124) fuzz::Fail("the session ended with code " + std::to_string(code));
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(Work_Dir, ignored))
        fs::remove_all(entry.path(), ignored);
    fs::current_path(home);
    return 0;
}
