// File names as every message, cell and row shows them: nothing a terminal
// would act on, every byte still told.
#include "data/shown_name.h"

#include <gtest/gtest.h>

#include <string>

#include "desk/application_list.h"
#include "support/case_names.h"

namespace {

using test_support::Case_Name;
using test_support::PrintTo;

// One file name as its bytes stand on disk, with the two texts expected for it: UTF-8 for messages
// and code page 437 for the screen.
struct Name_Case {
    const char* name;
    std::string host;
    std::string shown;   // Shown_Name
    std::string screen;  // Screen_Name, code page 437
};

// In the expected texts "\\x1B" is four plain characters. A backslash in a name is doubled, so a
// name that really contains the text \x1B cannot be mistaken for an escaped control byte. In
// Utf8_Letters two letters have a place in code page 437, 9A and 8B, while the snowman has none
// and becomes a question mark.
const Name_Case Hostile_Names[] = {
    {"Title_Sequence", "T\x1B]2;PWNED\x07-cod.zor", "T\\x1B]2;PWNED\\x07-cod.zor",
     "T\\x1B]2;PWNED\\x07-cod.zor"},
    {"Clear_And_Colour", "E\x1B[2J\x1B[31mX-cod.zor", "E\\x1B[2J\\x1B[31mX-cod.zor",
     "E\\x1B[2J\\x1B[31mX-cod.zor"},
    {"Newline", "New\nline-cod.zor", "New\\x0Aline-cod.zor", "New\\x0Aline-cod.zor"},
    {"Delete", "a\x7F-cod.zor", "a\\x7F-cod.zor", "a\\x7F-cod.zor"},
    {"C1_Control_In_Utf8",
     "C\xC2\x9B"
     "31m-cod.zor",
     "C\\xC2\\x9B31m-cod.zor", "C\\xC2\\x9B31m-cod.zor"},
    {"Not_Utf8", "\xFF-mem.zor", "\\xFF-mem.zor", "\\xFF-mem.zor"},
    {"Cut_Utf8", "\xE2\x98-cod.zor", "\\xE2\\x98-cod.zor", "\\xE2\\x98-cod.zor"},
    {"Latin_1_Byte_Before_Ascii",
     "Stra\xDF"
     "e-cod.zor",
     "Stra\\xDFe-cod.zor", "Stra\\xDFe-cod.zor"},
    {"Backslash", "back\\slash-cod.zor", "back\\\\slash-cod.zor", "back\\\\slash-cod.zor"},
    {"Utf8_Letters", "\xC3\x9Cn\xC3\xAF\xE2\x98\x83-cod.zor", "\xC3\x9Cn\xC3\xAF\xE2\x98\x83-cod.zor",
     "\x9An\x8B?-cod.zor"},
    {"Plain", "Blue~2-cod.zor", "Blue~2-cod.zor", "Blue~2-cod.zor"},
    {"Leading_Dash_And_Dot", "-rf/.x-mem.zor", "-rf/.x-mem.zor", "-rf/.x-mem.zor"},
};

class Hostile_Name : public ::testing::TestWithParam<Name_Case> {};

TEST_P(Hostile_Name, Shows_Every_Control_And_Stray_Byte_Escaped_And_The_Rest_As_It_Is) {
    const Name_Case& c = GetParam();
    const std::string shown = data::Shown_Name(c.host);
    EXPECT_EQ(shown, c.shown);
    // Holds even for names that are not UTF-8 themselves: a stray FF is turned into four ASCII
    // characters.
    EXPECT_TRUE(data::Is_Utf8(shown));
    for (const char ch : shown) {
        // char may be signed, and then bytes from 80 up would be negative and pass for control
        // bytes.
        const auto byte = static_cast<unsigned char>(ch);
        EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "a control byte left in " << shown;
    }
    // Code page 437 draws symbols for the codes below 20, so on the screen a control byte could
    // hide as a picture instead of being told.
    const std::string screen = desk::Screen_Name(c.host);
    EXPECT_EQ(screen, c.screen);
    for (const char ch : screen)
        EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << "a screen symbol for a control byte";
}

INSTANTIATE_TEST_SUITE_P(Names, Hostile_Name, ::testing::ValuesIn(Hostile_Names), Case_Name());

// FF occurs nowhere in UTF-8. E2 opens a character of three bytes, so with 98 alone it is cut
// short. ED A0 80 has the right pattern of bytes but would stand for U+D800, which UTF-8 excludes.
TEST(Utf8, Only_Whole_Characters_Are_Utf8) {
    EXPECT_TRUE(data::Is_Utf8(""));
    EXPECT_TRUE(
        data::Is_Utf8("Stra\xC3\x9F"
                      "e"));
    EXPECT_FALSE(data::Is_Utf8("\xFF"));
    EXPECT_FALSE(data::Is_Utf8("\xE2\x98"));
    EXPECT_FALSE(data::Is_Utf8("\xED\xA0\x80"));  // a surrogate
}

}  // namespace
