/*
 * Checks the code page 437 table against known glyphs, the lookup from Unicode back to a code, and
 * the UTF-8 encoder and decoder. The round trip only shows that table and lookup agree with each
 * other, so a sample of fixed glyphs pins the table itself. The UTF-8 tests feed sound and
 * malformed input alike: the decoder refuses with an empty optional, while the encoder writes a
 * replacement character.
 */
#include "data/cp437.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(Cp437_Round_Trip, Every_Code_Comes_Back_From_Its_Glyph) {
    // 00h shares the blank with 20h, so only 01h-FFh can come back.
    for (int c = 1; c < 256; ++c) {
        const auto back = data::Cp437_From_Unicode(data::Cp437_Unicode[c]);
        // A missing code must end the test here, because the next line dereferences the optional.
        ASSERT_TRUE(back.has_value()) << "code " << c << " has no way back";
        EXPECT_EQ(*back, c) << "code " << c << " came back as " << int(*back);
    }
}

// Codes 00h and 20h both show U+0020 and the way back settles on 20h; FFh has the no-break space
// to itself, so it does return.
TEST(Cp437_Round_Trip, Blanks_Of_00h_And_FFh) {
    EXPECT_EQ(data::Cp437_Unicode[0x00], U' ');
    EXPECT_EQ(data::Cp437_Unicode[0xFF], U'\u00A0');
    EXPECT_EQ(data::Cp437_From_Unicode(U' '), 0x20);
    EXPECT_EQ(data::Cp437_From_Unicode(U'\u00A0'), 0xFF);
}

struct Known_Glyph {
    uint8_t code;
    char32_t unicode;
};

class Cp437_Glyphs : public testing::TestWithParam<Known_Glyph> {};

TEST_P(Cp437_Glyphs, Code_Shows_Its_Usual_Glyph) {
    const Known_Glyph& k = GetParam();
    EXPECT_EQ(static_cast<uint32_t>(data::Cp437_Unicode[k.code]), static_cast<uint32_t>(k.unicode))
        << "code " << int(k.code);
}

// 07h, F9h and FAh are dots that look alike but have separate code points (U+2022, U+2219,
// U+00B7); a table that mixed them up fails here.
INSTANTIATE_TEST_SUITE_P(
    Table, Cp437_Glyphs,
    testing::Values(Known_Glyph{0x01, U'\u263A'}, Known_Glyph{0x07, U'\u2022'}, Known_Glyph{0x10, U'\u25BA'},
                    Known_Glyph{0x1F, U'\u25BC'}, Known_Glyph{0x41, U'A'}, Known_Glyph{0x7E, U'~'},
                    Known_Glyph{0x7F, U'\u2302'}, Known_Glyph{0x80, U'\u00C7'}, Known_Glyph{0x8A, U'\u00E8'},
                    Known_Glyph{0x9E, U'\u20A7'}, Known_Glyph{0xB0, U'\u2591'}, Known_Glyph{0xB3, U'\u2502'},
                    Known_Glyph{0xC4, U'\u2500'}, Known_Glyph{0xC5, U'\u253C'}, Known_Glyph{0xC9, U'\u2554'},
                    Known_Glyph{0xDA, U'\u250C'}, Known_Glyph{0xDB, U'\u2588'}, Known_Glyph{0xDF, U'\u2580'},
                    Known_Glyph{0xE1, U'\u00DF'}, Known_Glyph{0xE3, U'\u03C0'}, Known_Glyph{0xF9, U'\u2219'},
                    Known_Glyph{0xFA, U'\u00B7'}, Known_Glyph{0xFE, U'\u25A0'}));

// Two characters can lead to one code: U+0001 gives 01h here, and so does U+263A, the glyph the
// table shows for 01h.
TEST(Cp437_From_Unicode, Control_Codes_Map_To_Themselves) {
    for (char32_t u = 0; u < 0x20; ++u) {
        EXPECT_EQ(data::Cp437_From_Unicode(u), static_cast<uint8_t>(u)) << "U+" << static_cast<uint32_t>(u);
    }
}

// Near misses get no substitute: U+2501 is the heavy form of the U+2500 line at C4h, yet it has no
// code.
TEST(Cp437_From_Unicode, Characters_Outside_The_Code_Page_Have_No_Code) {
    for (char32_t u : {U'\u20AC', U'\u00C0', U'\u0100', U'\u2501', U'\uFFFD', U'\U0001F600'}) {
        EXPECT_FALSE(data::Cp437_From_Unicode(u).has_value()) << "U+" << std::hex << static_cast<uint32_t>(u);
    }
}

struct Utf8_Case {
    char32_t u;
    std::string bytes;
};

TEST(Append_Utf8, Encodes_Every_Length) {
    const Utf8_Case cases[] = {
        {U'A', "A"},
        {U'\u00B7', "\xC2\xB7"},
        {U'\u2588', "\xE2\x96\x88"},
        {U'\U0001F600', "\xF0\x9F\x98\x80"},
        {0xD800, "\xEF\xBF\xBD"},    // a lone surrogate has no UTF-8 form
        {0x110000, "\xEF\xBF\xBD"},  // past the last code point
    };
    for (const auto& c : cases) {
        std::string out = "x";
        data::Append_Utf8(out, c.u);
        EXPECT_EQ(out, "x" + c.bytes) << "U+" << std::hex << static_cast<uint32_t>(c.u);
    }
}

TEST(Cp437_To_Utf8, Converts_Every_Byte_Including_Nul) {
    // The length is passed because the 00h in the middle would otherwise end the string. The
    // literal is split before "A", which would be read as another hex digit of \xFF.
    const std::string cp437(
        "\xDA\xC4\xBF\x00\xFF"
        "A\x01",
        7);
    EXPECT_EQ(data::Cp437_To_Utf8(cp437),
              "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 \xC2\xA0"
              "A\xE2\x98\xBA");
}

struct Decode_Case {
    const char* name;
    std::string bytes;
    std::optional<char32_t> want;
    std::size_t at_after;
};

class Next_Code_Point_Cases : public ::testing::TestWithParam<Decode_Case> {};

TEST_P(Next_Code_Point_Cases, Decodes_Or_Refuses) {
    const Decode_Case& c = GetParam();
    std::size_t at = 0;
    EXPECT_EQ(data::Next_Code_Point(c.bytes, at), c.want) << c.name;
    // The position is checked after a success only; where a refusal leaves it is not laid down
    // here.
    if (c.want) {
        EXPECT_EQ(at, c.at_after) << c.name;
    }
}

// Decoded without checks, C0 AF would give 2Fh, ED A0 80 the surrogate D800h and F4 90 80 80 the
// value 110000h, one past the last code point.
INSTANTIATE_TEST_SUITE_P(
    Utf8, Next_Code_Point_Cases,
    ::testing::Values(Decode_Case{"ascii", "A", U'A', 1}, Decode_Case{"two_bytes", "\xC3\xA9", U'\u00E9', 2},
                      Decode_Case{"three_bytes", "\xE2\x96\x91", U'\u2591', 3},
                      Decode_Case{"four_bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4},
                      Decode_Case{"stray_continuation", "\x80", std::nullopt, 0},
                      Decode_Case{"cut_short", "\xE2\x96", std::nullopt, 0},
                      Decode_Case{"overlong_slash", "\xC0\xAF", std::nullopt, 0},
                      Decode_Case{"surrogate", "\xED\xA0\x80", std::nullopt, 0},
                      Decode_Case{"past_unicode", "\xF4\x90\x80\x80", std::nullopt, 0},
                      Decode_Case{"lead_byte_f8", "\xF8\x88\x80\x80\x80", std::nullopt, 0}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
