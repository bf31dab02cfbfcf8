/*
 * Compares the ready-made 80 by 25 text screens with what is expected at fixed columns and rows.
 * The form images are searched for their bracketed input areas, and the result must match a
 * hand-written catalogue in both directions, with nothing missing and nothing extra. Labels, logo
 * rows, headings and blank rows are then checked for text and colour, and the menu, fatal and exit
 * screens for their frames and the spaces they leave free. The helpers count columns and rows from
 * 1, while form images are indexed from 0 and reported from 1.
 */
#include "data/images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/cp437.h"

namespace {

using data::Screen_Image;

// A cell is two bytes, the character and then its attribute, row after row. Cell (1,1) is at
// offset 0 and cell (80,25) at (24 * 80 + 79) * 2 = 3998.
uint8_t Char_At(const Screen_Image& image, int col, int row) {
    return image[((row - 1) * 80 + col - 1) * 2];
}
uint8_t Attr_At(const Screen_Image& image, int col, int row) {
    // The low four bits are the foreground colour, the bits above them the background.
    return image[((row - 1) * 80 + col - 1) * 2 + 1];
}

// The result is raw code page 437 bytes. Nothing stops at column 80: a longer length runs on into
// the next row.
std::string Text_At(const Screen_Image& image, int col, int row, int length) {
    std::string s;
    for (int k = 0; k < length; ++k)
        s += static_cast<char>(Char_At(image, col + k, row));
    return s;
}

std::string Row_Utf8(const Screen_Image& image, int row) {
    return data::Cp437_To_Utf8(Text_At(image, 1, row, 80));
}

// Cells of the rectangle that are not blanks (space or character 255).
std::string Marks_In(const Screen_Image& image, int left, int top, int right, int bottom) {
    // Positions are returned instead of a flag so that a failure names the offending cells; an
    // empty string means the rectangle is blank. Character 0 counts as blank too.
    std::string marks;
    for (int row = top; row <= bottom; ++row) {
        for (int col = left; col <= right; ++col) {
            const uint8_t c = Char_At(image, col, row);
            if (c != ' ' && c != 0xFF && c != 0) {
                marks += " (" + std::to_string(col) + "," + std::to_string(row) + ")";
            }
        }
    }
    return marks;
}

// ---- form images -----------------------------------------------------------

struct Area {
    int col;  // the first dot
    int row;
    // Counts the dots alone: the brackets stand at col - 1 and col + width.
    int width;
};

struct Form_Layout {
    const char* name;
    int image;
    std::vector<Area> areas;
};

// The five fields in rows 8 to 12, the same rows in which Labels() puts their captions.
std::vector<Area> Column_Of_Five(int col, int width) {
    std::vector<Area> areas;
    for (int row = 8; row <= 12; ++row)
        areas.push_back({col, row, width});
    return areas;
}

// The order of the parts does not matter, because Describe sorts before anything is compared.
std::vector<Area> Join(std::vector<std::vector<Area>> parts) {
    std::vector<Area> all;
    for (auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The dots take columns 4-26, 30-52 and 56-78, which leaves room for the brackets of neighbours at
// 27 and 29, and at 53 and 55.
std::vector<Area> Three_Across(int row) {
    return {{4, row, 23}, {30, row, 23}, {56, row, 23}};
}

const std::vector<Form_Layout>& Layouts() {
    static const std::vector<Form_Layout> layouts = {
        {"coder", 0,
         Join({Column_Of_Five(15, 21), Column_Of_Five(58, 21), {{4, 16, 75}, {4, 19, 75}, {4, 22, 75}}})},
        {"courier", 1,
         Join({Column_Of_Five(15, 21), Column_Of_Five(64, 15), Three_Across(16), Three_Across(19),
               Three_Across(22)})},
        {"member", 2,
         Join({Column_Of_Five(15, 21),
               Column_Of_Five(64, 15),
               Three_Across(15),
               Three_Across(18),
               {{4, 21, 75}, {4, 22, 75}}})},
        {"distribution site", 3,
         Join({Column_Of_Five(36, 21),
               {{18, 16, 62},
                {18, 17, 62},
                {18, 18, 62},
                {18, 19, 62},
                {18, 20, 12},
                {45, 20, 9},
                {71, 20, 9},
                {18, 21, 12},
                {45, 21, 9},
                {71, 21, 9}}})},
        {"headquarters board", 4, {}},
    };
    return layouts;
}

// Image 4 looks the same as image 3 and borrows its areas; its own entry in the layouts is empty.
const std::vector<Area>& Areas_Of(int image) {
    return Layouts()[image == 4 ? 3 : image].areas;
}

// Every "[" in dark grey followed by light cyan dots and a dark grey "]".
std::vector<Area> Areas_Found(const Screen_Image& image) {
    std::vector<Area> found;
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            if (Char_At(image, col, row) != '[' || Attr_At(image, col, row) != 0x08) continue;
            int end = col + 1;
            // Stops at the first cell that is not a light cyan dot, or at 81 when the dots reach
            // the edge of the row.
            while (end <= 80 && Char_At(image, end, row) == 250 && Attr_At(image, end, row) == 0x0B)
                ++end;
            // The column is tested first, so that no cell past the row is read. An empty pair "[]"
            // is not an area, as it holds no dot.
            if (end <= 80 && end > col + 1 && Char_At(image, end, row) == ']' &&
                Attr_At(image, end, row) == 0x08) {
                // With "[" in column 3 and "]" in column 27, the area starts at column 4 and is 27
                // - 3 - 1 = 23 wide.
                found.push_back({col + 1, row, end - col - 1});
            }
        }
    }
    return found;
}

// In reading order, so the comparison does not depend on field numbering.
std::string Describe(std::vector<Area> areas) {
    std::sort(areas.begin(), areas.end(),
              [](const Area& a, const Area& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
    std::string s;
    for (const Area& a : areas) {
        s +=
            " (" + std::to_string(a.col) + "," + std::to_string(a.row) + " w" + std::to_string(a.width) + ")";
    }
    return s;
}

class Form_Image : public testing::TestWithParam<int> {
protected:
    const Screen_Image& image() const { return data::Form_Images[GetParam()]; }
};

// Comparing the descriptions as text makes a failure print both lists, so a shifted or missing
// field can be read off directly.
TEST_P(Form_Image, Input_Areas_Are_Exactly_The_Catalogued_Fields) {
    EXPECT_EQ(Describe(Areas_Found(image())), Describe(Areas_Of(GetParam())))
        << "form image " << GetParam() + 1;
}

TEST_P(Form_Image, Stray_Dots_And_Brackets_Lie_Only_In_Areas) {
    // A dot or bracket in the area colours outside an area would look like
    // an input position that no field covers.
    const auto areas = Areas_Found(image());
    // Rows 1 to 6 are left out because the logo may use dark grey and light cyan as well.
    for (int row = 7; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            const uint8_t attr = Attr_At(image(), col, row);
            const uint8_t c = Char_At(image(), col, row);
            const bool looks_like_area =
                (c == 250 && attr == 0x0B) || ((c == '[' || c == ']') && attr == 0x08);
            if (!looks_like_area) continue;
            bool inside = false;
            // The span runs from bracket to bracket, one cell more on each side than the dots.
            for (const Area& a : areas)
                inside |= a.row == row && col >= a.col - 1 && col <= a.col + a.width;
            EXPECT_TRUE(inside) << "form image " << GetParam() + 1 << " at (" << col << "," << row << ")";
        }
    }
}

// Stricter than Marks_In: only a true space passes, not character 255, and the attribute must be
// right although nothing is visible.
TEST_P(Form_Image, Rows_7_And_23_To_25_Are_White_On_Black_Blanks) {
    for (int row : {7, 23, 24, 25}) {
        for (int col = 1; col <= 80; ++col) {
            ASSERT_EQ(Char_At(image(), col, row), ' ') << "(" << col << "," << row << ")";
            ASSERT_EQ(Attr_At(image(), col, row), 0x0F) << "(" << col << "," << row << ")";
        }
    }
}

TEST_P(Form_Image, Logo_Rows_Are_Shared_And_In_The_Logo_Colours) {
    const Screen_Image& first = data::Form_Images[0];
    for (int row = 1; row <= 6; ++row) {
        EXPECT_EQ(Row_Utf8(image(), row), Row_Utf8(first, row)) << "row " << row;
        for (int col = 1; col <= 80; ++col) {
            EXPECT_EQ(Attr_At(image(), col, row), Attr_At(first, col, row))
                << "(" << col << "," << row << ")";
            const uint8_t attr = Attr_At(image(), col, row);
            // The colours of a space are compared with the first image above, but need not be logo
            // colours.
            if (Char_At(image(), col, row) == ' ') continue;
            const int fg = attr & 15;
            EXPECT_EQ(attr >> 4, 0) << "(" << col << "," << row << ") not on black";
            // Light grey is accepted in row 6 alone, the row with the spaced name.
            EXPECT_TRUE(fg == 3 || fg == 8 || fg == 11 || fg == 15 || (row == 6 && fg == 7))
                << "(" << col << "," << row << ") colour " << fg;
        }
    }
}

// The range excludes its end, so the parameters are 0 to 4 and the names Image_1 to Image_5.
INSTANTIATE_TEST_SUITE_P(All, Form_Image, testing::Range(0, 5), [](const testing::TestParamInfo<int>& p) {
    return "Image_" + std::to_string(p.param + 1);
});

TEST(Form_Images, Logo_Rows_Hold_The_Two_Words_And_The_Spaced_Name) {
    const Screen_Image& image = data::Form_Images[0];
    // Columns 11 to 67: the first word fills 11-21 and the second the last nine cells, 59-67.
    const std::string row_5 = Text_At(image, 11, 5, 57);
    EXPECT_EQ(row_5.substr(0, 11), "APPLiCATiON") << Row_Utf8(image, 5);
    EXPECT_EQ(row_5.substr(57 - 9), "GENERATOR") << Row_Utf8(image, 5);
    // The literal is split wherever E, a or C follows \xFA, since each would be taken as a further
    // hex digit.
    const std::string name =
        "\xFA\xFAT\xFAH\xFA"
        "E\xFA\xFAV\xFAo\xFAR\xFAL\xFA"
        "a\xFAX\xFA\xFAK\xFAo\xFAN\xFA"
        "C\xFAL\xFA"
        "a\xFAV\xFA"
        "E\xFA\xFA";
    EXPECT_NE(Text_At(image, 17, 6, 45).find(name), std::string::npos) << Row_Utf8(image, 6);
    EXPECT_EQ(Marks_In(image, 1, 6, 16, 6) + Marks_In(image, 62, 6, 80, 6), "") << Row_Utf8(image, 6);
    for (int row : {3, 4}) {
        EXPECT_EQ(Char_At(image, 1, row), ':') << Row_Utf8(image, row);
        EXPECT_EQ(Char_At(image, 80, row), ':') << Row_Utf8(image, row);
    }
}

TEST(Form_Images, Images_4_And_5_Are_Identical) {
    // A plain truth check keeps a failure from printing the whole of both screens. Areas_Of relies
    // on this equality.
    EXPECT_TRUE(data::Form_Images[3] == data::Form_Images[4]);
}

struct Label {
    int image;
    int col;  // first character; for right-aligned labels computed from the end
    int row;
    std::string text;
};

Label Ending_At(int image, int end_col, int row, std::string text) {
    // The end column is included: "Tape Backup" has 11 characters, so ending at column 15 it
    // starts at 15 - 11 + 1 = 5. The size is read before the text is moved away.
    const int col = end_col - static_cast<int>(text.size()) + 1;
    return {image, col, row, std::move(text)};
}

std::vector<Label> Labels() {
    std::vector<Label> labels;
    const char* left[] = {"Handle", "Affiliations", "City, ST.", "Real Name", "Voice Number"};
    const char* coder_right[] = {"Years Coding", "Exp. Programming", "Years Using PPL", "Hours/Day Coding",
                                 "Basiclly I Code"};
    const char* courier_right[] = {"# of Modems/Speeds", "Age/Years Modeming", "Avg Time/Week Modeming",
                                   "Call Out Every X days", "Avg Megs/Week Moved"};
    // Row 8 + i holds the i-th caption on each form. The general captions start at column 1 on
    // images 0 to 2 and at column 22 on the two board images.
    for (int i = 0; i < 5; ++i) {
        for (int image : {0, 1, 2})
            labels.push_back({image, 1, 8 + i, left[i]});
        for (int image : {3, 4})
            labels.push_back({image, 22, 8 + i, left[i]});
        labels.push_back(Ending_At(0, 55, 8 + i, coder_right[i]));
        for (int image : {1, 2})
            labels.push_back({image, 40, 8 + i, courier_right[i]});
    }
    labels.push_back({0, 1, 15, "List Your 3 Best Programming Languages :"});
    labels.push_back({0, 1, 18, "Last Time You Coded a PPE :"});
    labels.push_back({0, 1, 21, "Have You Ever Released a PPE :"});
    labels.push_back({1, 1, 15, "List 3 Well Known User Refs :"});
    labels.push_back({1, 1, 18, "List the 3 Best Boards You're On :"});
    labels.push_back({1, 1, 21, "List Your 3 Newest Warez\xFF:"});
    labels.push_back({2, 1, 14, "List 3 Well Known User Refs :"});
    labels.push_back({2, 1, 17, "List the 3 Best Boards You're On :"});
    labels.push_back({2, 1, 20, "What Can You Do For ZOR\xFF?"});
    for (int image : {3, 4}) {
        const char* board[] = {"Name/Nodes/NUP", "Affiliations", "Node Number[s]", "Software/Yrs Up"};
        for (int i = 0; i < 4; ++i)
            labels.push_back(Ending_At(image, 15, 16 + i, board[i]));
        labels.push_back(Ending_At(image, 15, 20, "HD\xFFSpace"));
        labels.push_back({image, 32, 20, "Total Users"});
        labels.push_back({image, 56, 20, "Avg Calls/Day"});
        labels.push_back(Ending_At(image, 15, 21, "Tape Backup"));
        labels.push_back({image, 32, 21, "Local Users"});
        labels.push_back({image, 57, 21, "Avg Ul's/Day"});
    }
    return labels;
}

TEST(Form_Images, Labels_Stand_At_Their_Columns_In_Grey_With_White_Capitals) {
    for (const Label& label : Labels()) {
        const Screen_Image& image = data::Form_Images[label.image];
        const int length = static_cast<int>(label.text.size());
        EXPECT_EQ(Text_At(image, label.col, label.row, length), label.text)
            << "form image " << label.image + 1 << " row " << label.row << ": " << Row_Utf8(image, label.row);
        // A label in column 1 has no cell before it; asking for column 0 would read from the row
        // above.
        const std::string before =
            label.col > 1 ? Marks_In(image, label.col - 1, label.row, label.col - 1, label.row) : "";
        // A blank is required on both sides, so that a label that is only part of a longer text is
        // caught.
        EXPECT_EQ(before + Marks_In(image, label.col + length, label.row, label.col + length, label.row), "")
            << "label \"" << label.text << "\" runs on, form image " << label.image + 1;
        for (int k = 0; k < length; ++k) {
            const char c = label.text[k];
            if (c == ' ' || c == '\xFF') continue;
            // Only capitals and colons are white. In "# of Modems/Speeds" the M and the S are,
            // while the "#", the slash and the small letters are grey.
            const uint8_t expected = (c >= 'A' && c <= 'Z') || c == ':' ? 0x0F : 0x07;
            EXPECT_EQ(Attr_At(image, label.col + k, label.row), expected)
                << "\"" << label.text << "\" character " << k + 1 << " in form image " << label.image + 1;
        }
    }
}

TEST(Form_Images, Board_Heading_Has_Cyan_Dots_Between_Its_Letters) {
    const Screen_Image& image = data::Form_Images[3];
    const std::string heading =
        "\xFA\xFA"
        "B\xFAO\xFA"
        "A\xFAR\xFA"
        "D\xFA\xFAI\xFAN\xFA"
        "F\xFAO\xFAR\xFAM\xFA"
        "A\xFAT\xFAI\xFAO\xFAN\xFA\xFA";
    // Guards the literal itself: the loop below indexes it up to 35, and the text is compared over
    // columns 22 to 57.
    ASSERT_EQ(heading.size(), 36u);
    EXPECT_EQ(Text_At(image, 22, 14, 36), heading) << Row_Utf8(image, 14);
    EXPECT_EQ(Marks_In(image, 1, 14, 21, 14) + Marks_In(image, 58, 14, 80, 14), "");
    for (int k = 0; k < 36; ++k) {
        const uint8_t attr = Attr_At(image, 22 + k, 14);
        if (heading[k] == '\xFA') {
            EXPECT_EQ(attr, 0x03) << "dot at column " << 22 + k;
        } else {
            EXPECT_TRUE(attr == 0x07 || attr == 0x08 || attr == 0x0F) << "letter at column " << 22 + k;
        }
    }
}

TEST(Form_Images, Blank_Rows_Between_The_Groups) {
    // Image 4 is not listed, because the test for identical images already ties it to image 3. The
    // member form has its captions one row higher, hence its different rows.
    const struct {
        int image;
        std::vector<int> rows;
    } blanks[] = {{0, {13, 14, 17, 20}}, {1, {13, 14, 17, 20}}, {2, {13, 16, 19}}, {3, {13, 15, 22}}};
    for (const auto& b : blanks) {
        for (int row : b.rows) {
            EXPECT_EQ(Marks_In(data::Form_Images[b.image], 1, row, 80, row), "")
                << "form image " << b.image + 1 << " row " << row;
        }
    }
}

// ---- shell images ----------------------------------------------------------

TEST(Menu_Screen, Menu_Area_And_Lower_Rows_Are_Blank) {
    // The menu area lies between the hanging columns at 18 and 64, which are checked in the next
    // test.
    EXPECT_EQ(Marks_In(data::Menu_Screen, 22, 16, 60, 23), "");
    EXPECT_EQ(Marks_In(data::Menu_Screen, 1, 21, 80, 25), "");
}

TEST(Menu_Screen, Borders_Title_And_Hanging_Columns_Are_Drawn) {
    const Screen_Image& image = data::Menu_Screen;
    for (int row = 2; row <= 16; ++row) {
        EXPECT_NE(Char_At(image, 1, row), ' ') << "left border, row " << row;
        EXPECT_NE(Char_At(image, 80, row), ' ') << "right border, row " << row;
    }
    EXPECT_NE(Char_At(image, 1, 18), ' ') << "left border's trailing shade";
    const std::string title = Text_At(image, 1, 1, 80);
    EXPECT_NE(title.find("THE VoRLaX KoNCLaVE APPLiCATiON GENERATOR"), std::string::npos)
        << Row_Utf8(image, 1);
    for (int row = 15; row <= 20; ++row) {
        EXPECT_NE(Char_At(image, 18, row), ' ') << "left hanging column, row " << row;
        EXPECT_NE(Char_At(image, 64, row), ' ') << "right hanging column, row " << row;
    }
    // Each position takes eight characters, so a length of 32 means that all four cells are
    // marked, whatever characters they hold.
    EXPECT_EQ(Marks_In(image, 71, 14, 74, 14).size(), std::string(" (71,14) (72,14) (73,14) (74,14)").size())
        << "signature";
}

TEST(Fatal_Screen, Header_And_The_Space_For_The_Messages) {
    const Screen_Image& image = data::Fatal_Screen;
    // The words are separated by character 255, not by spaces, and a space in its place would
    // fail.
    EXPECT_EQ(Text_At(image, 14, 2, 18),
              "FATAL\xFFSYSTEM\xFF"
              "ERROR")
        << Row_Utf8(image, 2);
    EXPECT_EQ(Char_At(image, 14, 4), 254);
    EXPECT_EQ(Attr_At(image, 14, 4), 0x0C);
    // Row 4 is checked from column 15 because the bullet at column 14 belongs to the image; row 3
    // must be free from column 14 on.
    EXPECT_EQ(Marks_In(image, 14, 3, 80, 3) + Marks_In(image, 15, 4, 80, 4), "");
    EXPECT_EQ(Char_At(image, 1, 1), 0xDA);
    EXPECT_EQ(Char_At(image, 1, 5), 0xC0);
    for (int row = 2; row <= 4; ++row)
        EXPECT_EQ(Char_At(image, 1, row), 0xB3) << "row " << row;
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ(Attr_At(image, 1, row), 0x04) << "frame in red, row " << row;
    // Whatever lies right of the frame's top and bottom lines, after the heading or below row 5
    // must be blank.
    EXPECT_EQ(Marks_In(image, 25, 1, 80, 1) + Marks_In(image, 32, 2, 80, 2) + Marks_In(image, 25, 5, 80, 5) +
                  Marks_In(image, 1, 6, 80, 25),
              "");
}

TEST(Exit_Screen, Panel_Stays_In_Its_Rectangle) {
    const Screen_Image& image = data::Exit_Screen;
    EXPECT_EQ(Marks_In(image, 1, 14, 80, 25), "");
    // Together with the line above, this confines the panel to columns 10-71 and rows 1-13.
    EXPECT_EQ(Marks_In(image, 1, 1, 9, 13) + Marks_In(image, 72, 1, 80, 13), "");
}

TEST(Exit_Screen, Credits_Rules_And_Upload_Line) {
    const Screen_Image& image = data::Exit_Screen;
    for (const auto& [row, label] : {std::pair{6, "CODED BY:"}, {7, "ALL ANSi BY:"}, {8, "LAYOUT BY:"}}) {
        EXPECT_NE(Text_At(image, 10, row, 62).find(label), std::string::npos) << Row_Utf8(image, row);
    }
    EXPECT_EQ(Text_At(image, 16, 3, 53), std::string(53, '_'));
    EXPECT_EQ(Text_At(image, 11, 9, 55), std::string(55, '_'));
    EXPECT_NE(Char_At(image, 12, 12), ' ');
    EXPECT_NE(Char_At(image, 69, 12), ' ');
    for (int col = 12; col <= 69; ++col)
        EXPECT_EQ(Attr_At(image, col, 12), 0x07) << "column " << col;
    // the title is centred on row 4 within columns 10-71 (the emblem and
    // the dotted border share the row at its ends)
    int first = 0, last = 0;
    for (int col = 16; col <= 68; ++col) {
        if (Char_At(image, col, 4) != ' ') {
            if (!first) first = col;
            last = col;
        }
    }
    // Compares the left and right margins; they may differ by one, as a title of odd length cannot
    // be centred exactly in 62 columns. A title over columns 20-60 has margins 10 and 11 and
    // passes. A blank row gives -10 and 71 and fails.
    EXPECT_LE(std::abs((first - 10) - (71 - last)), 1) << Row_Utf8(image, 4);
}

}  // namespace
