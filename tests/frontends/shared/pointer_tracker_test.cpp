/*
 * Feeds a Pointer_Tracker the cell reports of a terminal and checks the relative motion and button
 * changes it makes of them. Track_Report returns what the program gets at once; when a click first
 * has to move the focus to another row, the changes are queued and Track_Look hands them out one
 * at a time. The tracker remembers the position, the held buttons and the row of the last click
 * between calls, so the order of the reports within a test matters.
 */
#include "frontends/shared/pointer_tracker.h"

#include <gtest/gtest.h>

#include <string>

#include "support/case_names.h"

namespace frontends {
namespace {

using test_support::Case_Name;
using test_support::PrintTo;

// The default button of -1 stands for a report of position alone, without a press or release.
Cell_Report Report(int col, int row, int button = -1, bool down = false) {
    return {col, row, button, down};
}

Pointer_Change Motion(int dx, int dy) {
    return {dx, dy, {}};
}

Pointer_Change Buttons(std::vector<std::pair<int, bool>> buttons) {
    return {0, 0, std::move(buttons)};
}

// Everything the program gets from its next looks, one a look, until the
// queue is empty.
std::vector<Pointer_Change> Looks(Pointer_Tracker& tracker) {
    std::vector<Pointer_Change> looks;
    // Each Track_Look takes one change off the queue, which is what ends the loop.
    while (Tracker_Queued(tracker))
        looks.push_back(Track_Look(tracker));
    return looks;
}

TEST(Pointer_Motion, Without_A_Button_Moves_Nothing_And_Queues_Nothing) {
    Pointer_Tracker tracker;
    for (const auto& [col, row] : {std::pair{40, 13}, {42, 13}, {42, 20}, {1, 25}}) {
        EXPECT_EQ(Track_Report(tracker, Report(col, row), 16), Pointer_Change{}) << col << "," << row;
        EXPECT_FALSE(Tracker_Queued(tracker));
    }
    EXPECT_EQ(Track_Look(tracker), Pointer_Change{});
}

TEST(Pointer_Motion, A_Drag_Moves_Eight_Mickeys_A_Cell_And_Stops_With_The_Release) {
    Pointer_Tracker tracker;
    EXPECT_EQ(Track_Report(tracker, Report(10, 10, 0, true)), Buttons({{0, true}}))
        << "the first press has nowhere to come from";
    // Two columns to the right give 2 * 8 = 16. The next reports go three rows up for -24, then
    // from 12,7 to 1,25 for -11 * 8 = -88 and 18 * 8 = 144.
    EXPECT_EQ(Track_Report(tracker, Report(12, 10)), Motion(16, 0));
    EXPECT_EQ(Track_Report(tracker, Report(12, 7)), Motion(0, -24));
    EXPECT_EQ(Track_Report(tracker, Report(1, 25)), Motion(-88, 144));
    EXPECT_EQ(Track_Report(tracker, Report(1, 25, 0, false)), Buttons({{0, false}}));
    EXPECT_EQ(Track_Report(tracker, Report(5, 5)), Pointer_Change{}) << "released";
}

struct Click_Case {
    const char* name;
    std::optional<int> focus_row;  // as the page shows it at the click
    int row;                       // of the click
    int steps;                     // expected, up when negative
};

// The steps are the clicked row minus the focus row: 21 - 16 = 5 down, 17 - 20 = -3 up.
const Click_Case Click_Cases[] = {
    {"On_The_Focus_Row_Presses_At_Once", 16, 16, 0},
    {"Five_Rows_Below_The_Focus_Steps_Down_Five_Times", 16, 21, 5},
    {"Three_Rows_Above_The_Focus_Steps_Up_Three_Times", 20, 17, -3},
    {"Without_A_Focus_The_First_Click_Presses_Where_It_Is", std::nullopt, 21, 0},
};

class Pointer_Click : public ::testing::TestWithParam<Click_Case> {};

TEST_P(Pointer_Click, Brings_The_Focus_To_The_Clicked_Row_One_Step_A_Look_Then_Clicks) {
    const Click_Case& c = GetParam();
    Pointer_Tracker tracker;
    // The focus row goes in with the press only; the release below needs none.
    const Pointer_Change now = Track_Report(tracker, Report(30, c.row, 0, true), c.focus_row);
    if (c.steps == 0) {
        EXPECT_EQ(now, Buttons({{0, true}}));
        EXPECT_EQ(Track_Report(tracker, Report(30, c.row, 0, false)), Buttons({{0, false}}));
        EXPECT_FALSE(Tracker_Queued(tracker));
        return;
    }
    EXPECT_EQ(now, Pointer_Change{}) << "the steps come first, one for each look";
    // Let go on the terminal before the steps are done: the program gets
    // the press and the release at one look (the host loop holds the press).
    EXPECT_EQ(Track_Report(tracker, Report(30, c.row, 0, false)), Pointer_Change{});
    // One motion for each row, then the click as a single change. Five rows down make six looks,
    // three rows up make four.
    std::vector<Pointer_Change> expected;
    for (int n = 0; n < std::abs(c.steps); ++n)
        expected.push_back(Motion(0, c.steps > 0 ? Step_Mickeys : -Step_Mickeys));
    expected.push_back(Buttons({{0, true}, {0, false}}));
    EXPECT_EQ(Looks(tracker), expected);
}

INSTANTIATE_TEST_SUITE_P(Pointer, Pointer_Click, ::testing::ValuesIn(Click_Cases), Case_Name());

TEST(Pointer_Click, Without_A_Focus_A_Click_Counts_From_The_Last_One_And_A_Held_Button_Waits_For_It) {
    Pointer_Tracker tracker;
    Track_Report(tracker, Report(30, 10, 0, true));
    Track_Report(tracker, Report(30, 10, 0, false));
    Track_Report(tracker, Report(5, 3));  // no button: not counted
    // The last click was on row 10, so row 12 is two steps away. Had the plain report on row 3
    // counted, it would be nine.
    EXPECT_EQ(Track_Report(tracker, Report(50, 12, 1, true)), Pointer_Change{});
    EXPECT_EQ(Track_Report(tracker, Report(51, 12)), Pointer_Change{}) << "dragged after the queued press";
    // The drag from column 50 to 51 is 8 mickeys and stays behind the press in the queue; passed
    // on at once, it would reach the program before the button is down.
    EXPECT_EQ(Looks(tracker), (std::vector<Pointer_Change>{Motion(0, Step_Mickeys), Motion(0, Step_Mickeys),
                                                           Buttons({{1, true}}), Motion(8, 0)}));
    // The queue is empty again, so the release passes straight through.
    EXPECT_EQ(Track_Report(tracker, Report(51, 12, 1, false)), Buttons({{1, false}}));
}

// Only a change of a button's state is passed on, and each button has its own state. A press while
// it is held or a release while it is up gives an empty change, so presses and releases reach the
// program in pairs.
TEST(Pointer_Buttons, Repeated_Reports_Are_Ignored_And_Left_And_Right_Are_Kept_Apart) {
    Pointer_Tracker tracker;
    EXPECT_EQ(Track_Report(tracker, Report(5, 5, 1, true)), Buttons({{1, true}}));
    EXPECT_EQ(Track_Report(tracker, Report(5, 5, 1, true)), Pointer_Change{}) << "a second press report";
    EXPECT_EQ(Track_Report(tracker, Report(5, 5, 0, true)), Buttons({{0, true}}));
    EXPECT_TRUE(Tracker_Held(tracker, 0) && Tracker_Held(tracker, 1));
    EXPECT_EQ(Track_Report(tracker, Report(5, 5, 1, false)), Buttons({{1, false}}));
    EXPECT_TRUE(Tracker_Held(tracker, 0));
    EXPECT_FALSE(Tracker_Held(tracker, 1)) << "let go";
    EXPECT_EQ(Track_Report(tracker, Report(5, 5, 1, false)), Pointer_Change{}) << "a release unpressed";
    EXPECT_EQ(Track_Report(tracker, Report(5, 5, 0, false)), Buttons({{0, false}}));
}

}  // namespace
}  // namespace frontends
