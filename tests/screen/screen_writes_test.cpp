/*
 * Checks the routines that write text, frames and blanks straight into video memory, and the
 * display detection that chooses which memory that is. The tests boot a machine, often lay down a
 * backdrop of dots, call one routine and then compare cells or the whole page, so that stray
 * writes show as well as missing ones. Columns and rows count from 1, and each cell is a character
 * byte followed by an attribute byte. Many cases pin down what happens at the edges: text past
 * column 80 or row 25, and counts that wrap round as bytes.
 */
#include "screen/screen_writes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bios_video.h"
#include "platform/io_ports.h"
#include "screen_machine.h"

namespace {

using screen_test::PrintTo;

using screen_test::Boot_Screen;
using screen_test::Config_With;
using screen_test::Differences;
using screen_test::Page;
using test_support::Cell_Attr;
using test_support::Cell_Char;

// Neighbouring characters differ, so a shifted or cut text is noticed: index 6 is 'G' and index 79
// is 'B'. The pattern repeats every 26, so a shift by exactly 26 would not show.
std::string Counting_Text(int length) {
    std::string text;
    for (int i = 0; i < length; ++i)
        text += static_cast<char>('A' + i % 26);
    return text;
}

// A run of cells that should hold characters first..first+count-1 of the text.
struct Cell_Run {
    // The column and row count from 1, while first is an index from 0 into the text.
    int col, row, count, first;
};

// The start and length of a text and the cells it must reach. An empty list of runs means that the
// page must not change at all.
struct Write_Case {
    const char* name;
    int x, y, length;
    std::vector<Cell_Run> runs;
};

class Put_Attr_Text_Cells : public testing::TestWithParam<Write_Case> {};

TEST_P(Put_Attr_Text_Cells, Writes_Exactly_The_Expected_Cells) {
    const Write_Case& c = GetParam();
    Boot_Screen();
    const std::string text = Counting_Text(c.length);
    // The page as booted, to which only the listed runs are added; comparing all of it afterwards
    // also catches writes outside them.
    platform::Text_Page expected = Page();
    for (const Cell_Run& run : c.runs) {
        for (int i = 0; i < run.count; ++i) {
            // A row takes 160 bytes. Column 75 of row 3 gives 2 * 160 + 74 * 2 = 468, and six
            // cells later 480, which is column 1 of row 4; this is why text runs on from one row
            // to the next.
            const int offset = (run.row - 1) * 160 + (run.col - 1 + i) * 2;
            expected[offset] = static_cast<uint8_t>(text[run.first + i]);
            expected[offset + 1] = 0x1E;
        }
    }
    screen::Put_Attr_Text(static_cast<uint8_t>(c.x), static_cast<uint8_t>(c.y), 0x1E, text);
    EXPECT_TRUE(Page() == expected) << "cells that differ: " << Differences(expected, Page());
}

// Two limits meet here: at most 80 characters are taken from the text, and cells before or after
// the page are dropped. Ten characters from column 75 put six on row 3 and four on row 4. From
// column 0 of row 1 the first character would fall before the page, so column 1 gets the second.
INSTANTIATE_TEST_SUITE_P(
    Wrap_And_Drop, Put_Attr_Text_Cells,
    testing::Values(Write_Case{"Hundred_Chars_Stop_At_Column_80", 1, 1, 100, {{1, 1, 80, 0}}},
                    Write_Case{
                        "Past_Column_80_Goes_On_At_Column_1", 75, 3, 10, {{75, 3, 6, 0}, {1, 4, 4, 6}}},
                    Write_Case{"Past_Row_25_Is_Dropped", 71, 25, 20, {{71, 25, 10, 0}}},
                    Write_Case{"Last_Cell_Of_The_Page", 80, 25, 5, {{80, 25, 1, 0}}},
                    Write_Case{"Row_26_Writes_Nothing", 1, 26, 10, {}},
                    Write_Case{"Far_Off_The_Page_Writes_Nothing", 200, 200, 80, {}},
                    Write_Case{"Column_0_Drops_The_Cell_Before_The_Page", 0, 1, 3, {{1, 1, 2, 1}}},
                    Write_Case{"Empty_Text_Writes_Nothing", 10, 10, 0, {}}),
    screen_test::Case_Name());

TEST(Put_Attr_Text, Leaves_The_Cursor_Where_It_Was) {
    Boot_Screen();
    const platform::Cursor_State before = platform::Cursor();
    screen::Put_Attr_Text(30, 12, 0x07, "text that does not move the cursor");
    EXPECT_EQ(platform::Cursor().col, before.col);
    EXPECT_EQ(platform::Cursor().row, before.row);
}

// The CGA adapter turns Snow_Check on. The four letters start at column 78, so the last one
// crosses to column 1 of row 3, and the snow-safe way must wrap just like the plain one.
TEST(Put_Attr_Text, Snow_Safe_Writes_Land_The_Same_And_Interrupts_Come_Back_On) {
    Boot_Screen(Config_With(platform::Adapter::Cga));
    ASSERT_TRUE(screen::Snow_Check);
    screen::Put_Attr_Text(78, 2, 0x4E, "wrap");
    EXPECT_EQ(Cell_Char(78, 2), 'w');
    EXPECT_EQ(Cell_Char(80, 2), 'a');
    EXPECT_EQ(Cell_Char(1, 3), 'p');
    EXPECT_EQ(Cell_Attr(1, 3), 0x4E);
    EXPECT_TRUE(platform::Interrupts_Enabled());
}

struct Attr_Case {
    uint8_t f, b, attr;
};

// The background is shifted up four bits and the result kept to a byte. The foreground is not
// masked, so its high bits mix with the background: 17 on 2 is 0x20 | 0x11 = 0x31.
TEST(Make_Attr, Background_High_Nibble_Foreground_Ored_In) {
    const Attr_Case cases[] = {
        {15, 1, 31}, {14, 0, 14}, {7, 8, 0x87}, {15 + 128, 0, 0x8F}, {17, 2, 0x31}, {0, 15, 0xF0},
    };
    for (const Attr_Case& c : cases) {
        EXPECT_EQ(screen::Make_Attr(c.f, c.b), c.attr) << "Make_Attr(" << int(c.f) << ", " << int(c.b) << ")";
    }
}

// 80 is the last count taken as it stands. From 81 on the result is a single character, not 80 and
// not none, and a count that wrapped below zero, such as 255, falls under this rule too.
TEST(Repeat_Char, Counts_Above_80_Give_One_Character) {
    const struct {
        uint8_t n;
        std::size_t length;
    } cases[] = {{0, 0}, {1, 1}, {79, 79}, {80, 80}, {81, 1}, {255, 1}};
    for (const auto& c : cases) {
        const std::string s = screen::Repeat_Char(c.n, '=');
        EXPECT_EQ(s.size(), c.length) << "Repeat_Char(" << int(c.n) << ")";
        // Also holds for the empty string, where nothing is found either.
        EXPECT_EQ(s.find_first_not_of('='), std::string::npos);
    }
}

struct Centred_Case {
    int x1, x2, length, start;
};

// The start is x1 plus half the free room, rounded down. Between 15 and 63 there are 49 columns;
// 20 characters leave 29, half of that is 14, and the text starts at column 29. With no room to
// spare it starts at x1.
TEST(Put_Centred, Starts_Where_The_Span_Leaves_Half_The_Room) {
    const Centred_Case cases[] = {
        {1, 5, 2, 2},                       // room 3: one blank left, two right
        {15, 63, 20, 29},                   // the title example
        {1, 4, 1, 2},      {1, 80, 80, 1},  // exactly the span
        {10, 19, 10, 10},                   // exactly the span
        {10, 14, 8, 10},                    // longer: starts at x1 and runs past x2
        {30, 40, 100, 30},                  // cut to 80, still from x1
        {20, 20, 0, 20},                    // nothing written
    };
    for (const Centred_Case& c : cases) {
        Boot_Screen();
        // Row 8 gets dots as well, because a long text runs on into it: 80 characters from column
        // 30 end at column 29 of row 8.
        screen::Put_Attr_Text(1, 7, 0x07, std::string(80, '.'));
        screen::Put_Attr_Text(1, 8, 0x07, std::string(80, '.'));
        const std::string text = Counting_Text(c.length);
        screen::Put_Centred(static_cast<uint8_t>(c.x1), static_cast<uint8_t>(c.x2), 7, 14, 1, text);
        const int written = std::min(c.length, 80);
        std::string expected = std::string(80, '.') + std::string(80, '.');
        // Replaces as many characters as it puts in, so the expected text stays at two full rows.
        expected.replace(static_cast<std::size_t>(c.start - 1), static_cast<std::size_t>(written),
                         text.substr(0, 80));
        EXPECT_EQ(test_support::Row_Text(7) + test_support::Row_Text(8), expected.substr(0, 160))
            << "between " << c.x1 << " and " << c.x2 << ", " << c.length << " characters";
        // With an empty text the start cell keeps the attribute of the dots, so there is no new
        // colour to check.
        if (written > 0) {
            EXPECT_EQ(Cell_Attr(c.start, 7), 0x1E);
        }
    }
}

TEST(Put_Text, Writes_At_Most_80_Characters_In_The_Given_Colours) {
    Boot_Screen();
    screen::Put_Text(1, 10, 15, 4, Counting_Text(81));
    EXPECT_EQ(Cell_Char(80, 10), static_cast<uint8_t>(Counting_Text(80).back()));
    EXPECT_EQ(Cell_Attr(80, 10), 0x4F);
    // The 81st character would have landed here; the cell must still be blank in its old colour.
    EXPECT_EQ(Cell_Char(1, 11), ' ');
    EXPECT_EQ(Cell_Attr(1, 11), 0x07);
}

// Rows of a region of the page as text, for frame pictures.
std::string Region(int x1, int y1, int x2, int y2) {
    std::string out;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x)
            out += static_cast<char>(Cell_Char(x, y));
        out += '\n';
    }
    return out;
}

// A backdrop that differs from blanks, frame characters and the box colours, so every cell a
// routine touches can be told from one it leaves alone. Call it after Boot_Screen, which starts a
// fresh page.
void Fill_Dots() {
    for (int y = 1; y <= 25; ++y)
        screen::Put_Attr_Text(1, static_cast<uint8_t>(y), 0x07, std::string(80, '.'));
}

// The picture has one spare column on the left but two on the right, since a box with x1 equal to
// x2 draws one cell beyond x2 and the column after that must stay untouched.
struct Box_Case {
    const char* name;
    int x1, y1, x2, y2;
    uint8_t style;
    // The region from (x1 - 1, y1 - 1) to (x2 + 2, y2 + 1) after drawing.
    std::string picture;
};

class Draw_Box_Frames : public testing::TestWithParam<Box_Case> {};

// The picture holds characters only, so the colours are checked apart: 10 on 1 gives 0x1A at the
// corner, and the cell to its left keeps 0x07.
TEST_P(Draw_Box_Frames, Draws_The_Frame_And_Leaves_The_Interior) {
    const Box_Case& c = GetParam();
    Boot_Screen();
    Fill_Dots();
    screen::Draw_Box(static_cast<uint8_t>(c.x1), static_cast<uint8_t>(c.y1), static_cast<uint8_t>(c.x2),
                     static_cast<uint8_t>(c.y2), 10, 1, c.style);
    EXPECT_EQ(Region(c.x1 - 1, c.y1 - 1, c.x2 + 2, c.y2 + 1), c.picture);
    EXPECT_EQ(Cell_Attr(c.x1, c.y1), 0x1A);
    EXPECT_EQ(Cell_Attr(c.x1 - 1, c.y1), 0x07);
}

// Styles 1 to 4 choose line characters, 0 gives blanks, and 6 and 177 are used as the frame
// character themselves. Adjacent columns or rows leave a count of 0, so the sides between the
// corners vanish. When editing pictures, note that a \x escape swallows any hex digits that follow
// it; here a dot, a blank or a backslash ends each one.
INSTANTIATE_TEST_SUITE_P(
    Styles_And_Degenerate_Boxes, Draw_Box_Frames,
    testing::Values(Box_Case{"Style_0_Blanks", 10, 5, 13, 7, 0,
                             ".......\n.    ..\n. .. ..\n.    ..\n.......\n"},
                    Box_Case{"Style_1_Single", 10, 5, 13, 7, 1,
                             ".......\n.\xDA\xC4\xC4\xBF..\n.\xB3..\xB3..\n.\xC0\xC4\xC4\xD9..\n.......\n"},
                    Box_Case{"Style_2_Double", 10, 5, 13, 7, 2,
                             ".......\n.\xC9\xCD\xCD\xBB..\n.\xBA..\xBA..\n.\xC8\xCD\xCD\xBC..\n.......\n"},
                    Box_Case{"Style_3_Double_Verticals", 10, 5, 13, 7, 3,
                             ".......\n.\xD6\xC4\xC4\xB7..\n.\xBA..\xBA..\n.\xD3\xC4\xC4\xBD..\n.......\n"},
                    Box_Case{"Style_4_Double_Horizontals", 10, 5, 13, 7, 4,
                             ".......\n.\xD5\xCD\xCD\xB8..\n.\xB3..\xB3..\n.\xD4\xCD\xCD\xBE..\n.......\n"},
                    Box_Case{"Style_177_Is_Its_Own_Character", 10, 5, 13, 7, 177,
                             ".......\n.\xB1\xB1\xB1\xB1..\n.\xB1..\xB1..\n.\xB1\xB1\xB1\xB1..\n.......\n"},
                    Box_Case{"Shadow_Style_6_Is_Just_Character_6", 10, 5, 12, 6, 6,
                             "......\n.\x06\x06\x06..\n.\x06\x06\x06..\n......\n"},
                    Box_Case{"Adjacent_Columns_No_Horizontals", 10, 5, 11, 7, 1,
                             ".....\n.\xDA\xBF..\n.\xB3\xB3..\n.\xC0\xD9..\n.....\n"},
                    Box_Case{"Adjacent_Rows_No_Verticals", 10, 5, 13, 6, 1,
                             ".......\n.\xDA\xC4\xC4\xBF..\n.\xC0\xC4\xC4\xD9..\n.......\n"},
                    // The count -1 is taken modulo 256 and so gives one horizontal; the
                    // right corners land on the left ones.
                    Box_Case{"Same_Column_One_Horizontal_At_X1_Plus_1", 10, 5, 10, 7, 1,
                             "....\n.\xBF\xC4.\n.\xB3..\n.\xD9\xC4.\n....\n"}),
    screen_test::Case_Name());

TEST(Fill_Box, Clears_The_Interior_In_The_Box_Colours) {
    Boot_Screen();
    Fill_Dots();
    // Unlike Draw_Box, this must also turn the three by two cells inside the frame from dots into
    // blanks, in colour 15 on 4, which is 0x4F.
    screen::Fill_Box(10, 5, 14, 8, 15, 4, 2);
    EXPECT_EQ(
        Region(9, 4, 15, 9),
        ".......\n.\xC9\xCD\xCD\xCD\xBB.\n.\xBA   \xBA.\n.\xBA   \xBA.\n.\xC8\xCD\xCD\xCD\xBC.\n.......\n");
    EXPECT_EQ(Cell_Attr(12, 6), 0x4F);
}

struct Clear_Case {
    const char* what;
    int x1, y1, x2, y2;
    std::string row_5;  // row 5 after the clear
    std::string row_6;
};

// The end column is held to 80, so 70 to 200 blanks 70 to 80 and does not spill into the next row.
// An end left of the start is not refused: 5 - 10 + 1 = -4 is 252 as a byte, and such a count
// gives one blank.
TEST(Clear_Area, Fills_Blanks_Within_The_Rectangle) {
    const std::string dots(80, '.');
    // Builds a row of dots with blanks from one column to the other, both counted from 1 and both
    // included.
    auto with_blanks = [&](int from, int to) {
        std::string row = dots;
        for (int x = from; x <= to; ++x)
            row[static_cast<std::size_t>(x - 1)] = ' ';
        return row;
    };
    const Clear_Case cases[] = {
        {"ordinary", 3, 5, 6, 5, with_blanks(3, 6), dots},
        {"x2 of 200 stops at column 80", 70, 5, 200, 6, with_blanks(70, 80), with_blanks(70, 80)},
        {"y1 above y2 clears nothing", 1, 6, 80, 5, dots, dots},
        {"x2 left of x1 wraps the count to one blank", 10, 5, 5, 5, with_blanks(10, 10), dots},
    };
    for (const Clear_Case& c : cases) {
        Boot_Screen();
        Fill_Dots();
        screen::Clear_Area(static_cast<uint8_t>(c.x1), static_cast<uint8_t>(c.y1), static_cast<uint8_t>(c.x2),
                           static_cast<uint8_t>(c.y2), 0, 3);
        EXPECT_EQ(test_support::Row_Text(5), c.row_5) << c.what;
        EXPECT_EQ(test_support::Row_Text(6), c.row_6) << c.what;
        // The rows above and below the area must stay whole in every case.
        EXPECT_EQ(test_support::Row_Text(4), dots) << c.what;
        EXPECT_EQ(test_support::Row_Text(7), dots) << c.what;
    }
    // The rows compared above carry no colours, so the attribute gets a check of its own: 0 on 3
    // is 0x30, on an area of a single cell.
    Boot_Screen();
    screen::Clear_Area(5, 5, 5, 5, 0, 3);
    EXPECT_EQ(Cell_Attr(5, 5), 0x30);
}

struct Display_Case {
    platform::Adapter adapter;
    bool ega_vga;
    uint16_t base;
    bool snow;
    bool colour;
};

// CGA shares the colour buffer at 0xB800 with EGA and VGA, but alone needs the snow check. MDA has
// its own buffer at 0xB000 and runs in mode 7, the others in mode 3.
TEST(Detect_Display, Chooses_Buffer_And_Flags_By_Adapter) {
    const Display_Case cases[] = {
        {platform::Adapter::Vga, true, 0xB800, false, true},
        {platform::Adapter::Ega, true, 0xB800, false, true},
        {platform::Adapter::Cga, false, 0xB800, true, true},
        {platform::Adapter::Mda, false, 0xB000, false, false},
    };
    for (const Display_Case& c : cases) {
        Boot_Screen(Config_With(c.adapter));
        const int adapter = static_cast<int>(c.adapter);
        EXPECT_EQ(screen::Is_EGA_VGA(), c.ega_vga) << "adapter " << adapter;
        EXPECT_EQ(screen::Video_Base, c.base) << "adapter " << adapter;
        EXPECT_EQ(screen::Snow_Check, c.snow) << "adapter " << adapter;
        EXPECT_EQ(screen::Colour_Display, c.colour) << "adapter " << adapter;
        EXPECT_EQ(screen::Video_Mode(), c.adapter == platform::Adapter::Mda ? 7 : 3);
    }
}

TEST(Detect_Display, Monochrome_Writes_Go_To_The_Monochrome_Page) {
    Boot_Screen(Config_With(platform::Adapter::Mda));
    // Kept from before the write, so the final comparison shows that nothing reached the colour
    // buffer.
    const platform::Text_Page colour_before = platform::Page(platform::Colour_Segment);
    screen::Put_Text(1, 1, 15, 0, "mono");
    EXPECT_EQ(platform::Page(platform::Mono_Segment)[0], 'm');
    EXPECT_TRUE(platform::Page(platform::Colour_Segment) == colour_before);
}

}  // namespace
