// What stands on a caller's prompt row over the PC's screen: the door's
// warning first, then Esc-then-X's hint, the name just saved, the way out
// for a terminal that keeps Alt-X; each for its seconds, the notes only
// while the main menu is up.
#include "frontends/session/prompt_row.h"

#include <gtest/gtest.h>

#include <string>

namespace frontends {
namespace {

constexpr uint64_t S = 1'000'000;
const std::string Way_Out = "Alt-X is your terminal's own here: press Ctrl-X to leave";

// A page whose status row is the main menu's, or a form's.
platform::Text_Page Page(bool menu) {
    platform::Text_Page page{};
    const std::string status = menu ? "[ALT-X] = EXiT " : "[ESC] QUiT TO MAiN";
    for (std::size_t i = 0; i < status.size(); ++i)
        page[(24 * 80 + i) * 2] = static_cast<uint8_t>(status[i]);
    return page;
}

TEST(Prompt_Row, Way_Out_Stands_At_First_And_When_The_Menu_Comes_Back) {
    Prompt_Row row;
    row.Keeps_Alt_X(true, 0);
    EXPECT_EQ(row.Line("", 1 * S), Way_Out) << "the start-up";
    row.Look(Page(true), 2 * S);
    EXPECT_EQ(row.Line("", 7 * S), Way_Out) << "the menu, seconds from its coming";
    EXPECT_EQ(row.Due(), 8 * S);
    EXPECT_TRUE(row.Run(8 * S));
    EXPECT_EQ(row.Line("", 8 * S), "");
    row.Look(Page(false), 9 * S);
    row.Look(Page(true), 10 * S);
    EXPECT_EQ(row.Line("", 11 * S), Way_Out) << "the menu back";
    row.Look(Page(false), 12 * S);
    EXPECT_EQ(row.Line("", 12 * S), "") << "a form's prompt row is its own";
    EXPECT_EQ(row.Due(), std::nullopt);
    EXPECT_EQ(row.Line("No key for a while", 12 * S), "No key for a while");
}

TEST(Prompt_Row, Saved_Name_Comes_Before_The_Way_Out_Which_Follows_It) {
    Prompt_Row row;
    row.Keeps_Alt_X(true, 0);
    row.Look(Page(true), 1 * S);
    row.Look(Page(false), 2 * S);
    row.Saved("SHAD~2-cod.zor", 20 * S);
    row.Look(Page(true), 20 * S);
    EXPECT_EQ(row.Line("", 21 * S), "Your application is saved as SHAD~2-cod.zor");
    EXPECT_EQ(row.Line("Your time on the board ends", 21 * S), "Your time on the board ends");
    EXPECT_TRUE(row.Run(26 * S));
    EXPECT_EQ(row.Line("", 26 * S), Way_Out);
    EXPECT_EQ(row.Line("", 31 * S), Way_Out);
    EXPECT_TRUE(row.Run(32 * S));
    EXPECT_EQ(row.Line("", 32 * S), "");
}

TEST(Prompt_Row, Terminal_Whose_Alt_X_Works_Gets_The_Saved_Name_Alone) {
    Prompt_Row row;
    row.Keeps_Alt_X(false, 0);
    EXPECT_EQ(row.Line("", 1 * S), "");
    row.Look(Page(true), 1 * S);
    EXPECT_EQ(row.Line("", 2 * S), "");
    row.Key(0x1B, false, 3 * S);
    row.Key('x', false, 4 * S);
    EXPECT_EQ(row.Line("", 4 * S), "") << "Esc then X";
    row.Look(Page(false), 5 * S);
    row.Saved("\xC3\x84sa-mem.zor", 6 * S);  // a code page 437 letter, as the host name has it
    row.Look(Page(true), 6 * S);
    EXPECT_EQ(row.Line("", 7 * S), "Your application is saved as \x8Esa-mem.zor");
}

TEST(Prompt_Row, Esc_Then_X_Shows_The_Way_Out_Until_Another_Key) {
    Prompt_Row row;
    row.Keeps_Alt_X(true, 0);
    row.Look(Page(true), 0);
    row.Run(7 * S);
    row.Key(0x1B, false, 10 * S);
    row.Key('X', false, 11 * S);
    EXPECT_EQ(row.Line("", 11 * S), Way_Out);
    row.Key(0x1B, false, 12 * S);
    EXPECT_EQ(row.Line("", 12 * S), "") << "another key";
    row.Key('x', false, 15 * S);
    EXPECT_EQ(row.Line("", 15 * S), "") << "too late after the Esc";
}

}  // namespace
}  // namespace frontends
