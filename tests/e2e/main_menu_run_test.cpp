// The main menu as a person uses it: the bar moved by keys and the mouse,
// the entries chosen, the forms opened and left, the program ended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/images.h"
#include "e2e/appgen_run.h"
#include "e2e/scripted_run.h"

namespace e2e_runs {
namespace {

using e2e_runs::PrintTo;

// hot_col is the screen column, counted from 1, of the letter drawn bright. The text starts in
// column 23, so the five blanks before "Read" put its letter in column 28.
struct Entry {
    const char* text;  // filled with blanks to the entry width of 37
    int hot_col;
};

const Entry Entries_Shown[8] = {
    {"CODER    - Apply as a ZyPHeR Coder   ", 23}, {"COURiER  - Apply as a VoRLaX Courier ", 23},
    {"MEMBER   - Apply as a NoCTuRN Member ", 23}, {"PAY SiTE - Apply to ZOR as a Pay Site", 23},
    {"DiSTRO   - Apply to ZOR as a Distro  ", 23}, {"HQ BOARD - Apply to ZOR as a HQ Board", 23},
    {"     Read ZOR Application Rules      ", 28}, {"        View Latest ZOR News         ", 31},
};

// The menu over its screen: the entries in columns 23-59 of rows 16-23,
// the bar on `bar`, the image all around, the status row below.
void Expect_Menu_Picture(const Json& snap, int bar) {
    // The entries are numbered from 1 as on the menu: entry 1 is on row 16 and entry 8 on row 23,
    // and the table is read at entry - 1.
    for (int entry = 1; entry <= 8; ++entry) {
        const int row = 15 + entry;
        const std::string chars = Row_Chars(snap, row);
        const std::string attrs = Row_Attrs(snap, row);
        // The checks below index up to position 59, so a short row has to stop the function here.
        ASSERT_EQ(chars.size(), 80u);
        EXPECT_EQ(chars.substr(22, 37), Entries_Shown[entry - 1].text) << "entry " << entry;
        EXPECT_EQ(chars[59], ' ') << "column 60 of entry " << entry;
        EXPECT_EQ(attrs[59], '\x07') << "column 60 of entry " << entry;
        std::string want_attrs;
        if (entry == bar) {
            // Character 10 is the code page 437 arrow that points right; it stands in column 22,
            // just before the text.
            EXPECT_EQ(chars[21], '\x10') << "the marker of entry " << entry;
            // One attribute for the marker and 37 for the text make the 38 of columns 22-59. The
            // bar covers the hot letter too, which has no colour of its own there.
            want_attrs = '\x1B' + std::string(37, '\x1F');
        } else {
            EXPECT_EQ(chars[21], ' ') << "the marker column of entry " << entry;
            want_attrs = std::string(38, '\x07');
            // The string starts at column 22, so hot column 23 is position 1 and 28 is position 6.
            want_attrs[static_cast<std::size_t>(Entries_Shown[entry - 1].hot_col - 22)] = '\x0F';
        }
        EXPECT_EQ(attrs.substr(21, 38), want_attrs) << "colours of entry " << entry << ", columns 22-59";
    }
    EXPECT_EQ(Row_Chars(snap, 25), Menu_Status_Chars);
    EXPECT_EQ(Row_Attrs(snap, 25), Menu_Status_Attrs);
    // The comparison leaves out columns 22-60 of the entry rows and row 25, which were checked
    // above, and takes in the rest of the screen.
    EXPECT_EQ(Differences(Page(snap), Page(data::Menu_Screen),
                          [](int col, int row) { return !Inside(col, row, 22, 16, 60, 23) && row != 25; }),
              "")
        << "the menu screen around the menu";
}

struct Bar_Case {
    const char* name;
    const char* keys;
    int bar;
    std::vector<std::string> args;
};

// Keys go round at both ends of the menu, while the mouse stops there. Two rows of travel or three
// columns to the left make one step, and one row or two columns are too little. The count starts
// again after a step: two moves of two rows go from entry 1 to 3.
const Bar_Case Bar_Cases[] = {
    {"First_Showing_On_Entry_1", "", 1, {}},
    {"Down_Twice", "Down Down", 3, {}},
    {"Space_And_Right_Move_Down", "Space Right", 3, {}},
    {"Up_Wraps_To_8", "Up", 8, {}},
    {"Left_Wraps_To_8", "Left", 8, {}},
    {"Down_From_8_Wraps_To_1", "End Down", 1, {}},
    {"End_Then_Up_On_Entry_7", "End Up", 7, {}},
    {"Home_Goes_To_1", "Down Down Home", 1, {}},
    {"Esc_Moves_To_8", "Esc", 8, {}},
    {"Digits_And_Function_Keys_Do_Nothing", "\"1\" \"8\" F1 F10", 1, {}},
    {"Letter_Without_An_Entry_Does_Nothing", "\"x\" \"Z\"", 1, {}},
    {"Mouse_Two_Rows_Down_Moves_Down", "Mouse:0,2", 2, {}},
    {"Mouse_Moves_Each_Need_Fresh_Travel", "Mouse:0,2 Mouse:0,2", 3, {}},
    {"Mouse_One_Row_Does_Nothing", "Mouse:0,1", 1, {}},
    {"Mouse_Up_Does_Not_Wrap", "Mouse:0,-2", 1, {}},
    {"Mouse_Down_Does_Not_Wrap", "End Mouse:0,2", 8, {}},
    {"Mouse_Left_Three_Columns_Moves_Up", "Down Down Mouse:-3,0", 2, {}},
    {"Mouse_Left_Two_Columns_Does_Nothing", "Down Mouse:-2,0", 2, {}},
    {"Mouse_Right_Does_Nothing", "Mouse:3,0", 1, {}},
    {"Right_Button_Moves_To_8", "Click:Right", 8, {}},
    {"Without_A_Mouse_Driver_The_Mouse_Does_Nothing", "Mouse:0,2 Click:Right Click:Left", 1, {"--no-mouse"}},
};

class Menu_Bar : public ::testing::TestWithParam<Bar_Case> {};

TEST_P(Menu_Bar, Stands_On_Its_Entry_Over_The_Menu_Screen) {
    const Bar_Case& c = GetParam();
    const e2e::Run run = e2e::Run_Script(std::string(c.keys) + " Snap", c.args);
    // The keys are followed by Snap alone, so the script runs out at the menu; a status of 0 would
    // mean that a key had ended the program.
    ASSERT_EQ(run.status, 124) << "the menu should still be waiting\n" << run.err;
    const Json snap = run.Snap(1);
    EXPECT_EQ(snap["font"], "styled");
    Expect_Menu_Picture(snap, c.bar);
}

INSTANTIATE_TEST_SUITE_P(Main_Menu, Menu_Bar, ::testing::ValuesIn(Bar_Cases), Case_Name());

struct Ending_Case {
    const char* name;
    const char* keys;
};

// Besides Alt-X, the rows choose entries 4, 7 and 8, which end the program instead of opening a
// form. Three Downs reach the pay site, End and Up the rules, and Esc or the right button the
// news, which the next key or click then chooses.
const Ending_Case Ending_Cases[] = {
    {"Esc_Then_Enter_Chooses_News", "Esc Enter"},
    {"Enter_On_Pay_Site", "Down Down Down Enter"},
    {"P_For_Pay_Site", "\"p\""},
    {"R_For_Rules", "\"R\""},
    {"V_For_News", "\"v\""},
    {"Left_Button_On_Rules", "End Up Click:Left"},
    {"Right_Button_Then_Left_Button", "Click:Right Click:Left"},
    {"Alt_X", "Down Alt-X"},
};

class Menu_Ending : public ::testing::TestWithParam<Ending_Case> {};

TEST_P(Menu_Ending, Runs_The_Exit_Sequence_Without_A_Form) {
    const e2e::Run run = e2e::Run_Script(GetParam().keys);
    ASSERT_EQ(run.status, 0) << run.err;
    Expect_Exit_Screen(run);
    // The exit screen alone does not show how it was reached; the palette writes are the trace the
    // fade leaves.
    EXPECT_FALSE(run.Events("palette_write").empty()) << "no fade";
    EXPECT_TRUE(run.Events("file_create").empty());
    EXPECT_EQ(Written_Files(run), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Main_Menu, Menu_Ending, ::testing::ValuesIn(Ending_Cases), Case_Name());

const char* const Coder_Prompt = "Enter your handle right there pawd-na...";
const char* const Courier_Prompt = "Enter your BBS-style handle here...";
const char* const Member_Prompt = "Enter thy handle here m`lord...";
// The distribution site and the headquarters board share this prompt, so it cannot tell them
// apart; the image number in the table does.
const char* const Site_Prompt = "Enter you handle here...";

struct Choice_Case {
    const char* name;
    const char* keys;
    const char* first_prompt;  // tells the form that opened
    int image;                 // 1-5
    int bar_after;             // where the bar stands when the form is left
};

// Two entries answer to C. In these rows it opens the courier form with the bar on entry 2 and the
// coder form from entries 1 and 3. The bar comes back on the entry of the form that opened and not
// where it stood: "c" on entry 3 leaves it on 1. Images skip the pay site, so entry 5 has image 4.
const Choice_Case Choice_Cases[] = {
    {"C_On_Entry_1_Opens_The_Coder_Form", "\"c\"", Coder_Prompt, 1, 1},
    {"C_On_Entry_2_Opens_The_Courier_Form", "Down \"C\"", Courier_Prompt, 2, 2},
    {"C_On_Entry_3_Opens_The_Coder_Form", "Down Down \"c\"", Coder_Prompt, 1, 1},
    {"Enter_On_Entry_3_Opens_The_Member_Form", "Down Down Enter", Member_Prompt, 3, 3},
    {"M_Opens_The_Member_Form", "\"M\"", Member_Prompt, 3, 3},
    {"D_Opens_The_Distribution_Site_Form", "\"d\"", Site_Prompt, 4, 5},
    {"H_Opens_The_Headquarters_Board_Form", "\"h\"", Site_Prompt, 5, 6},
    {"Left_Button_On_Entry_2_Opens_The_Courier_Form", "Mouse:0,2 Click:Left", Courier_Prompt, 2, 2},
};

class Menu_Choice : public ::testing::TestWithParam<Choice_Case> {};

TEST_P(Menu_Choice, Opens_Its_Form_And_Esc_Brings_The_Menu_Back_On_Its_Entry) {
    const Choice_Case& c = GetParam();
    // The first snapshot is the open form and the second the menu after Esc; nothing is typed
    // between them, so field 1 is still as it was opened.
    const e2e::Run run = e2e::Run_Script(std::string(c.keys) + " Snap Esc Snap");
    ASSERT_EQ(run.status, 124) << run.err;

    const Json form = run.Snap(1);
    EXPECT_EQ(Row_Chars(form, 24), Prompt_Row(c.first_prompt));
    EXPECT_EQ(Row_Chars(form, 25), Form_Status_Chars);
    EXPECT_EQ(Row_Attrs(form, 25), Form_Status_Attrs);
    // Field 1 (row 8) is drawn in the editing colours; the rest is the image.
    EXPECT_EQ(Differences(Page(form), Page(data::Form_Images[static_cast<std::size_t>(c.image - 1)]),
                          [](int, int row) { return row != 8 && row < 24; }),
              "")
        << "the form image";
    // The cursor has to be visible on field 1's row, ready for typing.
    EXPECT_EQ(form["cursor"]["row"], 8);
    EXPECT_FALSE(form["cursor"]["hidden"].get<bool>());

    Expect_Menu_Picture(run.Snap(2), c.bar_after);
}

INSTANTIATE_TEST_SUITE_P(Main_Menu, Menu_Choice, ::testing::ValuesIn(Choice_Cases), Case_Name());

TEST(Main_Menu, Bar_Comes_Back_On_The_Entry_Chosen_Last_Pass_After_Pass) {
    // Each pass starts from where the last one left the bar: 6 after the board, three Ups to 3 for
    // the member form, then "c" from 3 to the coder form. F10 leaves that form by saving, so the
    // return is checked after a save as well as after Esc.
    const e2e::Run run = e2e::Run_Script("\"h\" Esc Snap Up Up Up Enter Esc Snap \"c\" F10 Snap");
    ASSERT_EQ(run.status, 124) << run.err;
    EXPECT_EQ(Bar_Entry(run.Snap(1)), 6) << "after the headquarters-board form";
    EXPECT_EQ(Bar_Entry(run.Snap(2)), 3) << "after the member form, chosen from entry 6";
    EXPECT_EQ(Bar_Entry(run.Snap(3)), 1) << "after the coder form, saved, chosen by C from entry 3";
}

}  // namespace
}  // namespace e2e_runs
