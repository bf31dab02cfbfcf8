/*
 * Runs the program in the test's own process with queued keys, then reads the text page it left
 * and checks what the readers find there: the entry under the bar, the field being edited and its
 * prompt, the whole menu, and the screen's words in UTF-8. Each run boots, queues its keys and
 * then starts the program. The last two tests run no program and put bytes straight onto an empty
 * page.
 */
#include "frontends/shared/screen_reading.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/bios_video.h"
#include "shell/program.h"
#include "support/case_names.h"
#include "support/test_host.h"

namespace frontends {
namespace {

using test_support::Case_Name;
using test_support::PrintTo;

// Scan codes in decimal, for keys queued without a character.
constexpr uint8_t Down = 80, F1 = 59, Alt_E = 18;

struct Reading_Case {
    const char* name;
    // Kept as a function because the table is built before main, while the keys can be queued only
    // after the boot of each case.
    std::function<void()> keys;  // queued after the start-up
    // In the field, no value means that the screen shows no field to edit, while an empty string
    // is a field with nothing typed in it.
    Screen_Reading expected;
};

// Has to stand above Reading_Cases, which copies it while the file's constants are initialised
// from top to bottom.
const std::string Affiliations_Prompt = "Enter your current affiliations only!";

const Reading_Case Reading_Cases[] = {
    {"Menu_Gives_The_Entry_Under_The_Bar", [] {}, {"CODER - Apply as a ZyPHeR Coder", std::nullopt, ""}},
    {"Menu_Follows_The_Bar",
     [] { test_support::Queue_Extended(Down); },
     {"COURiER - Apply as a VoRLaX Courier", std::nullopt, ""}},
    {"Form_Gives_The_Field_And_Its_Prompt",
     [] {
         test_support::Queue_Char('\r');
         test_support::Queue_Text("Blue");
         test_support::Queue_Char('\t');
         test_support::Queue_Text("ab");
     },
     {"", "ab", Affiliations_Prompt}},
    {"Empty_Field_Reads_Empty",
     [] {
         test_support::Queue_Char('\r');
         test_support::Queue_Char('\t');
     },
     {"", "", Affiliations_Prompt}},
    {"Full_Field_Is_Read_With_The_Cursor_After_It",
     [] {
         test_support::Queue_Char('\r');
         // Of the 26 letters typed the field keeps 21, A to U.
         test_support::Queue_Text("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
     },
     {"", "ABCDEFGHIJKLMNOPQRSTU", "Enter your handle right there pawd-na..."}},
    {"Question_On_The_Prompt_Row_Is_Read_In_Its_Place",
     [] {
         test_support::Queue_Char('\r');
         test_support::Queue_Text("Blue");
         test_support::Queue_Extended(Alt_E);
     },
     {"", "Blue", "Erase all entries! Are you sure? (Y/N)"}},
    {"Help_Over_A_Form_Has_No_Field",
     [] {
         test_support::Queue_Char('\r');
         test_support::Queue_Char('\t');
         test_support::Queue_Extended(F1);
     },
     {"", std::nullopt, ""}},
};

class Reading : public ::testing::TestWithParam<Reading_Case> {};

TEST_P(Reading, Says_What_The_Screen_Shows) {
    const Reading_Case& c = GetParam();
    test_support::Boot();
    c.keys();
    // 124 means the run stopped with the keys used up and the program still waiting, so the page
    // is the one it was showing.
    ASSERT_EQ(test_support::Run_Until_Halt(shell::Program_Entry), 124);
    const Screen_Reading reading = Read_Screen(platform::Visible_Page(), platform::Cursor());
    EXPECT_EQ(reading.menu_entry, c.expected.menu_entry);
    EXPECT_EQ(reading.field, c.expected.field);
    EXPECT_EQ(reading.prompt_row, c.expected.prompt_row);
}

INSTANTIATE_TEST_SUITE_P(Screen, Reading, ::testing::ValuesIn(Reading_Cases), Case_Name());

TEST(Menu_Reading, Gives_Every_Entry_And_The_Highlighted_One) {
    test_support::Boot();
    test_support::Queue_Extended(Down);
    test_support::Queue_Extended(Down);
    ASSERT_EQ(test_support::Run_Until_Halt(shell::Program_Entry), 124);
    const Menu_Reading menu = Read_Menu(platform::Visible_Page());
    ASSERT_EQ(menu.entries.size(), 8u);
    EXPECT_EQ(menu.entries.front(), "CODER - Apply as a ZyPHeR Coder");
    EXPECT_EQ(menu.entries[2], "MEMBER - Apply as a NoCTuRN Member");
    EXPECT_EQ(menu.entries.back(), "View Latest ZOR News");
    // Counted from 0: two Downs from the first entry reach entries[2].
    EXPECT_EQ(menu.highlighted, 2);
}

TEST(Menu_Reading, Is_Empty_In_A_Form) {
    test_support::Boot();
    test_support::Queue_Char('\r');
    ASSERT_EQ(test_support::Run_Until_Halt(shell::Program_Entry), 124);
    EXPECT_EQ(Read_Menu(platform::Visible_Page()), Menu_Reading{});
}

TEST(Screen_Words, Leave_Block_Art_Frames_And_Padding_Out) {
    test_support::Boot();
    ASSERT_EQ(test_support::Run_Until_Halt(shell::Program_Entry), 124);
    const std::string menu = Screen_Words(platform::Visible_Page());
    EXPECT_EQ(menu.substr(0, menu.find('\n')),
              "THE VoRLaX KoNCLaVE APPLiCATiON GENERATOR v1.0 coded by Nexus Nine/ZOR");
    // The line breaks on both sides prove that the marker and the padding on the entry's row are
    // gone too.
    EXPECT_NE(menu.find("\nCODER - Apply as a ZyPHeR Coder\n"), std::string::npos) << menu;
    for (const char* drawn : {"\u2588", "\u2591", "\u2592", "\u2593", "\u2580", "\u2502", "\u25ba", "\u00b7"})
        EXPECT_EQ(menu.find(drawn), std::string::npos) << drawn << " in\n" << menu;
    EXPECT_EQ(menu.find("\n\n"), std::string::npos) << "an empty row";
}

TEST(Screen_Row, Is_The_Row_In_Utf8_Without_Its_Trailing_Blanks) {
    platform::Text_Page page{};
    // Split in two because a hex escape takes all the hex digits that follow: joined up, "\x10Caf"
    // would read C, a and f as part of the number.
    const std::string text =
        "\x10"
        "Caf\x82 ";
    // Starts at the fourth cell of the third row. The three zero cells before it read as spaces,
    // 0x10 as the triangle and 0x82 as an accented e, and the blank at the end is dropped.
    for (std::size_t i = 0; i < text.size(); ++i)
        page[(2 * 80 + 3 + i) * 2] = static_cast<uint8_t>(text[i]);
    EXPECT_EQ(Screen_Row_Text(page, 3), "   \u25baCaf\u00e9");
    EXPECT_EQ(Screen_Row_Text(page, 4), "");
}

TEST(Pointer_Focus, Is_The_Row_Of_The_Menu_Marker_Where_The_Page_Has_One) {
    platform::Text_Page page{};
    EXPECT_FALSE(Focus_Row(page).has_value());
    // The 16 stored here is the marker's character; the 16 expected below is its row, index 15
    // counted from 1.
    page[(15 * 80 + 21) * 2] = 16;
    EXPECT_EQ(Focus_Row(page), 16);
    page[(15 * 80 + 21) * 2 + 1] = 16;  // an attribute of that value is no marker
    page[(15 * 80 + 21) * 2] = ' ';
    EXPECT_FALSE(Focus_Row(page).has_value());
}

}  // namespace
}  // namespace frontends
