/*
 * Checks the tables that describe the forms: where their fields lie, their prompts, labels and
 * suffixes, and how a form is found from a menu entry or a file name. No form is run; the tests
 * read the tables directly, and the screen images are the yardstick for the field positions.
 * General rules are checked on each form, while exact wordings, lengths and bytes are pinned for
 * chosen fields. Images and fields are numbered from 1 but arrays are indexed from 0, hence the
 * many minus ones.
 */
#include "forms/form_catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "data/images.h"
#include "forms_fixture.h"

namespace forms_test {
namespace {

using forms_test::PrintTo;

constexpr uint8_t Dot = 250;
constexpr uint8_t Bracket_Attr = 0x08;  // dark grey on black
constexpr uint8_t Dot_Attr = 0x0B;      // light cyan on black

using Area = std::tuple<int, int, int>;  // column of the first dot, row, width

std::string Describe(const std::set<Area>& areas) {
    std::ostringstream out;
    for (const auto& [col, row, width] : areas)
        out << " (column " << col << ", row " << row << ", width " << width << ")";
    return out.str();
}

class Catalogue : public ::testing::TestWithParam<Form_Case> {};

// Every "[" followed by dots is an input area; it must be closed by "]" and
// drawn in the colours of a field that is not being edited.
TEST_P(Catalogue, Every_Input_Area_Of_The_Image_Is_Exactly_One_Field) {
    const forms::Form_Definition& form = *GetParam().form;
    const data::Screen_Image& image = data::Form_Images[form.image - 1];
    // The image is 80 by 25 cells, row after row, each cell a character byte followed by its
    // colour byte, so a row is 160 bytes. Column 58 of row 8 is at 7 * 160 + 57 * 2 = 1234, its
    // colour at 1235.
    auto ch = [&](int col, int row) {
        return image[static_cast<std::size_t>((row - 1) * 160 + (col - 1) * 2)];
    };
    auto attr = [&](int col, int row) {
        return image[static_cast<std::size_t>((row - 1) * 160 + (col - 1) * 2 + 1)];
    };

    std::set<Area> areas;
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col < 80; ++col) {
            if (ch(col, row) != '[' || ch(col + 1, row) != Dot) continue;
            int end = col + 1;
            // The column is tested before the cell is read: column 81 would give the first cell of
            // the next row, or after row 25 a place past the last cell. An area that reaches the
            // edge leaves end at 81, which the assertion below stops on.
            while (end <= 80 && ch(end, row) == Dot) {
                EXPECT_EQ(attr(end, row), Dot_Attr) << "dot colour at column " << end << ", row " << row;
                ++end;
            }
            ASSERT_LE(end, 80) << "input area at column " << col << ", row " << row << " runs off the row";
            EXPECT_EQ(ch(end, row), ']')
                << "input area at column " << col << ", row " << row << " is not closed";
            EXPECT_EQ(attr(col, row), Bracket_Attr) << "bracket colour at column " << col << ", row " << row;
            EXPECT_EQ(attr(end, row), Bracket_Attr) << "bracket colour at column " << end << ", row " << row;
            // With "[" in column 14 and dots in 15 to 34, end is 35 and the width 35 - 14 - 1 =
            // 20.
            areas.insert({col + 1, row, end - col - 1});
        }
    }

    std::set<Area> fields;
    for (uint8_t i = 0; i < form.field_count; ++i) {
        const forms::Field_Row& row = form.fields[i];
        // A set drops repeats silently, so two fields at the same place would go unseen by the
        // comparison below if the insertion were not checked.
        EXPECT_TRUE(fields.insert({row.column, row.row, row.width}).second)
            << "field " << i + 1 << " repeated";
    }
    // The sets are compared in both directions, as an area with no field and a field off its area
    // are different faults and each needs its own list in the message.
    std::set<Area> without_field, without_area;
    for (const Area& a : areas)
        if (!fields.contains(a)) without_field.insert(a);
    for (const Area& f : fields)
        if (!areas.contains(f)) without_area.insert(f);
    EXPECT_TRUE(without_field.empty()) << "input areas with no field:" << Describe(without_field);
    EXPECT_TRUE(without_area.empty()) << "fields off any input area:" << Describe(without_area);
}

// A centred prompt of 79 or 80 characters would start in column 0.
TEST_P(Catalogue, Every_Prompt_Fits_Centred_On_The_Screen) {
    const forms::Form_Definition& form = *GetParam().form;
    for (uint8_t i = 0; i < form.field_count; ++i) {
        const std::string_view prompt = form.fields[i].prompt;
        EXPECT_FALSE(prompt.empty()) << "field " << i + 1;
        EXPECT_LE(prompt.size(), 78u) << "field " << i + 1 << ": " << prompt;
    }
}

// A label heads a spreadsheet's column and is what a screen reader says:
// short plain words, none twice in one form.
TEST_P(Catalogue, Every_Field_Has_A_Short_Plain_Label_Of_Its_Own) {
    const forms::Form_Definition& form = *GetParam().form;
    std::set<std::string_view> labels;
    for (uint8_t field = 1; field <= form.field_count; ++field) {
        const std::string_view label = forms::Field_Label(form, field);
        EXPECT_FALSE(label.empty()) << "field " << +field;
        EXPECT_LE(label.size(), 30u) << "field " << +field << ": " << label;
        // Bytes from 0x80 up fail whether char is signed or not: they are either negative or above
        // 0x7F.
        for (const char ch : label)
            EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "field " << +field << ": " << label;
        EXPECT_FALSE(label.starts_with(' ') || label.ends_with(' ')) << label;
        EXPECT_TRUE(labels.insert(label).second) << "field " << +field << " repeats " << label;
    }
    // These are the nearest numbers outside 1 to field_count, where a slip by one would read
    // outside the table.
    EXPECT_EQ(forms::Field_Label(form, 0), "");
    EXPECT_EQ(forms::Field_Label(form, static_cast<uint8_t>(form.field_count + 1)), "");
}

// The labels are spelled out because a list shifted by one field would still be short, plain and
// free of repeats, and so pass the checks above.
TEST(Field_Labels, Name_What_The_Screen_Shows_Beside_The_Field) {
    EXPECT_EQ(forms::Field_Label(forms::Coder_Definition, 1), "Handle");
    EXPECT_EQ(forms::Field_Label(forms::Coder_Definition, 5), "Voice number");
    EXPECT_EQ(forms::Field_Label(forms::Courier_Definition, 12), "User reference 2");
    EXPECT_EQ(forms::Field_Label(forms::Member_Definition, 18), "What you can do, continued");
    EXPECT_EQ(forms::Field_Label(forms::HQ_Board_Definition, 15), "Uploads a day");
    EXPECT_EQ(forms::Field_Label(forms::Distro_Definition, 4), "Real name");
}

INSTANTIATE_TEST_SUITE_P(Forms, Catalogue, ::testing::ValuesIn(All_Forms()), Case_Name());

struct Prompt_Case {
    const char* name;
    const forms::Form_Definition* form;
    uint8_t field;
    std::size_t length;
    std::string_view ending;
};

// The prompts whose wording is the program's own: their lengths and endings
// are fixed so they sit where the others do.
const Prompt_Case Own_Prompts[] = {
    {"Courier_15", &forms::Courier_Definition, 15, 52, "..."},
    {"Courier_16", &forms::Courier_Definition, 16, 42, "..."},
    {"Member_12", &forms::Member_Definition, 12, 40, "... "},
};

class Own_Prompt : public ::testing::TestWithParam<Prompt_Case> {};

TEST_P(Own_Prompt, Has_Its_Length_And_Ending) {
    const Prompt_Case& c = GetParam();
    const std::string_view prompt = c.form->fields[c.field - 1].prompt;
    EXPECT_EQ(prompt.size(), c.length) << '"' << prompt << '"';
    EXPECT_TRUE(prompt.ends_with(c.ending)) << '"' << prompt << '"';
    // A prompt ending in four points also ends in three, so the ending check alone would let it
    // pass.
    EXPECT_FALSE(prompt.ends_with(std::string(c.ending) + ".")) << "more points than the ending: " << prompt;
}

INSTANTIATE_TEST_SUITE_P(Prompts, Own_Prompt, ::testing::ValuesIn(Own_Prompts), Case_Name());

struct Byte_Case {
    const char* name;
    const forms::Form_Definition* form;
    uint8_t field;
    // A hex escape takes in every hex digit that follows it, so the character after one must not
    // be 0 to 9 or a to f; in "m\x60lord" the l ends it.
    std::string_view bytes;
};

// Prompts with characters outside ASCII are code page 437 bytes, one a
// character, never UTF-8.
const Byte_Case Byte_Prompts[] = {
    {"Courier_2_Line_Drawing", &forms::Courier_Definition, 2,
     "Place all those \xB3<-R/\xC5|> afffiliations here... current only!"},
    {"Courier_3_E_Grave", &forms::Courier_Definition, 3,
     "Where ya from es\x8A ? Are you loco... Insane in da brain..."},
    {"Member_1_Grave_Accent", &forms::Member_Definition, 1, "Enter thy handle here m\x60lord..."},
    {"Member_7_E_Grave", &forms::Member_Definition, 7,
     "How long have you been modeming vato... You think Im playin es\x8A ?!"},
};

class Prompt_Bytes : public ::testing::TestWithParam<Byte_Case> {};

TEST_P(Prompt_Bytes, Are_Code_Page_437) {
    const Byte_Case& c = GetParam();
    EXPECT_EQ(c.form->fields[c.field - 1].prompt, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Prompts, Prompt_Bytes, ::testing::ValuesIn(Byte_Prompts), Case_Name());

// Exact lengths catch a character lost, doubled or stored as two bytes; 77 is one below the
// longest prompt allowed.
TEST(Catalogue_Prompts, Member_1_Has_31_Characters_And_Member_17_Has_77) {
    EXPECT_EQ(forms::Member_Definition.fields[0].prompt.size(), 31u);
    EXPECT_EQ(forms::Member_Definition.fields[16].prompt.size(), 77u);
}

TEST(Form_Table, Each_Form_Is_One_Row_Its_Menu_Entry_Image_And_Suffix_Follow_From) {
    struct Case {
        int16_t menu_entry;
        const forms::Form_Definition* definition;  // null: the entry ends the program
    };
    // Entry 4 has no form, so entry numbers and the order of the forms part after 3: entry 5 is
    // the fourth form. Entries 0 and 9 lie just outside the rest.
    const Case cases[] = {
        {1, &forms::Coder_Definition},
        {2, &forms::Courier_Definition},
        {3, &forms::Member_Definition},
        {4, nullptr},
        {5, &forms::Distro_Definition},
        {6, &forms::HQ_Board_Definition},
        {7, nullptr},
        {8, nullptr},
        {0, nullptr},
        {9, nullptr},
    };
    for (const Case& c : cases) {
        const forms::Form_Entry* form = forms::Form_Of_Menu_Entry(c.menu_entry);
        EXPECT_EQ(form ? form->definition : nullptr, c.definition) << "entry " << c.menu_entry;
    }
    std::set<std::string_view> suffixes;
    for (std::size_t i = 0; i < forms::Form_Table.size(); ++i) {
        const forms::Form_Entry& form = forms::Form_Table[i];
        EXPECT_EQ(form.definition->image, i + 1) << form.name << ": its image, in the table's order";
        EXPECT_TRUE(suffixes.insert(form.definition->suffix).second) << form.name;
        EXPECT_EQ(forms::Form_Of_Definition(*form.definition), &form);
        // The part before the suffix is the same for each form, so the suffix alone must decide,
        // in small letters and in capitals alike.
        const std::string name = "BLUE~2" + std::string(form.definition->suffix);
        std::string upper = name;
        for (char& ch : upper)
            ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
        EXPECT_EQ(forms::Form_Of_Suffix(name), &form) << name;
        EXPECT_EQ(forms::Form_Of_Suffix(upper), &form) << upper;
    }
    EXPECT_EQ(forms::Form_Of_Suffix("notes.txt"), nullptr);
    // This name is shorter than the shortest suffix, "-hq.zor", so a lookup that compares from the
    // end must not reach back past the start of the name.
    EXPECT_EQ(forms::Form_Of_Suffix("zor"), nullptr);
}

}  // namespace
}  // namespace forms_test
