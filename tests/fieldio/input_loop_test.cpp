// The input loop: moving along the neighbour links, the ways the loop ends
// and what is stored, the key hook and its actions, clearing and erasing,
// the prompt messages and the insert-mode cursor.
#include "fieldio/input_loop.h"

#include <array>
#include <string>
#include <vector>

#include "fieldio/field_table.h"
#include "fieldio_fixture.h"
#include "platform/bios_video.h"

namespace fieldio_test {
namespace {

using namespace fieldio;
using fieldio_test::PrintTo;

// Neighbour ids for one field. A link of 0 means there is no neighbour, and moving that way ends
// the loop, so an empty {} makes a field with no way on.
struct Links {
    uint8_t up = 0, down = 0, left = 0, right = 0;
};

// What the screen showed each time a key arrived, seen from the keyboard's
// hook, which runs while the loop waits on that key.
struct Seen {
    std::string prompt_row;
    // One attribute byte per column, kept as a string so that it can be cut and compared with the
    // same offsets as prompt_row.
    std::string prompt_attrs;
    platform::Cursor_State cursor;
};
// Global because the keyboard hook is a plain function that receives nothing but the key. Entry k
// shows the screen before key k is handled, and so after the keys ahead of it took effect.
std::vector<Seen> Seen_At_Key;
// The row that Watch_Keys records. A test that puts its prompt elsewhere must change it before the
// loop runs.
uint8_t Watched_Row = 24;

// Leaves the key untouched, so watching does not alter what the loop does.
void Watch_Keys(uint8_t&) {
    std::string attrs;
    for (int col = 1; col <= 80; ++col)
        attrs += static_cast<char>(test_support::Cell_Attr(col, Watched_Row));
    Seen_At_Key.push_back({test_support::Row_Text(Watched_Row), attrs, platform::Cursor()});
}

class Loop_Test : public Engine_Test {
protected:
    // The two globals outlive a test, so they are reset here for each one.
    void SetUp() override {
        Engine_Test::SetUp();
        Seen_At_Key.clear();
        Watched_Row = 24;
    }

    // Field n on row n + 1 from column 1, a picture of eight stars, bound
    // to vars[n].
    void Form(const std::vector<Links>& links) {
        // At most MaxInputFields links can be passed; Create_Fields ends the program for more.
        // That also keeps the uint8_t counter below from wrapping.
        Create_Fields(static_cast<uint8_t>(links.size()));
        for (uint8_t n = 1; n <= links.size(); ++n) {
            // Field ids start at 1, the vector at 0.
            const Links& l = links[n - 1];
            Add_Field(n, l.up, l.down, l.left, l.right, 1, static_cast<uint8_t>(n + 1));
            // Binding copies the variable's text into the edit buffer. A test must therefore fill
            // vars before it calls Form or Ring; a later change is not seen until the field is
            // reloaded.
            Add_Text_Field(n, vars[n], "********");
        }
    }

    // A ring of `count` fields: Up/Left go back, Down/Right go on.
    void Ring(uint8_t count) {
        std::vector<Links> links;
        for (uint8_t n = 1; n <= count; ++n) {
            // With three fields, field 1 gets 3 before it and 2 after it, and field 3 gets 2 and
            // 1. With one field both links point to the field itself, so movement keys never end
            // the loop.
            const auto before = static_cast<uint8_t>(n == 1 ? count : n - 1);
            const auto after = static_cast<uint8_t>(n == count ? 1 : n + 1);
            links.push_back({before, after, before, after});
        }
        Form(links);
    }

    // Eight cells, the width of the picture, on the row Form gave the field.
    static std::string Field_Cells(uint8_t n) { return Cells(1, n + 1, 8); }

    // One element more than the largest id, so that vars[n] belongs to field n and element 0 is
    // spare. The fields point at these strings, which stay in place for the whole test.
    std::array<std::string, MaxInputFields + 1> vars;
};

// --- Moving between fields ---------------------------------------------

struct Move_Case {
    const char* name;
    Key key;
    uint8_t target;
};

// Field 2's neighbours: up 1, down 3, left 4, right 5.
const Move_Case Move_Cases[] = {
    {"Tab_Goes_Right", Tab, 5},
    {"Enter_Goes_Right", Enter, 5},
    {"Ctrl_Right_Goes_Right", Ctrl_Right, 5},
    {"Mouse_Right_Goes_Right", Mouse_Right, 5},
    {"Left_Button_Goes_Right", Left_Button, 5},
    {"Shift_Tab_Goes_Left", Shift_Tab, 4},
    {"Ctrl_Left_Goes_Left", Ctrl_Left, 4},
    {"Mouse_Left_Goes_Left", Mouse_Left, 4},
    {"Up_Goes_Up", Up, 1},
    {"Mouse_Up_Goes_Up", Mouse_Up, 1},
    {"Down_Goes_Down", Down, 3},
    {"Mouse_Down_Goes_Down", Mouse_Down, 3},
};

class Movement : public Loop_Test, public ::testing::WithParamInterface<Move_Case> {};

TEST_P(Movement, Stores_The_Field_Left_And_Edits_The_Neighbour) {
    const Move_Case& c = GetParam();
    // Four different neighbours, so the field reached tells which link the key followed. The other
    // fields have no links.
    Form({{}, {1, 3, 4, 5}, {}, {}, {}});
    // The 'x' goes into field 2, the key moves on, and the 'y' lands in whatever field is current
    // then. F10 stores that one and ends the loop.
    ASSERT_EQ(Run_Loop(2, Text("x") + Keys{c.key} + Text("y") + Keys{F10}), -1);
    EXPECT_EQ(Table().current_field, c.target);
    EXPECT_EQ(vars[2], "x") << "stored when left";
    EXPECT_EQ(vars[c.target], "y") << "stored by F10";
    EXPECT_EQ(Field_Exit_Key, screen::Key_F10);
    EXPECT_EQ(Field_Cells(2), Drawn("x_______"));
    EXPECT_EQ(test_support::Cell_Attr(1, 3), Inactive_Attr) << "the field left";
    EXPECT_EQ(test_support::Cell_Attr(1, c.target + 1), Active_Attr) << "the field entered";
    EXPECT_EQ(platform::Cursor().row, c.target + 1);
    // The field was empty and took one character, so the cursor stands on its second cell.
    EXPECT_EQ(platform::Cursor().col, 2);
}

INSTANTIATE_TEST_SUITE_P(Neighbours, Movement, ::testing::ValuesIn(Move_Cases), Case_Name());

struct Exit_Link_Case {
    const char* name;
    Key key;
    uint8_t exit_key;
};

// Mouse movements and the left button follow the same links as keys, but each reports its own code
// as the exit key.
const Exit_Link_Case Exit_Link_Cases[] = {
    {"Up", Up, screen::Key_Up},
    {"Down", Down, screen::Key_Down},
    {"Tab", Tab, screen::Key_Tab},
    {"Enter", Enter, screen::Key_Enter},
    {"Shift_Tab", Shift_Tab, screen::Key_Shift_Tab},
    {"Ctrl_Left", Ctrl_Left, screen::Key_Ctrl_Left},
    {"Ctrl_Right", Ctrl_Right, screen::Key_Ctrl_Right},
    {"Mouse_Up", Mouse_Up, screen::Key_Mouse_Up},
    {"Mouse_Down", Mouse_Down, screen::Key_Mouse_Down},
    {"Mouse_Left", Mouse_Left, screen::Key_Mouse_Left},
    {"Mouse_Right", Mouse_Right, screen::Key_Mouse_Right},
    {"Left_Button", Left_Button, screen::Key_Left_Button},
};

class Link_Of_Zero : public Loop_Test, public ::testing::WithParamInterface<Exit_Link_Case> {};

TEST_P(Link_Of_Zero, Ends_The_Loop_With_The_Movement_Key_And_Stores) {
    const Exit_Link_Case& c = GetParam();
    // A single field whose four links are all 0, so whichever way the key points there is nowhere
    // to go.
    Form({{}});
    // No F10 is fed. If the key did not end the loop, the input would run out and the result would
    // be 124 instead of -1.
    ASSERT_EQ(Run_Loop(1, Text("ab") + Keys{c.key}), -1) << "the loop ends on the key";
    EXPECT_EQ(Field_Exit_Key, c.exit_key);
    EXPECT_EQ(vars[1], "ab");
}

INSTANTIATE_TEST_SUITE_P(Neighbours, Link_Of_Zero, ::testing::ValuesIn(Exit_Link_Cases), Case_Name());

TEST_F(Loop_Test, Down_On_The_Last_Field_Of_A_Ring_Goes_To_The_First) {
    Ring(3);
    // Down must leave field 3 by its link to 1. The 'r' shows up in the variable of the field that
    // was reached.
    ASSERT_EQ(Run_Loop(3, Keys{Down} + Text("r") + Keys{F10}), -1);
    EXPECT_EQ(vars[1], "r");
}

TEST_F(Loop_Test, First_Loop_Draws_Every_Field_Inactive) {
    // Set before Ring, since binding takes the text over at that moment.
    vars[3] = "three";
    Ring(3);
    // F10 comes at once, so fields 2 and 3 are never entered. What their rows show was drawn by
    // the loop as it started.
    ASSERT_EQ(Run_Loop(1, {F10}), -1);
    EXPECT_EQ(Field_Cells(3), Drawn("three___"));
    EXPECT_EQ(test_support::Cell_Attr(1, 4), Inactive_Attr);
    EXPECT_EQ(Field_Cells(2), Drawn("________"));
}

struct First_Case {
    uint8_t first;
    uint8_t edited;
};

class Starting_Field : public Loop_Test, public ::testing::WithParamInterface<First_Case> {};

TEST_P(Starting_Field, Out_Of_Range_Starts_At_Field_1) {
    Ring(3);
    ASSERT_EQ(Run_Loop(GetParam().first, Text("s") + Keys{F10}), -1);
    // Checks all three fields, so that text landing in a second field would also be noticed.
    for (uint8_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(vars[n], n == GetParam().edited ? "s" : "") << "field " << int(n);
    }
}

// With three fields, 0 and 4 lie just outside the range and 255 is the largest value the parameter
// can hold. All of them start at field 1.
INSTANTIATE_TEST_SUITE_P(Edit_Fields, Starting_Field,
                         ::testing::Values(First_Case{0, 1}, First_Case{1, 1}, First_Case{2, 2},
                                           First_Case{3, 3}, First_Case{4, 1}, First_Case{255, 1}));

// --- Ending the loop -----------------------------------------------------

struct Ending_Case {
    const char* name;
    Key key;
    uint8_t exit_key;
    bool stored;
};

// F10 and a typed character with the same code both store the current field. Esc and the right
// button end the loop without storing it.
const Ending_Case Ending_Cases[] = {
    {"F10", F10, screen::Key_F10, true},
    {"Typed_196", Typed(screen::Key_F10), screen::Key_F10, true},
    {"Esc", Esc, screen::Key_Esc, false},
    {"Right_Button", Right_Button, screen::Key_Right_Button, false},
};

class Ending : public Loop_Test, public ::testing::WithParamInterface<Ending_Case> {};

TEST_P(Ending, Sets_The_Exit_Key_And_Stores_The_Current_Field_Or_Not) {
    const Ending_Case& c = GetParam();
    // Text present before editing lets the test tell a variable left alone from one that was
    // stored.
    vars[2] = "init";
    Ring(2);
    // Tab stores "ab" in field 1, so a later Esc cannot undo it. In field 2 the cursor starts
    // after "init", so "cd" is appended, giving "initcd" if the ending key stores.
    ASSERT_EQ(Run_Loop(1, Text("ab") + Keys{Tab} + Text("cd") + Keys{c.key}), -1);
    EXPECT_EQ(Field_Exit_Key, c.exit_key);
    EXPECT_EQ(vars[1], "ab") << "stored when it was left";
    EXPECT_EQ(vars[2], c.stored ? "initcd" : "init");
    EXPECT_EQ(Beeps(), 0);
}

INSTANTIATE_TEST_SUITE_P(Edit_Fields, Ending, ::testing::ValuesIn(Ending_Cases), Case_Name());

TEST_F(Loop_Test, Loop_Entered_Again_Goes_On_In_The_Same_Field) {
    const std::string background(80, '#');
    screen::Put_Text(1, 24, 7, 0, background);
    Ring(2);
    Add_Message(2, 1, 24, "again");
    // Ends in field 2 with its prompt showing, so the row must be put back before the loop
    // returns.
    ASSERT_EQ(Run_Loop(1, Text("a") + Keys{Tab} + Text("b") + Keys{F10}), -1);
    EXPECT_EQ(test_support::Row_Text(24), background);

    // Set after the first run, so the record holds just the two keys of the second: 'c' and F10.
    screen::Set_Key_Hook(Watch_Keys);
    ASSERT_EQ(Run_Loop(Table().current_field, Text("c") + Keys{F10}), -1);
    EXPECT_EQ(vars[1], "a");
    // The 'c' follows the 'b', so the field goes on with its text instead of starting empty.
    EXPECT_EQ(vars[2], "bc");
    ASSERT_EQ(Seen_At_Key.size(), 2u);
    EXPECT_EQ(Seen_At_Key[0].prompt_row, "again" + background.substr(5)) << "its prompt shows again";
    EXPECT_EQ(test_support::Row_Text(24), background);
}

TEST_F(Loop_Test, Esc_And_Right_Button_Beep_When_Esc_Is_Not_Allowed) {
    Ring(1);
    Allow_Esc_Exit(false);
    // Both keys are refused with a tone and the loop carries on: the 'b' typed after them still
    // joins the 'a', and F10 ends the loop.
    ASSERT_EQ(Run_Loop(1, Text("a") + Keys{Esc, Right_Button} + Text("b") + Keys{F10}), -1);
    EXPECT_EQ(Beeps(), 2);
    EXPECT_EQ(vars[1], "ab");
    EXPECT_EQ(Field_Exit_Key, screen::Key_F10);
}

struct Quiet_Case {
    const char* name;
    Key key;
    int beeps;
};

// Unused control characters below 32 are dropped without a sound, while extended keys the loop has
// no use for give one warning tone.
const Quiet_Case Quiet_Cases[] = {
    {"Ctrl_A_Is_Silent", Typed(1), 0},
    {"Ctrl_J_Is_Silent", Typed(10), 0},
    {"Char_31_Is_Silent", Typed(31), 0},
    {"F2_Beeps", F2, 1},
    {"PgUp_Beeps", Extended(screen::Key_PgUp), 1},
    {"Alt_X_Beeps", Extended(screen::Key_Alt_X), 1},
};

class Unused_Key : public Loop_Test, public ::testing::WithParamInterface<Quiet_Case> {};

TEST_P(Unused_Key, Changes_Nothing) {
    const Quiet_Case& c = GetParam();
    Ring(1);
    // The 'c' typed after the unused key must follow "ab" directly, which shows that neither text
    // nor cursor was disturbed.
    ASSERT_EQ(Run_Loop(1, Text("ab") + Keys{c.key} + Text("c") + Keys{F10}), -1);
    EXPECT_EQ(vars[1], "abc");
    EXPECT_EQ(Beeps(), c.beeps);
}

INSTANTIATE_TEST_SUITE_P(Dispatch, Unused_Key, ::testing::ValuesIn(Quiet_Cases), Case_Name());

// --- The key hook ----------------------------------------------------------

void Swallow_F1(uint8_t& key, uint8_t&, uint8_t&) {
    if (key == screen::Key_F1) key = screen::Key_None;
}

TEST_F(Loop_Test, Hook_Swallowing_A_Key_Leaves_The_Fields_And_Sets_Exit_Key_0) {
    Ring(2);
    Set_Field_Key_Hook(Swallow_F1);
    // The machine runs out of keys right after F1, inside the loop.
    ASSERT_EQ(Run_Loop(1, Text("ab") + Keys{F1}), 124);
    // The exit key already holds the key as the hook left it, while the loop is still running. A 0
    // here does not mean that the loop has ended.
    EXPECT_EQ(Field_Exit_Key, screen::Key_None);
    EXPECT_EQ(Table().current_field, 1);
    EXPECT_EQ(vars[1], "") << "nothing stored";
    // The typed text is on screen and in the edit buffer, but the variable stays empty until the
    // field is left or F10 is pressed.
    EXPECT_EQ(Field_Cells(1), Drawn("ab______"));
    EXPECT_EQ(test_support::Cell_Attr(1, 2), Active_Attr);
    EXPECT_EQ(platform::Cursor().col, 3);
    EXPECT_EQ(platform::Cursor().row, 2);
    EXPECT_EQ(Beeps(), 0);
}

// Changes the next field and leaves the key, so the 'q' itself is still to be handled after the
// move.
void Jump_On_Q(uint8_t& key, uint8_t& next, uint8_t&) {
    if (key == 'q') next = 3;
}

TEST_F(Loop_Test, Hook_Moving_To_Another_Field_Stores_And_Hands_The_Key_To_It) {
    Ring(3);
    Set_Field_Key_Hook(Jump_On_Q);
    // "ab" goes into field 1. On 'q' the hook asks for field 3, field 1 is stored, and the 'q' is
    // typed into field 3.
    ASSERT_EQ(Run_Loop(1, Text("abq") + Keys{F10}), -1);
    EXPECT_EQ(vars[1], "ab");
    EXPECT_EQ(vars[3], "q");
    EXPECT_EQ(Table().current_field, 3);
}

// Turns one extended key and one typed character into 27. The two tests that follow show that the
// result depends on how the key arrived, not just on its new value.
void F1_And_Tilde_To_Esc(uint8_t& key, uint8_t&, uint8_t&) {
    if (key == screen::Key_F1 || key == '~') key = screen::Key_Esc;
}

TEST_F(Loop_Test, Hook_Turning_F1_Into_27_Beeps_Instead_Of_Ending) {
    Ring(1);
    Set_Field_Key_Hook(F1_And_Tilde_To_Esc);
    // F1 still counts as an extended key after the hook has changed it, so it beeps and the loop
    // goes on to take the 'a'.
    ASSERT_EQ(Run_Loop(1, Keys{F1} + Text("a") + Keys{F10}), -1);
    EXPECT_EQ(Beeps(), 1) << "27 is no extended key the loop knows";
    EXPECT_EQ(Field_Exit_Key, screen::Key_F10);
    EXPECT_EQ(vars[1], "a");
}

TEST_F(Loop_Test, Hook_Turning_A_Typed_Character_Into_27_Ends_Like_Esc) {
    Ring(1);
    Set_Field_Key_Hook(F1_And_Tilde_To_Esc);
    // The F10 is there for a loop that did not stop at '~': it would then end with F10 as its exit
    // key and store the "a", and the checks would fail.
    ASSERT_EQ(Run_Loop(1, Text("a~") + Keys{F10}), -1);
    EXPECT_EQ(Field_Exit_Key, screen::Key_Esc);
    EXPECT_EQ(vars[1], "") << "Esc stores nothing";
    EXPECT_EQ(Beeps(), 0);
}

// The hook's signature has no room for extra data, so the test passes the action through this
// global.
uint8_t Action_On_Percent = 0;

void Act_On_Percent(uint8_t& key, uint8_t&, uint8_t& action) {
    if (key != '%') return;
    action = Action_On_Percent;
    // Without this the '%' would also be typed into the field and become part of its text.
    key = screen::Key_None;
}

struct Action_Case {
    // Whether the action ends the loop by itself. If so the exit key is Key_None, because that is
    // what the hook left in the key, and the F10 stays unread.
    uint8_t action;
    bool ends;
    const char* field_1;  // variable afterwards
    const char* field_2;  // drawn
};

class Hook_Action : public Loop_Test, public ::testing::WithParamInterface<Action_Case> {};

TEST_P(Hook_Action, Acts_On_The_Fields) {
    const Action_Case& c = GetParam();
    vars[1] = "orig";
    vars[2] = "two";
    Ring(2);
    ASSERT_EQ(Run_Loop(2, {F10}), -1) << "the first loop draws every field";
    // Field 2 has been drawn by now, and a second loop does not draw it again by itself. The new
    // text appears on screen only if the action reloads the fields.
    vars[2] = "new";  // changed behind the engine's back
    Set_Field_Key_Hook(Act_On_Percent);
    Action_On_Percent = c.action;

    // Without a reload, "ab" joins "orig" and F10 stores "origab". With one, the buffer goes back
    // to "orig" before F10 stores it, so the typing is lost.
    ASSERT_EQ(Run_Loop(1, Text("ab%") + Keys{F10}), -1);
    EXPECT_EQ(vars[1], c.field_1);
    EXPECT_EQ(Field_Cells(2), Drawn(c.field_2));
    EXPECT_EQ(Field_Exit_Key, c.ends ? screen::Key_None : screen::Key_F10);
}

INSTANTIATE_TEST_SUITE_P(Key_Hook, Hook_Action,
                         ::testing::Values(Action_Case{Action_None, false, "origab", "two_____"},
                                           // the current field is reloaded from its variable
                                           Action_Case{Action_Reload_Field, false, "orig", "two_____"},
                                           // every field is reloaded and drawn
                                           Action_Case{Action_Redraw_Fields, false, "orig", "new_____"},
                                           // the same, and the loop ends without storing
                                           Action_Case{Action_Redraw_And_End, true, "orig", "new_____"},
                                           Action_Case{7, false, "origab", "two_____"}),
                         [](const ::testing::TestParamInfo<Action_Case>& param) {
                             // Names each case by its number, since Action_Case has no name of its
                             // own.
                             return "Action_" + std::to_string(param.param.action);
                         });

void Enter_3_Instead_Of_2(uint8_t& next, uint8_t&) {
    if (next == 2) next = 3;
}

TEST_F(Loop_Test, Enter_Hook_Redirects_The_Field_Entered) {
    Ring(3);
    // Set directly in the table, after Ring has created it.
    Table().Field_Enter_Hook = Enter_3_Instead_Of_2;
    // Tab leads from field 1 to field 2, the hook changes that to 3, and the 'z' must go there and
    // not into field 2.
    ASSERT_EQ(Run_Loop(1, Keys{Tab} + Text("z") + Keys{F10}), -1);
    EXPECT_EQ(Table().current_field, 3);
    EXPECT_EQ(vars[3], "z");
    EXPECT_EQ(vars[2], "");
}

// A 0 from the leave hook means stay in this field, whereas a neighbour link of 0 ends the loop.
void Stay_Put(uint8_t& next, uint8_t&) {
    next = 0;
}

TEST_F(Loop_Test, Leave_Hook_Setting_0_Keeps_The_Current_Field) {
    Ring(2);
    Table().Field_Leave_Hook = Stay_Put;
    // The Tab is cancelled by the hook, so the 'b' is added to the same field and F10 stores "ab".
    ASSERT_EQ(Run_Loop(1, Text("a") + Keys{Tab} + Text("b") + Keys{F10}), -1);
    EXPECT_EQ(Table().current_field, 1);
    EXPECT_EQ(vars[1], "ab");
}

// --- Clearing and erasing ---------------------------------------------------

TEST_F(Loop_Test, Alt_D_Empties_Field_And_Variable_For_Good) {
    vars[1] = "orig";
    Ring(2);
    // Alt_D empties the variable at once, not when the field is stored. Esc skips storing and so
    // has nothing to restore.
    ASSERT_EQ(Run_Loop(1, Text("ab") + Keys{Alt_D, Esc}), -1);
    EXPECT_EQ(vars[1], "") << "Esc does not bring the text back";
    EXPECT_EQ(Field_Cells(1), Drawn("________"));
    EXPECT_EQ(platform::Cursor().col, 1);
    EXPECT_EQ(Field_Exit_Key, screen::Key_Esc);
}

struct Erase_Case {
    const char* name;
    uint8_t answer;
    bool erases;
};

// Y in either case erases. N and Enter stand for the other answers, which must leave all fields as
// they are.
const Erase_Case Erase_Cases[] = {
    {"Capital_Y_Erases", 'Y', true},
    {"Small_Y_Erases", 'y', true},
    {"N_Keeps_Everything", 'N', false},
    {"Enter_Keeps_Everything", 13, false},
};

class Erase_All : public Loop_Test, public ::testing::WithParamInterface<Erase_Case> {};

TEST_P(Erase_All, Asks_On_The_Prompt_Row_And_Acts_On_The_Answer) {
    const Erase_Case& c = GetParam();
    const std::string background(80, '#');
    screen::Put_Text(1, 24, 7, 0, background);
    vars[1] = "one";
    vars[2] = "two";
    Ring(2);
    // Both prompts share row 24 with the question, so that the row must change hands and come back
    // correctly.
    Add_Message(1, 0, 24, "First");
    Add_Message(2, 0, 24, "Second prompt");
    screen::Set_Key_Hook(Watch_Keys);

    // Four keys give four entries. Entry 2 is taken while the question waits for its answer, entry
    // 3 once the answer has taken effect.
    ASSERT_EQ(Run_Loop(2, Text("x") + Keys{Alt_E, Typed(c.answer), F10}), -1);
    ASSERT_EQ(Seen_At_Key.size(), 4u);

    const std::string question = "Erase all entries!  Are you sure? (Y/N)";
    // The question is 39 characters long and is padded to the full 80 with blanks. A prompt, by
    // contrast, covers just its own cells and leaves the '#' around it.
    EXPECT_EQ(Seen_At_Key[2].prompt_row, std::string(20, ' ') + question + std::string(21, ' '))
        << "the question, centred over the whole row";
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(test_support::Row_Text(24), background) << "the row is put back when the loop ends";

    // "Second prompt" has 13 characters and starts in column 33, which leaves 32 cells before it
    // and 35 after it. "First" starts in column 37.
    const std::string second_prompt = std::string(32, '#') + "Second prompt" + std::string(35, '#');
    const std::string first_prompt = std::string(36, '#') + "First" + std::string(39, '#');
    if (c.erases) {
        EXPECT_EQ(vars[1], "");
        EXPECT_EQ(vars[2], "");
        // Editing began in field 2; after erasing it goes on in field 1, whose prompt and cursor
        // must follow.
        EXPECT_EQ(Table().current_field, 1);
        EXPECT_EQ(Field_Cells(1), Drawn("________"));
        EXPECT_EQ(Field_Cells(2), Drawn("________"));
        EXPECT_EQ(test_support::Cell_Attr(1, 2), Active_Attr) << "field 1 is edited now";
        EXPECT_EQ(test_support::Cell_Attr(1, 3), Inactive_Attr);
        EXPECT_EQ(Seen_At_Key[3].prompt_row, first_prompt) << "field 1's prompt follows it";
        EXPECT_EQ(Seen_At_Key[3].cursor.row, 2);
        EXPECT_EQ(Seen_At_Key[3].cursor.col, 1);
    } else {
        EXPECT_EQ(vars[1], "one");
        // The 'x' typed before the question is still in the edit buffer afterwards, and F10 stores
        // it.
        EXPECT_EQ(vars[2], "twox");
        EXPECT_EQ(Table().current_field, 2);
        EXPECT_EQ(Seen_At_Key[3].prompt_row, second_prompt);
    }
}

INSTANTIATE_TEST_SUITE_P(Alt_E, Erase_All, ::testing::ValuesIn(Erase_Cases), Case_Name());

// --- Prompt messages ----------------------------------------------------------

TEST_F(Loop_Test, Prompt_Shows_While_Its_Field_Is_Edited_And_The_Row_Returns) {
    const std::string background(80, '#');
    screen::Put_Text(1, 24, 7, 0, background);
    Ring(2);
    Add_Message(1, 0, 24, "Hello");
    screen::Set_Key_Hook(Watch_Keys);

    // Field 1 is current at entries 0 and 4 and field 2 at entry 2, so the prompt must appear,
    // vanish and appear again.
    ASSERT_EQ(Run_Loop(1, Text("a") + Keys{Tab} + Text("b") + Keys{Tab, F10}), -1);
    ASSERT_EQ(Seen_At_Key.size(), 5u);
    const std::string shown = std::string(36, '#') + "Hello" + std::string(39, '#');
    EXPECT_EQ(Seen_At_Key[0].prompt_row, shown) << "in field 1";
    EXPECT_EQ(Seen_At_Key[2].prompt_row, background) << "in field 2, which has none";
    EXPECT_EQ(Seen_At_Key[4].prompt_row, shown) << "back in field 1";
    EXPECT_EQ(test_support::Row_Text(24), background);
}

TEST_F(Loop_Test, Prompt_Is_Drawn_In_The_Message_Colours) {
    Ring(1);
    Add_Message(1, 5, 3, "Name");
    // The prompt is on row 3 here, just below the single field on row 2, so the watcher must look
    // there.
    Watched_Row = 3;
    screen::Set_Key_Hook(Watch_Keys);
    ASSERT_EQ(Run_Loop(1, {F10}), -1);
    ASSERT_EQ(Seen_At_Key.size(), 1u);
    // Column 5 on the screen is offset 4 in the string.
    EXPECT_EQ(Seen_At_Key[0].prompt_row.substr(4, 4), "Name");
    EXPECT_EQ(Seen_At_Key[0].prompt_attrs.substr(4, 4), std::string(4, static_cast<char>(Message_Attr)));
    EXPECT_EQ(test_support::Row_Text(3), std::string(80, ' ')) << "hidden when the loop ends";
}

struct Prompt_Place_Case {
    std::size_t length;
    uint8_t column;  // as given
    int shown_at;
};

class Prompt_Place : public Loop_Test, public ::testing::WithParamInterface<Prompt_Place_Case> {};

TEST_P(Prompt_Place, Centred_Or_Where_Given) {
    const Prompt_Place_Case& c = GetParam();
    Ring(2);
    // Field 2 gets no prompt, so any 'm' seen when field 1 is entered again was drawn anew.
    Add_Message(1, c.column, 24, std::string(c.length, 'm'));
    screen::Set_Key_Hook(Watch_Keys);
    // The prompt is placed again each time the field is entered.
    ASSERT_EQ(Run_Loop(1, Keys{Tab, Tab, F10}), -1);
    ASSERT_EQ(Seen_At_Key.size(), 3u);
    // Entries 0 and 2 are taken in field 1, on first entry and on return. A column worked out on
    // the first showing must give the same place on the second.
    for (std::size_t k : {0u, 2u}) {
        const std::string& row = Seen_At_Key[k].prompt_row;
        EXPECT_EQ(row.find('m'), static_cast<std::size_t>(c.shown_at - 1)) << "first cell, entry " << k;
        EXPECT_EQ(row.substr(static_cast<std::size_t>(c.shown_at - 1), c.length), std::string(c.length, 'm'));
    }
}

// The centred column is 40 less half the length, rounded up, and at least 1. Length 5 gives 40 - 3
// = 37, length 76 gives 2, and length 79 would give 0 and is moved to 1. A column other than 0 is
// used as given.
INSTANTIATE_TEST_SUITE_P(Messages, Prompt_Place,
                         ::testing::Values(Prompt_Place_Case{1, 0, 39}, Prompt_Place_Case{5, 0, 37},
                                           Prompt_Place_Case{6, 0, 37}, Prompt_Place_Case{76, 0, 2},
                                           Prompt_Place_Case{77, 0, 1}, Prompt_Place_Case{78, 0, 1},
                                           // would centre onto column 0, off the screen
                                           Prompt_Place_Case{79, 0, 1}, Prompt_Place_Case{80, 0, 1},
                                           Prompt_Place_Case{5, 70, 70}, Prompt_Place_Case{80, 1, 1}));

TEST_F(Loop_Test, Prompts_Sharing_A_Row_Each_Put_Back_What_They_Covered) {
    std::string background;
    // Neighbouring cells differ, so a prompt that put its background back in the wrong place would
    // show. A row of one repeated character would hide that.
    for (int col = 0; col < 80; ++col)
        background += static_cast<char>('a' + col % 26);
    screen::Put_Text(1, 24, 7, 0, background);
    Ring(2);
    // The first prompt covers columns 2 to 11 and the second, centred, columns 36 to 42. They do
    // not overlap, so cells left over from either would be visible next to the other.
    Add_Message(1, 2, 24, "AAAAAAAAAA");
    Add_Message(2, 0, 24, "BBBBBBB");
    screen::Set_Key_Hook(Watch_Keys);
    // Visits fields 1, 2, 1, 2, so each prompt is shown and removed twice. The saved cells must be
    // right on the second round as well.
    ASSERT_EQ(Run_Loop(1, Keys{Tab, Tab, Tab, F10}), -1);
    ASSERT_EQ(Seen_At_Key.size(), 4u);
    std::string with_first = background, with_second = background;
    with_first.replace(1, 10, "AAAAAAAAAA");
    with_second.replace(35, 7, "BBBBBBB");
    EXPECT_EQ(Seen_At_Key[0].prompt_row, with_first);
    EXPECT_EQ(Seen_At_Key[1].prompt_row, with_second);
    EXPECT_EQ(Seen_At_Key[2].prompt_row, with_first);
    EXPECT_EQ(Seen_At_Key[3].prompt_row, with_second);
    EXPECT_EQ(test_support::Row_Text(24), background);
}

// --- Insert mode ---------------------------------------------------------------

TEST_F(Loop_Test, Ins_Toggles_Between_Underline_And_Block_Cursor) {
    Ring(1);
    screen::Set_Key_Hook(Watch_Keys);
    ASSERT_EQ(Run_Loop(1, Keys{Ins, Ins, Ins, F10}), -1);
    ASSERT_EQ(Seen_At_Key.size(), 4u);
    // Start and end scan lines before each key: 6 to 7 is the underline of insert mode, 0 to 7 the
    // block for typing over. The loop begins in insert mode and each Ins switches.
    const std::array<std::pair<int, int>, 4> shapes = {{{6, 7}, {0, 7}, {6, 7}, {0, 7}}};
    for (std::size_t k = 0; k < shapes.size(); ++k) {
        EXPECT_EQ(Seen_At_Key[k].cursor.start, shapes[k].first) << "before key " << k;
        EXPECT_EQ(Seen_At_Key[k].cursor.end, shapes[k].second) << "before key " << k;
    }
    // Three switches from insert mode end in typing over.
    EXPECT_FALSE(Table().insert_mode);
    EXPECT_EQ(platform::Cursor().start, 0) << "the block stays after the loop";
}

TEST_F(Loop_Test, Insert_Mode_Carries_Into_The_Next_Form) {
    Ring(1);
    // One Ins switches insert mode off, and F10 leaves it off in the table.
    ASSERT_EQ(Run_Loop(1, Keys{Ins, F10}), -1);

    // Puts the underline back, so a block seen later must have been set by the second loop and not
    // left by the first.
    screen::Cursor_Normal();
    vars[1] = "abc";
    Ring(1);
    screen::Set_Key_Hook(Watch_Keys);
    // Home puts the cursor on the 'a' and the 'x' replaces it. In insert mode the result would be
    // "xabc".
    ASSERT_EQ(Run_Loop(1, Keys{Home} + Text("x") + Keys{F10}), -1);
    EXPECT_EQ(vars[1], "xbc") << "typed over";
    // Stops the test before entry 0 is read if the hook recorded nothing.
    ASSERT_FALSE(Seen_At_Key.empty());
    EXPECT_EQ(Seen_At_Key[0].cursor.start, 0) << "block cursor from the start";
    EXPECT_EQ(Seen_At_Key[0].cursor.end, 7);
}

}  // namespace
}  // namespace fieldio_test
