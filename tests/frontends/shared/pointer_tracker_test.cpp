/*
 * Feeds the tracker a terminal's mouse reports, given in character cells, and checks the motion
 * and button changes a program gets for them. Track_Report answers at once or queues its answer,
 * and Track_Look then hands out one queued change for each look the program takes. The screen
 * passed with a call matters: a menu's marker or a form's colours decide which steps a click turns
 * into. The menu tests compare against fixed lists, while the form tests redraw a small simulated
 * form after each step, so the tracker's next move depends on what the last one did.
 */
#include "frontends/shared/pointer_tracker.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/case_names.h"

namespace frontends {
namespace {

using test_support::Case_Name;
using test_support::PrintTo;

// A button of -1 makes a report of motion alone, with no button going down or up.
Cell_Report Report(int col, int row, int button = -1, bool down = false) {
    return {col, row, button, down};
}

Pointer_Change Motion(int dx, int dy) {
    return {dx, dy, {}};
}

// Each pair is a button, 0 for left and 1 for right, and whether it went down.
Pointer_Change Buttons(std::vector<std::pair<int, bool>> buttons) {
    return {0, 0, std::move(buttons)};
}

// A page with nothing on it but, where given, the menu's marker on row
// `focus_row`; the cursor off, as a menu leaves it.
struct Test_Screen {
    platform::Text_Page page{};
    platform::Cursor_State cursor{.col = 1, .row = 1, .start = 0x20, .end = 7, .hidden = true};
    Screen_Now Now() const { return {page, cursor}; }
};

// A menu of eight entries on rows 16 to 23, each with its hot letter in
// column 23, the marker and the bar on `focus_row`.
Test_Screen Menu_Screen(std::optional<int> focus_row) {
    Test_Screen screen;
    // Byte offset of a cell counted from 1: 80 cells a row and two bytes a cell, the character and
    // then its attribute. Column 21 of row 16 is (15 * 80 + 20) * 2 = 2440.
    const auto cell = [&](int col, int row) {
        return static_cast<std::size_t>((row - 1) * 80 + col - 1) * 2;
    };
    for (int row = 16; row <= 23; ++row) {
        screen.page[cell(23, row)] = 'E';
        screen.page[cell(23, row) + 1] = 0x0F;
    }
    // Drawn after the entries, since the bar also covers column 23 and has to replace the hot
    // letter's 0x0F there.
    if (focus_row) {
        screen.page[cell(21, *focus_row)] = 16;
        for (int col = 22; col <= 40; ++col)
            screen.page[cell(col, *focus_row) + 1] = 0x1F;
    }
    return screen;
}

// Everything the program gets from its next looks, one a look, until the
// queue is empty.
std::vector<Pointer_Change> Looks(Pointer_Tracker& tracker, const Test_Screen& screen = {}) {
    // Each look gets the same screen, a blank page by default, so a menu's steps have to come from
    // what the tracker worked out at the click and not from a marker seen to move.
    std::vector<Pointer_Change> looks;
    while (Tracker_Queued(tracker))
        looks.push_back(Track_Look(tracker, screen.Now()));
    return looks;
}

const Test_Screen No_Focus = Menu_Screen(std::nullopt);
const Test_Screen Focus_16 = Menu_Screen(16);

TEST(Pointer_Motion, Without_A_Button_Moves_Nothing_And_Queues_Nothing) {
    Pointer_Tracker tracker;
    for (const auto& [col, row] : {std::pair{40, 13}, {42, 13}, {42, 20}, {1, 25}}) {
        EXPECT_EQ(Track_Report(tracker, Report(col, row), Focus_16.Now()), Pointer_Change{})
            << col << "," << row;
        EXPECT_FALSE(Tracker_Queued(tracker));
    }
    EXPECT_EQ(Track_Look(tracker, Focus_16.Now()), Pointer_Change{});
}

TEST(Pointer_Motion, A_Drag_Moves_Eight_Mickeys_A_Cell_And_Stops_With_The_Release) {
    Pointer_Tracker tracker;
    EXPECT_EQ(Track_Report(tracker, Report(10, 10, 0, true), No_Focus.Now()), Buttons({{0, true}}))
        << "the first press has nowhere to come from";
    // Two columns to the right are 2 * 8 = 16 mickeys and three rows up are -24. The third report
    // goes 11 columns left and 18 rows down, which makes -88 and 144.
    EXPECT_EQ(Track_Report(tracker, Report(12, 10), No_Focus.Now()), Motion(16, 0));
    EXPECT_EQ(Track_Report(tracker, Report(12, 7), No_Focus.Now()), Motion(0, -24));
    EXPECT_EQ(Track_Report(tracker, Report(1, 25), No_Focus.Now()), Motion(-88, 144));
    EXPECT_EQ(Track_Report(tracker, Report(1, 25, 0, false), No_Focus.Now()), Buttons({{0, false}}));
    EXPECT_EQ(Track_Report(tracker, Report(5, 5), No_Focus.Now()), Pointer_Change{}) << "released";
}

struct Click_Case {
    const char* name;
    std::optional<int> focus_row;  // as the page shows it at the click
    int row;                       // of the click
    int steps;                     // expected, up when negative
};

// The steps are the clicked row less the focus row: 21 - 16 = 5 down, 17 - 20 = -3 up. In the last
// case the new tracker has neither a marker nor an earlier click to count from, so it presses
// without a step.
const Click_Case Click_Cases[] = {
    {"On_The_Focus_Row_Presses_At_Once", 16, 16, 0},
    {"Five_Rows_Below_The_Focus_Steps_Down_Five_Times", 16, 21, 5},
    {"Three_Rows_Above_The_Focus_Steps_Up_Three_Times", 20, 17, -3},
    {"Without_A_Focus_The_First_Click_Presses_Where_It_Is", std::nullopt, 21, 0},
};

TEST(Pointer_Click, Off_The_Menus_Entries_Does_Nothing_But_The_Right_Button_Is_The_Programs) {
    Pointer_Tracker tracker;
    // Rows 15 and 24 lie just above and below the entries on rows 16 to 23, and column 41 just
    // past the end of the bar; column 5 is well left of the marker.
    for (const auto& [col, row] : {std::pair{30, 5}, {30, 15}, {30, 24}, {5, 18}, {41, 18}}) {
        EXPECT_EQ(Track_Report(tracker, Report(col, row, 0, true), Focus_16.Now()), Pointer_Change{}) << row;
        EXPECT_EQ(Track_Report(tracker, Report(col, row, 0, false), Focus_16.Now()), Pointer_Change{}) << row;
        EXPECT_FALSE(Tracker_Queued(tracker)) << col << "," << row;
    }
    // The click on row 5 is away from the focus on row 16, so something has to be queued first and
    // this report returns no change.
    EXPECT_EQ(Track_Report(tracker, Report(30, 5, 1, true), Focus_16.Now()), Pointer_Change{})
        << "the right button steps to its row as ever";
    EXPECT_TRUE(Tracker_Queued(tracker));
}

// gtest runs the cases of this fixture as the suite Pointer/Pointer_Click, so they do not clash
// with the plain tests that share the name Pointer_Click.
class Pointer_Click : public ::testing::TestWithParam<Click_Case> {};

TEST_P(Pointer_Click, Brings_The_Focus_To_The_Clicked_Row_One_Step_A_Look_Then_Clicks) {
    const Click_Case& c = GetParam();
    Pointer_Tracker tracker;
    const Pointer_Change now =
        Track_Report(tracker, Report(30, c.row, 0, true), Menu_Screen(c.focus_row).Now());
    if (c.steps == 0) {
        EXPECT_EQ(now, Buttons({{0, true}}));
        // Nothing is queued ahead of the release, so it comes straight back like the press did.
        EXPECT_EQ(Track_Report(tracker, Report(30, c.row, 0, false), No_Focus.Now()), Buttons({{0, false}}));
        EXPECT_FALSE(Tracker_Queued(tracker));
        return;
    }
    EXPECT_EQ(now, Pointer_Change{}) << "the steps come first, one for each look";
    // Let go on the terminal before the steps are done: the program gets
    // the press and the release at one look (the host loop holds the press).
    EXPECT_EQ(Track_Report(tracker, Report(30, c.row, 0, false), No_Focus.Now()), Pointer_Change{});
    // A click on row 21 with the focus on 16 gives five changes of one step down each, then a
    // sixth that holds both the press and the release. The pages passed after the click show no
    // marker, so the count made at the click has to last.
    std::vector<Pointer_Change> expected;
    for (int n = 0; n < std::abs(c.steps); ++n)
        expected.push_back(Motion(0, c.steps > 0 ? Step_Mickeys : -Step_Mickeys));
    expected.push_back(Buttons({{0, true}, {0, false}}));
    EXPECT_EQ(Looks(tracker), expected);
}

INSTANTIATE_TEST_SUITE_P(Pointer, Pointer_Click, ::testing::ValuesIn(Click_Cases), Case_Name());

TEST(Pointer_Click, Without_A_Focus_A_Click_Counts_From_The_Last_One_And_A_Held_Button_Waits_For_It) {
    Pointer_Tracker tracker;
    // This click presses at once and leaves row 10 as the place the next one is measured from.
    Track_Report(tracker, Report(30, 10, 0, true), No_Focus.Now());
    Track_Report(tracker, Report(30, 10, 0, false), No_Focus.Now());
    Track_Report(tracker, Report(5, 3), No_Focus.Now());  // no button: not counted
    // Row 12 is two steps below the click on row 10. Had the motion to row 3 counted, there would
    // be nine. The jump from column 30 to 50 gives no sideways motion, as only rows are stepped.
    EXPECT_EQ(Track_Report(tracker, Report(50, 12, 1, true), No_Focus.Now()), Pointer_Change{});
    EXPECT_EQ(Track_Report(tracker, Report(51, 12), No_Focus.Now()), Pointer_Change{})
        << "dragged after the queued press";
    // The drag from column 50 to 51 is queued behind the press as 8 mickeys, so the program does
    // not see the motion before the button is down.
    EXPECT_EQ(Looks(tracker), (std::vector<Pointer_Change>{Motion(0, Step_Mickeys), Motion(0, Step_Mickeys),
                                                           Buttons({{1, true}}), Motion(8, 0)}));
    // With the queue used up, the release is handed on at once again.
    EXPECT_EQ(Track_Report(tracker, Report(51, 12, 1, false), No_Focus.Now()), Buttons({{1, false}}));
}

TEST(Pointer_Buttons, Repeated_Reports_Are_Ignored_And_Left_And_Right_Are_Kept_Apart) {
    Pointer_Tracker tracker;
    EXPECT_EQ(Track_Report(tracker, Report(5, 5, 1, true), No_Focus.Now()), Buttons({{1, true}}));
    EXPECT_EQ(Track_Report(tracker, Report(5, 5, 1, true), No_Focus.Now()), Pointer_Change{})
        << "a second press report";
    // The left press is on the row of the last click, so it needs no steps, and the right button
    // held meanwhile does not hide it.
    EXPECT_EQ(Track_Report(tracker, Report(5, 5, 0, true), No_Focus.Now()), Buttons({{0, true}}));
    EXPECT_TRUE(Tracker_Held(tracker, 0) && Tracker_Held(tracker, 1));
    EXPECT_EQ(Track_Report(tracker, Report(5, 5, 1, false), No_Focus.Now()), Buttons({{1, false}}));
    EXPECT_TRUE(Tracker_Held(tracker, 0));
    EXPECT_FALSE(Tracker_Held(tracker, 1)) << "let go";
    EXPECT_EQ(Track_Report(tracker, Report(5, 5, 1, false), No_Focus.Now()), Pointer_Change{})
        << "a release unpressed";
    EXPECT_EQ(Track_Report(tracker, Report(5, 5, 0, false), No_Focus.Now()), Buttons({{0, false}}));
}

// A form of three fields, columns 10-19 of rows 5, 7 and 9, in a ring, and
// a piece of art in the fields' colours at column 40 of row 2. Each look
// the program takes the step it was given: one field on or back.
struct Test_Form {
    Test_Screen screen;
    // Runs from 1 to 3, as Row and the loops in Draw count the fields.
    int current = 1;
    bool stuck = false;  // the program refuses to leave the field
    bool bracketed_art = false;

    // Writes the character alone and leaves the cell's attribute, so brackets can be added without
    // touching the colours.
    void Put(int col, int row, char c) {
        screen.page[static_cast<std::size_t>((row - 1) * 80 + col - 1) * 2] = static_cast<uint8_t>(c);
    }

    static int Row(int field) { return 3 + 2 * field; }
    void Draw() {
        screen.page.fill(0);
        for (int field = 1; field <= 3; ++field) {
            // Sets attributes alone: the field being edited gets 0x1F and the others 0x0B, while
            // their characters stay 0. A field can therefore be told by its colours and the
            // brackets beside it, not by any text.
            for (int col = 10; col <= 19; ++col)
                screen.page[static_cast<std::size_t>((Row(field) - 1) * 80 + col - 1) * 2 + 1] =
                    field == current ? 0x1F : 0x0B;
        }
        for (int field = 1; field <= 3; ++field) {
            Put(9, Row(field), '[');
            Put(20, Row(field), ']');
        }
        // Row 2, column 40: (80 + 39) * 2 is the cell and the 1 after it picks its attribute.
        screen.page[static_cast<std::size_t>(80 + 39) * 2 + 1] = 0x0B;
        // With brackets on both sides the art looks just like a field one cell wide.
        if (bracketed_art) {
            Put(39, 2, '[');
            Put(41, 2, ']');
        }
        screen.cursor = {.col = 10, .row = static_cast<uint8_t>(Row(current))};
    }
    // The program's looks until the tracker has nothing more: how many steps.
    int Looks(Pointer_Tracker& tracker) {
        int steps = 0;
        while (Tracker_Queued(tracker)) {
            // The screen is the one drawn after the step before, which lets the tracker see
            // whether that step reached the clicked field.
            const Pointer_Change change = Track_Look(tracker, screen.Now());
            EXPECT_TRUE(change.buttons.empty()) << "a press handed on";
            // A look that brings no vertical motion moves no field and is not counted.
            if (change.dy == 0) continue;
            ++steps;
            // Adding 2 keeps the remainder from going negative and closes the ring: on from field
            // 3 is (3 + 1 + 2) % 3 + 1 = 1, and back from field 1 is (1 - 1 + 2) % 3 + 1 = 3.
            if (!stuck) current = (current + (change.dy > 0 ? 1 : -1) + 2) % 3 + 1;
            Draw();
            // Ends the loop at the eleventh step, so a tracker that keeps circling the ring fails
            // on its count instead of hanging the test.
            if (steps > 10) break;
        }
        return steps;
    }
};

struct Form_Click_Case {
    const char* name;
    int from;      // the field being edited at the click
    int col, row;  // of the click
    int field;     // being edited afterwards
    int steps;     // the program took
    bool stuck = false;
    bool bracketed_art = false;
};

// Going from field 3 back to 1 takes two steps, where going on round the ring would take one, so
// the count also tells the direction. Column 20 holds the closing bracket and is not part of the
// field. Bracketed art passes for a field but never becomes the current one, so the steps go
// through all three fields and end where they began. A stuck form shows no change after the first
// step, and the tracker gives up.
const Form_Click_Case Form_Click_Cases[] = {
    {"On_A_Later_Field_Steps_On_To_It", 1, 15, 9, 3, 2},
    {"On_An_Earlier_Field_Steps_Back_To_It", 3, 10, 5, 1, 2},
    {"On_The_Last_Cell_Of_The_Next_Field", 1, 19, 7, 2, 1},
    {"On_The_Current_Field_Nothing", 2, 12, 7, 2, 0},
    {"Beside_The_Fields_Nothing", 1, 20, 7, 1, 0},
    {"On_Art_In_The_Fields_Colours_Nothing", 2, 40, 2, 2, 0},
    {"On_Bracketed_Art_In_The_Fields_Colours_Once_Round_And_Back", 2, 40, 2, 2, 3, false, true},
    {"Where_The_Program_Refuses_To_Move_One_Step", 1, 15, 9, 1, 1, true},
};

class Pointer_Form_Click : public ::testing::TestWithParam<Form_Click_Case> {};

TEST_P(Pointer_Form_Click, Steps_Field_By_Field_Reading_The_Screen_And_Never_Presses) {
    const Form_Click_Case& c = GetParam();
    Test_Form form{.screen = {}, .current = c.from, .stuck = c.stuck, .bracketed_art = c.bracketed_art};
    form.Draw();
    Pointer_Tracker tracker;
    EXPECT_EQ(Track_Report(tracker, Report(c.col, c.row, 0, true), form.screen.Now()), Pointer_Change{});
    EXPECT_EQ(Track_Report(tracker, Report(c.col + 5, c.row + 3), form.screen.Now()), Pointer_Change{})
        << "a drag from a form's click moves nothing";
    EXPECT_EQ(Track_Report(tracker, Report(c.col, c.row, 0, false), form.screen.Now()), Pointer_Change{})
        << "the release of a press never handed on";
    // The looks come after the release, so the steps must go on although the button is already up.
    EXPECT_EQ(form.Looks(tracker), c.steps);
    EXPECT_EQ(form.current, c.field);
}

INSTANTIATE_TEST_SUITE_P(Pointer, Pointer_Form_Click, ::testing::ValuesIn(Form_Click_Cases), Case_Name());

TEST(Pointer_Form_Click, The_Right_Button_Is_The_Programs) {
    Test_Form form;
    form.Draw();
    Pointer_Tracker tracker;
    // The left button on this same cell would be turned into two steps; the right one goes to the
    // program at once, press and release.
    EXPECT_EQ(Track_Report(tracker, Report(15, 9, 1, true), form.screen.Now()), Buttons({{1, true}}));
    EXPECT_EQ(Track_Report(tracker, Report(15, 9, 1, false), form.screen.Now()), Buttons({{1, false}}));
}

}  // namespace
}  // namespace frontends
