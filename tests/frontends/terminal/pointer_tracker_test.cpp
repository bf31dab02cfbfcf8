/*
 * Feeds mouse reports and clock readings to a pointer tracker and checks the movement and button
 * changes that come back. Reports carry cell positions; the tracker turns the difference from the
 * last one into mickeys, so its first report moves nothing. A button's release may be held back,
 * and then Track_Time must be called once the time from Tracker_Due_Us has come. All times are
 * passed in as microseconds, so no test waits.
 */
#include "frontends/terminal/pointer_tracker.h"

#include <gtest/gtest.h>

namespace frontends {
namespace {

// Button -1 stands for a report of movement alone.
Input_Event Report(int col, int row, int button = -1, bool down = false) {
    Input_Event e;
    e.kind = Input_Event::Kind::Mouse;
    e.col = col;
    e.row = row;
    e.button = button;
    e.down = down;
    return e;
}

Pointer_Change Motion(int dx, int dy) {
    return {dx, dy, {}};
}

TEST(Pointer_Motion, Successive_Cells_Become_Eight_Mickeys_A_Cell) {
    Pointer_Tracker tracker;
    struct Step {
        int col, row;
        Pointer_Change expected;
    };
    const Step steps[] = {
        {40, 13, Motion(0, 0)},  // the first report only places the pointer
        {42, 13, Motion(16, 0)}, {42, 10, Motion(0, -24)}, {1, 25, Motion(-328, 120)}, {1, 25, Motion(0, 0)},
    };
    // The steps share one tracker, so their order matters: from 42,10 to 1,25 is -41 and 15 cells,
    // hence -328 and 120 mickeys.
    for (const Step& step : steps) {
        EXPECT_EQ(Track_Report(tracker, Report(step.col, step.row), 0), step.expected)
            << "report at " << step.col << "," << step.row;
    }
}

TEST(Pointer_Motion, After_Forgetting_The_Next_Report_Moves_Nothing) {
    Pointer_Tracker tracker;
    Track_Report(tracker, Report(10, 10), 0);
    Tracker_Forget_Position(tracker);
    EXPECT_EQ(Track_Report(tracker, Report(30, 20), 0), Motion(0, 0));
    EXPECT_EQ(Track_Report(tracker, Report(31, 20), 0), Motion(8, 0));
}

TEST(Pointer_Buttons, A_Quick_Click_Is_Held_Until_The_Press_Can_Be_Seen) {
    Pointer_Tracker tracker;
    const Pointer_Change press = Track_Report(tracker, Report(5, 5, 0, true), 1'000);
    EXPECT_EQ(press.buttons, (std::vector<std::pair<int, bool>>{{0, true}}));
    const Pointer_Change release = Track_Report(tracker, Report(5, 5, 0, false), 2'000);
    EXPECT_TRUE(release.buttons.empty()) << "released with the press";
    ASSERT_TRUE(Tracker_Due_Us(tracker).has_value());
    // The hold counts from the press at 1'000, not from the release at 2'000.
    EXPECT_EQ(*Tracker_Due_Us(tracker), 1'000 + Click_Hold_Us);
    EXPECT_TRUE(Track_Time(tracker, 1'000 + Click_Hold_Us - 1).buttons.empty());
    EXPECT_EQ(Track_Time(tracker, 1'000 + Click_Hold_Us).buttons,
              (std::vector<std::pair<int, bool>>{{0, false}}));
    EXPECT_FALSE(Tracker_Due_Us(tracker).has_value());
    EXPECT_TRUE(Track_Time(tracker, 10'000'000).buttons.empty()) << "released twice";
}

TEST(Pointer_Buttons, A_Long_Press_Is_Released_At_Once_And_Repeats_Are_Ignored) {
    Pointer_Tracker tracker;
    Track_Report(tracker, Report(5, 5, 1, true), 0);
    EXPECT_TRUE(Track_Report(tracker, Report(5, 5, 1, true), 10).buttons.empty()) << "a second press report";
    // The hold is over by 200'000, so the release comes with its own report, together with the one
    // cell moved, 8 mickeys.
    EXPECT_EQ(Track_Report(tracker, Report(6, 5, 1, false), 200'000), (Pointer_Change{8, 0, {{1, false}}}));
    EXPECT_TRUE(Track_Report(tracker, Report(6, 5, 1, false), 300'000).buttons.empty())
        << "a release unpressed";
}

TEST(Pointer_Buttons, Left_And_Right_Are_Kept_Apart) {
    Pointer_Tracker tracker;
    Track_Report(tracker, Report(5, 5, 0, true), 0);
    Track_Report(tracker, Report(5, 5, 1, true), 0);
    Track_Report(tracker, Report(5, 5, 0, false), 10);
    // Left was released at 10 and is still held. Both holds end at this report, so one change
    // brings both releases, left first.
    EXPECT_EQ(Track_Report(tracker, Report(5, 5, 1, false), Click_Hold_Us).buttons,
              (std::vector<std::pair<int, bool>>{{0, false}, {1, false}}));
}

}  // namespace
}  // namespace frontends
