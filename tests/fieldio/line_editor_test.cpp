// The field line editor: the picture, the drawn line, the cursor and the
// editing keys, driven through the input loop as a person types.
#include "fieldio/line_editor.h"

#include <string>

#include "fieldio/field_table.h"
#include "fieldio/input_loop.h"
#include "fieldio_fixture.h"
#include "platform/bios_video.h"

namespace fieldio_test {
namespace {

using namespace fieldio;
using fieldio_test::PrintTo;

// Screen positions count from 1. The widest picture in the table has 7 characters, so it covers
// columns 10 to 16.
constexpr uint8_t Column = 10, Row = 5;

// One typing session: the picture, text and mode it starts with, the keys, then what must be left
// behind. cursor_cell counts literals too, so in ##-## the first position after the dash is cell
// 4.
struct Edit_Case {
    const char* name;
    const char* picture;
    std::string initial;
    bool overwrite;
    Keys keys;          // typed before F10
    std::string text;   // the variable afterwards
    const char* drawn;  // the field's cells, '_' for the pad character
    int cursor_cell;    // 1 = the field's first cell
    int beeps;
};

// The cursor enters just past the text, or on the last input position when the text fills the
// field: abc starts on cell 4, abcde on cell 5. So a lone Backspace turns abc into ab, and
// overwriting the full abcde with x gives abcdx. Inserting into a full field beeps and changes
// nothing, except that a field of one position replaces its character. A refused character beeps
// once and moves nothing, so 1a2 in @# gives a2 with one beep.
const Edit_Case Edit_Cases[] = {
    {"Empty_Field_Shows_Pads_Cursor_On_First", "*****", "", false, {}, "", "_____", 1, 0},
    {"Typing_Inserts_Cursor_After_Text", "*****", "", false, Text("abc"), "abc", "abc__", 4, 0},
    {"Home_Then_Insert_At_Start", "*****", "", false, Text("abc") + Keys{Home} + Text("X"), "Xabc", "Xabc_",
     2, 0},
    {"Insert_In_The_Middle", "*****", "ac", false, Keys{Home, Right} + Text("b"), "abc", "abc__", 3, 0},
    {"Insert_Into_Full_Field_Beeps", "*****", "abcde", false, Text("x"), "abcde", "abcde", 5, 1},
    {"Overwrite_Replaces_At_Cursor", "*****", "abcde", true, Keys{Home} + Text("x"), "xbcde", "xbcde", 2, 0},
    {"Overwrite_On_Last_Character_Of_Full_Field", "*****", "abcde", true, Text("x"), "abcdx", "abcdx", 5, 0},
    {"Overwrite_Past_The_Text_Appends", "*****", "ab", true, Text("c"), "abc", "abc__", 4, 0},
    {"One_Position_Insert_Replaces_Every_Key", "*", "a", false, Text("bc"), "c", "c", 1, 0},
    {"One_Position_Empty_Takes_A_Key", "*", "", false, Text("q"), "q", "q", 1, 0},
    {"One_Position_Overwrite_Replaces", "*", "a", true, Text("b"), "b", "b", 1, 0},
    {"Backspace_At_First_Position_Does_Nothing", "*****", "abc", false, Keys{Home, Backspace}, "abc", "abc__",
     1, 0},
    {"Backspace_Removes_Before_Cursor", "*****", "abc", false, Keys{Backspace}, "ab", "ab___", 3, 0},
    {"Backspace_In_The_Middle_Closes_Up", "*****", "abc", false, Keys{Left, Backspace}, "ac", "ac___", 2, 0},
    {"Del_Past_The_Text_Does_Nothing", "*****", "abc", false, Keys{Del}, "abc", "abc__", 4, 0},
    {"Del_At_First_Position", "*****", "abc", false, Keys{Home, Del}, "bc", "bc___", 1, 0},
    {"Left_At_First_Position_Stays", "*****", "abc", false, Keys{Home, Left}, "abc", "abc__", 1, 0},
    {"Right_Stops_One_Past_The_Text", "*****", "ab", false, Keys{Home, Right, Right, Right, Right}, "ab",
     "ab___", 3, 0},
    {"Right_Stops_On_Last_Input_Position", "*****", "abcde", false,
     Keys{Home, Right, Right, Right, Right, Right}, "abcde", "abcde", 5, 0},
    {"End_After_Home_Goes_Past_The_Text", "*****", "abc", false, Keys{Home, End}, "abc", "abc__", 4, 0},
    {"End_On_Full_Field_Stands_On_Last_Character", "*****", "abcde", false, Keys{Home, End}, "abcde", "abcde",
     5, 0},
    // Literals: shown, skipped, never edited.
    {"Literal_Shown_Text_Split_Around_It", "##-##", "123", false, {}, "123", "12-3_", 5, 0},
    {"Right_Skips_The_Literal", "##-##", "1234", false, Keys{Home, Right, Right}, "1234", "12-34", 4, 0},
    {"Left_Skips_The_Literal", "##-##", "1234", false, Keys{Home, Right, Right, Left}, "1234", "12-34", 2, 0},
    {"End_On_Full_Field_With_Literal", "##-##", "1234", false, Keys{Home, End}, "1234", "12-34", 5, 0},
    {"End_Past_Text_Jumps_The_Literal", "##-##", "12", false, Keys{Home, End}, "12", "12-__", 4, 0},
    {"Del_After_The_Literal_Keeps_It", "##-##", "1234", false, Keys{Home, Right, Right, Del}, "124", "12-4_",
     4, 0},
    {"Backspace_Over_The_Literal_Removes_The_Digit", "##-##", "1234", false,
     Keys{Home, Right, Right, Backspace}, "134", "13-4_", 2, 0},
    {"Overwrite_After_The_Literal", "##-##", "1234", true, Keys{Home, Right, Right} + Text("9"), "1294",
     "12-94", 5, 0},
    {"Typing_Flows_Over_The_Literal", "##-##", "", false, Text("1234"), "1234", "12-34", 5, 0},
    {"Literal_First_Cursor_Starts_After_It", "(###)", "", false, Text("7"), "7", "(7__)", 3, 0},
    // What each picture character takes.
    {"Bang_Turns_Letters_To_Capitals", "!!!", "", false, Text("a1z"), "A1Z", "A1Z", 3, 0},
    {"Bang_Leaves_National_Letters", "!!!", "", false, Text("\x84"), "\x84", "\x84__", 2, 0},
    {"Hash_Takes_Number_Characters", "####", "", false, Text("-.5e"), "-.5e", "-.5e", 4, 0},
    {"Hash_Takes_Digits_And_E", "###", "", false, Text("0E9"), "0E9", "0E9", 3, 0},
    {"Hash_Refuses_Letters", "###", "", false, Text("x+"), "", "___", 1, 2},
    {"At_Takes_Letters_And_Punctuation", "@@@@@@", "", false, Text("aZ ,.:"), "aZ ,.:", "aZ ,.:", 6, 0},
    {"At_Takes_Semicolon", "@@", "", false, Text(";"), ";", ";_", 2, 0},
    {"At_Takes_National_Letters", "@@@@@@@", "", false, Text("\x81\x84\x8E\x94\x99\x9A\xE1"),
     "\x81\x84\x8E\x94\x99\x9A\xE1", "\x81\x84\x8E\x94\x99\x9A\xE1", 7, 0},
    {"At_Refuses_Digits_And_Other_Signs", "@@@", "", false, Text("7-\x82"), "", "___", 1, 3},
    {"Star_Takes_Anything_Printable", "****", "", false, Text("7-~\xFF"), "7-~\xFF", "7-~\xFF", 4, 0},
    {"Refused_Character_Leaves_Text_And_Cursor", "#####", "12", false, Keys{Left} + Text("a"), "12", "12___",
     2, 1},
    {"Mixed_Picture_Checks_Each_Position", "@#", "", false, Text("1a2"), "a2", "a2", 2, 1},
    // A picture without input positions takes nothing.
    {"Picture_Without_Input_Takes_Nothing", "---", "", false, Text("a"), "", "---", 1, 1},
};

// Engine_Test is already a fixture, so the case comes in through WithParamInterface; TestWithParam
// would add a second testing::Test base.
class Editing : public Engine_Test, public ::testing::WithParamInterface<Edit_Case> {};

TEST_P(Editing, Keys_Give_Text_Drawn_Line_And_Cursor) {
    const Edit_Case& c = GetParam();
    // The field edits this variable in place and the test reads the result from it after the loop,
    // so it has to outlive Run_Loop.
    std::string text = c.initial;
    // Dots make untouched cells visible. They go down before the loop draws the field, so a field
    // that writes too far leaves fewer dots.
    screen::Put_Text(1, Row, 7, 0, std::string(80, '.'));
    Create_Fields(1);
    Add_Field(1, 0, 0, 0, 0, Column, Row);
    Add_Text_Field(1, text, c.picture);
    // The table holds the opposite of the case's flag. It has to be set before the loop handles
    // the first key.
    Table().insert_mode = !c.overwrite;

    // F10 follows the case's own keys so that the loop ends. The ASSERT stops a case whose loop
    // ended otherwise, because the checks below describe the state after a normal finish.
    ASSERT_EQ(Run_Loop(1, c.keys + Keys{F10}), -1) << "F10 ends the loop";

    const std::string picture = c.picture;
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(Cells(Column, Row, static_cast<int>(picture.size())), Drawn(c.drawn));
    // A picture of 5 covers columns 10 to 14, so columns 15 to 17 must still hold dots.
    EXPECT_EQ(Cells(Column + static_cast<int>(picture.size()), Row, 3), "...")
        << "nothing drawn past the picture";
    EXPECT_EQ(test_support::Cell_Attr(Column, Row), Active_Attr);
    // A screen column of 13 gives 13 - 10 + 1 = 4, the cell after abc.
    EXPECT_EQ(platform::Cursor().col - Column + 1, c.cursor_cell) << "cursor cell within the field";
    EXPECT_EQ(platform::Cursor().row, Row);
    EXPECT_EQ(Beeps(), c.beeps) << "warning tones";
}

INSTANTIATE_TEST_SUITE_P(Line_Editor, Editing, ::testing::ValuesIn(Edit_Cases), Case_Name());

// No editing key is pressed, so the extra five characters must survive in the variable although
// the field has room for three.
TEST_F(Engine_Test, Text_Longer_Than_The_Field_Shows_Its_Start_And_Is_Kept) {
    std::string text = "abcdefgh";
    Create_Fields(1);
    Add_Field(1, 0, 0, 0, 0, Column, Row);
    Add_Text_Field(1, text, "***");
    ASSERT_EQ(Run_Loop(1, {F10}), -1);
    // Reads one cell more than the field has: the blank fourth cell shows that d was not drawn.
    EXPECT_EQ(Cells(Column, Row, 4), "abc ");
    EXPECT_EQ(platform::Cursor().col, Column + 2) << "on the last input position";
    EXPECT_EQ(text, "abcdefgh");
}

struct Merge_Case {
    const char* text;
    const char* picture;
    const char* line;  // '_' for the pad character
};

// Text fills the input positions from the left and literals are copied. Positions without text
// become pads and surplus text is dropped: 123 in ##-## gives 12-3 and a pad, abcdef in ** gives
// ab. The x in #@*! shows that merging doesn't check characters, since # refuses x when it is
// typed.
const Merge_Case Merge_Cases[] = {
    {"", "", ""},           {"", "*****", "_____"}, {"123", "##-##", "12-3_"}, {"ab", "(@@) x", "(ab) x"},
    {"abcdef", "**", "ab"}, {"xy", "---", "---"},   {"x", "#@*!", "x___"},
};

TEST_F(Engine_Test, Merge_Picture_Puts_Text_Into_Input_Positions) {
    for (const Merge_Case& c : Merge_Cases) {
        EXPECT_EQ(Merge_Picture(c.text, c.picture), Drawn(c.line))
            << "text \"" << c.text << "\" in picture \"" << c.picture << "\"";
    }
}

// The loop starts on field 1 and gets no key but F10, so field 1 stays current while field 2 is
// drawn without being entered.
TEST_F(Engine_Test, Inactive_Field_Is_Drawn_In_Inactive_Colours) {
    std::string first = "ab", second = "cd";
    Create_Fields(2);
    Add_Field(1, 0, 0, 0, 2, 1, 3);
    Add_Text_Field(1, first, "***");
    Add_Field(2, 0, 0, 1, 0, 1, 4);
    Add_Text_Field(2, second, "***");
    ASSERT_EQ(Run_Loop(1, {F10}), -1);
    EXPECT_EQ(Cells(1, 3, 3), Drawn("ab_"));
    EXPECT_EQ(Cells(1, 4, 3), Drawn("cd_"));
    // Column 3 holds a pad in both fields, so the loop also checks that pads take the field's
    // colour.
    for (int col = 1; col <= 3; ++col) {
        EXPECT_EQ(test_support::Cell_Attr(col, 3), Active_Attr) << "current field, column " << col;
        EXPECT_EQ(test_support::Cell_Attr(col, 4), Inactive_Attr) << "other field, column " << col;
    }
}

}  // namespace
}  // namespace fieldio_test
