// The five forms filled in from the main menu and saved with F10: the file
// each writes, the editing keys, leaving unsaved, the editor help, Alt-X, the prompts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/images.h"
#include "e2e/appgen_run.h"
#include "e2e/scripted_run.h"

namespace e2e_runs {
namespace {

using e2e_runs::PrintTo;

// Both Form_Run tests build the expected file name from these fields: the handle without its
// spaces, cut to prefix_length, then suffix. "Blue Fox" gives "Blue-cod.zor" with a length of 4
// and "BlueF-hq.zor" with 5.
struct Form_Case {
    const char* name;
    const char* open;  // the keys that choose it on a fresh menu
    int entry;         // its menu entry
    int count;         // fields
    int last_width;    // of field N
    int handle_col;    // field 1 is on row 8, 21 wide; field 2 below it
    std::string suffix;
    std::size_t prefix_length;
};

// Coder and Courier share the letter c. On a fresh menu it takes entry 1, and after Down it takes
// entry 2, so the Courier keys need the bar where a fresh menu puts it.
const Form_Case Form_Cases[] = {
    {"Coder", "\"c\"", 1, 13, 75, 15, "-cod.zor", 4},
    {"Courier", "Down \"c\"", 2, 19, 23, 15, "-cou.zor", 4},
    {"Member", "\"m\"", 3, 18, 75, 15, "-mem.zor", 4},
    {"Distribution_Site", "\"d\"", 5, 15, 9, 36, "-dis.zor", 4},
    {"Headquarters_Board", "\"h\"", 6, 15, 9, 36, "-hq.zor", 5},
};

// Order and repeats are kept, so comparing the result with a one-name vector also proves that the
// file was created once. A set of names would hide a second creation.
std::vector<std::string> Names(const std::vector<Json>& file_creates) {
    std::vector<std::string> names;
    for (const Json& create : file_creates)
        names.push_back(create["name"].get<std::string>());
    return names;
}

// A text as wide as a field, every character telling its place.
std::string Full_Width(int width) {
    // There are 62 symbols, so a width of 9 gives "012345678", while a width of 75 starts over at
    // offset 62 and ends in "C". A text that lost its first or last character, or was shifted by
    // one, therefore differs from the expected line.
    const std::string symbols = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string text;
    for (int i = 0; i < width; ++i)
        text += symbols[static_cast<std::size_t>(i) % symbols.size()];
    return text;
}

class Form_Run : public ::testing::TestWithParam<Form_Case> {};

// Tab, Enter and Down each go one field on, so the four texts land in fields 1 to 4. Four times Up
// then walks 4, 3, 2, 1 and round to field N, which is filled to its last column before the "!" is
// tried. The snapshot is taken after F10 and so shows the menu, not the form.
TEST_P(Form_Run, F10_Saves_One_Line_Per_Field_Under_The_Handle) {
    const Form_Case& c = GetParam();
    const std::string last = Full_Width(c.last_width);
    // Up from field 1 goes round to the last field; the character past its
    // width is refused with a tone.
    const std::string keys = std::string(c.open) +
                             " \"Blue Fox\" Tab \"caf\xC3\xA9\" Enter \"three\" Down \"four\"" +
                             " Up Up Up Up \"" + last + "\" \"!\" F10 Snap Alt-X";
    const e2e::Run run = e2e::Run_Script(keys);
    ASSERT_EQ(run.status, 0) << run.err;

    const std::string name = std::string("BlueFox").substr(0, c.prefix_length) + c.suffix;
    // The script holds the accented letter as two UTF-8 bytes, and the file must hold it as the
    // single code page 437 byte 0x82.
    std::vector<std::string> answers = {"Blue Fox", "caf\x82", "three", "four"};
    // Pads fields 5 to N-1 with empty answers, so that the next push lands on field N. For the
    // Courier the 4 answers grow to 18 and the full-width text becomes the 19th.
    answers.resize(static_cast<std::size_t>(c.count - 1));
    answers.push_back(last);
    EXPECT_EQ(run.File(name), Lines(answers, c.count));
    EXPECT_EQ(Written_Files(run), std::set<std::string>{name});
    // The trace and the directory are checked apart: the directory shows what is left at the end,
    // the trace shows what was created on the way, including a file made and removed again.
    EXPECT_EQ(Names(run.Events("file_create")), std::vector<std::string>{name});
    EXPECT_EQ(run.Events("file_close").size(), 1u);
    EXPECT_EQ(run.Events("sound").size(), 1u) << "one tone, for the character past the last field's width";
    EXPECT_EQ(Bar_Entry(run.Snap(1)), c.entry) << "the menu after the save";
    Expect_Exit_Screen(run);
}

// Two fields get text before Esc, so answers that survived into the second visit would show in
// snapshot 2 and again in the saved file. Snapshot 1 is the menu after Esc, and snapshot 2 is the
// form opened again by Enter.
TEST_P(Form_Run, Esc_Saves_Nothing_And_The_Next_Visit_Starts_Empty_Then_F10_Saves_Empty_Lines) {
    const Form_Case& c = GetParam();
    // The bar comes back on the form's entry, so Enter opens it again.
    const e2e::Run run = e2e::Run_Script(std::string(c.open) +
                                         " \"Blue Fox\" Tab \"Somewhere\" Tab Esc Snap Enter Snap F10 Alt-X");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Bar_Entry(run.Snap(1)), c.entry);

    const Json again = run.Snap(2);
    // 0xFA is the code page 437 dot that an empty field shows in its cells. Columns count from 1
    // and substr from 0, so handle column 15 is offset 14.
    const std::string empty(21, '\xFA');
    EXPECT_EQ(Row_Chars(again, 8).substr(static_cast<std::size_t>(c.handle_col - 1), 21), empty) << "field 1";
    EXPECT_EQ(Row_Chars(again, 9).substr(static_cast<std::size_t>(c.handle_col - 1), 21), empty) << "field 2";

    EXPECT_EQ(Names(run.Events("file_create")), std::vector<std::string>{"_" + c.suffix})
        << "only the second visit saves";
    // With an empty handle there is nothing to cut a prefix from, and "_" takes its place: the
    // Coder form writes "_-cod.zor" with 13 empty lines.
    EXPECT_EQ(Written_Files(run), std::set<std::string>{"_" + c.suffix});
    EXPECT_EQ(run.File("_" + c.suffix), Lines({}, c.count));
}

INSTANTIATE_TEST_SUITE_P(Forms, Form_Run, ::testing::ValuesIn(Form_Cases), Case_Name());

// Sets the handle as typed against the two things made from it: the file name, which loses spaces
// and is cut, and the first line of the file, which keeps the handle whole.
struct Handle_Case {
    const char* name;
    const char* open;
    const char* typed;  // UTF-8 in the script
    const char* file;   // the host name
    std::string line;   // the handle in the file, code page 437
    int count;
};

// Spaces are dropped before the cut: "B l u e" becomes "Blue", where cutting first would leave "B
// l " and give "Bl". The cut counts characters, not UTF-8 bytes: the accented name has four
// letters in five bytes and still keeps its last letter.
const Handle_Case Handle_Cases[] = {
    {"Two_Characters_Are_The_Whole_Prefix", "\"c\"", "Al", "Al-cod.zor", "Al", 13},
    {"Spaces_Go_Before_The_Cut", "\"c\"", "B l u e", "Blue-cod.zor", "B l u e", 13},
    {"Leading_Spaces_Go_Too", "\"c\"", "  Blue Fox", "Blue-cod.zor", "  Blue Fox", 13},
    {"Headquarters_Board_Takes_Five", "\"h\"", "B l u e F o x", "BlueF-hq.zor", "B l u e F o x", 15},
    {"Code_Page_Letter_Named_In_UTF_8", "\"c\"", "\xC3\x89ric", "\xC3\x89ric-cod.zor", "\x90ric", 13},
};

class Handle_Run : public ::testing::TestWithParam<Handle_Case> {};

// The directory must hold exactly the one expected name, and the contents are then read under that
// name, so a wrong prefix and a changed handle fail at different lines.
TEST_P(Handle_Run, Names_The_File_From_The_Handle_Kept_As_Typed) {
    const Handle_Case& c = GetParam();
    const e2e::Run run = e2e::Run_Script(std::string(c.open) + " \"" + c.typed + "\" F10 Alt-X");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Written_Files(run), std::set<std::string>{c.file});
    EXPECT_EQ(run.File(c.file), Lines({c.line}, c.count));
}

INSTANTIATE_TEST_SUITE_P(Forms, Handle_Run, ::testing::ValuesIn(Handle_Cases), Case_Name());

// One run fills both forms, since F10 leads back to the menu, where "h" opens the second one. The
// suffixes differ as well as the prefix lengths, so neither save can replace the other.
TEST(Forms, Distribution_Site_And_Headquarters_Board_By_One_Handle_Give_Two_Files) {
    const e2e::Run run = e2e::Run_Script("\"d\" \"Blue Fox\" F10 \"h\" \"Blue Fox\" F10 Alt-X");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Written_Files(run), (std::set<std::string>{"Blue-dis.zor", "BlueF-hq.zor"}));
    EXPECT_EQ(run.File("Blue-dis.zor"), Lines({"Blue Fox"}, 15));
    EXPECT_EQ(run.File("BlueF-hq.zor"), Lines({"Blue Fox"}, 15));
}

TEST(Forms, A_Second_Application_With_The_Same_Prefix_Replaces_The_First) {
    e2e::Run_Options options;
    // The planted file has 30 lines and the new application 13. If the save wrote over the start
    // of the old file without cutting it off, the old tail would remain and the comparison below
    // would fail.
    options.files = {{"Blue-cod.zor", Lines({"Blue Fox", "an earlier and longer application"}, 30)}};
    const e2e::Run run = e2e::Run_Script("\"c\" \"Blue Bird\" F10 Alt-X", {}, options);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Written_Files(run), std::set<std::string>{"Blue-cod.zor"});
    EXPECT_EQ(run.File("Blue-cod.zor"), Lines({"Blue Bird"}, 13));
}

// Editing keys as they come from the keyboard and the mouse through the
// whole program, seen in the file that F10 writes.
struct Editing_Case {
    const char* name;
    // Alt-X is added by the test, so the keys here must end with the form saved, or nothing would
    // be written.
    const char* keys;  // in the coder form
    const char* file;
    // Trailing empty fields may be left out, because Lines is told to expect 13 of them. Empty
    // fields before a filled one must be listed, as in the case that fills field 13.
    std::vector<std::string> answers;
};

// The mouse case walks 1, 2, 3, 4, 3, 2, 1: a left click, a move down and a move right each go on
// one field, while moves left and up go back. Coming back puts the cursor after the old text, so
// "!" makes "three!" and "X" makes "BlueX". Erase All answered Y also returns to field 1, which is
// why "Z" becomes the handle; answered N, it stays in field 2 and "y" makes "xy".
const Editing_Case Editing_Cases[] = {
    {"Mouse_Moves_And_Left_Button_Go_To_Neighbours",
     "\"Blue\" Click:Left \"two\" Mouse:0,2 \"three\" Mouse:3,0 \"four\" Mouse:-3,0 \"!\" Mouse:0,-2 "
     "Mouse:0,-2 \"X\" F10",
     "Blue-cod.zor",
     {"BlueX", "two", "three!", "four"}},
    {"Shift_Tab_And_Ctrl_Arrows_Go_To_Neighbours",
     "\"Blue\" Ctrl-Right \"two\" Ctrl-Left \"!\" Shift-Tab \"last\" F10",
     "Blue-cod.zor",
     {"Blue!", "two", "", "", "", "", "", "", "", "", "", "", "last"}},
    {"Typed_Character_196_Ends_Like_F10", "\"Al\" Char:196", "Al-cod.zor", {"Al"}},
    {"Erase_All_Answered_Y_Empties_Every_Field",
     "\"Blue\" Tab \"x\" Alt-E \"y\" \"Z\" F10",
     "Z-cod.zor",
     {"Z"}},
    {"Erase_All_Answered_N_Keeps_Every_Field",
     "\"Blue\" Tab \"x\" Alt-E \"n\" \"y\" F10",
     "Blue-cod.zor",
     {"Blue", "xy"}},
    {"Alt_D_Empties_The_Field", "\"Blue\" Tab \"gone\" Alt-D \"kept\" F10", "Blue-cod.zor", {"Blue", "kept"}},
    {"Ins_Then_Typing_Overwrites", "\"Blue\" Ins Home \"G\" F10", "Glue-cod.zor", {"Glue"}},
    // abce, abcef, abcf, abc, bc
    {"Home_End_Left_Right_Backspace_Del",
     "\"ace\" Home Right \"b\" End \"f\" Left Backspace Del Home Del F10",
     "bc-cod.zor",
     {"bc"}},
    {"Refused_And_Ignored_Keys_Change_Nothing",
     "\"Al\" F2 Scan:133 Ctrl-2 Ctrl-A Char:7 \"x\" F10",
     "Alx-cod.zor",
     {"Alx"}},
};

class Editing_Run : public ::testing::TestWithParam<Editing_Case> {};

// The file is named from field 1, so an edit to the handle shows twice: in the name and in the
// first line.
TEST_P(Editing_Run, Saves_What_The_Keys_Made) {
    const Editing_Case& c = GetParam();
    const e2e::Run run = e2e::Run_Script(std::string("\"c\" ") + c.keys + " Alt-X");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Written_Files(run), std::set<std::string>{c.file});
    EXPECT_EQ(run.File(c.file), Lines(c.answers, 13));
}

INSTANTIATE_TEST_SUITE_P(Coder_Form, Editing_Run, ::testing::ValuesIn(Editing_Cases), Case_Name());

// The closing key is one that would mean something to the form or the program outside the help.
// The cases show that it closes the help and does no more.
struct Help_Case {
    const char* name;
    const char* open;
    const char* to_field;  // keys from field 1 to the field
    const char* closing;
    int field;
    int count;
    const char* file;  // named from field 1
};

// Eight times Up from Courier field 1 goes round through 19 and down to field 12. Where the typing
// happens outside field 1 the handle stays empty, so the file name starts with "_".
const Help_Case Help_Cases[] = {
    {"Esc_Closes_It", "\"c\"", "", "Esc", 1, 13, "Blue-cod.zor"},
    {"F10_Closes_It_Without_Saving", "\"c\"", "", "F10", 1, 13, "Blue-cod.zor"},
    {"F1_Closes_It", "\"c\"", "", "F1", 1, 13, "Blue-cod.zor"},
    {"Over_A_Field_It_Covers", "Down \"c\"", "Up Up Up Up Up Up Up Up", "Esc", 12, 19, "_-cou.zor"},
    {"Right_Button_Closes_It", "\"h\"", "Down Down", "Click:Right", 3, 15, "_-hq.zor"},
};

class Help_Run : public ::testing::TestWithParam<Help_Case> {};

// Snapshots 1, 2 and 3 are the form before the help, the help itself and the form after it. " Fox"
// is typed after closing, so "Blue Fox" in one field proves that the field, the cursor and the
// text all survived. A closing F10 that reached the form would have saved a bare "Blue" instead.
TEST_P(Help_Run, Only_Closes_The_Help_And_Typing_Goes_On_In_Place) {
    const Help_Case& c = GetParam();
    const e2e::Run run = e2e::Run_Script(std::string(c.open) + " " + c.to_field + " \"Blue\" Snap F1 Snap " +
                                         c.closing + " Snap \" Fox\" F10 Alt-X");
    ASSERT_EQ(run.status, 0) << run.err;

    const Json before = run.Snap(1);
    const Json help = run.Snap(2);
    const Json after = run.Snap(3);
    // Row numbers count from 1 and substr offsets from 0, so the title fills the 31 columns 24 to
    // 54 of row 7.
    EXPECT_EQ(Row_Chars(help, 7).substr(23, 31), " ZOR APP GENERATOR EDITOR HELP ");
    EXPECT_EQ(Row_Chars(help, 20).substr(25, 30), " Press any key to continue... ");
    EXPECT_EQ(Row_Chars(help, 10).substr(22, 35), "ESC               Exit To Main Menu");
    // Without this check the next one would also pass if F1 did nothing, since all three pages
    // would then be equal.
    EXPECT_NE(Differences(Page(help), Page(before)), "") << "no help shown";
    EXPECT_EQ(Differences(Page(after), Page(before)), "") << "the cells under the help";
    EXPECT_EQ(after["cursor"], before["cursor"]);

    // Puts an empty answer before the filled field for each field passed over: 11 of them for
    // field 12, none for field 1.
    std::vector<std::string> answers(static_cast<std::size_t>(c.field - 1));
    answers.push_back("Blue Fox");
    EXPECT_EQ(Written_Files(run), std::set<std::string>{c.file});
    EXPECT_EQ(run.File(c.file), Lines(answers, c.count));
}

INSTANTIATE_TEST_SUITE_P(Editor_Help, Help_Run, ::testing::ValuesIn(Help_Cases), Case_Name());

struct Alt_X_Case {
    const char* name;
    const char* keys;
};

// Each case types a handle first, so there is an application that could be saved by mistake.
const Alt_X_Case Alt_X_Cases[] = {
    {"In_A_Form", "\"c\" \"Blue Fox\" Tab \"answer\" Alt-X"},
    {"In_The_Help", "\"c\" \"Blue Fox\" F1 Alt-X"},
    {"In_The_Help_Of_Another_Form", "\"m\" \"Blue Fox\" Down F1 Alt-X"},
    {"At_The_Erase_All_Question", "\"d\" \"Blue Fox\" Alt-E Alt-X"},
};

class Alt_X_Run : public ::testing::TestWithParam<Alt_X_Case> {};

// A file created and then deleted would leave the directory empty, so the trace is checked for
// creations too.
TEST_P(Alt_X_Run, Ends_The_Program_With_Nothing_Saved) {
    const e2e::Run run = e2e::Run_Script(GetParam().keys);
    ASSERT_EQ(run.status, 0) << run.err;
    Expect_Exit_Screen(run);
    EXPECT_TRUE(run.Events("file_create").empty());
    EXPECT_EQ(Written_Files(run), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Forms, Alt_X_Run, ::testing::ValuesIn(Alt_X_Cases), Case_Name());

// Typed characters that share a code with a key: ¡ (173, the code of
// Alt-X) is a character like any other, and only the key Alt-X ends the
// program; ╗ (187) opens the help as F1 does and ─ (196) saves as F10 does.
struct Shared_Code_Case {
    const char* name;
    const char* keys;  // each snaps once, then ends with Alt-X
    int row;           // of the snapshot, and what it must show
    const char* shown;
    const char* file;
    const char* line;  // the handle in the file, code page 437
};

// The first character is saved as the byte 0xAD, which is 173, and appears in UTF-8 in the host
// name. In the second case the help must be closed with Esc before the typed line character can
// save.
const Shared_Code_Case Shared_Code_Cases[] = {
    {"Inverted_Exclamation_Mark_Is_Typed_And_Saved", "\"c\" \"Ana\xC2\xA1\" Snap F10 Alt-X", 8,
     "[Ana\xC2\xA1", "Ana\xC2\xA1-cod.zor", "Ana\xAD"},
    {"Typed_187_Opens_The_Help_And_Typed_196_Saves",
     "\"c\" \"Ana\" \"\xE2\x95\x97\" Snap Esc \"\xE2\x94\x80\" Alt-X", 7, "ZOR APP GENERATOR EDITOR HELP",
     "Ana-cod.zor", "Ana"},
};

class Shared_Code_Run : public ::testing::TestWithParam<Shared_Code_Case> {};

// e2e::Row gives the row as UTF-8 text, unlike Row_Chars, whose result is compared with code page
// bytes elsewhere here. That is why the expected text can hold the accented bytes as they stand in
// the script.
TEST_P(Shared_Code_Run, Acts_As_Its_Key_Only_Where_The_Form_Says_And_Alt_X_Still_Ends) {
    const Shared_Code_Case& c = GetParam();
    const e2e::Run run = e2e::Run_Script(c.keys);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(e2e::Row(run.Snap(1), c.row).find(c.shown), std::string::npos)
        << "row " << c.row << ": " << e2e::Row(run.Snap(1), c.row);
    EXPECT_EQ(Written_Files(run), std::set<std::string>{c.file});
    EXPECT_EQ(run.File(c.file), Lines({c.line}, 13));
    Expect_Exit_Screen(run);
}

INSTANTIATE_TEST_SUITE_P(Forms, Shared_Code_Run, ::testing::ValuesIn(Shared_Code_Cases), Case_Name());

struct Prompt_Case {
    const char* name;
    const char* open;
    const char* to_field;
    int image;  // 1-5
    std::string prompt;
    int col;
};

// The column is half of what the prompt leaves free of 80, rounded down: 77 characters give column
// 1, 7 give 36 and 40 give 20. Going Up from field 1 wraps round, so two steps reach field 17 of
// 18 and nine reach field 11 of 19.
const Prompt_Case Prompt_Cases[] = {
    {"Longest_Member_Field_17_From_Column_1", "\"m\"", "Up Up", 3,
     "Enter whatever else you wanna say here... whatever you think will get you in.", 1},
    {"Shortest_Courier_Field_11_From_Column_36", "Down \"c\"", "Up Up Up Up Up Up Up Up Up", 2, "Duh....",
     36},
    {"Coder_Field_1_When_The_Form_Opens", "\"c\"", "", 1, "Enter your handle right there pawd-na...", 20},
};

class Prompt_Run : public ::testing::TestWithParam<Prompt_Case> {};

TEST_P(Prompt_Run, Is_Centred_On_Row_24_White_On_Black_Over_The_Image) {
    const Prompt_Case& c = GetParam();
    const e2e::Run run = e2e::Run_Script(std::string(c.open) + " " + c.to_field + " Snap");
    // These scripts stop at the snapshot with the form still open and no Alt-X, so the run is
    // expected to end with 124 and not with 0.
    ASSERT_EQ(run.status, 124) << run.err;
    const Json snap = run.Snap(1);
    EXPECT_EQ(Row_Chars(snap, 24).find(c.prompt), static_cast<std::size_t>(c.col - 1));
    EXPECT_EQ(Row_Chars(snap, 24), Prompt_Row(c.prompt));
    // The attribute byte 0x0F is bright white on black, one for each character of the prompt.
    EXPECT_EQ(Row_Attrs(snap, 24).substr(static_cast<std::size_t>(c.col - 1), c.prompt.size()),
              std::string(c.prompt.size(), '\x0F'));
    // The first column after the prompt: 20 + 40 = 60 for the Coder. The filter below picks the
    // cells to compare, here those of row 24 left of the prompt and from this column on, which
    // must still be those of the form's image.
    const int end = c.col + static_cast<int>(c.prompt.size());
    EXPECT_EQ(Differences(Page(snap), Page(data::Form_Images[static_cast<std::size_t>(c.image - 1)]),
                          [&](int col, int row) { return row == 24 && (col < c.col || col >= end); }),
              "")
        << "row 24 beside the prompt";
}

INSTANTIATE_TEST_SUITE_P(Forms, Prompt_Run, ::testing::ValuesIn(Prompt_Cases), Case_Name());

}  // namespace
}  // namespace e2e_runs
