/*
 * Checks that the program's two sets of 256 glyphs can be stored as PSF2 console fonts and read
 * back with nothing lost. Cp437_Font() adds the Unicode table to a set of glyphs, Write_Psf2()
 * turns the result into bytes and Read_Psf2() takes them apart again. The tests look at the
 * header's fields, at the way there and back in memory, at input that must be refused and last at
 * the files the built tool writes. Both ways of making a font go through the same check of the
 * Unicode table.
 */
#include "psf2.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "data/cp437.h"
#include "support/files.h"

namespace tools {
namespace {

// Starts from the whole standard set and replaces Glyph_Count glyphs from code First_Glyph on; the
// other codes keep their standard shapes. The run has to end within the 256 codes.
std::array<data::Glyph, 256> Styled_Set() {
    std::array<data::Glyph, 256> glyphs = data::Vga_Font;
    for (int i = 0; i < data::Glyph_Count; ++i) {
        glyphs[static_cast<std::size_t>(data::First_Glyph + i)] =
            data::Styled_Glyphs[static_cast<std::size_t>(i)];
    }
    return glyphs;
}

uint32_t Le32(const std::string& bytes, std::size_t at) {
    uint32_t value = 0;
    // Goes from the highest byte down: 00 01 00 00 gives 0, 0, 1 and then 1 << 8 = 256. The cast
    // keeps a byte above 0x7F from becoming negative and filling the upper bits.
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// Each code from 1 to 255 must stand for exactly one character, and no two codes for the same one,
// so that a character leads to a single glyph. Code 0 stands for none.
void Expect_Cp437_Table(const Psf2_Font& font) {
    EXPECT_TRUE(font.unicode[0].empty()) << "code 0 would take U+0020 from the blank";
    std::set<char32_t> seen;
    for (std::size_t code = 1; code < 256; ++code) {
        // The lines below read element 0, so an empty entry has to end the check. ASSERT leaves
        // only this function; the calling test goes on.
        ASSERT_EQ(font.unicode[code].size(), 1u) << "code " << code;
        EXPECT_EQ(static_cast<uint32_t>(font.unicode[code][0]),
                  static_cast<uint32_t>(data::Cp437_Unicode[code]))
            << "code " << code;
        EXPECT_TRUE(seen.insert(font.unicode[code][0]).second)
            << "U+" << std::hex << static_cast<uint32_t>(font.unicode[code][0]) << " twice";
    }
}

TEST(Psf2_Fonts, Header_Names_256_Glyphs_Of_8_By_16_With_A_Unicode_Table) {
    const std::string bytes = Write_Psf2(Cp437_Font(data::Vga_Font));
    // 32 + 4096 = 4128 bytes for header and glyphs. It is a lower limit because the Unicode table
    // comes after them, and it keeps the reads below in range.
    ASSERT_GE(bytes.size(), 32u + 256 * 16);
    EXPECT_EQ(bytes.substr(0, 4), "\x72\xb5\x4a\x86");
    EXPECT_EQ(Le32(bytes, 4), 0u) << "version";
    EXPECT_EQ(Le32(bytes, 8), 32u) << "header size";
    EXPECT_EQ(Le32(bytes, 12), 1u) << "has a Unicode table";
    EXPECT_EQ(Le32(bytes, 16), 256u) << "glyphs";
    EXPECT_EQ(Le32(bytes, 20), 16u) << "bytes a glyph";
    EXPECT_EQ(Le32(bytes, 24), 16u) << "height";
    EXPECT_EQ(Le32(bytes, 28), 8u) << "width";
    // A glyph is 16 bytes, one a row. 'A' is code 65, so it starts at 32 + 65 * 16 = 1072.
    EXPECT_EQ(bytes.substr(32 + 'A' * 16, 16),
              std::string(data::Vga_Font['A'].begin(), data::Vga_Font['A'].end()));
}

TEST(Psf2_Fonts, Both_Sets_Read_Back_Into_The_Same_Tables) {
    for (const auto& glyphs : {data::Vga_Font, Styled_Set()}) {
        Psf2_Font font;
        std::string error;
        ASSERT_TRUE(Read_Psf2(Write_Psf2(Cp437_Font(glyphs)), font, error)) << error;
        EXPECT_EQ(font.glyphs, glyphs);
        Expect_Cp437_Table(font);
    }
}

TEST(Psf2_Fonts, Anything_Else_Is_Refused) {
    std::string bytes = Write_Psf2(Cp437_Font(data::Vga_Font));
    Psf2_Font font;
    std::string error;
    EXPECT_FALSE(Read_Psf2("\x36\x04\x02\x10", font, error)) << "a PSF1 font";
    // The header is whole and promises 256 glyphs, but only 968 bytes follow it, enough for 60.
    EXPECT_FALSE(Read_Psf2(bytes.substr(0, 1000), font, error)) << "cut short";
    std::string eight_high = bytes;
    // Byte 24 is the lowest of the height's four, so this turns 16 into 8 and leaves the rest of
    // the header as it was.
    eight_high[24] = 8;
    EXPECT_FALSE(Read_Psf2(eight_high, font, error));
    EXPECT_NE(error.find("8 x 16"), std::string::npos) << error;
}

TEST(Psf2_Fonts, Tool_Writes_Both_Fonts) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("appgen-psf-" + std::to_string(getpid()));
    // The directory is gone when the tool starts, so the tool has to create it, and no font from
    // an earlier run can be read by mistake.
    std::filesystem::remove_all(dir);
    const std::string command = std::string(APPGEN_PSF_FONTS) + " " + dir.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::pair<const char*, std::array<data::Glyph, 256>> expected[] = {
        {"appgen-standard.psf", data::Vga_Font}, {"appgen-styled.psf", Styled_Set()}};
    for (const auto& [name, glyphs] : expected) {
        Psf2_Font font;
        std::string error;
        ASSERT_TRUE(Read_Psf2(test_support::Read_File(dir / name), font, error)) << name << ": " << error;
        EXPECT_EQ(font.glyphs, glyphs) << name;
        Expect_Cp437_Table(font);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tools
