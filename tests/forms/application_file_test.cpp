// Which form a file belongs to by its name, and the answers read back being
// exactly what the form saves.
#include "forms/application_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/form_catalogue.h"
#include "support/case_names.h"

namespace {

using test_support::Case_Name;
using test_support::PrintTo;

struct Name_Case {
    const char* name;
    const char* file;
    const forms::Form_Definition* form;  // null: no application
};

// The suffix is matched at the very end of the name and whatever its case. So "-cod.zor" alone is
// a Coder file with an empty handle, while "Blue-cod.zor.bak" and the temporary name of a save,
// which both contain "-cod.zor", belong to no form.
const Name_Case Name_Cases[] = {
    {"Coder", "Blue-cod.zor", &forms::Coder_Definition},
    {"Courier", "Blue-cou.zor", &forms::Courier_Definition},
    {"Member", "Blue-mem.zor", &forms::Member_Definition},
    {"Distribution_Site", "Blue-dis.zor", &forms::Distro_Definition},
    {"Headquarters_Board", "BlueF-hq.zor", &forms::HQ_Board_Definition},
    {"Capitals_As_Dos_Writes_Them", "BLUE-HQ.ZOR", &forms::HQ_Board_Definition},
    {"Mixed_Case", "blue-Cod.Zor", &forms::Coder_Definition},
    {"Clash_Numbered_By_A_Board", "Blue~12-mem.zor", &forms::Member_Definition},
    {"Empty_Handle", "-cod.zor", &forms::Coder_Definition},
    {"Suffix_Inside_A_Longer_Name", "Blue-cod.zor.bak", nullptr},
    {"No_Dash", "Bluecod.zor", nullptr},
    {"Temporary_File_Of_A_Save", ".Blue-cod.zor.tmp-a1B2c3", nullptr},
    {"Other_Extension", "Blue-cod.txt", nullptr},
    {"Empty", "", nullptr},
};

class Form_Of_File : public ::testing::TestWithParam<Name_Case> {};

TEST_P(Form_Of_File, Is_Known_By_The_Trailing_Suffix_Whatever_Its_Case) {
    // Pointers are compared, so the result must be the catalogue's own definition and not an equal
    // copy.
    EXPECT_EQ(forms::Form_Of_File(GetParam().file), GetParam().form);
}

INSTANTIATE_TEST_SUITE_P(Names, Form_Of_File, ::testing::ValuesIn(Name_Cases), Case_Name());

TEST(Read_Answers, Gives_Each_Line_As_Its_Field_Answer_Up_To_The_Field_Width) {
    const forms::Form_Definition& form = forms::Distro_Definition;
    std::string bytes;
    std::vector<std::string> want;
    for (int i = 0; i < form.field_count; ++i) {
        // Each answer fills its field's whole width with one character. Even i uses 0xFA, the byte
        // an empty place is drawn with, which must come back as data. Odd i gives a letter of its
        // own, 1 a 'b' and 3 a 'd', so such a line in the wrong place shows.
        want.emplace_back(form.fields[i].width, static_cast<char>(i % 2 == 0 ? '\xFA' : 'a' + i));
        bytes += want.back() + "\r\n";
    }
    std::vector<std::string> answers;
    EXPECT_EQ(forms::Read_Answers(form, bytes, answers), "");
    EXPECT_EQ(answers, want);
}

TEST(Read_Answers, A_Fault_Leaves_No_Answers) {
    // The old entry is there so that the last check proves a clearing: a vector that started empty
    // would pass even if the call left it alone.
    std::vector<std::string> answers = {"old"};
    EXPECT_EQ(forms::Read_Answers(forms::Member_Definition, "a\r\n", answers),
              "1 line, where the member form has 18");
    EXPECT_TRUE(answers.empty());
}

TEST(Known_Suffixes, Lists_The_Five_For_A_Message) {
    EXPECT_EQ(forms::Known_Suffixes(), "-cod.zor, -cou.zor, -mem.zor, -dis.zor or -hq.zor");
}

}  // namespace
