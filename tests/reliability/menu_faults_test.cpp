// Menus whose settings the layout rules cannot honour: whatever the record
// holds, the menu stays inside its own window on the page, the bar stands
// on the screen, and a saved screen comes back exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_names.h"
#include "menu/popup_menu.h"
#include "platform/bios_video.h"
#include "platform/video_memory.h"
#include "screen/keyboard.h"
#include "screen/screen_writes.h"
#include "screen/window_stack.h"
#include "support/test_host.h"

namespace {

using reliability::PrintTo;

using menu::Menu_Record;

// The character code that the selection bar shows in the column just left of the entry text.
constexpr uint8_t Marker_Char = 16;

// One broken setting. The shape function runs after Init_Menu, so fields it does not touch keep
// their defaults.
struct Odd_Menu {
    const char* name;
    void (*shape)(Menu_Record& record);
};

// Entries are numbered from 1; slot 0 is left alone.
void Entries(Menu_Record& record, int count, const std::string& text) {
    record.Count = static_cast<int16_t>(count);
    for (int i = 1; i <= count; ++i)
        record.Entries[static_cast<std::size_t>(i)] = text;
}

const Odd_Menu Odd_Menus[] = {
    {"Empty_Entries_Pushed_Past_The_Right_Edge",
     [](Menu_Record& r) {
         Entries(r, 6, "");
         r.Hot_Keys = 0;
         // Far beyond column 80. With empty texts, no frame and no margin, the menu is also about
         // as narrow as it can get.
         r.Left = 157;
         r.Top = 10;
         r.Frame = 0;
         r.Margin = 0;
     }},
    {"Margin_Wider_Than_The_Screen",
     [](Menu_Record& r) {
         Entries(r, 3, "Item");
         r.Margin = 215;
     }},
    {"Margin_Wider_Than_The_Screen_In_A_Shadowed_Box",
     [](Menu_Record& r) {
         Entries(r, 4, "Item");
         // Frames from 5 up have a shadow, which needs a further column on the left and a row
         // below, so less room is left for the margins.
         r.Frame = 8;
         r.Margin = 40;
         r.Left = 200;
     }},
    {"More_Columns_Than_The_Room_Has_Cells",
     [](Menu_Record& r) {
         Entries(r, 20, "a");
         r.Hot_Keys = 0;
         // Two margins of 30 leave 19 of the 79 usable cells, far too few for 200 columns.
         r.Columns = 200;
         r.Margin = 30;
         r.Frame = 0;
     }},
    {"Title_Wider_Than_The_Menu",
     [](Menu_Record& r) {
         Entries(r, 2, "Yes");
         r.Title = "A title of forty characters, to be cut..";
         r.Frame = 1;
     }},
    {"Subtitle_Wider_Than_A_Menu_Without_Box",
     [](Menu_Record& r) {
         Entries(r, 2, "No");
         r.Hot_Keys = 0;
         r.Margin = 0;
         r.Frame = 0;
         r.Subtitle = "Subtitle longer than the entries";
     }},
};

class Odd_Menu_Layout : public ::testing::TestWithParam<Odd_Menu> {
protected:
    void SetUp() override {
        test_support::Boot();
        screen::Screen_Init();
        screen::Keyboard_Init();
        screen::Window_Init();
        // A busy screen, so that a stray blank shows.
        for (uint32_t at = 0; at < platform::Page_Bytes; ++at)
            platform::Poke(platform::Colour_Segment, at, static_cast<uint8_t>(at * 7 + 3));
        // A position of its own for the cursor, which the test expects back after the menu closes.
        screen::Set_Cursor_Pos(5, 6);
        screen::Set_Cursor_Shape(6, 7);
    }
    void TearDown() override { screen::Key_Defaults(); }
};

// Kept outside the test because the key hook is a plain function with no argument that could carry
// a target.
platform::Text_Page At_First_Key;

// Runs when the menu first handles a key, by which time it is drawn. It takes itself off again, so
// later keys cannot overwrite the picture.
void Keep_Page(uint8_t&) {
    At_First_Key = platform::Visible_Page();
    screen::Set_Key_Hook(nullptr);
}

TEST_P(Odd_Menu_Layout, Menu_Stays_In_Its_Window_And_Screen_Comes_Back) {
    Menu_Record record;
    menu::Init_Menu(record);
    GetParam().shape(record);
    const menu::Menu_Layout layout = menu::Prepare_Menu(record);
    const menu::Menu_Record& placed = layout.Menu;
    const bool shadow = placed.Frame >= 5;
    // The shadow takes one column left of the box, unless the box already stands in column 1.
    const int left = shadow && placed.Left > 1 ? placed.Left - 1 : placed.Left;
    const int bottom = shadow ? layout.Bottom + 1 : layout.Bottom;
    ASSERT_GE(left, 1);
    ASSERT_LE(layout.Right, 80);
    ASSERT_GE(placed.Top, 1);
    ASSERT_LE(bottom, 25);
    // Each column of entries needs its width and one more cell, and the margin counts on both
    // sides.
    ASSERT_LE(placed.Columns * (layout.Entry_Width + 1) + 2 * placed.Margin, 79) << "the entries do not fit";

    const platform::Text_Page before = platform::Visible_Page();
    // Clears out the picture of the case before. If the hook never ran, the marker check would be
    // looking at the old screen.
    At_First_Key = before;
    screen::Set_Key_Hook(Keep_Page);
    // Enter has to be queued beforehand; with no input left, the waiting menu would end the run
    // with 124 and not return.
    test_support::Queue_Key(13, 28);
    int16_t entry = 1, code = -1;
    // Run_Menu is given the record and not the layout, so what it draws must agree with the layout
    // worked out above.
    ASSERT_EQ(test_support::Run_Until_Halt([&] { menu::Run_Menu(record, true, entry, code); }), -1);

    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            // Rows are 160 bytes and cells 2, counted from 1: cell (5, 3) is at 328. Both its
            // character and its attribute are compared.
            const auto at = static_cast<std::size_t>((row - 1) * 160 + (col - 1) * 2);
            const bool changed = At_First_Key[at] != before[at] || At_First_Key[at + 1] != before[at + 1];
            const bool inside = col >= left && col <= layout.Right && row >= placed.Top && row <= bottom;
            EXPECT_TRUE(!changed || inside) << "cell (" << col << "," << row << ") outside the menu changed";
        }
    }
    for (int16_t n = 1; n <= placed.Count; ++n) {
        // The bar starts at the marker, one column before the text, and reaches Entry_Width
        // columns further, so both ends must lie within the menu.
        const int marker = menu::Entry_Column(layout, n) - 1;
        EXPECT_GE(marker, left) << "entry " << n << " left of the menu";
        EXPECT_LE(marker + layout.Entry_Width, layout.Right) << "entry " << n << " right of the menu";
    }
    const int marker = menu::Entry_Column(layout, 1) - 1;
    const auto marker_at =
        static_cast<std::size_t>((menu::Entry_Row(layout, 1) - 1) * 160 + (marker - 1) * 2);
    EXPECT_EQ(At_First_Key[marker_at], Marker_Char) << "the bar's marker is not where entry 1 is";
    // Set to -1 before the call, so the 0 was written by Run_Menu.
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(platform::Visible_Page() == before) << "the screen under the menu did not come back";
    EXPECT_EQ(platform::Cursor().col, 5);
    EXPECT_EQ(platform::Cursor().row, 6);
}

INSTANTIATE_TEST_SUITE_P(Records, Odd_Menu_Layout, ::testing::ValuesIn(Odd_Menus), reliability::Case_Name());

TEST(Odd_Menu_Settings, Margin_Is_Narrowed_Only_As_Far_As_Needed) {
    struct Margin_Case {
        uint8_t frame;
        uint8_t margin;
        uint8_t kept;
    } cases[] = {{0, 39, 39}, {0, 40, 39}, {5, 38, 38}, {5, 39, 38}, {1, 255, 38}, {6, 200, 37}};
    test_support::Boot();
    screen::Screen_Init();
    screen::Window_Init();
    for (const Margin_Case& c : cases) {
        Menu_Record record;
        menu::Init_Menu(record);
        Entries(record, 3, "Item");
        record.Frame = c.frame;
        record.Margin = c.margin;
        EXPECT_EQ(menu::Prepare_Menu(record).Menu.Margin, c.kept)
            << "frame " << int{c.frame} << " margin " << int{c.margin};
    }
}

TEST(Odd_Menu_Settings, Heading_Is_Cut_To_The_Menu_Inside_A_Box) {
    test_support::Boot();
    screen::Screen_Init();
    screen::Keyboard_Init();
    screen::Window_Init();
    Menu_Record record;
    menu::Init_Menu(record);
    Entries(record, 2, "Yes");
    record.Hot_Keys = 0;
    record.Margin = 1;
    record.Frame = 2;
    record.Title = "TITLE LONGER";
    const menu::Menu_Layout layout = menu::Prepare_Menu(record);
    // Two sides leave seven cells inside, so the twelve characters of the title are cut to "TITLE
    // L".
    ASSERT_EQ(layout.Right - layout.Menu.Left + 1, 9) << "a box of nine columns";
    test_support::Queue_Key(13, 28);
    int16_t entry = 1, code = -1;
    // With false the menu stays on the screen after the call, which lets its rows be read below.
    ASSERT_EQ(test_support::Run_Until_Halt([&] { menu::Run_Menu(record, false, entry, code); }), -1);
    // The frame's top edge is on row Top, so the title is one row further down.
    const int row = layout.Menu.Top + 1;
    const std::string shown =
        test_support::Row_Text(row).substr(static_cast<std::size_t>(layout.Menu.Left - 1), 9);
    EXPECT_EQ(shown,
              "\xBA"
              "TITLE L"
              "\xBA")
        << "the title stays between the box's sides";
}

}  // namespace
