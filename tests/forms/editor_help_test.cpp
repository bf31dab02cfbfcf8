/*
 * Checks the editor's help window through form runs that open it with F1 and by calling the key
 * hook directly. The runs queue their keys first; Run then plays them and leaves in Moments one
 * picture of the screen for each key, as it stood before that key was taken. The picture after F1
 * therefore shows the open help, and its neighbours show the form before and after. Expected_Help
 * builds the window by hand for an exact comparison.
 */
#include "forms/editor_help.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>

#include "fieldio/field_table.h"
#include "forms/form_catalogue.h"
#include "forms_fixture.h"
#include "screen/keyboard.h"
#include "screen/window_stack.h"
#include "support/test_host.h"

namespace forms_test {
namespace {

using forms_test::PrintTo;

struct Closing_Key {
    const char* name;
    Key key;
};

const Closing_Key Closing_Keys[] = {{"Esc", Key::Esc}, {"F10", Key::F10}, {"F1", Key::F1}};

class Help_Closing : public Form_Test,
                     public ::testing::WithParamInterface<std::tuple<Form_Case, Closing_Key>> {};

// The help opens over field 1 with the cursor inside its text, so the window
// covers the field being edited.
TEST_P(Help_Closing, Closing_Key_Only_Closes_Help_And_Typing_Goes_On_In_Place) {
    const auto& [form, closing] = GetParam();
    Type("Abcd");
    Press(Key::Left);
    Press(Key::Left);
    Press(Key::F1);
    Press(closing.key);
    Type("X");
    Press(Key::F10);

    ASSERT_EQ(Run(form.procedure), -1) << "the form did not go on to F10";
    ASSERT_EQ(Moments().size(), 10u);
    // Four letters, two Lefts, F1, the closing key, X and F10 make ten keys, numbered from 0.
    // Moment 6 is the form as F1 is pressed, 7 the help waiting for its key, and 8 the form again
    // before the X.
    const Key_Moment& before = Moments()[6];
    const Key_Moment& shown = Moments()[7];
    const Key_Moment& after = Moments()[8];
    EXPECT_EQ(shown.Row(7).substr(23, 31), " ZOR APP GENERATOR EDITOR HELP ") << "the help was not shown";
    EXPECT_EQ(after.page, before.page) << "the screen under the help was not restored";
    EXPECT_EQ(after.cursor_col, before.cursor_col);
    EXPECT_EQ(after.cursor_row, before.cursor_row);
    EXPECT_EQ(screen::Window_Count, 0);

    // Two Lefts from the end of "Abcd" put the cursor on the c, so the X gives "AbXcd". A prefix
    // length of 4 names the file from "AbXc", one of 5 from the whole handle.
    const std::string name =
        std::string("AbXcd").substr(0, form.form->prefix_length) + std::string(form.form->suffix);
    EXPECT_EQ(Entries(dir), std::set<std::string>{name});
    EXPECT_EQ(File_Bytes(dir / name), Lines({"AbXcd"}, form.form->field_count));
}

INSTANTIATE_TEST_SUITE_P(Forms, Help_Closing,
                         ::testing::Combine(::testing::ValuesIn(All_Forms()),
                                            ::testing::ValuesIn(Closing_Keys)),
                         [](const auto& case_info) {
                             return std::string(std::get<0>(case_info.param).name) + "_" +
                                    std::get<1>(case_info.param).name;
                         });

struct Cell {
    uint8_t ch = 0, attr = 0;
};

using Window_Cells = std::array<std::array<Cell, 81>, 26>;  // [row][column], from 1

// Nothing is clipped here: the caller must keep the text within column 80, the last index of a
// row.
void Put(Window_Cells& cells, int col, int row, uint8_t attr, std::string_view text) {
    for (char c : text)
        cells[row][col++] = {static_cast<uint8_t>(c), attr};
}

// The help as a person sees it, cell by cell.
Window_Cells Expected_Help() {
    constexpr uint8_t frame = 0x19;  // light blue on blue
    // Cells outside the window stay zero and must not be compared; the test takes those from the
    // screen before the help.
    Window_Cells cells{};
    for (int row = 7; row <= 20; ++row) {
        for (int col = 14; col <= 67; ++col)
            cells[row][col] = {' ', frame};
    }
    // The corners are left out here and set below. Row 8 gets a bar of full blocks (219), which
    // show only the foreground of 0x39, light blue.
    for (int col = 15; col <= 66; ++col) {
        cells[7][col] = {196, frame};
        cells[20][col] = {196, frame};
        cells[8][col] = {219, 0x39};
    }
    for (int row = 8; row <= 19; ++row) {
        cells[row][14] = {179, frame};
        cells[row][67] = {179, frame};
    }
    cells[7][14] = {218, frame};
    cells[7][67] = {191, frame};
    cells[20][14] = {192, frame};
    cells[20][67] = {217, frame};
    // The title replaces part of the top edge, so it must come after the edge is drawn; its 31
    // characters take columns 24 to 54.
    Put(cells, 24, 7, 0x1B, " ZOR APP GENERATOR EDITOR HELP ");
    const std::array<std::string_view, 9> lines = {
        "ESC               Exit To Main Menu", "F1                This HELP Screen",
        "F10               Save Your App",     "ALT-D             Delete This Field",
        "ALT-E             Delete All Fields", "ALT-X             Immediate Exit",
        "HOME              Begin of Line",     "END               End of Line",
        "INS               Toggle Insert",
    };
    for (int i = 0; i < 9; ++i)
        Put(cells, 23, 10 + i, 0x1F, lines[static_cast<std::size_t>(i)]);
    Put(cells, 26, 20, 0x1B, " Press any key to continue... ");
    return cells;
}

TEST_F(Form_Test, Help_Draws_Its_Cells_Exactly_And_Leaves_The_Rest) {
    Type("Ab");
    Press(Key::F1);
    Press(Key::Esc);
    Press(Key::Esc);
    ASSERT_EQ(Run(forms::Coder_Form), -1);
    // The keys are A, b, F1, Esc, Esc. The first Esc closes the help and the second leaves the
    // form, so moments 2 and 3 stand on either side of the F1.
    const Key_Moment& before = Moments()[2];
    const Key_Moment& shown = Moments()[3];
    const Window_Cells expected = Expected_Help();
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            const bool inside = row >= 7 && row <= 20 && col >= 14 && col <= 67;
            const Cell want =
                inside ? expected[row][col] : Cell{before.Char(col, row), before.Attr(col, row)};
            EXPECT_EQ(shown.Char(col, row), want.ch) << "character at column " << col << ", row " << row;
            EXPECT_EQ(shown.Attr(col, row), want.attr) << "colour at column " << col << ", row " << row;
        }
    }
    EXPECT_EQ(shown.cursor_col, before.cursor_col) << "the help moved the cursor";
    EXPECT_EQ(shown.cursor_row, before.cursor_row) << "the help moved the cursor";
}

TEST_F(Form_Test, Help_Key_Hook_Passes_Every_Other_Key_Untouched) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int code = 0; code <= 255; ++code) {
        if (code == screen::Key_F1) continue;
        uint8_t key = static_cast<uint8_t>(code), next = 5, action = fieldio::Action_None;
        forms::Help_Key_Hook(key, next, action);
        EXPECT_EQ(key, code);
        EXPECT_EQ(next, 5) << "key " << code;
        EXPECT_EQ(action, fieldio::Action_None) << "key " << code;
    }
    EXPECT_TRUE(Moments().empty()) << "a key other than F1 opened the help";
}

TEST_F(Form_Test, F1_Shows_Help_Swallows_Key_And_Allows_Esc_Again) {
    fieldio::Create_Fields(3);
    // Esc is forbidden first, so that finding it allowed at the end must be the hook's doing.
    fieldio::Allow_Esc_Exit(false);
    uint8_t key = screen::Key_F1, next = 2, action = fieldio::Action_None;
    Press(Key::Space);
    ASSERT_EQ(test_support::Run_Until_Halt([&] { forms::Help_Key_Hook(key, next, action); }), -1);
    EXPECT_EQ(key, screen::Key_None) << "the key that opened the help went on to the form";
    EXPECT_EQ(next, 2);
    EXPECT_EQ(action, fieldio::Action_None);
    EXPECT_TRUE(fieldio::Table().esc_allowed);
    EXPECT_EQ(Moments().size(), 1u) << "the help did not wait for exactly one key";
    EXPECT_EQ(screen::Window_Count, 0);
}

TEST_F(Form_Test, Alt_X_In_Help_Ends_Program_With_Window_Open) {
    Type("Blue");
    Press(Key::F1);
    Press(Key::Alt_X);
    EXPECT_EQ(Run(forms::Coder_Form), Alt_X_Exit_Code);
    // The halt comes while the help waits for its key, so the window is not closed and the count
    // stays at 1.
    EXPECT_EQ(screen::Window_Count, 1);
    EXPECT_TRUE(Entries(dir).empty()) << "Alt-X saved the application";
}

}  // namespace
}  // namespace forms_test
