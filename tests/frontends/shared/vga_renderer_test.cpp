/*
 * Checks the picture drawn from the emulated VGA text screen, down to single dots. A test sets up
 * the machine by writing cells, DAC entries or cursor registers, Capture_Vga takes a copy of that
 * state, and Render_Vga turns the copy into pixels for a given blink phase. Because the copy is
 * separate from the machine, some tests alter it before rendering. The fixtures boot the shared
 * machine before each test, and After_Start_Up also runs the program to its menu. The blink timing
 * and cursor shape tests call plain functions and need no machine.
 */
#include "frontends/shared/vga_renderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "data/glyphs.h"
#include "frontends/shared/snapshot.h"
#include "platform/bios_video.h"
#include "platform/vga_palette.h"
#include "platform/video_memory.h"
#include "shell/effects.h"
#include "shell/program.h"
#include "support/test_host.h"

namespace frontends {
namespace {

// Pixels are 0xRRGGBB. The DAC holds 6 bits a component, which the picture widens to 8: 21 shows
// as 55h, 42 as AAh and 63 as FFh.
constexpr uint32_t Black = 0x000000;
constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Brown = 0xAA5500;
constexpr uint32_t Light_Grey = 0xAAAAAA;
constexpr uint32_t Blue = 0x0000AA;
constexpr uint32_t Light_Red = 0xFF5555;

void Put_Cell(int col, int row, uint8_t character, uint8_t attribute) {
    // Columns and rows count from 1, as on the PC's screen, and a cell is two bytes, character
    // then attribute. Column 80 of row 25 is at (24 * 80 + 79) * 2 = 3998, the last cell.
    const auto at = static_cast<uint32_t>(((row - 1) * 80 + (col - 1)) * 2);
    platform::Poke(platform::Colour_Segment, at, character);
    platform::Poke(platform::Colour_Segment, at + 1, attribute);
}

uint32_t Pixel_At(const Vga_Pixels& pixels, int col, int row, int dot, int line) {
    return pixels[static_cast<std::size_t>(((row - 1) * Cell_Height + line) * Vga_Width +
                                           (col - 1) * Cell_Width + dot)];
}

// The cell as rows of "#" (foreground) and "." (anything else), to compare
// and to show in a failure.
std::string Cell_Picture(const Vga_Pixels& pixels, int col, int row, uint32_t foreground) {
    // Has the same form as Glyph_Picture, one text line for each scan line, so the two can be
    // compared as strings.
    std::string text;
    for (int line = 0; line < Cell_Height; ++line) {
        for (int dot = 0; dot < Cell_Width; ++dot)
            text += Pixel_At(pixels, col, row, dot, line) == foreground ? '#' : '.';
        text += '\n';
    }
    return text;
}

// A glyph as the VGA draws it: 8 dots from the table and a blank ninth.
std::string Glyph_Picture(const data::Glyph& glyph) {
    std::string text;
    // The top bit is the leftmost dot: 18h becomes "...##....". As the ninth dot is blank here,
    // the result fits only characters that do not repeat their eighth dot.
    for (const uint8_t bits : glyph) {
        for (int dot = 0; dot < 8; ++dot)
            text += (bits & (0x80 >> dot)) ? '#' : '.';
        text += ".\n";
    }
    return text;
}

// The styled table begins at First_Glyph, unlike Vga_Font, which is indexed by the character code
// itself. `c` must be a character the table holds; there is no check.
const data::Glyph& Styled(char c) {
    return data::Styled_Glyphs[static_cast<std::size_t>(c - data::First_Glyph)];
}

// The machine after a start-up of the program: styled set, main menu.
class After_Start_Up : public testing::Test {
protected:
    void SetUp() override {
        test_support::Boot();
        ASSERT_EQ(test_support::Run_Until_Halt(shell::Program_Entry), 124);
        // A failed ASSERT in SetUp keeps the test body from running, so the tests below can rely
        // on the styled set being loaded.
        ASSERT_EQ(Font_Name(), "styled");
    }
};

TEST_F(After_Start_Up, Styled_Letters_Show_Their_New_Shape_And_J_Keeps_Its_Own) {
    // The cells are written over the finished menu screen, white on black, so White picks out just
    // the glyph's dots.
    Put_Cell(1, 24, 'A', 0x0F);
    Put_Cell(2, 24, 'J', 0x0F);
    Put_Cell(3, 24, '0', 0x0F);
    const Vga_Pixels pixels = Render_Vga(Capture_Vga());

    const std::string a = Cell_Picture(pixels, 1, 24, White);
    EXPECT_EQ(a, Glyph_Picture(Styled('A')));
    // Without this the test would prove little if the two tables held the same A.
    EXPECT_NE(a, Glyph_Picture(data::Vga_Font['A'])) << "the styled A looks like the standard one";
    EXPECT_EQ(Cell_Picture(pixels, 2, 24, White), Glyph_Picture(data::Vga_Font['J']));
    EXPECT_EQ(Cell_Picture(pixels, 3, 24, White), Glyph_Picture(Styled('0')));
}

TEST_F(After_Start_Up, Fade_Out_Leaves_Every_Pixel_Black) {
    const Vga_Pixels before = Render_Vga(Capture_Vga());
    // A screen that was black from the start would pass the check after the fade for the wrong
    // reason.
    ASSERT_NE(std::count(before.begin(), before.end(), Black), static_cast<long>(before.size()))
        << "the menu screen is black before the fade";
    ASSERT_EQ(test_support::Run_Until_Halt([] { shell::Fade_Out(5); }), -1);
    const Vga_Pixels after = Render_Vga(Capture_Vga());
    const auto lit = std::find_if(after.begin(), after.end(), [](uint32_t p) { return p != Black; });
    // The message is put together only when the check fails, so `*lit` is not read when `lit` is
    // the end.
    EXPECT_EQ(lit, after.end()) << "pixel " << (lit - after.begin()) << " is " << std::hex << *lit;
}

// Boots without running the program, so characters have the shapes of data::Vga_Font and not the
// styled ones.
class Adapter_Display : public testing::Test {
protected:
    void SetUp() override { test_support::Boot(); }
};

// The ninth dot of a cell copies the eighth only for the line-drawing and
// block characters C0h-DFh; every character here lights its eighth dot
// somewhere.
struct Ninth_Case {
    uint8_t character;
    bool joins;
};

class Ninth_Column : public testing::TestWithParam<Ninth_Case> {
protected:
    void SetUp() override { test_support::Boot(); }
};

TEST_P(Ninth_Column, Repeats_The_Eighth_Only_For_Line_Characters) {
    const Ninth_Case c = GetParam();
    const data::Glyph& glyph = data::Vga_Font[c.character];
    // A glyph that never lights its eighth dot would look the same with and without the copying,
    // and the case would test nothing.
    ASSERT_TRUE(std::any_of(glyph.begin(), glyph.end(), [](uint8_t bits) { return bits & 1; }));
    Put_Cell(40, 12, c.character, 0x07);
    const Vga_Pixels pixels = Render_Vga(Capture_Vga());
    for (int line = 0; line < Cell_Height; ++line) {
        const bool eighth_lit = glyph[static_cast<std::size_t>(line)] & 1;
        // The ninth dot takes the foreground colour only where both hold: the character joins, and
        // this scan line lights bit 0.
        const uint32_t expected = c.joins && eighth_lit ? Light_Grey : Black;
        EXPECT_EQ(Pixel_At(pixels, 40, 12, 8, line), expected) << "line " << line;
        EXPECT_EQ(Pixel_At(pixels, 40, 12, 7, line), eighth_lit ? Light_Grey : Black) << "line " << line;
    }
}

// C0h and DFh are the two ends of the joining range. The shaded blocks B0h and B2h lie below it
// and F4h above it, so they must stay apart though they are graphic characters too.
INSTANTIATE_TEST_SUITE_P(Characters, Ninth_Column,
                         testing::Values(Ninth_Case{0xC4, true}, Ninth_Case{0xC0, true},
                                         Ninth_Case{0xDB, true}, Ninth_Case{0xDF, true},
                                         Ninth_Case{0xB2, false}, Ninth_Case{0xB0, false},
                                         Ninth_Case{'M', false}, Ninth_Case{0xF4, false}),
                         [](const testing::TestParamInfo<Ninth_Case>& param) {
                             // Exactly enough for "Char_C4", seven characters and the closing
                             // zero; a longer prefix would be cut off and could make the names
                             // alike.
                             char name[8];
                             std::snprintf(name, sizeof name, "Char_%02X", param.param.character);
                             return std::string(name);
                         });

TEST_F(Adapter_Display, Box_Line_Joins_Across_Cells_And_Letters_Stay_Apart) {
    for (int col = 10; col <= 12; ++col)
        Put_Cell(col, 5, 0xC4, 0x07);
    const Vga_Pixels pixels = Render_Vga(Capture_Vga());
    int line = 0;
    // Finds the scan line the dash is drawn on. The search has no limit and relies on the C4h
    // glyph lighting its eighth dot on some line.
    while (!(data::Vga_Font[0xC4][static_cast<std::size_t>(line)] & 1))
        ++line;
    // Columns 10 to 12 cover dots 81 to 107. Each one must be lit, including the ninth dots at 89,
    // 98 and 107, where a gap would show.
    for (int x = 9 * Cell_Width; x < 12 * Cell_Width; ++x) {
        EXPECT_EQ(pixels[static_cast<std::size_t>((4 * Cell_Height + line) * Vga_Width + x)], Light_Grey)
            << "gap in the line at x " << x;
    }
}

// Colour 6 goes through attribute palette register 6 (14h) to the DAC.
struct Dac_Case {
    const char* name;
    uint8_t entry;  // the DAC entry written
    uint32_t colour_6;
};

class Colour_Six : public testing::TestWithParam<Dac_Case> {
protected:
    void SetUp() override { test_support::Boot(); }
};

TEST_P(Colour_Six, Follows_Dac_Entry_14h) {
    const Dac_Case c = GetParam();
    // Full red and blue in the DAC's 6 bits, which must come out as FF00FFh. The colour is none of
    // the 16 standard ones, so it can only come from this write.
    const uint8_t magenta[3] = {63, 0, 63};
    platform::Dac_Write_Block(c.entry, 1, magenta);
    // DBh is the solid block, so any dot in the cell shows the foreground, colour 6.
    Put_Cell(1, 1, 0xDB, 0x06);
    const Vga_Pixels pixels = Render_Vga(Capture_Vga());
    EXPECT_EQ(Pixel_At(pixels, 1, 1, 3, 8), c.colour_6) << std::hex << Pixel_At(pixels, 1, 1, 3, 8);
}

INSTANTIATE_TEST_SUITE_P(Entries, Colour_Six,
                         testing::Values(Dac_Case{"Untouched_Above", 0x40, Brown},
                                         Dac_Case{"Entry_6_Is_Not_Colour_6", 0x06, Brown},
                                         Dac_Case{"Entry_14h_Is", 0x14, 0xFF00FF}),
                         [](const testing::TestParamInfo<Dac_Case>& param) {
                             return std::string(param.param.name);
                         });

// Attribute bit 7: with blink on, the foreground shows only in the 'on'
// phase over a background of 0-7; with blink off it picks background 8-15.
struct Blink_Case {
    const char* name;
    uint8_t attribute;
    bool blink_enabled;
    bool text_on;
    bool shows_glyph;
    uint32_t background;
};

class Blinking_Text : public testing::TestWithParam<Blink_Case> {
protected:
    void SetUp() override { test_support::Boot(); }
};

TEST_P(Blinking_Text, Hides_The_Foreground_In_The_Off_Phase) {
    const Blink_Case c = GetParam();
    Put_Cell(5, 5, 'W', c.attribute);
    Vga_Input input = Capture_Vga();
    // Set in the captured copy, so the case does not depend on the blink setting the machine
    // booted with.
    input.blink_enabled = c.blink_enabled;
    const Vga_Pixels pixels = Render_Vga(input, Blink_Phase{.text_on = c.text_on, .cursor_on = true});
    const std::string shown = Cell_Picture(pixels, 5, 5, White);
    // Compares two truths: whether the picture is the glyph, and whether it should be. In the off
    // phase no dot is White, so the picture is all "." and differs from the W.
    EXPECT_EQ(shown == Glyph_Picture(data::Vga_Font['W']), c.shows_glyph) << shown;
    // The ninth dot of a W is never lit, so this dot shows the background in either phase.
    EXPECT_EQ(Pixel_At(pixels, 5, 5, 8, 0), c.background);
}

// 9Fh is blink, background 1 and foreground 15. CFh with blink off has all four upper bits as its
// background, 12, which is light red; 1Fh has bit 7 clear and so shows in both phases.
INSTANTIATE_TEST_SUITE_P(
    Phases, Blinking_Text,
    testing::Values(Blink_Case{"Blinking_On_Phase", 0x9F, true, true, true, Blue},
                    Blink_Case{"Blinking_Off_Phase", 0x9F, true, false, false, Blue},
                    Blink_Case{"Steady_Off_Phase", 0x1F, true, false, true, Blue},
                    Blink_Case{"Blink_Disabled_Bright_Background", 0xCF, false, false, true, Light_Red}),
    [](const testing::TestParamInfo<Blink_Case>& param) { return std::string(param.param.name); });

TEST(Blink_Timing, Cursor_Toggles_Every_8_Frames_And_Text_Every_16) {
    struct Case {
        uint64_t t_us;
        bool cursor_on, text_on;
    };
    // 70 frames a second: 8 frames = 114 285.7 us, 16 frames = 228 571.4 us.
    const Case cases[] = {{0, true, true},         {114'285, true, true},  {114'286, false, true},
                          {228'571, false, true},  {228'572, true, false}, {342'857, true, false},
                          {342'858, false, false}, {457'143, true, true}};
    // The times stand on either side of each change. The text completes its cycle after 32 frames,
    // 457 142.9 us, so at 457 143 both are on again.
    for (const Case& c : cases) {
        const Blink_Phase phase = Blink_Phase_At(c.t_us);
        EXPECT_EQ(phase.cursor_on, c.cursor_on) << "cursor at " << c.t_us;
        EXPECT_EQ(phase.text_on, c.text_on) << "text at " << c.t_us;
    }
    // The answer is the first whole microsecond in the new phase, rounded up from 114 285.7. Asked
    // at a change, it gives the one after, so a caller that waits for it moves on.
    EXPECT_EQ(Next_Blink_Change_Us(0), 114'286u);
    EXPECT_EQ(Next_Blink_Change_Us(114'286), 228'572u);
}

// The scan lines the program sets, for the 8-line cells of its colour
// shapes or the 14-line ones of the monochrome shapes, as rows of the
// 16-line cell.
struct Cursor_Case {
    // `first` and `last` are both part of the cursor, and are not looked at when `shows` is false.
    uint8_t start, end;
    bool shows;
    int first, last;
};

TEST(Cursor_Shape, Scan_Lines_Become_Rows_Of_The_Cell) {
    const Cursor_Case cases[] = {
        {6, 7, true, 13, 14},    // the underline
        {5, 6, true, 11, 12},    // the start-up text's cursor
        {0, 7, true, 0, 15},     // the full block
        {12, 13, true, 12, 13},  // monochrome underline
        {0, 13, true, 0, 13},    // monochrome block
        {0x26, 7, false, 0, 0},  // the off bit
        {0x20, 0, false, 0, 0},  // hidden as (0, 0)
        {7, 6, false, 0, 0},     // start after end
    };
    for (const Cursor_Case& c : cases) {
        platform::Cursor_State cursor;
        cursor.start = c.start;
        cursor.end = c.end;
        // Bit 5 of the start line turns the cursor off, and only the low five bits are line
        // numbers. So 26h-7 is hidden by the bit, and 7-6 because the start lies after the end.
        cursor.hidden = (c.start & 0x20) != 0 || (c.start & 0x1F) > (c.end & 0x1F);
        // No row is -1, so a Cursor_Rows that returns true without filling these in fails the
        // checks below.
        int first = -1, last = -1;
        EXPECT_EQ(Cursor_Rows(cursor, first, last), c.shows) << int{c.start} << "-" << int{c.end};
        if (!c.shows) continue;
        EXPECT_EQ(first, c.first) << int{c.start} << "-" << int{c.end};
        EXPECT_EQ(last, c.last) << int{c.start} << "-" << int{c.end};
    }
}

TEST_F(Adapter_Display, Cursor_Draws_In_The_Cell_Foreground_While_On) {
    Put_Cell(3, 2, ' ', 0x1E);  // yellow on blue
    platform::Registers regs;
    // BIOS function 02h places the cursor and counts from 0, with the row in DH and the column in
    // DL, so 0102h is the cell that Put_Cell calls column 3, row 2.
    regs.ax = 0x0200;
    regs.dx = 0x0102;  // row 2, column 3
    platform::Video_Service(regs);
    regs.ax = 0x0100;
    regs.cx = 0x0607;
    platform::Video_Service(regs);
    const Vga_Input input = Capture_Vga();
    EXPECT_TRUE(Vga_Flashes(input));

    const Vga_Pixels on = Render_Vga(input, {.text_on = true, .cursor_on = true});
    const Vga_Pixels off = Render_Vga(input, {.text_on = true, .cursor_on = false});
    // The cell holds a space, so whatever appears in yellow is the cursor. It must fill all nine
    // dots of its two rows and leave no trace in the off phase.
    for (int line = 0; line < Cell_Height; ++line) {
        const uint32_t expected = line == 13 || line == 14 ? 0xFFFF55 : Blue;
        for (int dot = 0; dot < Cell_Width; ++dot) {
            EXPECT_EQ(Pixel_At(on, 3, 2, dot, line), expected) << "on, line " << line << " dot " << dot;
            EXPECT_EQ(Pixel_At(off, 3, 2, dot, line), Blue) << "off, line " << line << " dot " << dot;
        }
    }
}

TEST_F(After_Start_Up, Menu_Screen_Has_Nothing_That_Flashes) {
    Vga_Input input = Capture_Vga();
    EXPECT_FALSE(Vga_Flashes(input)) << "the menu hides the cursor and nothing blinks";
    // The second byte is the attribute of the top left cell; its bit 7 makes that one cell blink,
    // which is enough to make the screen flash.
    input.cells[1] |= 0x80;
    EXPECT_TRUE(Vga_Flashes(input));
}

TEST_F(Adapter_Display, Capture_Tells_Every_Change) {
    const Vga_Input before = Capture_Vga();
    EXPECT_EQ(Capture_Vga(), before);
    // The last cell of the screen, so a capture that stopped short would miss it.
    Put_Cell(80, 25, 'x', 0x07);
    EXPECT_FALSE(Capture_Vga() == before) << "a cell";
    // Booting again takes the x away. Otherwise the capture would still differ because of the
    // cell, and the check on the colour would pass whatever the DAC did.
    test_support::Boot();
    const uint8_t grey[3] = {10, 10, 10};
    platform::Dac_Write_Block(0, 1, grey);
    EXPECT_FALSE(Capture_Vga() == before) << "a colour";
}

}  // namespace
}  // namespace frontends
