// The field table: building a form, the limits, the settings a new field set
// inherits, heap records, and the fatal report.
#include "fieldio/field_table.h"

#include <functional>
#include <string>

#include "fieldio/input_loop.h"
#include "fieldio_fixture.h"
#include "platform/heap.h"
#include "platform/keyboard_buffer.h"

namespace fieldio_test {
namespace {

using namespace fieldio;
using fieldio_test::PrintTo;

// One misuse that must end in a fatal report. The text in message is compared character by
// character with the start of row 12, so spacing and punctuation are part of the expectation.
struct Fatal_Case {
    const char* name;
    std::function<void()> misuse;
    std::string message;
    Keys keys = {};  // typed before the one that ends the report's wait
};

// Makes ids 1 to 4 valid, so that a case built on it can fail on the id or coordinate it passes
// and not on a missing field set.
void Four_Fields() {
    Create_Fields(4);
}

// Asks for field 9 but leaves the key as it is. Used with a set of three fields, the 9 lies above
// the count though still below MaxInputFields.
void Jump_Hook(uint8_t& key, uint8_t& next, uint8_t&) {
    if (key == 'j') next = 9;
}

const Fatal_Case Fatal_Cases[] = {
    {"Create_Fields_Zero", [] { Create_Fields(0); },
     "Error 1: Invalid value of 0 in Create_Fields with a MaxInputFields of 40"},
    {"Create_Fields_41", [] { Create_Fields(41); },
     "Error 1: Invalid value of 41 in Create_Fields with a MaxInputFields of 40"},
    {"Field_Before_Create_Fields",
     [] {
         // Create_Tables makes a table with no fields in it, which is what separates error 3 here
         // from error 14, where there is no table at all.
         Create_Tables(1);
         Add_Field(1, 0, 0, 0, 0, 1, 1);
     },
     "Error 3 : Field operation not allowed before before Create_Fields"},
    {"Edit_Before_Create_Fields",
     [] {
         Create_Tables(1);
         Edit_Fields(1);
     },
     "Error 3 : Field operation not allowed before before Create_Fields"},
    {"Add_Field_Above_Count",
     [] {
         // The count is 4, so id 5 is the first one out of range. The coordinates are valid and
         // cannot cause the report.
         Four_Fields();
         Add_Field(5, 0, 0, 0, 0, 1, 1);
     },
     "Error 4 : Field ID: 5 out of range"},
    {"Add_Text_Field_Zero",
     [] {
         // Static, because a bound field keeps a pointer to the variable and the lambda's own
         // locals are gone when it returns.
         static std::string text;
         Four_Fields();
         Add_Text_Field(0, text, "***");
     },
     "Error 4 : Field ID: 0 out of range"},
    {"Add_Message_Above_Count_Before_Coordinates",
     [] {
         Four_Fields();
         // Id, column and row are all out of range here. The report must name the id, which fixes
         // the order of the checks: the id first, then the coordinates.
         Add_Message(5, 81, 26, "late");
     },
     "Error 4 : Field ID: 5 out of range"},
    {"Add_Field_Column_0",
     [] {
         // Row 5 is valid, so column 0 alone must cause the report. Add_Field has no centring,
         // unlike Add_Message, which accepts column 0.
         Four_Fields();
         Add_Field(2, 0, 0, 0, 0, 0, 5);
     },
     "Error 6 : Invalid X or Y value defined in Add_Field ID: 2"},
    {"Add_Field_Column_81",
     [] {
         Four_Fields();
         Add_Field(2, 0, 0, 0, 0, 81, 5);
     },
     "Error 6 : Invalid X or Y value defined in Add_Field ID: 2"},
    {"Add_Field_Row_0",
     [] {
         Four_Fields();
         Add_Field(3, 0, 0, 0, 0, 5, 0);
     },
     "Error 6 : Invalid X or Y value defined in Add_Field ID: 3"},
    {"Add_Field_Row_26",
     [] {
         // Row 26 is the first row past the bottom of a 25-row screen; the column is valid.
         Four_Fields();
         Add_Field(3, 0, 0, 0, 0, 5, 26);
     },
     "Error 6 : Invalid X or Y value defined in Add_Field ID: 3"},
    {"Add_Message_Column_81",
     [] {
         // Column 81 is one past the right edge. Column 0 is missing from these cases because for
         // a message it means centred.
         Four_Fields();
         Add_Message(2, 81, 24, "x");
     },
     "Error 9 : Invalid X or Y coordinate defined in Add_Message ID: 2"},
    {"Add_Message_Row_0",
     [] {
         Four_Fields();
         Add_Message(4, 1, 0, "x");
     },
     "Error 9 : Invalid X or Y coordinate defined in Add_Message ID: 4"},
    {"Add_Message_Row_26",
     [] {
         Four_Fields();
         Add_Message(4, 1, 26, "x");
     },
     "Error 9 : Invalid X or Y coordinate defined in Add_Message ID: 4"},
    {"Colours_Without_Table", [] { Set_Field_Colours(1, 2, 3, 4, 5, 6); },
     "Error 14 : call Create_Tables or Create_Fields first"},
    {"Key_Hook_Without_Table", [] { Set_Field_Key_Hook(nullptr); },
     "Error 14 : call Create_Tables or Create_Fields first"},
    {"Esc_Setting_Without_Table", [] { Allow_Esc_Exit(false); },
     "Error 14 : call Create_Tables or Create_Fields first"},
    {"Edit_Without_Table", [] { Edit_Fields(1); }, "Error 14 : call Create_Tables or Create_Fields first"},
    {"Field_Check_Without_Table_Before_Range", [] { Add_Field(99, 0, 0, 0, 0, 0, 0); },
     "Error 14 : call Create_Tables or Create_Fields first"},
    {"Key_Hook_Names_Field_Outside_Set",
     [] {
         static std::string text;
         Create_Fields(3);
         // The three fields must be complete before editing starts, so that the one thing left to
         // fail is the field number the hook returns.
         for (uint8_t n = 1; n <= 3; ++n) {
             Add_Field(n, 0, 0, 0, 0, 1, n);
             Add_Text_Field(n, text, "***");
         }
         // The hook can be set once Create_Fields has made the table; without a table this call
         // would itself end in error 14.
         Set_Field_Key_Hook(Jump_Hook);
         // The loop reads the 'j', the hook turns the next field into 9, and the range check
         // reports it. The 'k' fed after it is left to end the report's wait.
         Edit_Fields(1);
     },
     "Error 4 : Field ID: 9 out of range", Text("j")},
};

class Fatal_Error : public Engine_Test, public ::testing::WithParamInterface<Fatal_Case> {};

// Runs each misuse on a newly booted machine and checks exit code, text, colours and the keyboard
// queue. The '=' line drawn first shows exactly which cells the report overwrites.
TEST_P(Fatal_Error, Shows_Its_Line_On_Row_12_Waits_For_A_Key_And_Exits_10) {
    const Fatal_Case& c = GetParam();
    screen::Put_Text(1, 12, 7, 0, std::string(80, '='));  // the line the report lands on
    // The case's own keys go in first because the queue is read in order. The final 'k' is for the
    // report's wait.
    Feed(c.keys + Text("k"));
    const int code = test_support::Run_Until_Halt([&] {
        c.misuse();
        // The report ends the program; nothing may come back here.
        screen::Put_Text(1, 1, 7, 0, "returned");
    });
    EXPECT_EQ(code, 10) << "exit code";
    const std::string row = test_support::Row_Text(12);
    EXPECT_EQ(row.substr(0, c.message.size()), c.message);
    // "Error 4 : Field ID: 5 out of range" has 34 characters, for example, so 46 '=' must remain
    // after it.
    EXPECT_EQ(row.substr(c.message.size()), std::string(80 - c.message.size(), '='))
        << "the rest of row 12 must be left alone";
    // The high digit of the attribute is the background (7) and the low digit the foreground (0).
    EXPECT_EQ(test_support::Cell_Attr(1, 12), 0x70) << "black on light grey";
    // Columns count from 1, so the length of the message is also the column of its last character.
    EXPECT_EQ(test_support::Cell_Attr(static_cast<int>(c.message.size()), 12), 0x70);
    EXPECT_EQ(platform::Keyboard_Count(), 1) << "the key that ended the wait stays unread";
}

INSTANTIATE_TEST_SUITE_P(Misuse, Fatal_Error, ::testing::ValuesIn(Fatal_Cases), Case_Name());

TEST_F(Engine_Test, Fatal_Report_Waits_Until_A_Key_Arrives) {
    // Without a key the wait goes on until the test machine runs out of input.
    EXPECT_EQ(test_support::Run_Until_Halt([] { Create_Fields(0); }), 124);
}

// A call that must return normally, at or near a limit that Fatal_Cases crosses.
struct Accepted_Case {
    const char* name;
    std::function<void()> use;
};

const Accepted_Case Accepted_Cases[] = {
    {"Forty_Fields", [] { Create_Fields(40); }},
    {"Field_At_Top_Left",
     [] {
         Four_Fields();
         Add_Field(1, 0, 0, 0, 0, 1, 1);
     }},
    {"Field_At_Bottom_Right",
     [] {
         // Column 80 and row 25 are the largest valid values; 81 and 26 are the matching fatal
         // cases.
         Four_Fields();
         Add_Field(4, 0, 0, 0, 0, 80, 25);
     }},
    {"Centred_Message",
     [] {
         Four_Fields();
         Add_Message(1, 0, 24, "centred");
     }},
    {"Message_At_Bottom_Right",
     [] {
         Four_Fields();
         Add_Message(4, 80, 25, "x");
     }},
    {"Message_On_Row_1",
     [] {
         Four_Fields();
         Add_Message(4, 1, 1, "x");
     }},
};

class Within_Limits : public Engine_Test, public ::testing::WithParamInterface<Accepted_Case> {};

// Run_Until_Halt gives -1 when the function returned by itself. Row 12 is checked too, since that
// is where a report would be drawn.
TEST_P(Within_Limits, Is_Accepted) {
    EXPECT_EQ(test_support::Run_Until_Halt(GetParam().use), -1);
    EXPECT_EQ(test_support::Row_Text(12), std::string(80, ' ')) << "no report on row 12";
}

INSTANTIATE_TEST_SUITE_P(Limits, Within_Limits, ::testing::ValuesIn(Accepted_Cases), Case_Name());

TEST_F(Engine_Test, Too_Small_Heap_For_The_Table_Reports_Available_And_Required) {
    // SetUp has already booted with the default heap, so the machine is booted again with 100
    // bytes. This must come before the key is queued and the fields are created.
    Boot_Engine({.heap_bytes = 100});
    test_support::Queue_Char('k');
    ASSERT_EQ(test_support::Run_Until_Halt([] { Create_Fields(3); }), 10);
    // The free size is read after the halt and compared with the number printed before it, so a
    // failed request must leave the heap as it found it.
    const std::string expected = "Error 2 : Insufficient Memory on Heap. Available " +
                                 std::to_string(platform::Max_Avail()) + ". Required " +
                                 std::to_string(Field_Table_Bytes);
    // Confirms the premise of the case: the largest free block really is too small for the table.
    EXPECT_LT(platform::Max_Avail(), Field_Table_Bytes);
    EXPECT_EQ(Cells(1, 12, static_cast<int>(expected.size())), expected);
}

TEST_F(Engine_Test, Heap_Running_Out_Midway_Through_A_Field_Set_Reports_The_Field_Record) {
    // Room for the table and one field record, not for three.
    Boot_Engine({.heap_bytes = Field_Table_Bytes + 2 * Input_Field_Bytes});
    test_support::Queue_Char('k');
    ASSERT_EQ(test_support::Run_Until_Halt([] { Create_Fields(3); }), 10);
    // The required size is that of one field record. That shows the table was allocated and a
    // record failed, and that the report does not give the size of the whole set.
    const std::string expected = "Error 2 : Insufficient Memory on Heap. Available " +
                                 std::to_string(platform::Max_Avail()) + ". Required " +
                                 std::to_string(Input_Field_Bytes);
    EXPECT_LT(platform::Max_Avail(), Input_Field_Bytes);
    EXPECT_EQ(Cells(1, 12, static_cast<int>(expected.size())), expected);
}

TEST_F(Engine_Test, Records_Come_From_The_Heap) {
    const std::size_t before = platform::Mem_Avail();
    Create_Fields(3);
    // At least this much, not exactly, which leaves room for what the heap itself may add to each
    // block.
    EXPECT_GE(before - platform::Mem_Avail(), Field_Table_Bytes + 3 * Input_Field_Bytes);
}

TEST_F(Engine_Test, Form_After_Form_Does_Not_Use_Up_The_Heap) {
    Create_Fields(40);
    // Measured after the first set, because the table and one set of records stay allocated. From
    // here on the free memory must not change at all.
    const std::size_t after_first = platform::Mem_Avail();
    for (int form = 0; form < 500; ++form)
        Create_Fields(40);
    EXPECT_EQ(platform::Mem_Avail(), after_first) << "each new field set gives the previous one back";
}

// Does nothing; the test needs its address to see whether the hook survives.
void Quiet_Hook(uint8_t&, uint8_t&, uint8_t&) {}

TEST_F(Engine_Test, New_Field_Set_Keeps_The_Table_Settings) {
    Create_Fields(2);
    // The inactive and message pairs differ from the engine's defaults (1 on 7 and 14 on 4), so a
    // reset of those colours would show.
    Set_Field_Colours(15, 1, 11, 0, 15, 0);
    Set_Field_Key_Hook(Quiet_Hook);
    Allow_Esc_Exit(false);
    Table().insert_mode = false;
    // Field 2 exists in both the old set of two and the new set of five, so the number stays
    // valid.
    Table().current_field = 2;

    Create_Fields(5);
    const Field_Table& table = Table();
    EXPECT_EQ(table.field_count, 5);
    EXPECT_EQ(table.active_fg, 15);
    EXPECT_EQ(table.active_bg, 1);
    EXPECT_EQ(table.inactive_fg, 11);
    EXPECT_EQ(table.inactive_bg, 0);
    EXPECT_EQ(table.message_fg, 15);
    EXPECT_EQ(table.message_bg, 0);
    EXPECT_EQ(table.Field_Key_Hook, &Quiet_Hook);
    EXPECT_FALSE(table.esc_allowed);
    EXPECT_FALSE(table.insert_mode);
    EXPECT_EQ(table.current_field, 2);
}

TEST_F(Engine_Test, New_Field_Set_Starts_Fresh) {
    std::string text = "old";
    Create_Fields(2);
    // Gives field 1 links, a position, a prompt and a variable, so that there is something of each
    // kind to be cleared by the second Create_Fields.
    Add_Field(1, 2, 2, 2, 2, 5, 5);
    Add_Message(1, 3, 24, "prompt");
    Add_Text_Field(1, text, "***");

    Create_Fields(2);
    const Input_Field& field = Field(1);
    EXPECT_EQ(field.up, 0);
    EXPECT_EQ(field.column, 0);
    EXPECT_EQ(field.message, "");
    // 81 serves as the mark for no message. It cannot be mistaken for a real column, since
    // Add_Message rejects 81.
    EXPECT_EQ(field.message_column, 81) << "no message";
    EXPECT_EQ(field.kind, 0);
    EXPECT_EQ(field.variable, nullptr);
    EXPECT_EQ(field.edit_buffer, "");
    EXPECT_EQ(field.picture, "");
}

TEST_F(Engine_Test, Neighbour_Above_The_Count_Leaves_That_Neighbour_As_It_Was) {
    Create_Fields(4);
    Add_Field(1, 2, 3, 4, 2, 10, 5);
    // The second call passes two valid and two invalid neighbours. Unlike a bad field id, a bad
    // neighbour is no fatal error: that link keeps its value and the rest of the call takes
    // effect.
    Add_Field(1, 9, 4, 41, 3, 12, 6);
    const Input_Field& field = Field(1);
    EXPECT_EQ(field.up, 2) << "9 is above the count";
    EXPECT_EQ(field.down, 4);
    EXPECT_EQ(field.left, 4) << "41 is above the count";
    EXPECT_EQ(field.right, 3);
    EXPECT_EQ(field.column, 12);
    EXPECT_EQ(field.row, 6);
}

TEST_F(Engine_Test, Long_Prompt_Keeps_Its_First_80_Characters) {
    std::string text;
    Create_Fields(1);
    Add_Field(1, 0, 0, 0, 0, 1, 2);
    // 90 characters from column 1: the ten digits at the end would run past column 80 if the
    // prompt were not cut.
    Add_Message(1, 1, 24, std::string(80, 'p') + "0123456789");
    Add_Text_Field(1, text, "*");
    // Row 25 follows row 24 in screen memory, so characters written past column 80 would replace
    // dots here.
    screen::Put_Text(1, 25, 7, 0, std::string(80, '.'));
    // The machine runs out of keys while the field is edited, prompt showing.
    ASSERT_EQ(test_support::Run_Until_Halt([] { Edit_Fields(1); }), 124);
    EXPECT_EQ(test_support::Row_Text(24), std::string(80, 'p'));
    EXPECT_EQ(test_support::Row_Text(25), std::string(80, '.')) << "nothing past the 80th character";
}

TEST_F(Engine_Test, Long_Variable_Starts_The_Field_With_Its_First_80_Characters) {
    std::string text(100, 'v');
    // Positions 80 to 99 become 'w', so the buffer can match 80 'v' only if the first 80
    // characters were taken.
    text.replace(80, 20, std::string(20, 'w'));
    Create_Fields(1);
    Add_Field(1, 0, 0, 0, 0, 1, 2);
    // The picture is too long as well, with 90 stars, and must be cut to the same 80.
    Add_Text_Field(1, text, std::string(90, '*'));
    EXPECT_EQ(Field(1).edit_buffer, std::string(80, 'v'));
    EXPECT_EQ(Field(1).picture.size(), 80u);
    EXPECT_EQ(Field(1).maximum_length, 80);
}

TEST_F(Engine_Test, Binding_Puts_The_Cursor_After_The_Text) {
    std::string text = "12";
    Create_Fields(1);
    Add_Field(1, 0, 0, 0, 0, 10, 3);
    Add_Text_Field(1, text, "##-##");
    EXPECT_EQ(Field(1).cursor_index, 3);
    // Counting from column 10, the two digits take 10 and 11 and the dash takes 12, so the third
    // input position is 13. The index counts input positions and skips the dash; the column
    // includes it.
    EXPECT_EQ(Field(1).cursor_column, 13) << "past the dash, on the third input position";
    EXPECT_EQ(test_support::Row_Text(3), std::string(80, ' ')) << "binding draws nothing";
}

TEST_F(Engine_Test, Warning_Tone_Is_750_Hz_For_150_Ms) {
    Create_Fields(1);
    // Remembers how many speaker events exist already, so that the checks look at those added by
    // Field_Beep.
    const std::size_t start = platform::Speaker_Timeline().size();
    Field_Beep();
    const auto& timeline = platform::Speaker_Timeline();
    ASSERT_EQ(timeline.size() - start, 2u);
    EXPECT_EQ(timeline[start].kind, platform::Speaker_Event::Kind::Sound);
    EXPECT_EQ(timeline[start].value, 750);
    EXPECT_EQ(timeline[start + 1].kind, platform::Speaker_Event::Kind::No_Sound);
    // Event times are in microseconds, so 150 ms is 150000.
    EXPECT_EQ(timeline[start + 1].t_us - timeline[start].t_us, 150000u);
}

}  // namespace
}  // namespace fieldio_test
