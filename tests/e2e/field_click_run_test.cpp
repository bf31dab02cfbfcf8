// A host pointer's click on the screen, as every front end with a pointer
// hands it to the tracker (headless: Click:Left@COL,ROW): on a form's field
// it makes that field the one being edited and changes nothing else; on a
// menu entry it chooses the entry.
#include <gtest/gtest.h>

#include <string>

#include "e2e/appgen_run.h"
#include "e2e/scripted_run.h"
#include "forms/form_catalogue.h"

namespace e2e_runs {
namespace {

using e2e_runs::PrintTo;

struct Click_Case {
    const char* name;
    const char* open;  // the keys that choose the form on a fresh menu
    const forms::Form_Definition* form;
};

const Click_Case Click_Cases[] = {
    {"Coder", "\"c\"", &forms::Coder_Definition},
    {"Courier", "Down \"c\"", &forms::Courier_Definition},
    {"Member", "\"m\"", &forms::Member_Definition},
    {"Distribution_Site", "\"d\"", &forms::Distro_Definition},
    {"Headquarters_Board", "\"h\"", &forms::HQ_Board_Definition},
};

const forms::Field_Row& Field(const forms::Form_Definition& form, int n) {
    return form.fields[n - 1];
}

// A click on field `n`: on its first cell, its middle or its last.
std::string Click_On(const forms::Form_Definition& form, int n, int part = 1) {
    const forms::Field_Row& field = Field(form, n);
    const int col = field.column + (part == 0 ? 0 : part == 1 ? field.width / 2 : field.width - 1);
    return " Click:Left@" + std::to_string(col) + "," + std::to_string(field.row);
}

// The cursor of `snap` stands in field `n` (or just after it, full).
bool In_Field(const Json& snap, const forms::Form_Definition& form, int n) {
    const forms::Field_Row& field = Field(form, n);
    const int col = snap["cursor"]["col"], row = snap["cursor"]["row"];
    return row == field.row && col >= field.column && col <= field.column + field.width;
}

class Field_Click : public ::testing::TestWithParam<Click_Case> {};

// From every field to every other, by a click on the middle of each; then a
// click on each field's first and last cell. The handle typed first is the
// only answer saved: the way there changed no field.
TEST_P(Field_Click, A_Click_On_A_Field_Makes_It_Current_From_Every_Other_Field) {
    const Click_Case& c = GetParam();
    const forms::Form_Definition& form = *c.form;
    const int count = form.field_count;
    std::string keys = std::string(c.open) + " \"Blue\"";
    for (int from = 1; from <= count; ++from) {
        for (int to = 1; to <= count; ++to) {
            if (to != from) keys += Click_On(form, from) + Click_On(form, to) + " Snap";
        }
    }
    for (int n = 1; n <= count; ++n)
        keys +=
            Click_On(form, n % count + 1) + Click_On(form, n, 0) + " Snap" + Click_On(form, n, 2) + " Snap";
    keys += " F10 Alt-X";
    const e2e::Run run = e2e::Run_Script(keys);
    ASSERT_EQ(run.status, 0) << run.err;

    int snap = 1;
    for (int from = 1; from <= count; ++from) {
        for (int to = 1; to <= count; ++to) {
            if (to == from) continue;
            EXPECT_TRUE(In_Field(run.Snap(snap), form, to))
                << "from field " << from << " to field " << to << ": cursor at " << run.Snap(snap)["cursor"];
            ++snap;
        }
    }
    for (int n = 1; n <= count; ++n) {
        for (const char* part : {"first", "last"}) {
            EXPECT_TRUE(In_Field(run.Snap(snap), form, n)) << "the " << part << " cell of field " << n;
            ++snap;
        }
    }
    const std::string name = std::string("Blue") + std::string(form.suffix);
    EXPECT_EQ(run.File(name), Lines({"Blue"}, count));
    EXPECT_TRUE(run.Events("sound").empty()) << "no key was refused on the way";
}

INSTANTIATE_TEST_SUITE_P(Forms, Field_Click, ::testing::ValuesIn(Click_Cases), Case_Name());

// What a click on the member form does besides: nothing beside the fields
// (a label, the art, the status row), nothing on the field being edited;
// the right button is Esc there as ever.
struct Beside_Case {
    const char* name;
    const char* click;
    int field;  // the field being edited afterwards, 0 for the menu again
};

const Beside_Case Beside_Cases[] = {
    {"On_A_Label_Nothing", "Click:Left@3,9", 2},
    {"On_The_Art_Nothing", "Click:Left@25,2", 2},
    {"On_The_Status_Row_Nothing", "Click:Left@5,25", 2},
    {"On_The_Current_Field_Nothing", "Click:Left@20,9", 2},
    {"Right_Button_Leaves_The_Form", "Click:Right@20,12", 0},
};

class Click_Beside : public ::testing::TestWithParam<Beside_Case> {};

TEST_P(Click_Beside, Does_Only_What_It_Says) {
    const Beside_Case& c = GetParam();
    const e2e::Run run = e2e::Run_Script(std::string("\"m\" \"Blue\" Tab \"x\" ") + c.click + " Snap");
    ASSERT_EQ(run.status, 124) << run.err;
    if (c.field == 0) {
        EXPECT_EQ(Bar_Entry(run.Snap(1)), 3) << "the menu, its bar on the member form";
    } else {
        EXPECT_TRUE(In_Field(run.Snap(1), forms::Member_Definition, c.field)) << run.Snap(1)["cursor"];
        EXPECT_EQ(e2e::Row(run.Snap(1), 9).substr(0, 17), "Affiliations [x\xC2\xB7");
    }
    EXPECT_TRUE(run.Events("sound").empty());
}

INSTANTIATE_TEST_SUITE_P(Member, Click_Beside, ::testing::ValuesIn(Beside_Cases), Case_Name());

// On the main menu a click chooses the entry under it, from wherever the
// bar is: entry 3, the member form, on row 18 of the page.
TEST(Menu_Click, A_Click_On_An_Entry_Chooses_It) {
    const e2e::Run run = e2e::Run_Script("End Up Snap Click:Left@30,18 Snap");
    ASSERT_EQ(run.status, 124) << run.err;
    EXPECT_TRUE(In_Field(run.Snap(2), forms::Member_Definition, 1)) << run.Snap(2)["cursor"];
}

TEST(Menu_Click, A_Click_Off_The_Entries_Does_Nothing) {
    const e2e::Run run = e2e::Run_Script("Down Click:Left@30,5 Click:Left@5,18 Click:Left@30,24 Snap");
    ASSERT_EQ(run.status, 124) << run.err;
    EXPECT_EQ(Bar_Entry(run.Snap(1)), 2) << "the bar moved, or an entry was chosen";
}

}  // namespace
}  // namespace e2e_runs
