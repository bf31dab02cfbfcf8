/*
 * Checks the full 256-character font and the two shorter glyph tables that start at First_Glyph.
 * The standard table must equal the font, and the styled one may differ from it only in a fixed
 * set of characters, and there only slightly. A glyph is sixteen bytes, one per line from the top,
 * with bit 7 as the left pixel. Failure messages draw the glyph as text.
 */
#include "data/glyphs.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <string>

namespace {

using data::Glyph;

// The tables begin at First_Glyph, so a smaller code would index before their start.
const Glyph& Standard(int code) {
    return data::Standard_Glyphs[code - data::First_Glyph];
}
const Glyph& Styled(int code) {
    return data::Styled_Glyphs[code - data::First_Glyph];
}

int Lit_Pixels(const Glyph& g) {
    int n = 0;
    for (uint8_t row : g)
        n += std::popcount(row);
    return n;
}

int Shared_Pixels(const Glyph& a, const Glyph& b) {
    int n = 0;
    // The AND of two bytes is promoted to int, which std::popcount does not accept, hence the
    // cast.
    for (std::size_t i = 0; i < a.size(); ++i)
        n += std::popcount(static_cast<unsigned>(a[i] & b[i]));
    return n;
}

// Each line starts with a newline so that the picture stands below the message; 0x18 becomes
// "...##...".
std::string Picture(const Glyph& g) {
    std::string s;
    for (uint8_t row : g) {
        s += '\n';
        for (int bit = 7; bit >= 0; --bit)
            s += ((row >> bit) & 1) ? '#' : '.';
    }
    return s;
}

const std::set<int>& Redrawn_Codes() {
    static const std::set<int> codes = [] {
        std::set<int> s;
        for (char c : std::string("#$*0123456789?ABCDEFGHIKLMNOPRSTUVXYZabcdefknors"))
            s.insert(c);
        // Added as an int, since 254 does not fit a signed char and would come out of the string
        // as -2.
        s.insert(254);
        return s;
    }();
    return codes;
}

TEST(Standard_Glyphs, Are_The_Vga_Font_From_33_On) {
    for (int code = data::First_Glyph; code < 256; ++code) {
        EXPECT_EQ(Standard(code), data::Vga_Font[code]) << "character " << code;
    }
}

TEST(Vga_Font, Known_Shapes) {
    const Glyph blank{};
    EXPECT_EQ(data::Vga_Font[0], blank);
    EXPECT_EQ(data::Vga_Font[32], blank);
    EXPECT_EQ(data::Vga_Font[255], blank);
    for (int line = 0; line < 16; ++line) {
        EXPECT_EQ(data::Vga_Font[219][line], 0xFF) << "full block, line " << line;
        EXPECT_EQ(data::Vga_Font[179][line], 0x18) << "vertical line, line " << line;
        // The two half blocks split the cell unevenly, seven lines above and nine below, and must
        // complement each other without a gap or overlap.
        EXPECT_EQ(data::Vga_Font[223][line], line < 7 ? 0xFF : 0x00) << "upper half block, line " << line;
        EXPECT_EQ(data::Vga_Font[220][line], line < 7 ? 0x00 : 0xFF) << "lower half block, line " << line;
    }
    const Glyph capital_a = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                             0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(data::Vga_Font['A'], capital_a) << Picture(data::Vga_Font['A']);
}

TEST(Vga_Font, Every_Printable_Character_Has_A_Shape) {
    for (int code = 1; code < 256; ++code) {
        if (code == 32 || code == 255) continue;
        EXPECT_GT(Lit_Pixels(data::Vga_Font[code]), 0) << "character " << code << " is blank";
    }
}

TEST(Styled_Glyphs, Differ_From_Standard_In_Exactly_The_Redrawn_Characters) {
    std::set<int> differing;
    for (int code = data::First_Glyph; code < 256; ++code) {
        if (Styled(code) != Standard(code)) differing.insert(code);
    }
    // The codes are gathered into strings so that one failure lists them all.
    std::string unexpected, missing;
    for (int code : differing) {
        if (!Redrawn_Codes().count(code)) unexpected += " " + std::to_string(code);
    }
    for (int code : Redrawn_Codes()) {
        if (!differing.count(code)) missing += " " + std::to_string(code);
    }
    EXPECT_EQ(unexpected, "") << "redrawn although they must stay standard";
    EXPECT_EQ(missing, "") << "left standard although they must be redrawn";
}

TEST(Styled_Glyphs, Redrawn_Letters_Keep_Most_Of_Their_Standard_Strokes) {
    // Nicks and cuts only: a styled glyph that lost much of its standard
    // shape, or grew new strokes, would no longer read as its character.
    for (int code : Redrawn_Codes()) {
        // The circle replaces the standard shape instead of nicking it, and has its own test
        // below.
        if (code == 254) continue;
        const int standard = Lit_Pixels(Standard(code));
        const int shared = Shared_Pixels(Standard(code), Styled(code));
        const int added = Lit_Pixels(Styled(code)) - shared;
        // At least 70 percent in whole numbers: a glyph of 40 pixels must keep 28, as 28 * 10 = 40
        // * 7.
        EXPECT_GE(shared * 10, standard * 7) << "character " << code << Picture(Styled(code));
        EXPECT_LE(added, 2) << "character " << code << Picture(Styled(code));
    }
}

TEST(Styled_Glyphs, Character_254_Is_A_Filled_Circle) {
    const Glyph& g = Styled(254);
    int first = -1, last = -1, widest = 0;
    for (int line = 0; line < 16; ++line) {
        if (g[line] == 0) continue;
        if (first < 0) first = line;
        last = line;
        widest = std::max(widest, std::popcount(static_cast<unsigned>(g[line])));
        // filled: each line one unbroken run
        const unsigned bits = g[line];
        // With the low zeros shifted out, an unbroken run is all ones, and adding 1 clears every
        // one of them: 0x3C becomes 0x0F, and 0x0F & 0x10 is 0. With a hole, 0x2C becomes 0x0B,
        // and 0x0B & 0x0C leaves 0x08.
        const unsigned run = bits >> std::countr_zero(bits);
        EXPECT_EQ(run & (run + 1), 0u) << "line " << line << " has a hole" << Picture(g);
    }
    // Without a lit line first would still be -1 and index before the glyph below.
    ASSERT_GE(first, 0) << "character 254 is blank";
    // rounded: the top and bottom lines are narrower than the middle
    EXPECT_LT(std::popcount(static_cast<unsigned>(g[first])), widest) << Picture(g);
    EXPECT_LT(std::popcount(static_cast<unsigned>(g[last])), widest) << Picture(g);
    EXPECT_GE(last - first + 1, 5) << Picture(g);
}

}  // namespace
