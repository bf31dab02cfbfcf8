/*
 * Checks the text console: where written characters land, which attribute they get, and where the
 * cursor stands afterwards. Console positions count from 1, so the screen runs from 1,1 to 80,25.
 * Text goes into the video memory of the current adapter, and the tests read it back from there
 * with Row_Text and Cell_Attr. Cursor and text attribute carry over from one call to the next, so
 * the fixture boots before each test.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/bios_video.h"
#include "platform/video_memory.h"
#include "support/test_host.h"

namespace {

using namespace platform;
using test_support::Cell_Attr;
using test_support::Row_Text;

// Row_Text gives a whole row of 80 characters, so the expected text is filled up with spaces to
// compare equal.
std::string Padded(std::string text) {
    text.resize(80, ' ');
    return text;
}

class Console : public ::testing::Test {
protected:
    void SetUp() override { test_support::Boot(); }
};

TEST_F(Console, Write_Puts_Text_At_The_Cursor_In_The_Text_Colour_And_Moves_It) {
    Goto_XY(1, 7);
    Text_Color(8);
    Write("iNiTiALiZi");
    Text_Color(11);
    Write("N");
    EXPECT_EQ(Row_Text(7), Padded("iNiTiALiZiN"));
    // Column 10 holds the last letter written in colour 8 and column 11 the one in colour 11, so a
    // colour change leaves earlier text alone.
    EXPECT_EQ(Cell_Attr(10, 7), 0x08);
    EXPECT_EQ(Cell_Attr(11, 7), 0x0B);
    EXPECT_EQ(Where_X(), 12);
    EXPECT_EQ(Where_Y(), 7);
    EXPECT_EQ(Cursor().col, 12) << "the console moves the BIOS cursor";
}

TEST_F(Console, Text_Color_Sets_Foreground_And_Blink_Only) {
    struct Colour_Case {
        uint8_t colour;
        uint8_t attr;
    };
    // Bits 0 to 3 and bit 7 are kept, bits 4 to 6 dropped: 1Fh gives 0Fh and FFh gives 8Fh.
    for (const Colour_Case c : {Colour_Case{12, 0x0C}, Colour_Case{0, 0x00}, Colour_Case{0x80 | 3, 0x83},
                                Colour_Case{0x1F, 0x0F}, Colour_Case{0xFF, 0x8F}}) {
        Console_Reset();
        Text_Color(c.colour);
        EXPECT_EQ(Text_Attr(), c.attr) << "colour " << int{c.colour};
    }
}

TEST_F(Console, Line_Break_Goes_To_Column_1_Of_The_Next_Row) {
    Goto_XY(30, 3);
    Write_Line("abc");
    EXPECT_EQ(Where_X(), 1);
    EXPECT_EQ(Where_Y(), 4);
    Write("\n");
    EXPECT_EQ(Where_X(), 1) << "LF alone keeps the column";
    EXPECT_EQ(Where_Y(), 5);
    Goto_XY(10, 5);
    Write("\n");
    EXPECT_EQ(Where_X(), 10);
}

TEST_F(Console, Text_Past_Column_80_Wraps_To_The_Next_Row) {
    Goto_XY(78, 2);
    // A, B and C take columns 78 to 80, D and E the first two of row 3, which leaves the cursor in
    // column 3.
    Write("ABCDE");
    EXPECT_EQ(Row_Text(2).substr(77), "ABC");
    EXPECT_EQ(Row_Text(3).substr(0, 3), "DE ");
    EXPECT_EQ(Where_X(), 3);
    EXPECT_EQ(Where_Y(), 3);
}

TEST_F(Console, Line_Feed_On_Row_25_Scrolls_The_Screen_Up_One_Row) {
    for (int row = 1; row <= 25; ++row) {
        Goto_XY(1, row);
        Write("row " + std::to_string(row));
    }
    Text_Color(14);
    // The exclamation mark overwrites the first letter of "row 25", and the line break then moves
    // that row up to 24.
    Goto_XY(1, 25);
    Write_Line("!");
    EXPECT_EQ(Row_Text(1), Padded("row 2"));
    EXPECT_EQ(Row_Text(23), Padded("row 24"));
    EXPECT_EQ(Row_Text(24), Padded("!ow 25"));
    EXPECT_EQ(Row_Text(25), Padded(""));
    EXPECT_EQ(Cell_Attr(40, 25), 0x0E) << "the new row is blank in the current attribute";
    EXPECT_EQ(Where_Y(), 25);
    EXPECT_EQ(Where_X(), 1);
}

TEST_F(Console, Writing_The_Last_Cell_Scrolls) {
    Goto_XY(80, 25);
    // The scroll comes with the character that fills the cell, not with the next one, so Z is
    // already on row 24.
    Write("Z");
    EXPECT_EQ(Row_Text(24)[79], 'Z');
    EXPECT_EQ(Where_X(), 1);
    EXPECT_EQ(Where_Y(), 25);
}

TEST_F(Console, Clr_Scr_Blanks_In_The_Current_Attribute_And_Homes) {
    Goto_XY(10, 10);
    Write("text");
    Text_Color(12);
    Clr_Scr();
    for (int row = 1; row <= 25; ++row) {
        ASSERT_EQ(Row_Text(row), Padded("")) << "row " << row;
        ASSERT_EQ(Cell_Attr(80, row), 0x0C) << "row " << row;
    }
    EXPECT_EQ(Where_X(), 1);
    EXPECT_EQ(Where_Y(), 1);
}

TEST_F(Console, Goto_XY_Ignores_Positions_Off_The_Screen) {
    Goto_XY(14, 3);
    for (const auto& [col, row] : {std::pair{0, 3}, {81, 3}, {14, 0}, {14, 26}, {-5, -5}, {1000, 1}}) {
        Goto_XY(col, row);
        EXPECT_EQ(Where_X(), 14) << col << "," << row;
        EXPECT_EQ(Where_Y(), 3) << col << "," << row;
    }
    Goto_XY(80, 25);
    EXPECT_EQ(Where_X(), 80);
    EXPECT_EQ(Where_Y(), 25);
}

TEST_F(Console, Backspace_Stops_At_Column_1) {
    Goto_XY(2, 4);
    // The first backspace goes from column 2 to 1 and the other two have no effect, so X lands in
    // column 1 of the same row.
    Write("\b\b\bX");
    EXPECT_EQ(Row_Text(4).substr(0, 2), "X ");
}

TEST(Console_Mono, Writes_Go_To_The_Monochrome_Page) {
    test_support::Boot({.adapter = Adapter::Mda});
    Write("mono");
    EXPECT_EQ(Page(Mono_Segment)[0], 'm');
    // Byte 0 of a page is the character of its first cell; a space there shows that the colour
    // page was not written.
    EXPECT_EQ(Page(Colour_Segment)[0], 0x20);
    test_support::Boot();
}

}  // namespace
