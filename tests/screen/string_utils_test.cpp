/*
 * Checks the text helpers that cut, strip, search and centre strings. Each test runs a table of
 * inputs and expected results through one or two functions, with no machine to boot, as the
 * results depend on the arguments alone. Lengths and positions are bytes, so the tables go up to
 * 255 characters.
 */
#include "screen/string_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A count above the length gives the whole text without padding, and blanks count like other
// characters.
TEST(First_Chars, Cuts_Or_Keeps_The_Whole_Text) {
    const struct {
        uint8_t n;
        std::string s, result;
    } cases[] = {{4, "abc", "abc"},      {0, "abc", ""}, {3, "abc", "abc"},    {2, "abc", "ab"},
                 {4, "Zy PHeR", "Zy P"}, {255, "", ""},  {5, "  x  ", "  x  "}};
    for (const auto& c : cases) {
        EXPECT_EQ(screen::First_Chars(c.n, c.s), c.result) << int(c.n) << " of \"" << c.s << "\"";
    }
}

struct Strip_Case {
    char mode;
    char ch;
    std::string s, result;
};

// Upper and lower case modes mean the same, and an unknown mode returns the text unchanged. The
// character itself is matched by case: stripping 'x' from "XxX" leaves "XX". Modes for the ends
// keep inner runs, even double blanks.
TEST(Strip_Char, Removes_From_The_Ends_Or_Everywhere_By_Mode) {
    const Strip_Case cases[] = {
        {'a', ' ', " The  Dark  Lord ", "TheDarkLord"},
        {'A', ' ', "   ", ""},
        {'a', ' ', "", ""},
        {'A', '-', "--a--b--", "ab"},
        {'L', ' ', "  in side  ", "in side  "},
        {'l', ' ', "   ", ""},
        {'R', ' ', "  in side  ", "  in side"},
        {'r', ' ', "   ", ""},
        {'B', ' ', "  in  side  ", "in  side"},
        {'b', '.', "..x..", "x"},
        {'B', ' ', "   ", ""},
        {'X', ' ', " keep me ", " keep me "},
        {' ', ' ', " keep me ", " keep me "},
        {'A', 'x', "XxX", "XX"},
    };
    for (const Strip_Case& c : cases) {
        EXPECT_EQ(screen::Strip_Char(c.mode, static_cast<uint8_t>(c.ch), c.s), c.result)
            << "mode '" << c.mode << "' char '" << c.ch << "' on \"" << c.s << "\"";
    }
}

// Positions count from 1, which leaves 0 free for "none found"; 255 is the highest a byte can hold
// and is tested with a capital in the last place.
TEST(First_Upper, Finds_The_First_Capital_A_To_Z_Only) {
    const struct {
        std::string s;
        uint8_t position;
        uint8_t character;
    } cases[] = {
        {"CODER    - Apply", 1, 'C'},
        {"     Read ZOR Application Rules      ", 6, 'R'},
        {"        View Latest ZOR News         ", 9, 'V'},
        {"no capitals here", 0, 0},
        {"", 0, 0},
        {std::string(255, 'x'), 0, 0},
        {std::string(254, 'x') + "Q", 255, 'Q'},
        {"\x80\x8E\x9A @[` z", 0, 0},  // accented capitals and the neighbours of A-Z do not count
        {"abcZ", 4, 'Z'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(screen::First_Upper_Pos(c.s), c.position) << "\"" << c.s << "\"";
        EXPECT_EQ(screen::First_Upper_Char(c.s), c.character) << "\"" << c.s << "\"";
    }
}

// The left side gets half the difference, rounded down, for filling and cutting alike. "abcd" in 7
// leaves 3: one fill left, two right. "abcdefg" in 4 loses 3: one left, two right, giving "bcde".
TEST(Centre_Align, Fills_To_Exactly_W_With_The_Odd_Fill_On_The_Right) {
    const struct {
        std::string s;
        uint8_t w;
        std::string result;
    } cases[] = {
        {"abc", 7, "..abc.."},   {"abcd", 7, ".abcd.."},
        {"abcdefgh", 4, "cdef"}, {"abcdefg", 4, "bcde"},  // one more cut on the right
        {"abc", 0, ""},          {"", 3, "..."},
        {"abc", 3, "abc"},       {"ab", 3, "ab."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(screen::Centre_Align(c.s, c.w, '.'), c.result) << "\"" << c.s << "\" in " << int(c.w);
    }
}

TEST(Centre_Align, Longest_Text_In_The_Widest_Field) {
    const std::string s(255, 'q');
    EXPECT_EQ(screen::Centre_Align(s, 255, ' '), s);
    EXPECT_EQ(screen::Centre_Align("x", 255, ' ').size(), 255u);
    // 254 fills split evenly, so 127 stand before the 'x' and its index from 0 is 127.
    EXPECT_EQ(screen::Centre_Align("x", 255, ' ')[127], 'x');
}

}  // namespace
