/*
 * Checks the shell's main menu at three levels: the record that Define_Main_Menu fills, the layout
 * that Prepare_Menu works out from it, and the picture and choices when Run_With runs it with a
 * list of inputs. The record and the screen are global, so each test calls Start_Machine and then
 * Define_Main_Menu before it looks at anything. The same table of texts serves the record, the
 * layout and the picture. The picture is checked for several bar positions, and the keys by a
 * table of cases.
 */
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/popup_menu.h"
#include "menu_machine.h"
#include "shell/program.h"

// The shell's program module owns this record; these tests link only the
// menu engine and the record's definition.
namespace shell {
menu::Menu_Record Main_Menu;
}

namespace {

using namespace menu_test;

// Counted from 0 here but from 1 in the record, so entry n is Main_Texts[n - 1]. The spaces inside
// the strings count, since they place the hot letters.
const std::string Main_Texts[] = {
    "CODER    - Apply as a ZyPHeR Coder",    "COURiER  - Apply as a VoRLaX Courier",
    "MEMBER   - Apply as a NoCTuRN Member",  "PAY SiTE - Apply to ZOR as a Pay Site",
    "DiSTRO   - Apply to ZOR as a Distro",   "HQ BOARD - Apply to ZOR as a HQ Board",
    "     Read ZOR Application Rules      ", "        View Latest ZOR News         ",
};

// Where each entry's hot letter stands.
const int Hot_Columns[] = {23, 23, 23, 23, 23, 23, 28, 31};

TEST(Main_Menu, Record_Is_The_Same_On_Colour_And_Monochrome_Displays) {
    for (const platform::Adapter adapter : {platform::Adapter::Vga, platform::Adapter::Mda}) {
        Start_Machine(adapter);
        // Cleared, so that a field the second pass failed to set cannot keep the right value from
        // the first.
        shell::Main_Menu = {};
        shell::Define_Main_Menu();
        const menu::Menu_Record& m = shell::Main_Menu;
        SCOPED_TRACE(screen::Colour_Display ? "colour display" : "monochrome display");
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(m.Entries[static_cast<std::size_t>(i + 1)], Main_Texts[i]);
        EXPECT_EQ(m.Count, 8);
        EXPECT_EQ(m.Columns, 1);
        EXPECT_EQ(m.Hot_Keys, 4);
        EXPECT_EQ(m.Left, 22);
        EXPECT_EQ(m.Top, 16);
        EXPECT_EQ(m.Frame, 0);
        EXPECT_EQ(m.Bar_Fg, 15);
        EXPECT_EQ(m.Bar_Bg, 1);
        EXPECT_EQ(m.Text_Fg, 7);
        EXPECT_EQ(m.Text_Bg, 0);
        EXPECT_EQ(m.Marker_Fg, 11);
        EXPECT_EQ(m.Margin, 0);
        EXPECT_FALSE(m.Esc_Exit);
        EXPECT_EQ(m.Title, "");
        EXPECT_EQ(m.Subtitle, "");
        EXPECT_EQ(m.Hook, &menu::No_Menu_Hook);
    }
}

TEST(Main_Menu, Lays_Out_In_Columns_22_To_60_Rows_16_To_23) {
    Start_Machine();
    shell::Define_Main_Menu();
    const menu::Menu_Layout layout = menu::Prepare_Menu(shell::Main_Menu);
    // The longest text has 37 characters. With the marker column before it and one column after
    // it, the menu takes 39 columns, 22 to 60; eight entries from row 16 end at row 23.
    EXPECT_EQ(layout.Entry_Width, 37);
    EXPECT_EQ(layout.Menu.Left, 22);
    EXPECT_EQ(layout.Right, 60);
    EXPECT_EQ(layout.Menu.Top, 16);
    EXPECT_EQ(layout.Bottom, 23);
    EXPECT_EQ(layout.Menu.Entries[1], Main_Texts[0] + "   ") << "shorter entries are filled to 37";
}

// The parameter is the entry the bar stands on, counted from 1.
class Main_Menu_Picture : public ::testing::TestWithParam<int16_t> {};

TEST_P(Main_Menu_Picture, Entries_Bar_Marker_And_Hot_Letters) {
    const int16_t bar = GetParam();
    Start_Machine();
    shell::Define_Main_Menu();
    // The screen before the menu is drawn, to show below that its surroundings keep their
    // attributes.
    const Page blank = Read_Page();
    // With no input the run stops at the wait for a key and reports 124, which leaves the menu on
    // the screen to be read.
    ASSERT_EQ(Run_With(shell::Main_Menu, false, bar, {}).halt, 124) << "the menu waits for a key";
    const Page page = Read_Page();

    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE("entry " + std::to_string(n));
        const int row = 15 + n;
        const std::string text = (Main_Texts[n - 1] + std::string(37, ' ')).substr(0, 37);
        const bool highlighted = n == bar;
        EXPECT_EQ(page.Char(22, row), highlighted ? 16 : ' ') << "marker column";
        // An attribute is background * 16 + foreground: the bar's 1 and the marker's 11 make 0x1B,
        // and the plain 0 and 7 make 0x07.
        EXPECT_EQ(page.Attr(22, row), highlighted ? 0x1B : 0x07) << "marker column";
        for (int col = 23; col <= 59; ++col) {
            // The bar comes first: on the highlighted entry the hot letter looks like the rest,
            // 0x1F. Elsewhere it alone is bright, 0x0F.
            const uint8_t want_attr = highlighted ? 0x1F : col == Hot_Columns[n - 1] ? 0x0F : 0x07;
            ASSERT_EQ(page.Char(col, row), static_cast<uint8_t>(text[static_cast<std::size_t>(col - 23)]))
                << "column " << col;
            ASSERT_EQ(page.Attr(col, row), want_attr) << "column " << col;
        }
        // The bar covers the marker and the text but not the last column, which stays plain on the
        // highlighted entry too.
        EXPECT_EQ(page.Char(60, row), ' ') << "column 60";
        EXPECT_EQ(page.Attr(60, row), 0x07) << "column 60";
        EXPECT_EQ(page.Attr(21, row), blank.Attr(21, row)) << "left of the menu";
        EXPECT_EQ(page.Attr(61, row), blank.Attr(61, row)) << "right of the menu";
    }
    for (int col = 1; col <= 80; ++col) {
        EXPECT_EQ(page.Attr(col, 15), blank.Attr(col, 15)) << "above, column " << col;
        EXPECT_EQ(page.Attr(col, 24), blank.Attr(col, 24)) << "below, column " << col;
    }
}

// The first and last entries, one between them, and entry 7, whose hot letter is indented like
// that of entry 8.
INSTANTIATE_TEST_SUITE_P(Bar, Main_Menu_Picture, ::testing::Values(1, 3, 7, 8),
                         [](const auto& test) { return "On_Entry_" + std::to_string(test.param); });

// One run: the entry the bar starts on, the inputs in order, and the entry that must be chosen,
// both entries counted from 1.
struct Main_Key_Case {
    const char* name;
    int16_t start;
    std::vector<Input> inputs;
    int16_t want_entry;
};

// Entries 1 and 2 share the letter C: from entry 3 it chooses 1, but from entry 2 it chooses 2.
// Esc does not leave the menu but puts the bar on the last entry, as the right button does.
// Home_And_End goes from 4 to 8, 7, 1 and 2. In the mouse case the move up stays on 1 instead of
// wrapping, and two moves down reach 3.
const Main_Key_Case Main_Key_Cases[] = {
    {"C_On_Entry_3_Chooses_The_Coder", 3, {Key('C')}, 1},
    {"Lower_Case_C_On_Entry_3_Chooses_The_Coder", 3, {Key('c')}, 1},
    {"C_On_Entry_2_Chooses_The_Courier", 2, {Key('C')}, 2},
    {"M_Chooses_The_Member", 1, {Key('m')}, 3},
    {"P_Chooses_The_Pay_Site", 1, {Key('P')}, 4},
    {"D_Chooses_The_Distro", 8, {Key('d')}, 5},
    {"H_Chooses_The_HQ_Board", 1, {Key('h')}, 6},
    {"R_Chooses_The_Rules", 1, {Key('r')}, 7},
    {"V_Chooses_The_News", 1, {Key('V')}, 8},
    {"Esc_Then_Enter_Chooses_The_News", 1, {Esc, Enter}, 8},
    {"Right_Button_Then_Enter_Chooses_The_News", 4, {Right_Button, Enter}, 8},
    {"Digits_And_F_Keys_Do_Nothing", 3, {Key('1'), Key('7'), F(1), F(8), F(10), Enter}, 3},
    {"Other_Letters_Do_Nothing", 3, {Key('a'), Key('z'), Key('E'), Enter}, 3},
    {"Up_From_The_First_Wraps_To_The_Last", 1, {Up, Enter}, 8},
    {"Down_From_The_Last_Wraps_To_The_First", 8, {Down, Enter}, 1},
    {"Home_And_End", 4, {End, Up, Home, Down, Enter}, 2},
    {"Mouse_Moves_Stop_At_The_Ends",
     1,
     {Mouse_Up, Mouse_Left, Mouse_Right, Mouse_Down, Mouse_Down, Enter},
     3},
    {"Left_Button_Chooses", 6, {Left_Button}, 6},
};

class Main_Menu_Keys : public ::testing::TestWithParam<Main_Key_Case> {};

TEST_P(Main_Menu_Keys, End_On_Entry) {
    const Main_Key_Case& c = GetParam();
    Start_Machine();
    shell::Define_Main_Menu();
    const Outcome outcome = Run_With(shell::Main_Menu, false, c.start, c.inputs);
    // -1 means that the menu ended by itself. Otherwise no entry was chosen, and the checks below
    // would say nothing.
    ASSERT_EQ(outcome.halt, -1) << "the menu was still waiting when the input ran out";
    EXPECT_EQ(outcome.entry, c.want_entry);
    EXPECT_EQ(outcome.code, 0);
}

INSTANTIATE_TEST_SUITE_P(Main_Menu, Main_Menu_Keys, ::testing::ValuesIn(Main_Key_Cases),
                         test_support::Case_Name());

}  // namespace
