/*
 * Runs the real program in the test host and checks which form label is reported for the field
 * under the cursor. Each case boots the host, queues its keys, runs until the halt and then reads
 * the visible page and cursor. A separate test needs no program: it fills a reading by hand and
 * checks the lines of text it is turned into.
 */
#include "frontends/web/page_reading.h"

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

constexpr uint8_t Down = 80, Up = 72, F1 = 59;

struct Label_Case {
    const char* name;
    std::function<void()> keys;  // queued after the start-up
    std::string label;
};

// Moves on by n fields from wherever the keys queued so far have led; n of 0 queues nothing.
void Tabs(int n) {
    for (int i = 0; i < n; ++i)
        test_support::Queue_Char('\t');
}

const Label_Case Label_Cases[] = {
    {"Coder_Handle", [] { test_support::Queue_Char('\r'); }, "Handle"},
    {"Coder_Last_Field",
     [] {
         test_support::Queue_Char('\r');
         // Up on the first field goes round to the last, so the case need not count the form's
         // fields.
         test_support::Queue_Extended(Up);
     },
     "PPE released"},
    {"Courier_Field_Whose_Prompt_Says_Nothing",
     [] {
         test_support::Queue_Extended(Down);
         test_support::Queue_Char('\r');
         Tabs(10);
     },
     "User reference 1"},
    {"Member_Right_Column_With_Text_Typed",
     [] {
         test_support::Queue_Text("m");
         Tabs(5);
         test_support::Queue_Text("2 modems");
     },
     "Modems and speed"},
    {"Headquarters_Board_Narrow_Field",
     [] {
         test_support::Queue_Text("h");
         Tabs(10);
     },
     "Total users"},
    {"None_At_The_Menu", [] {}, ""},
    {"None_In_The_Help",
     [] {
         test_support::Queue_Char('\r');
         test_support::Queue_Extended(F1);
     },
     ""},
};

class Field_Label_Reading : public ::testing::TestWithParam<Label_Case> {};

TEST_P(Field_Label_Reading, Names_The_Field_Being_Edited_From_The_Forms_Table) {
    const Label_Case& c = GetParam();
    test_support::Boot();
    c.keys();
    ASSERT_EQ(test_support::Run_Until_Halt(shell::Program_Entry), 124);
    EXPECT_EQ(Current_Field_Label(platform::Visible_Page(), platform::Cursor()), c.label);
}

INSTANTIATE_TEST_SUITE_P(Page, Field_Label_Reading, ::testing::ValuesIn(Label_Cases), Case_Name());

TEST(Reading_Lines, Give_The_Field_Its_Label_And_The_Menu_Its_Entries) {
    Page_Reading reading;
    reading.screen = {.menu_entry = "", .field = "Blue", .prompt_row = "Enter thy handle"};
    reading.label = "Handle";
    reading.words = "one\ntwo";
    // The order is menu entry, 1 or 0 for a field, field, prompt row, label, highlighted index,
    // number of entries, the entries, then the words. The words come last because they may hold
    // line breaks of their own.
    EXPECT_EQ(Reading_Lines(reading), "\n1\nBlue\nEnter thy handle\nHandle\n-1\n0\none\ntwo");
    reading = {};
    reading.screen.menu_entry = "B";
    reading.menu = {.entries = {"A", "B"}, .highlighted = 1};
    EXPECT_EQ(Reading_Lines(reading), "B\n0\n\n\n\n1\n2\nA\nB\n");
}

}  // namespace
}  // namespace frontends
