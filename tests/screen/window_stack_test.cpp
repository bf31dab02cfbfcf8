/*
 * Checks a text window stack on a simulated PC by comparing the screen page, the cursor and the
 * free heap before and after calls. The usual path is Boot_Screen, a fill pattern, a snapshot from
 * Page, the window calls and a comparison of cells. Page, cursor, heap and Window_Count are shared
 * by all calls, so each test boots the machine before it touches them. Columns count from 1 to 80
 * and rows from 1 to 25. Further tests cover rectangle copies, messages that wait for a key, and
 * cursor calls.
 */
#include "screen/window_stack.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/bios_video.h"
#include "platform/heap.h"
#include "platform/io_ports.h"
#include "screen_machine.h"

namespace {

using screen_test::PrintTo;

using screen_test::Boot_Screen;
using screen_test::Config_With;
using screen_test::Differences;
using screen_test::Fill_Pattern;
using screen_test::Page;
using test_support::Cell_Attr;
using test_support::Cell_Char;

struct Rect {
    int x1, y1, x2, y2;
    bool Contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// What the page should hold after a close: the cells of `saved` as they were
// before the open, every other cell as it was just before the close.
platform::Text_Page Expected_After_Close(const platform::Text_Page& before_open,
                                         const platform::Text_Page& before_close, const Rect& saved) {
    platform::Text_Page expected = before_close;
    for (int y = 1; y <= 25; ++y) {
        for (int x = 1; x <= 80; ++x) {
            if (!saved.Contains(x, y)) continue;
            // A row is 80 cells of two bytes. Column 9 of row 5 gives 4 * 160 + 8 * 2 = 656 for
            // the character and 657 for the attribute.
            const int offset = (y - 1) * 160 + (x - 1) * 2;
            expected[offset] = before_open[offset];
            expected[offset + 1] = before_open[offset + 1];
        }
    }
    return expected;
}

struct Window_Case {
    const char* name;
    Rect box;
    uint8_t style;
    Rect saved;  // the area saved, enlarged by a shadow and cut to the page
};

class Window_Saves_Area : public testing::TestWithParam<Window_Case> {};

// The page is refilled while the window is open, so the close must bring back old cells inside the
// saved area and leave new ones outside it. A saved area one column too wide or too narrow shows
// up as differing cells.
TEST_P(Window_Saves_Area, Close_Restores_Exactly_The_Saved_Area) {
    const Window_Case& c = GetParam();
    Boot_Screen();
    Fill_Pattern(0);
    const platform::Text_Page before_open = Page();
    screen::Open_Window(static_cast<uint8_t>(c.box.x1), static_cast<uint8_t>(c.box.y1),
                        static_cast<uint8_t>(c.box.x2), static_cast<uint8_t>(c.box.y2), 15, 4, c.style);
    ASSERT_EQ(screen::Window_Count, 1);
    Fill_Pattern(37);
    const platform::Text_Page before_close = Page();
    screen::Close_Window();
    const platform::Text_Page expected = Expected_After_Close(before_open, before_close, c.saved);
    EXPECT_TRUE(Page() == expected) << "cells that differ: " << Differences(expected, Page());
    EXPECT_EQ(screen::Window_Count, 0);
}

// A shadow adds one column on the left and one row below: box 10-30 by 5-12 saves 9-30 by 5-13. A
// box at column 1 has no column to its left and gets no shadow at all, so row 13 is not saved
// either. A box that ends on row 25 gains just the left column.
INSTANTIATE_TEST_SUITE_P(
    Areas, Window_Saves_Area,
    testing::Values(Window_Case{"Help_Window_No_Shadow", {14, 7, 67, 20}, 1, {14, 7, 67, 20}},
                    Window_Case{"Shadow_Adds_Left_Column_And_Row_Below", {10, 5, 30, 12}, 6, {9, 5, 30, 13}},
                    Window_Case{"No_Shadow_Room_At_Column_1", {1, 5, 30, 12}, 6, {1, 5, 30, 12}},
                    Window_Case{"Shadow_Below_Row_25_Is_Off_The_Page", {10, 20, 30, 25}, 7, {9, 20, 30, 25}},
                    Window_Case{"Style_12_Has_No_Shadow", {10, 5, 30, 12}, 12, {10, 5, 30, 12}},
                    Window_Case{"Whole_Screen", {1, 1, 80, 25}, 2, {1, 1, 80, 25}}),
    screen_test::Case_Name());

// Columns 14 to 67 and rows 7 to 20 make 54 * 14 * 2 = 1512 bytes. The 32 bytes allowed on top
// leave room for the record, and the last check needs both record and cells to be freed.
TEST(Open_Window, Help_Window_Takes_Its_Rectangle_From_The_Heap_And_Gives_It_Back) {
    Boot_Screen();
    const std::size_t free_before = platform::Mem_Avail();
    screen::Open_Window(14, 7, 67, 20, 9, 1, 1);
    const std::size_t taken = free_before - platform::Mem_Avail();
    EXPECT_GE(taken, 1512u) << "54 x 14 cells of two bytes, and the record";
    EXPECT_LE(taken, 1512u + 32u);
    EXPECT_EQ(Cell_Char(14, 7), 0xDA);
    EXPECT_EQ(Cell_Char(67, 20), 0xD9);
    EXPECT_EQ(Cell_Attr(14, 7), 0x19);
    EXPECT_EQ(Cell_Char(40, 12), ' ');
    EXPECT_EQ(Cell_Attr(40, 12), 0x19);
    EXPECT_EQ(Cell_Char(13, 8), ' ') << "no shadow for style 1";
    screen::Close_Window();
    EXPECT_EQ(platform::Mem_Avail(), free_before);
}

// The shadow starts one row lower than the box, at row 6, and ends two columns short of its right
// edge, at column 28. The cells checked as blank lie just past those ends.
TEST(Open_Window, Shadow_Is_Dark_Grey_Blocks_Left_And_Below) {
    Boot_Screen();
    screen::Open_Window(10, 5, 30, 12, 15, 4, 6);
    for (int y = 6; y <= 13; ++y) {
        EXPECT_EQ(Cell_Char(9, y), 219) << "row " << y;
        EXPECT_EQ(Cell_Attr(9, y), 0x08) << "row " << y;
    }
    for (int x = 10; x <= 28; ++x) {
        EXPECT_EQ(Cell_Char(x, 13), 219) << "column " << x;
        EXPECT_EQ(Cell_Attr(x, 13), 0x08) << "column " << x;
    }
    EXPECT_EQ(Cell_Char(9, 5), ' ');
    EXPECT_EQ(Cell_Char(29, 13), ' ');
    EXPECT_EQ(Cell_Char(31, 6), ' ');
    EXPECT_EQ(Cell_Char(10, 5), 0xDA) << "style 6 draws the single frame";
    EXPECT_EQ(Cell_Attr(10, 5), 0x4F);
    EXPECT_EQ(Cell_Char(20, 8), ' ');
    EXPECT_EQ(Cell_Attr(20, 8), 0x4F);
}

// Styles 5 to 9 draw the frame of the style five lower and add a shadow, so 7 and 2 share the
// corner 0xC9. Styles 10 and 12 have no shadow and put the character with their own number in the
// corner.
TEST(Open_Window, Shadow_Styles_Draw_The_Frame_Five_Below) {
    const struct {
        uint8_t style;
        uint8_t corner;
        bool shadow;
    } cases[] = {{5, ' ', true},  {6, 0xDA, true},  {7, 0xC9, true}, {8, 0xD6, true},
                 {9, 0xD5, true}, {2, 0xC9, false}, {12, 12, false}, {10, 10, false}};
    for (const auto& c : cases) {
        Boot_Screen();
        // Row 7 is just under the box. With a shadow its column 12 becomes a block, without one
        // the dot must survive.
        screen::Put_Attr_Text(1, 7, 0x07, std::string(80, '.'));
        screen::Open_Window(10, 3, 20, 6, 14, 1, c.style);
        EXPECT_EQ(Cell_Char(10, 3), c.corner) << "style " << int(c.style);
        EXPECT_EQ(Cell_Char(9, 4), c.shadow ? 219 : ' ') << "style " << int(c.style);
        EXPECT_EQ(Cell_Char(12, 7), c.shadow ? 219 : '.') << "style " << int(c.style);
    }
}

// The shadow's lower row would be row 26, outside the page, so what remains of the shadow is
// column 69 down to row 25.
TEST(Open_Window, Shadow_Ending_On_Row_25_Draws_Nothing_Past_The_Page) {
    Boot_Screen();
    Fill_Pattern(3);
    const platform::Text_Page before = Page();
    screen::Open_Window(70, 22, 80, 25, 15, 1, 7);
    EXPECT_EQ(Cell_Char(69, 25), 219);
    EXPECT_EQ(Cell_Char(80, 25), 0xBC);
    screen::Close_Window();
    EXPECT_TRUE(Page() == before) << Differences(before, Page());
}

// The boxes share columns 20 to 50 of rows 8 to 15. The cells saved for the inner window therefore
// contain part of the outer one, and the inner window has to be put back first.
TEST(Close_Window, Nested_Windows_Closed_Innermost_First_Leave_The_Screen_As_Before) {
    Boot_Screen();
    Fill_Pattern(11);
    const platform::Text_Page before = Page();
    screen::Open_Window(5, 3, 50, 15, 15, 1, 7);
    screen::Open_Window(20, 8, 70, 22, 14, 4, 6);
    EXPECT_EQ(screen::Window_Count, 2);
    screen::Close_Window();
    screen::Close_Window();
    EXPECT_TRUE(Page() == before) << Differences(before, Page());
}

TEST(Close_Window, With_No_Window_Open_Changes_Nothing) {
    Boot_Screen();
    Fill_Pattern(5);
    screen::Set_Cursor_Pos(12, 9);
    const platform::Text_Page before = Page();
    const platform::Cursor_State cursor = platform::Cursor();
    screen::Close_Window();
    EXPECT_TRUE(Page() == before);
    EXPECT_EQ(platform::Cursor().col, cursor.col);
    EXPECT_EQ(platform::Cursor().row, cursor.row);
    EXPECT_EQ(platform::Cursor().start, cursor.start);
    EXPECT_EQ(screen::Window_Count, 0);
}

struct Cursor_Case {
    const char* what;
    uint16_t shape_cx;   // set through the BIOS before the open
    uint8_t start, end;  // as the BIOS holds it after the close
    bool hidden;
};

TEST(Close_Window, Puts_Back_Cursor_Position_And_Low_Scan_Line_Bits) {
    const Cursor_Case cases[] = {
        {"underline", 0x0607, 6, 7, false},
        {"block", 0x000D, 0, 13, false},
        {"hidden as lines 0, 0", 0x2000, 0x20, 0, true},
        {"hidden by the off bit on lines 6, 7 comes back visible", 0x2607, 6, 7, false},
    };
    for (const Cursor_Case& c : cases) {
        Boot_Screen();
        platform::Registers regs;
        regs.ax = 0x0100;
        regs.cx = c.shape_cx;
        platform::Video_Service(regs);
        screen::Set_Cursor_Pos(33, 11);
        screen::Open_Window(10, 5, 40, 15, 15, 1, 1);
        // Position and shape both change while the window is open, otherwise a close that restored
        // neither could still pass.
        screen::Set_Cursor_Pos(2, 2);
        screen::Cursor_Full();
        screen::Close_Window();
        const platform::Cursor_State cursor = platform::Cursor();
        EXPECT_EQ(cursor.col, 33) << c.what;
        EXPECT_EQ(cursor.row, 11) << c.what;
        EXPECT_EQ(cursor.hidden, c.hidden) << c.what;
        if (!c.hidden) {
            EXPECT_EQ(cursor.start, c.start) << c.what;
            EXPECT_EQ(cursor.end, c.end) << c.what;
        }
    }
}

// The stack holds ten windows. The boxes are 9 columns wide and start 3 columns apart, so the
// tenth, n = 9, covers columns 29 to 37. One more open draws its box but takes no heap and leaves
// the count alone, so the next close removes the tenth window and the eleventh box stays on the
// screen.
TEST(Open_Window, Eleventh_Window_Is_Drawn_But_Not_Saved) {
    Boot_Screen();
    Fill_Pattern(9);
    const auto open_nth = [](int n) {
        screen::Open_Window(static_cast<uint8_t>(2 + n * 3), 2, static_cast<uint8_t>(10 + n * 3), 6, 15, 1,
                            1);
    };
    for (int n = 0; n < screen::Max_Windows - 1; ++n)
        open_nth(n);
    const platform::Text_Page before_tenth = Page();
    open_nth(screen::Max_Windows - 1);
    ASSERT_EQ(screen::Window_Count, 10);
    const std::size_t free_before = platform::Mem_Avail();
    screen::Open_Window(40, 15, 60, 20, 14, 4, 2);
    EXPECT_EQ(screen::Window_Count, 10);
    EXPECT_EQ(platform::Mem_Avail(), free_before);
    EXPECT_EQ(Cell_Char(40, 15), 0xC9) << "the box is still drawn";

    screen::Close_Window();
    EXPECT_EQ(screen::Window_Count, 9);
    EXPECT_EQ(Cell_Char(40, 15), 0xC9) << "closing pops the tenth window, not the unsaved eleventh";
    const platform::Text_Page expected = Expected_After_Close(before_tenth, Page(), {29, 2, 37, 6});
    EXPECT_TRUE(Page() == expected) << "the tenth window's area differs at " << Differences(expected, Page());
    EXPECT_EQ(Cell_Char(37, 4), before_tenth[(4 - 1) * 160 + (37 - 1) * 2]);
}

// A heap of 256 bytes cannot supply the 1512-byte buffer. The failed open may leave nothing but
// the drawn box: the count stays 0, and no record stays behind to break up the largest free block.
TEST(Open_Window, Heap_Too_Small_Saves_Nothing_And_Keeps_What_It_Had) {
    platform::Machine_Config config;
    config.heap_bytes = 256;
    Boot_Screen(config);
    const std::size_t largest = platform::Max_Avail();
    ASSERT_LT(largest, 1512u);
    screen::Open_Window(14, 7, 67, 20, 9, 1, 1);
    EXPECT_EQ(screen::Window_Count, 0);
    EXPECT_EQ(platform::Max_Avail(), largest) << "the record taken before the buffer failed is given back";
    EXPECT_EQ(Cell_Char(14, 7), 0xDA) << "the box is still drawn";
    screen::Close_Window();
    EXPECT_EQ(Cell_Char(14, 7), 0xDA);

    screen::Open_Window(1, 1, 4, 3, 9, 1, 1);  // 24 bytes: fits
    EXPECT_EQ(screen::Window_Count, 1);
    screen::Close_Window();
    EXPECT_EQ(platform::Max_Avail(), largest);
}

// Column 85 lies past the page edge. The buffer is sized for the whole request, 11 columns * 4
// rows * 2 bytes = 88, while the comparison stops at column 80.
TEST(Save_Rect, Round_Trip_With_Retrace_Waits_On_A_Cga) {
    Boot_Screen(Config_With(platform::Adapter::Cga));
    ASSERT_TRUE(screen::Snow_Check);
    Fill_Pattern(21);
    const platform::Text_Page before = Page();
    std::vector<uint8_t> buffer(2 * 11 * 4);
    screen::Save_Rect(75, 3, 85, 6, buffer);
    screen::Clear_Area(1, 1, 80, 25, 7, 0);
    screen::Restore_Rect(75, 3, 85, 6, buffer);
    EXPECT_TRUE(platform::Interrupts_Enabled());
    for (int y = 3; y <= 6; ++y) {
        for (int x = 75; x <= 80; ++x) {
            const int offset = (y - 1) * 160 + (x - 1) * 2;
            EXPECT_EQ(Cell_Char(x, y), before[offset]) << x << "," << y;
            EXPECT_EQ(Cell_Attr(x, y), before[offset + 1]) << x << "," << y;
        }
    }
}

// Fixes the buffer layout: rows from the top, columns from the left, the character before its
// attribute, and no gap between rows.
TEST(Save_Rect, Copies_Row_By_Row_Into_The_Buffer) {
    Boot_Screen();
    screen::Put_Attr_Text(5, 2, 0x17, "abc");
    screen::Put_Attr_Text(5, 3, 0x27, "def");
    std::array<uint8_t, 12> buffer{};
    screen::Save_Rect(5, 2, 7, 3, buffer);
    const std::array<uint8_t, 12> expected = {'a', 0x17, 'b', 0x17, 'c', 0x17,
                                              'd', 0x27, 'e', 0x27, 'f', 0x27};
    EXPECT_EQ(buffer, expected);
}

TEST(Show_Message, Shows_The_Text_While_Waiting_Then_Restores_It) {
    static std::string shown;
    Boot_Screen();
    Fill_Pattern(2);
    const platform::Text_Page before = Page();
    // The hook runs as the key is read, when the message is still on the page. Column 5 is index 4
    // of the row text, and the message has 13 characters.
    screen::Set_Key_Hook([](uint8_t&) { shown = test_support::Row_Text(24).substr(4, 13); });
    test_support::Queue_Char('y');
    uint8_t key = 0;
    screen::Show_Message(5, 24, 14, 4, "Save changes?", key);
    EXPECT_EQ(shown, "Save changes?");
    EXPECT_EQ(key, 'y');
    EXPECT_TRUE(Page() == before) << Differences(before, Page());
}

TEST(Show_Message, Empty_Text_Waits_For_A_Key_And_Changes_Nothing) {
    Boot_Screen();
    Fill_Pattern(4);
    const platform::Text_Page before = Page();
    test_support::Queue_Extended(59);
    uint8_t key = 0;
    screen::Show_Message(1, 1, 14, 4, "", key);
    // An extended key comes back as its scan code plus 128, here 59 + 128.
    EXPECT_EQ(key, 187);
    EXPECT_TRUE(Page() == before);
}

TEST(Show_Message, Text_Past_Column_80_Is_Restored_On_The_Next_Row) {
    Boot_Screen();
    Fill_Pattern(6);
    const platform::Text_Page before = Page();
    test_support::Queue_Char(13);
    uint8_t key = 0;
    // Six of the 16 characters fit in columns 75 to 80 and the other ten run past the end of the
    // row, so the saved copy has to cover those too.
    screen::Show_Message(75, 10, 14, 4, "wrapping message", key);
    EXPECT_TRUE(Page() == before) << Differences(before, Page());
}

struct Shape_Case {
    platform::Adapter adapter;
    void (*operation)();
    const char* name;
    uint8_t start, end;
    bool hidden;
};

TEST(Cursor_Shapes, Follow_The_Display_Kind) {
    const Shape_Case cases[] = {
        {platform::Adapter::Vga, screen::Cursor_Full, "full", 0, 7, false},
        {platform::Adapter::Vga, screen::Cursor_Normal, "normal", 6, 7, false},
        {platform::Adapter::Vga, screen::Cursor_Off, "off", 0x20, 0, true},
        {platform::Adapter::Mda, screen::Cursor_Full, "mono full", 0, 13, false},
        {platform::Adapter::Mda, screen::Cursor_Normal, "mono normal", 12, 13, false},
        {platform::Adapter::Mda, screen::Cursor_Off, "mono off", 0x20, 0, true},
    };
    for (const Shape_Case& c : cases) {
        Boot_Screen(Config_With(c.adapter));
        c.operation();
        const platform::Cursor_State cursor = platform::Cursor();
        EXPECT_EQ(cursor.hidden, c.hidden) << c.name;
        EXPECT_EQ(cursor.start, c.start) << c.name;
        EXPECT_EQ(cursor.end, c.end) << c.name;
    }
}

TEST(Get_Cursor, Reads_Position_From_1_And_Drops_The_Off_Bit) {
    Boot_Screen();
    screen::Set_Cursor_Pos(80, 25);
    platform::Registers regs;
    regs.ax = 0x0100;
    regs.cx = 0x2B0C;
    platform::Video_Service(regs);
    uint8_t column = 0, row = 0, top = 0, bottom = 0;
    screen::Get_Cursor(column, row, top, bottom);
    EXPECT_EQ(column, 80);
    EXPECT_EQ(row, 25);
    EXPECT_EQ(top, 0x0B);
    EXPECT_EQ(bottom, 0x0C);
}

// One bad coordinate rejects the whole call, with no clamping and no half update. The first four
// pairs each break a single limit by one, and 80, 25 shows that the limits themselves are
// accepted.
TEST(Move_Cursor, Ignores_Positions_Outside_The_Screen) {
    Boot_Screen();
    screen::Move_Cursor(20, 10);
    const std::pair<uint8_t, uint8_t> outside[] = {{0, 5}, {81, 5}, {5, 0}, {5, 26}, {255, 255}};
    for (const auto& [x, y] : outside) {
        screen::Move_Cursor(x, y);
        EXPECT_EQ(platform::Cursor().col, 20) << int(x) << "," << int(y);
        EXPECT_EQ(platform::Cursor().row, 10) << int(x) << "," << int(y);
    }
    screen::Move_Cursor(80, 25);
    EXPECT_EQ(platform::Cursor().col, 80);
    EXPECT_EQ(platform::Cursor().row, 25);
}

TEST(Window_Init, Takes_Screen_Rows_From_The_Console_And_Shadow_Colour_8) {
    Boot_Screen();
    screen::Shadow_Colour = 3;
    screen::Window_Init();
    EXPECT_EQ(screen::Screen_Rows, 25);
    EXPECT_EQ(screen::Shadow_Colour, 8);
    EXPECT_EQ(screen::Window_Count, 0);
}

}  // namespace
