/*
 * Checks the readers and writers of the .img, .bin and .ans forms in memory, without running the
 * converter. The eight images built into the program are the reference: their sources must read as
 * the same bytes, and each form must carry them there and back. Made-up pages and strings then
 * cover what those images may lack, such as rare characters, sequences from other editors and
 * damaged input. A page is 80 x 25 cells of two bytes, character then attribute, so the cell at
 * row r and column c, counted from 0, starts at byte 2 * (80 * r + c).
 */
#include "art_formats.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "data/images.h"
#include "support/files.h"

namespace tools {
namespace {

// Ties a source file's name to the array the build made from it. The pointer refers to the
// program's own data and is not owned.
struct Repo_Image {
    const char* file;
    const data::Screen_Image* built;
};

// The form files count from 1 and the array from 0, so form1 is Form_Images[0] and form5 is
// Form_Images[4].
const Repo_Image Repo_Images[] = {
    {"fatal", &data::Fatal_Screen},   {"menu", &data::Menu_Screen},     {"exit", &data::Exit_Screen},
    {"form1", &data::Form_Images[0]}, {"form2", &data::Form_Images[1]}, {"form3", &data::Form_Images[2]},
    {"form4", &data::Form_Images[3]}, {"form5", &data::Form_Images[4]},
};

std::string Source_Text(const char* name) {
    return test_support::Read_File(std::string(APPGEN_SOURCE_DIR) + "/src/data/images/" + name + ".img");
}

// The format functions and the comparisons work on Art_Image, so the built array is copied over.
// std::copy checks no bounds: the built image must not be longer than the page.
Art_Image Image_Of(const data::Screen_Image& built) {
    Art_Image image;
    std::copy(built.begin(), built.end(), image.begin());
    return image;
}

// Every character ANSI art can carry, with every attribute.
Art_Image Every_Cell_Kind() {
    Art_Image image{};
    int character = 0;
    // 251 characters are left after the five skipped ones, and attributes run through 256 values.
    // Over 2000 cells each comes up at least seven times, and because the two cycles differ in
    // length the pairs keep shifting.
    for (std::size_t cell = 0; cell < image.size() / 2; ++cell) {
        do {
            // The step comes before the use, so the first cell gets 1, and 0 follows 255. Control
            // codes are stepped over: 8 is followed by 11, and 25 by 28.
            character = (character + 1) % 256;
        } while (character == '\n' || character == '\r' || character == '\t' || character == 0x1A ||
                 character == 0x1B);
        image[cell * 2] = static_cast<uint8_t>(character);
        image[cell * 2 + 1] = static_cast<uint8_t>(cell % 256);
    }
    return image;
}

// Title, author and group are shorter than their places in the record, so the padding shows in the
// tests. Width, height and the other fields keep their defaults.
Sauce Art_Sauce() {
    Sauce sauce;
    sauce.title = "Main menu";
    sauce.author = "Nexus Nine";
    sauce.group = "ZOR";
    sauce.date = "19960412";
    return sauce;
}

// Runs its tests once for each entry of Repo_Images, with the file's name in the test's name.
class Repo_Images_Test : public testing::TestWithParam<Repo_Image> {};

TEST_P(Repo_Images_Test, Source_Reads_As_The_Build_Made_It_And_Writes_Back_The_Same_Text) {
    const std::string text = Source_Text(GetParam().file);
    Img_Source source;
    std::string error;
    ASSERT_TRUE(Read_Img(text, source, error)) << error;
    // Holds Read_Img to what the build put in the program. A difference here means the two
    // understand the source form differently, and art checked with the converter would look
    // different in the program.
    EXPECT_EQ(source.image, Image_Of(*GetParam().built)) << "the build's generator reads it otherwise";
    // Comparing the text also covers the comment lines and the layout, which the image does not
    // hold.
    EXPECT_EQ(Write_Img(source), text);
}

TEST_P(Repo_Images_Test, Ans_And_Bin_Give_Back_Every_Byte) {
    const Art_Image image = Image_Of(*GetParam().built);
    std::string ans, error;
    ASSERT_TRUE(Write_Ans(image, Art_Sauce(), ans, error)) << error;
    // Starts as zeros rather than as a copy of the image, so cells the reader fails to set cannot
    // pass as read.
    Art_Image from_ans{};
    ASSERT_TRUE(Read_Ans(ans, from_ans, error)) << error;
    EXPECT_EQ(from_ans, image);

    Art_Image from_bin{};
    const std::string bin = Write_Bin(image);
    // 80 columns x 25 rows x 2 bytes.
    EXPECT_EQ(bin.size(), 4000u);
    ASSERT_TRUE(Read_Bin(bin, from_bin, error)) << error;
    EXPECT_EQ(from_bin, image);
}

INSTANTIATE_TEST_SUITE_P(All_Eight, Repo_Images_Test, testing::ValuesIn(Repo_Images),
                         [](const testing::TestParamInfo<Repo_Image>& param) {
                             // A gtest name may hold only letters, digits and underscores and must
                             // be unique in the suite; a new file name has to fit that.
                             return std::string(param.param.file);
                         });

TEST(Ans_Format, Every_Carried_Character_And_Attribute_Comes_Back) {
    const Art_Image image = Every_Cell_Kind();
    std::string ans, error;
    ASSERT_TRUE(Write_Ans(image, Art_Sauce(), ans, error)) << error;
    Art_Image back{};
    ASSERT_TRUE(Read_Ans(ans, back, error)) << error;
    for (std::size_t i = 0; i < image.size(); ++i) {
        // Stops at the first wrong byte and names its cell, where comparing whole images would
        // print 4000 bytes. An even byte number is a character, an odd one an attribute.
        ASSERT_EQ(back[i], image[i]) << "byte " << i << " of cell " << i / 2;
    }
}

TEST(Ans_Format, Sauce_Record_Describes_The_Art) {
    std::string ans, error;
    ASSERT_TRUE(Write_Ans(Image_Of(data::Menu_Screen), Art_Sauce(), ans, error)) << error;
    // One byte for the mark and 128 for the record; the offsets below count on at least that many.
    ASSERT_GE(ans.size(), 129u);
    EXPECT_EQ(ans[ans.size() - 129], '\x1A') << "the end-of-file mark comes before the record";
    const std::string record = ans.substr(ans.size() - 128);
    EXPECT_EQ(record.substr(0, 7), "SAUCE00");
    // The fields lie end to end: the title takes 35 bytes from 7, the author 20 from 42, the group
    // 20 from 62 and the date 8 from 82. Text is filled up with blanks, here 9 letters and 26
    // blanks.
    EXPECT_EQ(record.substr(7, 35), "Main menu" + std::string(26, ' '));
    EXPECT_EQ(record.substr(42, 20), "Nexus Nine" + std::string(10, ' '));
    EXPECT_EQ(record.substr(62, 20), "ZOR" + std::string(17, ' '));
    EXPECT_EQ(record.substr(82, 8), "19960412");

    const std::optional<Sauce> sauce = Read_Sauce(ans);
    ASSERT_TRUE(sauce);
    // The size counts the art alone, without the mark and the record.
    EXPECT_EQ(sauce->file_size, ans.size() - 129);
    EXPECT_EQ(sauce->data_type, 1) << "character";
    EXPECT_EQ(sauce->file_type, 1) << "ANSi";
    EXPECT_EQ(sauce->width, 80);
    EXPECT_EQ(sauce->lines, 25);
    EXPECT_EQ(sauce->flags, 0x04) << "iCE colours off, 9-pixel letter spacing";
    EXPECT_EQ(sauce->font, "IBM VGA");
    // The font name is filled up with zero bytes, not blanks like the title, and its 22 bytes end
    // the record: 106 + 22 = 128.
    EXPECT_EQ(record.substr(106, 22), std::string("IBM VGA") + std::string(15, '\0'));
}

TEST(Ans_Format, Characters_That_Would_Act_As_Controls_Are_Refused) {
    // The same five that Every_Cell_Kind() leaves out. A reader would break the line, move, stop
    // or start a sequence at them instead of showing a glyph, so the writer must refuse the page
    // and say where.
    for (const int character : {0x0A, 0x0D, 0x09, 0x1A, 0x1B}) {
        Art_Image image = Image_Of(data::Menu_Screen);
        image[2 * (80 * 4 + 9)] = static_cast<uint8_t>(character);  // row 5, column 10
        std::string ans, error;
        EXPECT_FALSE(Write_Ans(image, Art_Sauce(), ans, error)) << character;
        EXPECT_NE(error.find("row 5, column 10"), std::string::npos) << error;
    }
}

// ANSI art from other editors: cursor movement, line breaks and the colour
// forms they use.
struct Foreign_Case {
    const char* name;
    std::string ans;
    int col, row;  // a cell to look at
    uint8_t character, attribute;
};

class Foreign_Ans : public testing::TestWithParam<Foreign_Case> {};

TEST_P(Foreign_Ans, Reads_As_An_80_Column_Viewer_Shows_It) {
    const Foreign_Case c = GetParam();
    Art_Image image{};
    std::string error;
    ASSERT_TRUE(Read_Ans(c.ans, image, error)) << error;
    // Cases count rows and columns from 1, as the cursor sequences do. Column 10 of row 3 is cell
    // 2 * 80 + 9 = 169, byte 338.
    const std::size_t at = static_cast<std::size_t>((c.row - 1) * 80 + (c.col - 1)) * 2;
    EXPECT_EQ(image[at], c.character);
    // Braces turn the byte into an int, which prints as a hex number and not as a character.
    EXPECT_EQ(image[at + 1], c.attribute) << std::hex << int{image[at + 1]};
}

// The attribute's high digit is the background, the low one the foreground, and the sequences
// number colours differently: 31 is red, 4 on the page, and 34 is blue, 1. Bold adds 8, so "1;31"
// gives 0x0C. Blink sets bit 7: 46 is background 3, and with 5 and 30 that makes 0xB0. Code 101
// sets the same bit, giving 0xC7. Reverse swaps green on black, 0x02, into 0x20. In the true
// colour case the numbers after 38 must be consumed together, so that only the closing 31 counts.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Foreign_Ans,
    testing::Values(
        Foreign_Case{"Untouched_Cells_Are_Blanks", "x", 2, 1, ' ', 0x07},
        Foreign_Case{"Line_Break", "ab\r\ncd", 2, 2, 'd', 0x07},
        Foreign_Case{"Full_Row_Wraps", std::string(80, '-') + "z", 1, 2, 'z', 0x07},
        Foreign_Case{"Bold_Red", "\x1b[1;31mR", 1, 1, 'R', 0x0C},
        Foreign_Case{"Bold_Stays_Over_Colour_Change", "\x1b[1m\x1b[34mB", 1, 1, 'B', 0x09},
        Foreign_Case{"Blink_On_Cyan", "\x1b[5;46;30mK", 1, 1, 'K', 0xB0},
        Foreign_Case{"Reset", "\x1b[1;33;44m\x1b[0mN", 1, 1, 'N', 0x07},
        Foreign_Case{"Bright_Foreground", "\x1b[92mG", 1, 1, 'G', 0x0A},
        Foreign_Case{"Bright_Background_Is_Bit_7", "\x1b[101mX", 1, 1, 'X', 0xC7},
        Foreign_Case{"Reverse", "\x1b[7m\x1b[32mV", 1, 1, 'V', 0x20},
        Foreign_Case{"Cursor_Forward", "\x1b[5Cq", 6, 1, 'q', 0x07},
        Foreign_Case{"Cursor_Position", "\x1b[3;10Hp", 10, 3, 'p', 0x07},
        Foreign_Case{"Cursor_Up_And_Back", "\n\n\x1b[2A\x1b[Dz", 1, 1, 'z', 0x07},
        Foreign_Case{"Save_And_Restore", "\x1b[s\x1b[5;5Hx\x1b[uy", 1, 1, 'y', 0x07},
        Foreign_Case{"Erase_Keeps_What_Is_Before", "\x1b[44mabc\x1b[0m\x1b[1;2H\x1b[K", 1, 1, 'a', 0x17},
        Foreign_Case{"Erase_To_End_Of_Line", "\x1b[44mabc\x1b[0m\x1b[1;2H\x1b[K", 2, 1, ' ', 0x07},
        Foreign_Case{"True_Colour_Skipped", "\x1b[38;2;10;20;30;31mT", 1, 1, 'T', 0x04},
        Foreign_Case{"Text_After_End_Of_File_Ignored", "a\x1A\x1b[31mb", 2, 1, ' ', 0x07}),
    [](const testing::TestParamInfo<Foreign_Case>& param) { return std::string(param.param.name); });

TEST(Ans_Format, Rows_Below_The_Page_Are_Dropped_And_Counted) {
    std::string ans;
    // The last line break leaves the cursor on row 29, but only rows 26 to 28 hold text, hence
    // three dropped.
    for (int row = 1; row <= 28; ++row)
        ans += "row " + std::to_string(row) + "\r\n";
    Art_Image image{};
    std::string error;
    int dropped = 0;
    ASSERT_TRUE(Read_Ans(ans, image, error, &dropped)) << error;
    EXPECT_EQ(dropped, 3);
    // Column 6 of row 25 is the last digit of "row 25". An '8' here would mean that the page had
    // scrolled to keep the end of the art.
    EXPECT_EQ(image[2 * (80 * 24 + 5)], '5') << "row 25 is the last kept";
}

TEST(Ans_Format, Art_Of_Another_Width_Is_Refused) {
    Sauce sauce = Art_Sauce();
    sauce.width = 160;
    // The four letters would fit on a page; it is the width in the record that must make the
    // reader refuse.
    const std::string ans = std::string("wide") + '\x1A' + Write_Sauce(sauce);
    Art_Image image{};
    std::string error;
    EXPECT_FALSE(Read_Ans(ans, image, error));
    EXPECT_NE(error.find("160"), std::string::npos) << error;
}

TEST(Bin_Format, Takes_4000_Bytes_With_Or_Without_A_Sauce_Record) {
    const Art_Image image = Image_Of(data::Exit_Screen);
    const std::string bin = Write_Bin(image);
    Art_Image back{};
    std::string error;
    // 4000 bytes with mark and record make 4129, which is accepted because the record is
    // recognised. A single byte too few or too many without a record is not.
    ASSERT_TRUE(Read_Bin(bin + '\x1A' + Write_Sauce(Art_Sauce()), back, error)) << error;
    EXPECT_EQ(back, image);
    EXPECT_FALSE(Read_Bin(bin.substr(1), back, error));
    EXPECT_NE(error.find("3999"), std::string::npos) << error;
    EXPECT_FALSE(Read_Bin(bin + "x", back, error));
}

// One way to spoil a good source and a part of the message it must give. The line numbers in the
// messages belong to the menu source, so they have to follow when lines are added to or removed
// from it.
struct Bad_Source {
    const char* name;
    std::string edit_from, edit_to;  // applied once to the menu source
    std::string message;
};

class Img_Errors : public testing::TestWithParam<Bad_Source> {};

TEST_P(Img_Errors, Name_The_Line_And_The_Fault) {
    const Bad_Source c = GetParam();
    std::string text = Source_Text("menu");
    // Only the first match is replaced. If the menu art no longer holds the text, the test fails
    // here instead of reading an undamaged source.
    const std::size_t at = text.find(c.edit_from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.edit_from.size(), c.edit_to);
    Img_Source source;
    std::string error;
    EXPECT_FALSE(Read_Img(text, source, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
}

// The leading "\n" ties an edit to the start of a row. Dropping the first digit leaves 79 cells of
// 80; in "3873BG73" the G is the sixth character, and columns count from 1.
INSTANTIATE_TEST_SUITE_P(
    Faults, Img_Errors,
    testing::Values(Bad_Source{"Missing_Layer", "[background]", "[bakground]", "line 61: expected"},
                    Bad_Source{"Short_Row", "\n3873BF73", "\n873BF73", "line 35: a row has 79 cells"},
                    Bad_Source{"Bad_Digit", "\n3873BF73", "\n3873BG73",
                               "line 35: column 6 is not a hex digit"},
                    Bad_Source{"Layer_Twice", "[background]", "[foreground]", "appears twice"}),
    [](const testing::TestParamInfo<Bad_Source>& param) { return std::string(param.param.name); });

TEST(Img_Format, Character_0_Is_Written_As_A_Blank_And_Counted) {
    Img_Source source;
    source.image = Image_Of(data::Menu_Screen);
    // Byte 0 is the character of the top left cell; its attribute in byte 1 stays.
    source.image[0] = 0;
    int blanked = 0;
    const std::string text = Write_Img(source, &blanked);
    EXPECT_EQ(blanked, 1);
    Img_Source back;
    std::string error;
    ASSERT_TRUE(Read_Img(text, back, error)) << error;
    // The .img form has no way to hold character 0, so it returns as a blank, whereas the .ans
    // form brings it back unchanged.
    EXPECT_EQ(back.image[0], ' ');
}

}  // namespace
}  // namespace tools
