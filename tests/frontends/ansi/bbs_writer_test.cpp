// The screen writer for a caller's terminal. In the ANSI-BBS profile: one
// code page 437 byte a cell, the bytes a BBS terminal acts on drawn as
// look-alike glyphs, bright colours as bold undone only by SGR 0, line wrap
// off, nothing of xterm's; with UTF-8, each glyph in UTF-8. For a CTerm
// caller (SyncTERM): DoorWay's exact glyphs, Repeat and the shortest moves.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "frontends/ansi/screen_writer.h"
#include "platform/machine.h"
#include "platform/vga_palette.h"
#include "support/case_names.h"

namespace frontends {
namespace {

using test_support::Case_Name;
using test_support::PrintTo;

// A page of blanks in light grey on black, each cell a character byte followed by its attribute.
// Power_On comes before the colours are read, so they don't depend on what an earlier test did to
// the machine.
Screen_Frame Blank_Frame() {
    Screen_Frame frame;
    for (std::size_t i = 0; i < frame.cells.size(); i += 2) {
        frame.cells[i] = ' ';
        frame.cells[i + 1] = 0x07;
    }
    // The colours of a PC just switched on.
    platform::Power_On(platform::Machine_Config{});
    for (uint8_t c = 0; c < 16; ++c)
        frame.colours[c] = platform::Text_Colour(c);
    frame.cursor.hidden = true;
    return frame;
}

void Put(Screen_Frame& frame, int col, int row, uint8_t c, uint8_t attribute) {
    // Columns and rows count from 1. For 10,5 on 80 columns: (4 * 80 + 9) * 2 = 658, the
    // character, with the attribute at 659.
    const std::size_t at = static_cast<std::size_t>((row - 1) * Page_Cols + col - 1) * 2;
    frame.cells[at] = c;
    frame.cells[at + 1] = attribute;
}

// The bytes of the update that puts `c` at 10,5 on a known blank screen.
std::string One_Cell(uint8_t c, uint8_t attribute = 0x07) {
    Screen_Writer writer;
    Writer_Reset(writer, Caller_Profile({.charset = Charset::Cp437}), Page_Cols, Page_Rows);
    Screen_Frame frame = Blank_Frame();
    // The first frame carries the setup and the clear, so its bytes are dropped; the writer then
    // knows the screen and the next call returns just the difference.
    Write_Frame(writer, frame);
    Put(frame, 10, 5, c, attribute);
    return Write_Frame(writer, frame);
}

struct Glyph_Case {
    const char* name;
    uint8_t cell;
    char sent;
};

class Bbs_Glyphs : public ::testing::TestWithParam<Glyph_Case> {};

TEST_P(Bbs_Glyphs, Cell_Goes_As_One_Drawn_Byte) {
    EXPECT_EQ(One_Cell(GetParam().cell), std::string("\x1b[5;10H\x1b[37m") + GetParam().sent);
}

// Codes a terminal would act on are swapped for a glyph that looks close, 0x0D going out as 0x0E
// and 0x1B as 0x11, while 0x01 and 0x10 go as they are.
INSTANTIATE_TEST_SUITE_P(
    Table, Bbs_Glyphs,
    ::testing::Values(Glyph_Case{"Letter", 'A', 'A'}, Glyph_Case{"Shade", 0xB1, '\xB1'},
                      Glyph_Case{"Menu_Marker", 0x10, '\x10'}, Glyph_Case{"Smiley", 0x01, '\x01'},
                      Glyph_Case{"Bell_As_Dot", 0x07, '\xF9'}, Glyph_Case{"Backspace_As_Block", 0x08, '\xDB'},
                      Glyph_Case{"Tab_As_Circle", 0x09, 'o'}, Glyph_Case{"Line_Feed_As_Block", 0x0A, '\xDB'},
                      Glyph_Case{"Return_As_Notes", 0x0D, '\x0E'},
                      Glyph_Case{"End_Of_File_As_Pointer", 0x1A, '\x10'},
                      Glyph_Case{"Escape_As_Pointer", 0x1B, '\x11'}),
    Case_Name{});

TEST(Bbs_Writer, Bright_Is_Bold_And_Only_Sgr_0_Undoes_It) {
    Screen_Writer writer;
    Writer_Reset(writer, Caller_Profile({.charset = Charset::Cp437}), Page_Cols, Page_Rows);
    Screen_Frame frame = Blank_Frame();
    Write_Frame(writer, frame);
    Put(frame, 1, 1, 'a', 0x1E);  // yellow on blue
    Put(frame, 2, 1, 'b', 0x16);  // brown on blue: bold must go
    Put(frame, 3, 1, 'c', 0x96);  // brown on blue, blinking
    Put(frame, 4, 1, 'd', 0x16);  // blink must go
    // 0x1E is background 1, blue, and foreground 14, which is brown plus the bright bit, hence
    // 1;33;44. Dropping bold takes SGR 0, and as that clears the colours too, 33 and 44 are sent
    // again. Blink is only added for c, so a lone 5 will do. The four cells adjoin, so no moves
    // come between.
    EXPECT_EQ(Write_Frame(writer, frame), "\x1b[H\x1b[1;33;44ma\x1b[0;33;44mb\x1b[5mc\x1b[0;33;44md");
}

TEST(Bbs_Writer, First_Frame_Turns_Wrap_Off_And_Sends_Nothing_Of_Xterm) {
    Screen_Writer writer;
    Writer_Reset(writer, Caller_Profile({.charset = Charset::Cp437}), Page_Cols, Page_Rows);
    Screen_Frame frame = Blank_Frame();
    // Every character code occurs and, as 7 is odd, every attribute from 0 to 255 too, within each
    // 256 cells.
    for (int i = 0; i < 2000; ++i)
        Put(frame, i % 80 + 1, i / 80 + 1, static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7));
    frame.cursor = {.col = 5, .row = 3, .start = 6, .end = 7, .hidden = false};
    const std::string bytes = Write_Frame(writer, frame);
    EXPECT_TRUE(bytes.starts_with("\x1b[?25l\x1b[0m\x1b[?7l\x1b[H\x1b[2J")) << bytes.substr(0, 20);
    // In turn: synchronized output, cursor shape, 256-colour and RGB colours, then the SGR codes
    // that undo bold or blink singly and the bright colours 90 to 97 and 100 to 107.
    const std::regex xterm_only(
        "\x1b\\[\\?2026|\x1b\\[[0-9]* q|[34]8;[25];|\x1b\\[(22|25|9[0-7]|10[0-7])[m;]");
    EXPECT_FALSE(std::regex_search(bytes, xterm_only));
    // Every cell one byte: the frame is the cells, the SGR and the moves.
    std::size_t printed = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\x1b') {
            // Starts past ESC and its bracket and lands on the final letter, which the loop's own
            // step then passes. The letter set must hold the ending of every sequence the writer
            // sends. Counting this way works because a cell of 0x1B goes out as 0x11, so each ESC
            // byte here begins a sequence.
            at = bytes.find_first_of("@ABCDEFGHJKSTfhlmnsu", at + 2);
            continue;
        }
        ++printed;
    }
    EXPECT_EQ(printed, 2000u);
}

TEST(Bbs_Writer, Utf8_Profile_Sends_Each_Glyph_In_Utf8) {
    Screen_Writer writer;
    Writer_Reset(writer, Caller_Profile({.charset = Charset::Utf8}), Page_Cols, Page_Rows);
    Screen_Frame frame = Blank_Frame();
    Write_Frame(writer, frame);
    Put(frame, 10, 5, 0xB1, 0x07);
    EXPECT_EQ(Write_Frame(writer, frame), "\x1b[5;10H\x1b[37m\xe2\x96\x92");
}

}  // namespace
}  // namespace frontends

namespace frontends {
namespace {

// A CTerm caller (SyncTERM): DoorWay's exact glyphs, Repeat, the shortest
// moves and only the SGR changes the cells need.
Terminal_Profile Cterm_Profile() {
    return Caller_Profile({.charset = Charset::Cp437, .cterm = true});
}

// Applies a change to a screen the writer has already drawn and returns the bytes for it alone.
// The cursor starts at 1,1 with grey on black in force, so an expected string may begin with no
// move and no colour.
std::string Cterm_Update(const std::function<void(Screen_Frame&)>& change) {
    Screen_Writer writer;
    Writer_Reset(writer, Cterm_Profile(), Page_Cols, Page_Rows);
    Screen_Frame frame = Blank_Frame();
    Write_Frame(writer, frame);
    change(frame);
    return Write_Frame(writer, frame);
}

class Doorway_Glyphs : public ::testing::TestWithParam<Glyph_Case> {};

TEST_P(Doorway_Glyphs, Control_Code_Goes_After_A_Nul) {
    const std::string sent =
        Cterm_Update([](Screen_Frame& frame) { Put(frame, 10, 5, GetParam().cell, 0x07); });
    EXPECT_EQ(sent, std::string("\x1b[5;10H") + '\0' + GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Doorway_Glyphs,
    ::testing::Values(Glyph_Case{"Bell", 0x07, '\x07'}, Glyph_Case{"Backspace", 0x08, '\x08'},
                      Glyph_Case{"Tab", 0x09, '\x09'}, Glyph_Case{"Line_Feed", 0x0A, '\x0A'},
                      Glyph_Case{"Form_Feed", 0x0C, '\x0C'}, Glyph_Case{"Return", 0x0D, '\x0D'},
                      Glyph_Case{"End_Of_File", 0x1A, '\x1A'}, Glyph_Case{"Escape", 0x1B, '\x1B'}),
    Case_Name{});

struct Paint_Case {
    const char* name;
    std::function<void(Screen_Frame&)> change;
    std::string sent;
};

class Cterm_Paint : public ::testing::TestWithParam<Paint_Case> {};

TEST_P(Cterm_Paint, Fewest_Bytes_For_The_Cells) {
    EXPECT_EQ(Cterm_Update(GetParam().change), GetParam().sent);
}

// Cells are laid out row after row, so a run past column 80 would go on in the next row.
void Run_Of(Screen_Frame& frame, int col, int row, int count, uint8_t c, uint8_t attribute) {
    for (int i = 0; i < count; ++i)
        Put(frame, col + i, row, c, attribute);
}

// A glyph and ESC [19b take 6 bytes in place of 20, but for a run of four the repeat form needs 5
// against 4. The length 7 counts the line feed and three pairs of NUL and 0x1B.
INSTANTIATE_TEST_SUITE_P(
    Table, Cterm_Paint,
    ::testing::Values(Paint_Case{"Run_Is_One_Glyph_Repeated",
                                 [](Screen_Frame& f) { Run_Of(f, 1, 2, 20, 0xCD, 0x07); }, "\n\xCD\x1b[19b"},
                      Paint_Case{"Short_Run_Is_Written",
                                 [](Screen_Frame& f) { Run_Of(f, 1, 2, 4, 0xCD, 0x07); },
                                 "\n\xCD\xCD\xCD\xCD"},
                      Paint_Case{"Doorway_Glyph_Is_Not_Repeated",
                                 [](Screen_Frame& f) { Run_Of(f, 1, 2, 3, 0x1B, 0x07); },
                                 std::string("\n\0\x1b\0\x1b\0\x1b", 7)},
                      Paint_Case{"Short_Gap_Rewritten",
                                 [](Screen_Frame& f) {
                                     // Three blanks cost 3 bytes, the move ESC [3C costs 4.
                                     Put(f, 1, 1, 'a', 0x07);
                                     Put(f, 5, 1, 'b', 0x07);
                                 },
                                 "a   b"},
                      Paint_Case{"Next_Row_Start_By_Line_Feed",
                                 [](Screen_Frame& f) {
                                     // After the a the cursor is in column 2; line feed keeps the
                                     // column, so two of them and one backspace reach 1,3.
                                     Put(f, 1, 1, 'a', 0x07);
                                     Put(f, 1, 3, 'b', 0x07);
                                 },
                                 "a\n\n\bb"},
                      Paint_Case{"Column_Of_The_Row_Below",
                                 [](Screen_Frame& f) {
                                     Put(f, 40, 1, 'a', 0x07);
                                     Put(f, 40, 2, 'b', 0x07);
                                 },
                                 "\x1b[39Ca\n\bb"},
                      Paint_Case{"Bright_Is_90_To_97_And_22_Undoes_It",
                                 [](Screen_Frame& f) {
                                     // Bright yellow is 93, so going to brown takes 22 and 33;
                                     // blue stays in force and isn't sent again, as 22 and 25 each
                                     // undo one thing.
                                     Put(f, 1, 1, 'a', 0x1E);  // yellow on blue
                                     Put(f, 2, 1, 'b', 0x16);  // brown on blue
                                     Put(f, 3, 1, 'c', 0x96);  // blinking
                                     Put(f, 4, 1, 'd', 0x16);
                                 },
                                 "\x1b[93;44ma\x1b[22;33mb\x1b[5mc\x1b[25md"},
                      Paint_Case{"Sgr_0_When_Shorter",
                                 [](Screen_Frame& f) {
                                     // Leaving bright, blue and blink one by one would take
                                     // several codes; SGR 0 drops all three and gives the wanted
                                     // grey on black.
                                     Put(f, 1, 1, 'a', 0x9E);  // yellow on blue, blinking
                                     Put(f, 2, 1, 'b', 0x07);
                                 },
                                 "\x1b[93;44;5ma\x1b[0mb"},
                      Paint_Case{"Last_Column_Keeps_The_Cursor",
                                 [](Screen_Frame& f) {
                                     // With wrap off the cursor stays in column 80 after the a, so
                                     // a single backspace after the line feed reaches column 79.
                                     Put(f, 80, 1, 'a', 0x07);
                                     Put(f, 79, 2, 'b', 0x07);
                                 },
                                 "\x1b[79Ca\n\bb"}),
    Case_Name{});

TEST(Cterm_Paint_First, The_Clear_Leaves_Blanks_On_Black_Undrawn) {
    Screen_Writer writer;
    Writer_Reset(writer, Cterm_Profile(), Page_Cols, Page_Rows);
    Screen_Frame frame = Blank_Frame();
    Put(frame, 1, 25, 'z', 0x07);
    // The clear runs after SGR 0, so it leaves grey on black blanks, the same as the other 1999
    // cells; after it come just the move to row 25, its column left out as 1, and the z.
    const std::string bytes = Write_Frame(writer, frame);
    EXPECT_NE(bytes.find("\x1b[0m\x1b[?7l\x1b[=255h\x1b[H\x1b[2J"), std::string::npos)
        << "DoorWay with the clear";
    EXPECT_TRUE(bytes.ends_with("\x1b[2J\x1b[25Hz")) << bytes;
}

}  // namespace
}  // namespace frontends
