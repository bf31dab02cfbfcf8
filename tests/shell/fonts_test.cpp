/*
 * Checks which glyph set the character generator holds after a font is selected by name, and how a
 * single glyph reaches plane 2 of the video memory. Select_Font replaces characters 33 to 255, one
 * traced glyph_load each, and leaves 0 to 32 alone. The tests read the shapes back and compare
 * them with the data tables.
 */
#include "shell/fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "data/glyphs.h"
#include "platform/char_generator.h"
#include "platform/io_ports.h"
#include "platform/vga_graphics.h"
#include "platform/vga_sequencer.h"
#include "shell_trace.h"
#include "support/test_host.h"

namespace {

using shell_test::Trace_Log;

// Which set plane 2 shows for 33-255: "standard", "styled" or "other".
std::string Set_In_Plane_2() {
    bool standard = true, styled = true;
    for (int c = data::First_Glyph; c <= 255; ++c) {
        const auto glyph = platform::Glyph_Shown(static_cast<uint8_t>(c));
        const auto index = static_cast<std::size_t>(c - data::First_Glyph);
        // One differing glyph rules a set out for good, so a mixture of both sets ends up as
        // "other".
        standard = standard && std::equal(glyph.begin(), glyph.end(), data::Standard_Glyphs[index].begin());
        styled = styled && std::equal(glyph.begin(), glyph.end(), data::Styled_Glyphs[index].begin());
    }
    return standard ? "standard" : styled ? "styled" : "other";
}

bool Low_Characters_Untouched() {
    for (int c = 0; c < data::First_Glyph; ++c) {
        const auto glyph = platform::Glyph_Shown(static_cast<uint8_t>(c));
        if (!std::equal(glyph.begin(), glyph.end(), data::Vga_Font[static_cast<std::size_t>(c)].begin()))
            return false;
    }
    return true;
}

struct Name_Case {
    const char* name;
    const char* result;  // the set in plane 2 afterwards, starting from the styled one
    std::size_t loads;
};

// Each case starts from the styled set, so "system" has something to change and an unknown name
// shows as no change. The whole name must match: a prefix, an extra digit or a space at either end
// loads nothing.
TEST(Select_Font, Names_Are_Matched_Without_Regard_To_Case) {
    const Name_Case cases[] = {
        {"system", "standard", 223}, {"System", "standard", 223}, {"SYSTEM", "standard", 223},
        {"sYsTeM", "standard", 223}, {"KRYPTIKA", "styled", 223}, {"kryptika", "styled", 223},
        {"SYSTEM ", "styled", 0},    {"", "styled", 0},           {"SYS", "styled", 0},
        {"KRYPTIKA2", "styled", 0},  {" kryptika", "styled", 0},
    };
    for (const Name_Case& c : cases) {
        test_support::Boot();
        shell::Select_Font("KRYPTIKA");
        // The log starts after the first selection, so its 223 loads are not counted.
        Trace_Log log;
        shell::Select_Font(c.name);
        EXPECT_EQ(Set_In_Plane_2(), c.result) << "\"" << c.name << "\"";
        EXPECT_EQ(log.Of("glyph_load").size(), c.loads) << "\"" << c.name << "\"";
        EXPECT_TRUE(Low_Characters_Untouched()) << "\"" << c.name << "\"";
    }
}

TEST(Select_Font, Loads_223_Glyphs_In_Ascending_Order_Through_The_Buffer) {
    test_support::Boot();
    Trace_Log log;
    shell::Select_Font("kryptika");
    const std::vector<int64_t> chars = log.Values("glyph_load", "char");
    ASSERT_EQ(chars.size(), 223u);
    for (std::size_t i = 0; i < chars.size(); ++i)
        ASSERT_EQ(chars[i], static_cast<int64_t>(33 + i));
    // The buffer is indexed by character code but the tables start at 33, so 'A', code 65, is
    // table entry 32.
    EXPECT_EQ(shell::Glyph_Buffer['A'], data::Styled_Glyphs['A' - data::First_Glyph]);
    EXPECT_EQ(shell::Glyph_Buffer[254], data::Styled_Glyphs[254 - data::First_Glyph]);
}

TEST(Select_Font, Standard_After_Styled_Gives_Back_Every_Shape) {
    test_support::Boot();
    shell::Select_Font("KRYPTIKA");
    ASSERT_EQ(Set_In_Plane_2(), "styled");
    shell::Select_Font("system");
    EXPECT_EQ(Set_In_Plane_2(), "standard");
    EXPECT_TRUE(Low_Characters_Untouched());
}

TEST(Load_Glyph, Opens_Plane_2_With_Interrupts_Off_And_Restores_Text_Mode) {
    static bool open_while_loading;
    static bool interrupts_while_loading;
    // Both flags start at the opposite of what is expected, so the test fails if the hook does not
    // run.
    open_while_loading = false;
    interrupts_while_loading = true;
    test_support::Boot();
    const std::array<uint8_t, platform::Plane_Bytes> before = platform::Plane_2();
    Trace_Log log;
    log.on_record = [](const platform::Trace_Record& record) {
        if (record.ev != "glyph_load") return;
        open_while_loading = platform::Plane_2_Write_Open();
        interrupts_while_loading = platform::Interrupts_Enabled();
    };
    const std::array<uint8_t, 16> solid = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    shell::Load_Glyph('A', solid);
    EXPECT_TRUE(open_while_loading);
    EXPECT_FALSE(interrupts_while_loading);
    EXPECT_TRUE(platform::Interrupts_Enabled());

    // These are the text mode values: writes go to planes 0 and 1 again, with odd/even addressing
    // and the memory window back at B8000. Left otherwise, later screen writes would miss the text
    // page.
    EXPECT_EQ(platform::Sequencer().reg[2], 0x03);
    EXPECT_EQ(platform::Sequencer().reg[4], 0x03);
    EXPECT_EQ(platform::Graphics().reg[4], 0x00);
    EXPECT_EQ(platform::Graphics().reg[5], 0x10);
    EXPECT_EQ(platform::Graphics().reg[6], 0x0E);
    EXPECT_FALSE(platform::Plane_2_Write_Open());

    const auto& after = platform::Plane_2();
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Glyph slots are 32 bytes apart and a shape fills the first 16, so 'A' owns bytes 2080 to
        // 2095.
        const bool in_glyph = i >= 'A' * 32u && i < 'A' * 32u + 16u;
        ASSERT_EQ(after[i], in_glyph ? 0xFF : before[i]) << "plane 2 byte " << i;
    }
}

}  // namespace
