// The modes the program sets in its terminal and puts back.
#include "frontends/terminal/tty_modes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "support/case_names.h"

namespace frontends {
namespace {

using test_support::Case_Name;
using test_support::PrintTo;

// The DEC private modes a string sets or resets, in order: "1049h", "7l".
std::vector<std::string> Dec_Modes(const std::string& bytes) {
    // Takes one number per sequence: "\x1b[?1002;1006h" would not match and would be missing from
    // the list, as are escapes without "[?". Static, so the pattern is compiled once.
    static const std::regex mode("\x1b\\[\\?([0-9]+[hl])");
    std::vector<std::string> modes;
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), mode); it != std::sregex_iterator(); ++it)
        modes.push_back((*it)[1]);
    return modes;
}

// Flips the final letter of an entry from Dec_Modes: "1049h" becomes "1049l", "7l" becomes "7h".
// The string must not be empty.
std::string Undone(std::string mode) {
    mode.back() = mode.back() == 'h' ? 'l' : 'h';
    return mode;
}

struct Modes_Case {
    const char* name;
    Tty_Modes modes;
};

const Modes_Case Modes_Cases[] = {
    {"Xterm_With_Mouse", {"\x1b[?1h\x1b=", "\x1b[?1l\x1b>", true, Local_Profile({.term = "xterm"})}},
    {"Without_Mouse", {"\x1b[?1h\x1b=", "\x1b[?1l\x1b>", false, Local_Profile({.term = "xterm"})}},
    {"Console_Without_Keypad_Or_Cursor_Shape", {"", "", true, Local_Profile({.term = "linux"})}},
    {"Xterm_That_Answered_For_Alt_And_Its_Cursor",
     {"\x1b[?1h\x1b=", "\x1b[?1l\x1b>", true,
      Local_Profile({.term = "xterm", .meta_settable = true, .cursor_style = "2", .cursor_blinks = false})}},
};

class Tty_Mode_Table : public ::testing::TestWithParam<Modes_Case> {};

TEST_P(Tty_Mode_Table, Every_Mode_Set_On_Entry_Is_Undone_On_The_Way_Out_In_The_Reverse_Order) {
    const Tty_Modes& modes = GetParam().modes;
    const std::string enter = Tty_Enter_Bytes(modes);
    const std::string leave = Tty_Leave_Bytes(modes);
    std::vector<std::string> expected;
    // Inserting at the front reverses the order: "1049h" then "7l" on entry gives "7h", "1049l"
    // here. The positions counted from the end below need at least two modes on entry.
    for (const std::string& mode : Dec_Modes(enter))
        expected.insert(expected.begin(), Undone(mode));
    // The writer hides the cursor while the program runs: it is shown again;
    // the cursor's blink goes back as the terminal said it was.
    expected.insert(expected.end() - 2, "25h");
    // The blink's reset belongs just before "1036l" when Alt's mode was set on entry; otherwise
    // three from the end, which is just before the "25h" inserted above.
    if (modes.profile.cursor_back.ends_with("\x1b[?12l")) {
        const auto alt = std::find(expected.begin(), expected.end(), "1036l");
        expected.insert(alt != expected.end() ? alt : expected.end() - 3, "12l");
    }
    // Compares whole lists, so a mode left set, one reset without cause or a wrong order all fail.
    EXPECT_EQ(Dec_Modes(leave), expected) << "leave: " << testing::PrintToString(leave);
    EXPECT_EQ(Dec_Modes(enter).front(), "1049h") << "the alternate screen first, so the rest acts on it";
    EXPECT_TRUE(enter.ends_with("\x1b[H\x1b[2J")) << "the screen is cleared once the modes are set";
    EXPECT_NE(leave.find("\x1b[0m"), std::string::npos) << "the colours are put back";
    EXPECT_EQ(leave.find(" q") != std::string::npos, Changes_Cursor_Shape(modes.profile));
    // An empty string is found in any text, so the console's case would prove nothing here.
    // Dec_Modes sees the "1h" in these strings but not the "\x1b=" after it, hence the search for
    // the whole string.
    if (!modes.keypad_on.empty()) {
        EXPECT_NE(enter.find(modes.keypad_on), std::string::npos);
        EXPECT_NE(leave.find(modes.keypad_off), std::string::npos);
    }
    // Checked both ways: mouse reporting must also be absent when the case has no mouse.
    const bool mouse = enter.find("\x1b[?1002h") != std::string::npos;
    EXPECT_EQ(mouse, modes.mouse);
    EXPECT_EQ(enter.find("\x1b[?1003h"), std::string::npos) << "motion without a button is not asked for";
}

INSTANTIATE_TEST_SUITE_P(Tty, Tty_Mode_Table, ::testing::ValuesIn(Modes_Cases), Case_Name());

}  // namespace
}  // namespace frontends
