/*
 * Runs whole forms from queued keys and checks what they leave behind: the screen and the saved
 * file. Each test queues its keys with Type and Press before calling Run, and a result of -1 means
 * the form returned instead of ending the program. Moments then holds the screen as it stood
 * before each key was taken, so moment i shows the effect of the first i keys. Files are named
 * from the first field's answer and looked for in the fixture's dir.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/images.h"
#include "forms/form_catalogue.h"
#include "forms_fixture.h"

namespace forms_test {
namespace {

using forms_test::PrintTo;

constexpr uint8_t Active_Attr = 0x1F;    // white on blue
constexpr uint8_t Inactive_Attr = 0x0B;  // light cyan on black
constexpr uint8_t Prompt_Attr = 0x0F;    // white on black
constexpr uint8_t Pad = 250;

struct Saved_Form {
    const char* name;
    void (*procedure)();
    std::size_t lines;
    const char* blue_fox_file;  // the file for the handle "Blue Fox"
    const char* empty_file;     // the file for an empty handle
};

// An empty handle leaves nothing to put before the suffix, and an underscore takes its place.
// HQ_Board takes up to five characters of the handle where the others take four, hence "BlueF".
const Saved_Form Saved_Forms[] = {
    {"Coder", forms::Coder_Form, 13, "Blue-cod.zor", "_-cod.zor"},
    {"Courier", forms::Courier_Form, 19, "Blue-cou.zor", "_-cou.zor"},
    {"Member", forms::Member_Form, 18, "Blue-mem.zor", "_-mem.zor"},
    {"Distro", forms::Distro_Form, 15, "Blue-dis.zor", "_-dis.zor"},
    {"HQ_Board", forms::HQ_Board_Form, 15, "BlueF-hq.zor", "_-hq.zor"},
};

class Saving : public Form_Test, public ::testing::WithParamInterface<Saved_Form> {};

// Field 2 gets more than its 21 places, field 3 is passed through empty, the
// last two fields are never visited.
TEST_P(Saving, Filled_Form_Saves_One_Line_Per_Field_As_Typed) {
    const Saved_Form& form = GetParam();
    // The second answer stops at U: the typed V and W fall outside the 21 places and are dropped
    // rather than passed on to field 3. The fourth keeps its code page 437 byte and its trailing
    // space.
    std::vector<std::string> answers = {"Blue Fox", "ABCDEFGHIJKLMNOPQRSTU", "", "Caf\x82 au lait "};
    Type("Blue Fox");
    Press(Key::Tab);
    Type("ABCDEFGHIJKLMNOPQRSTUVW");
    Press(Key::Tab);
    Press(Key::Tab);
    Type("Caf\x82 au lait ");
    // Enter moves on to the next field as Tab does. With 13 lines the loop fills fields 5 to 11
    // and leaves 12 and 13, which must still be saved as empty lines.
    for (std::size_t field = 5; field <= form.lines - 2; ++field) {
        Press(Key::Enter);
        answers.push_back("Ans " + std::to_string(field));
        Type(answers.back());
    }
    Press(Key::F10);

    ASSERT_EQ(Run(form.procedure), -1) << "the form did not return after F10";
    EXPECT_EQ(Entries(dir), std::set<std::string>{form.blue_fox_file});
    EXPECT_EQ(File_Bytes(dir / form.blue_fox_file), Lines(answers, form.lines));
}

TEST_P(Saving, Esc_Saves_Nothing_And_Next_Visit_Saves_Empty_Answers) {
    const Saved_Form& form = GetParam();
    Type("Blue Fox");
    Press(Key::Tab);
    Type("half done");
    Press(Key::Esc);
    ASSERT_EQ(Run(form.procedure), -1) << "Esc did not leave the form";
    EXPECT_TRUE(Entries(dir).empty()) << "Esc wrote a file";
    // This is a copy and not a reference, because the second Run records into the same list and
    // may move or drop the entry.
    const Key_Moment first_visit = Moments().front();

    Press(Key::F10);
    ASSERT_EQ(Run(form.procedure), -1) << "the second visit did not return after F10";
    // F10 is the only key of the second visit, so the last moment is the form as it opened; equal
    // pages mean that no answer of the first visit was carried over.
    EXPECT_EQ(Moments().back().page, first_visit.page) << "the second visit did not start as the first";
    EXPECT_EQ(Entries(dir), std::set<std::string>{form.empty_file});
    EXPECT_EQ(File_Bytes(dir / form.empty_file), Lines({}, form.lines));
}

INSTANTIATE_TEST_SUITE_P(Forms, Saving, ::testing::ValuesIn(Saved_Forms), Case_Name());

struct Handle_Case {
    const char* name;
    void (*procedure)();
    std::size_t lines;
    const char* handle;
    const char* file;
};

// Spaces go before the cut: "B l u e" becomes "Blue", where cutting to four first would leave only
// "Bl". "  Al x" shrinks to "Alx", shorter than the five allowed, and is used whole.
const Handle_Case Handle_Cases[] = {
    {"Short_Handle_Taken_Whole", forms::Coder_Form, 13, "Al", "Al-cod.zor"},
    {"Spaces_Dropped_Before_Cut", forms::Coder_Form, 13, "B l u e", "Blue-cod.zor"},
    {"Coder_Four_Characters", forms::Coder_Form, 13, "Blue Fox", "Blue-cod.zor"},
    {"Distro_Four_Characters", forms::Distro_Form, 15, "Blue Fox", "Blue-dis.zor"},
    {"HQ_Board_Five_Characters", forms::HQ_Board_Form, 15, "Blue Fox", "BlueF-hq.zor"},
    {"HQ_Board_Leading_Spaces", forms::HQ_Board_Form, 15, "  Al x", "Alx-hq.zor"},
    {"Only_Spaces_Leave_The_Suffix", forms::Member_Form, 18, "   ", "_-mem.zor"},
};

class Handle_Names : public Form_Test, public ::testing::WithParamInterface<Handle_Case> {};

TEST_P(Handle_Names, File_Named_From_Handle_Keeps_Handle_As_Typed) {
    const Handle_Case& c = GetParam();
    Type(c.handle);
    Press(Key::F10);
    ASSERT_EQ(Run(c.procedure), -1);
    EXPECT_EQ(Entries(dir), std::set<std::string>{c.file});
    // Only the file name is shortened; the saved answer keeps its spaces and its full length.
    EXPECT_EQ(File_Bytes(dir / c.file), Lines({c.handle}, c.lines));
}

INSTANTIATE_TEST_SUITE_P(Handles, Handle_Names, ::testing::ValuesIn(Handle_Cases), Case_Name());

class Replacing : public Form_Test {};

TEST_F(Replacing, Second_Application_With_Same_Prefix_Replaces_First) {
    Type("Blue Fox");
    Press(Key::Tab);
    Type("the first application, longer");
    Press(Key::F10);
    ASSERT_EQ(Run(forms::Coder_Form), -1);
    Type("Blue Moon");
    Press(Key::Tab);
    Type("second");
    Press(Key::F10);
    ASSERT_EQ(Run(forms::Coder_Form), -1);
    EXPECT_EQ(Entries(dir), std::set<std::string>{"Blue-cod.zor"});
    // The second answers are shorter in all than the first, so a file written over without being
    // cut would keep a tail of the old one and fail here.
    EXPECT_EQ(File_Bytes(dir / "Blue-cod.zor"), Lines({"Blue Moon", "second"}, 13));
}

TEST_F(Replacing, Distro_And_HQ_Board_By_Same_Handle_Give_Two_Files) {
    Type("Blue Fox");
    Press(Key::F10);
    ASSERT_EQ(Run(forms::Distro_Form), -1);
    Type("Blue Fox");
    Press(Key::F10);
    ASSERT_EQ(Run(forms::HQ_Board_Form), -1);
    EXPECT_EQ(Entries(dir), (std::set<std::string>{"Blue-dis.zor", "BlueF-hq.zor"}));
}

class Form_Screen : public Form_Test, public ::testing::WithParamInterface<Form_Case> {
protected:
    const forms::Form_Definition& Form() const { return *GetParam().form; }
    const forms::Field_Row& Row(uint8_t field) const { return Form().fields[field - 1]; }

    // Tab through every field and back to field 1; moment i shows field i + 1.
    void Visit_Every_Field() {
        for (uint8_t field = 1; field <= Form().field_count; ++field)
            Press(Key::Tab);
        Press(Key::Esc);
        // A failed ASSERT returns from this helper only, so a caller must wrap the call in
        // ASSERT_NO_FATAL_FAILURE or it would go on to index moments that may not be there.
        ASSERT_EQ(Run(GetParam().procedure), -1);
        ASSERT_EQ(Moments().size(), Form().field_count + 1u);
    }
};

bool On_Field(const forms::Field_Row& row, int col, int line) {
    return line == row.row && col >= row.column && col < row.column + row.width;
}

TEST_P(Form_Screen, Image_Status_Row_And_First_Field_Shown_At_Start) {
    Press(Key::Esc);
    ASSERT_EQ(Run(GetParam().procedure), -1);
    const Key_Moment& start = Moments().front();
    const data::Screen_Image& image = data::Form_Images[Form().image - 1];
    const forms::Field_Row& first = Row(1);
    // Rows 24 and 25 hold the prompt and the status line, so only the first 23 rows are held
    // against the image.
    for (int line = 1; line <= 23; ++line) {
        for (int col = 1; col <= 80; ++col) {
            const std::size_t at = static_cast<std::size_t>((line - 1) * 160 + (col - 1) * 2);
            // Field 1 is the one being edited, so its cells have the active colour; the remaining
            // fields, though empty too, must still look exactly as the image draws them.
            if (On_Field(first, col, line)) {
                EXPECT_EQ(start.Char(col, line), Pad) << "field 1 at column " << col;
                EXPECT_EQ(start.Attr(col, line), Active_Attr) << "field 1 at column " << col;
            } else {
                ASSERT_EQ(start.Char(col, line), image[at]) << "image character at " << col << "," << line;
                ASSERT_EQ(start.Attr(col, line), image[at + 1]) << "image colour at " << col << "," << line;
            }
        }
    }
    const std::string status =
        "[ESC] QUiT TO MAiN  [F1] HELP  [F10] SAVE \xB3    Press F1 to see Editing Keys     ";
    EXPECT_EQ(start.Row(25), status);
    for (int col = 1; col <= 80; ++col) {
        // Column 43 is the upright bar \xB3, the one cell with a colour of its own: black on cyan,
        // where the rest are light cyan on cyan.
        EXPECT_EQ(start.Attr(col, 25), col == 43 ? 0x30 : 0x3B) << "status row colour at column " << col;
    }
    EXPECT_EQ(start.cursor_col, first.column);
    EXPECT_EQ(start.cursor_row, first.row);
}

TEST_P(Form_Screen, Each_Prompt_Centred_On_Row_24_While_Its_Field_Is_Edited) {
    ASSERT_NO_FATAL_FAILURE(Visit_Every_Field());
    for (uint8_t field = 1; field <= Form().field_count; ++field) {
        const Key_Moment& moment = Moments()[field - 1];
        const forms::Field_Row& row = Row(field);
        // Columns count from 1 and the string from 0, hence start - 1 below. A prompt of 77
        // characters gives (80 - 77) / 2 = 1, and one of 7 gives 73 / 2 = 36, rounded down.
        const std::size_t start = (80 - row.prompt.size()) / 2;
        std::string expected(80, ' ');
        expected.replace(start - 1, row.prompt.size(), row.prompt);
        EXPECT_EQ(moment.Row(24), expected) << "prompt row while field " << int{field} << " is edited";
        for (int col = 1; col <= 80; ++col) {
            ASSERT_EQ(moment.Attr(col, 24), Prompt_Attr) << "field " << int{field} << ", column " << col;
        }
        EXPECT_EQ(moment.Attr(row.column, row.row), Active_Attr) << "field " << int{field} << " not active";
        EXPECT_EQ(moment.cursor_col, row.column) << "field " << int{field};
        EXPECT_EQ(moment.cursor_row, row.row) << "field " << int{field};
        if (field > 1) {
            const forms::Field_Row& left = Row(static_cast<uint8_t>(field - 1));
            EXPECT_EQ(moment.Attr(left.column, left.row), Inactive_Attr)
                << "field " << field - 1 << " still active after leaving it";
        }
    }
}

TEST_P(Form_Screen, Down_Steps_Through_Ring_And_Up_Goes_Back_From_First_To_Last) {
    const uint8_t count = Form().field_count;
    for (uint8_t i = 0; i < count; ++i)
        Press(Key::Down);
    Press(Key::Up);
    Press(Key::Esc);
    ASSERT_EQ(Run(GetParam().procedure), -1);
    ASSERT_EQ(Moments().size(), count + 2u);
    for (uint8_t i = 1; i <= count; ++i) {
        // This is the field reached after i steps from field 1: with 13 fields, 12 steps give 12 %
        // 13 + 1 = 13, and 13 steps give 1 again.
        const forms::Field_Row& row = Row(static_cast<uint8_t>(i % count + 1));
        EXPECT_EQ(Moments()[i].cursor_col, row.column) << "after " << int{i} << " Down";
        EXPECT_EQ(Moments()[i].cursor_row, row.row) << "after " << int{i} << " Down";
    }
    const forms::Field_Row& last = Row(count);
    EXPECT_EQ(Moments()[count + 1].cursor_col, last.column) << "Up from field 1";
    EXPECT_EQ(Moments()[count + 1].cursor_row, last.row) << "Up from field 1";
}

INSTANTIATE_TEST_SUITE_P(Forms, Form_Screen, ::testing::ValuesIn(All_Forms()), Case_Name());

// The two ends of the prompt lengths, and the step from the left column to
// the right one, as a person sees them.
TEST_F(Form_Test, Longest_And_Shortest_Prompts_Start_In_Columns_1_And_36) {
    for (int i = 0; i < 16; ++i)
        Press(Key::Down);
    Press(Key::Esc);
    ASSERT_EQ(Run(forms::Member_Form), -1);
    // Sixteen Downs lead from field 1 to field 17. The row is copied out before the second Run,
    // which records into the same Moments.
    const std::string member_17 = Moments()[16].Row(24);
    EXPECT_EQ(member_17.substr(0, 77),
              "Enter whatever else you wanna say here... whatever you think will get you in.");

    for (int i = 0; i < 10; ++i)
        Press(Key::Down);
    Press(Key::Esc);
    ASSERT_EQ(Run(forms::Courier_Form), -1);
    const std::string courier_11 = Moments().back().Row(24);
    // find counts from 0, so 35 is column 36.
    EXPECT_EQ(courier_11.find("Duh...."), 35u) << courier_11;
}

TEST_F(Form_Test, Down_From_Field_5_Goes_To_Top_Of_Right_Column) {
    for (int i = 0; i < 5; ++i)
        Press(Key::Down);
    Press(Key::Esc);
    ASSERT_EQ(Run(forms::Coder_Form), -1);
    // Fields are numbered down the left column first: moment 4 is field 5, the last on the left,
    // and moment 5, after the fifth Down, is field 6.
    EXPECT_EQ(Moments()[4].cursor_col, 15);
    EXPECT_EQ(Moments()[4].cursor_row, 12);
    EXPECT_EQ(Moments()[5].cursor_col, 58);
    EXPECT_EQ(Moments()[5].cursor_row, 8);
}

}  // namespace
}  // namespace forms_test
