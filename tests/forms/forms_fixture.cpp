/*
 * Boots the test machine in a fresh directory, queues keys for a form and records the screen at
 * each key read. Keys are queued and actions registered before Run, which plays them through the
 * form procedure. Set as the key hook, Watch_Hook stores one Key_Moment per key, runs the action
 * registered for that number and halts on Alt-X. The moments stay in the shared Watch until SetUp
 * or TearDown empties it, so a test can look back at them after the run.
 */
#include "forms_fixture.h"

#include <fstream>
#include <iterator>
#include <map>
#include <utility>

#include "fieldio/field_table.h"
#include "forms/form_catalogue.h"
#include "platform/bios_video.h"
#include "platform/halt.h"
#include "screen/keyboard.h"
#include "screen/screen_writes.h"
#include "screen/window_stack.h"
#include "support/files.h"
#include "support/test_host.h"

namespace forms_test {

namespace {

struct Watch_State {
    std::vector<Key_Moment> moments;
    std::map<std::size_t, std::function<void()>> actions;
};

// Kept outside the fixture because the hook is a plain function and has no fixture object to
// reach.
Watch_State Watch;

void Watch_Hook(uint8_t& key) {
    Key_Moment moment;
    moment.key = key;
    moment.page = platform::Visible_Page();
    const platform::Cursor_State cursor = platform::Cursor();
    moment.cursor_col = cursor.col;
    moment.cursor_row = cursor.row;
    // Taken before the push, so the first key read has number 0. The moment is stored before its
    // action runs, so the action can already find it in Watch.
    const std::size_t index = Watch.moments.size();
    Watch.moments.push_back(moment);
    if (auto action = Watch.actions.find(index); action != Watch.actions.end()) {
        action->second();
    }
    // One byte can be a character or an extended key, so the flag is needed to tell Alt-X from a
    // character of the same value.
    if (key == screen::Key_Alt_X && screen::Last_Key_Extended) {
        platform::Halt(Alt_X_Exit_Code);
    }
}

// Two bytes per cell, character then attribute, and 160 per row: column 14 of row 7 is at 6 * 160
// + 13 * 2 = 986.
std::size_t Cell_Offset(int col, int row) {
    return static_cast<std::size_t>((row - 1) * 160 + (col - 1) * 2);
}

}  // namespace

void Press(Key key) {
    using test_support::Queue_Extended;
    using test_support::Queue_Key;
    switch (key) {
        case Key::Esc:
            Queue_Key(screen::Key_Esc, 1);
            break;
        case Key::Tab:
            Queue_Key(screen::Key_Tab, 15);
            break;
        case Key::Enter:
            Queue_Key(screen::Key_Enter, 28);
            break;
        case Key::Backspace:
            Queue_Key(screen::Key_Backspace, 14);
            break;
        case Key::Space:
            Queue_Key(screen::Key_Space, 57);
            break;
        case Key::Up:
            Queue_Extended(72);
            break;
        case Key::Down:
            Queue_Extended(80);
            break;
        case Key::Left:
            Queue_Extended(75);
            break;
        case Key::Right:
            Queue_Extended(77);
            break;
        case Key::F1:
            Queue_Extended(59);
            break;
        case Key::F10:
            Queue_Extended(68);
            break;
        case Key::Alt_X:
            Queue_Extended(45);
            break;
    }
}

void Type(std::string_view cp437) {
    test_support::Queue_Text(cp437);
}

// Column 1 is at index 0, so text starting in column 24 is found at 23.
std::string Key_Moment::Row(int row) const {
    std::string text;
    for (int col = 1; col <= 80; ++col)
        text += static_cast<char>(Char(col, row));
    return text;
}

uint8_t Key_Moment::Char(int col, int row) const {
    return page[Cell_Offset(col, row)];
}

uint8_t Key_Moment::Attr(int col, int row) const {
    return page[Cell_Offset(col, row) + 1];
}

const std::vector<Form_Case>& All_Forms() {
    static const std::vector<Form_Case> forms = {
        {"Coder", &forms::Coder_Definition, forms::Coder_Form},
        {"Courier", &forms::Courier_Definition, forms::Courier_Form},
        {"Member", &forms::Member_Definition, forms::Member_Form},
        {"Distro", &forms::Distro_Definition, forms::Distro_Form},
        {"HQ_Board", &forms::HQ_Board_Definition, forms::HQ_Board_Form},
    };
    return forms;
}

void Form_Test::SetUp() {
    home_ = std::filesystem::current_path();
    // mkdtemp writes the chosen name over the six X's, so the pattern has to be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "appgen-forms-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make a temporary directory";
    outside = pattern;
    dir = outside / "work";
    std::filesystem::create_directory(dir);
    std::filesystem::current_path(dir);

    test_support::Boot();
    screen::Screen_Init();
    screen::Keyboard_Init();
    screen::Window_Init();
    fieldio::Field_Engine_Init();
    Watch = {};
    screen::Set_Key_Hook(Watch_Hook);
}

void Form_Test::TearDown() {
    screen::Key_Defaults();
    Watch = {};
    // Steps out of the case's directory first, as it is about to be deleted.
    std::filesystem::current_path(home_);
    std::error_code ignored;
    std::filesystem::remove_all(outside, ignored);
}

int Form_Test::Run(void (*procedure)()) {
    return test_support::Run_Until_Halt(procedure);
}

void Form_Test::On_Key(std::size_t index, std::function<void()> action) {
    Watch.actions[index] = std::move(action);
}

const std::vector<Key_Moment>& Form_Test::Moments() const {
    return Watch.moments;
}

// A missing file gives a text naming its path, so a failed comparison shows the reason and the
// file isn't taken for an empty one.
std::string File_Bytes(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path)) return "<no file " + path.string() + ">";
    return test_support::Read_File(path);
}

void Write_File(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A directory that can't be opened gives an empty set instead of an exception.
std::set<std::string> Entries(const std::filesystem::path& dir) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// One answer AbXcd with a count of 3 gives that line and two empty ones; answers beyond count are
// left out.
std::string Lines(const std::vector<std::string>& answers, std::size_t count) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        if (i < answers.size()) bytes += answers[i];
        bytes += "\r\n";
    }
    return bytes;
}

}  // namespace forms_test
