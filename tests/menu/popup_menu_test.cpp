/*
 * Checks the popup menu from the outside: the layout worked out from a record, the picture drawn,
 * the state left behind, and the entry and code a run of input ends on. Layout tests call
 * Prepare_Menu and read its result without drawing; the others queue their whole input first and
 * then run the menu until it returns or the input runs out. A hook in the record is the way to
 * look at the screen while the menu is open, and Snapshot_Hook copies it to First_Seen, which the
 * fixture clears before each of its tests. Most expectations are absolute screen cells, so they
 * rest on the record's place, frame and margin and on the default VGA colours. Tables hold the
 * cases, and parameterised tests turn each row into a test of its own.
 */
#include "menu/popup_menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_machine.h"

namespace {

using namespace menu_test;
using menu::Menu_Layout;
using menu::Menu_Record;
using test_support::PrintTo;

// ---------------------------------------------------------------------------
// Layout: the settings a menu is given against what it is laid out as.

// What a menu is given: entries "Item N" dotted out to `length`, and the settings.
struct Layout_Given {
    // The tables name these fields with designated initialisers, which C++20 accepts only in the
    // order of declaration, so moving a field means reordering the cases too. Items_Menu copies
    // this number to Count and fills no more than 30 entries.
    int count = 8;
    // A length shorter than the text leaves the text whole: with length 3, "Item 1" still has six
    // characters.
    int length = 10;
    // Zero is laid out as one column. The number may also come out lower than given, when the
    // entries are too wide for the screen.
    uint8_t columns = 1;
    // 0 is none, 1 digits, 2 letters, 3 function keys and 4 the first capital of the text; a
    // higher number becomes 0. The count can change the style: digits and function keys both
    // become function keys at ten entries, letters from 11 to 26, and nothing from 27.
    uint8_t hot_keys = 1;
    // 0 is no frame, 1 to 4 are boxes, 5 is rules with a shadow, and 6 to 9 are the boxes of 1 to
    // 4 with a shadow. A number above 9 is laid out as 0.
    uint8_t frame = 5;
    // Blank columns on both sides of the entries, inside the frame. One column of eight characters
    // without a frame is 5 + 1 + 8 + 1 + 5 = 20 wide, the first 1 being the marker column.
    uint8_t margin = 5;
    // 0 centres the menu. Another value is the column of the left edge and is kept while the right
    // edge stays short of column 80: 58 with a menu of 22 columns ends at 79 and is kept.
    uint8_t left = 0;
    // 0 places the menu in the middle. Another value is the top row, kept while the menu fits: 21
    // with five rows ends on row 25. A menu as high as the screen starts on row 1 whatever is
    // given.
    uint8_t top = 0;
    const char* title = "";
    const char* subtitle = "";
};

// What it is laid out as.
struct Layout_Want {
    // The style after the count has had its say, so it can differ from the one given: 1 with
    // eleven entries becomes 2.
    uint8_t hot_keys;
    uint8_t columns;
    // Entries that fit, which may be fewer than given. With frame 5 and no headings, 25 rows less
    // the top rule, one header row, the bottom row and the shadow row leave 21, so 22 entries in
    // one column lose the last.
    int count;
    // Width of one entry with its hot-key prefix: ten characters become 12 with "1 ", and 14 with
    // the aligned "F1  " that ten entries get.
    int width;
    // The four edges are inclusive screen positions counted from 1, and the shadow lies outside
    // them. Eight entries with digits take 1 + 5 + 1 + 12 + 1 + 5 = 25 columns in frame 5, from 28
    // through 52.
    int left;
    int top;
    int right;
    // A shadow needs the row under this one, so a too tall menu with a shadow ends on row 24 and
    // not on 25.
    int bottom;
    // Rows between the top frame row and the first entry; without a frame they start at the top
    // row itself. Frame 5 counts one even without headings. A title alone makes 2 in a box and 3
    // between rules, where the lower rule takes a row as well.
    int header_rows;
    const char* first_prefix = "";  // entry 1 starts with this, then "Item 1"
    const char* last_prefix = "";   // the last entry shown starts with this
};

struct Layout_Case {
    const char* name;
    Layout_Given given;
    Layout_Want want;
};

// Each case: its name, what is given, then what it is laid out as: hot-key
// style, columns, count, entry width, left, top, right, bottom, header rows,
// and the prefixes of the first and the last entry.
// clang-format off
const Layout_Case Layout_Cases[] = {
    // Hot-key styles and their prefixes.
    {"Eight_Entries_Get_Digits", {.count = 8}, {1, 1, 8, 12, 28, 7, 52, 17, 1, "1 ", "8 "}},
    {"Nine_Entries_Get_Digits", {.count = 9}, {1, 1, 9, 12, 28, 7, 52, 18, 1, "1 ", "9 "}},
    {"Ten_Entries_With_Digits_Get_Aligned_F_Keys", {.count = 10},
     {3, 1, 10, 14, 27, 6, 53, 18, 1, "F1  ", "F10 "}},
    {"Ten_Entries_With_F_Keys_Get_Aligned_F_Keys", {.count = 10, .hot_keys = 3},
     {3, 1, 10, 14, 27, 6, 53, 18, 1, "F1  ", "F10 "}},
    {"Eight_Entries_With_F_Keys_Get_One_Blank", {.count = 8, .hot_keys = 3},
     {3, 1, 8, 13, 27, 7, 52, 17, 1, "F1 ", "F8 "}},
    {"Eleven_Entries_With_Digits_Get_Letters", {.count = 11}, {2, 1, 11, 12, 28, 6, 52, 19, 1, "A ", "K "}},
    {"Eleven_Entries_With_F_Keys_Get_Letters", {.count = 11, .hot_keys = 3},
     {2, 1, 11, 12, 28, 6, 52, 19, 1, "A ", "K "}},
    {"Eight_Entries_With_Letters", {.count = 8, .hot_keys = 2}, {2, 1, 8, 12, 28, 7, 52, 17, 1, "A ", "H "}},
    {"Twenty_Six_Entries_Get_A_To_Z", {.count = 26, .columns = 2},
     {2, 2, 26, 12, 21, 5, 58, 20, 1, "A ", "Z "}},
    {"Twenty_Seven_Entries_Get_No_Hot_Keys", {.count = 27, .columns = 2},
     {0, 2, 27, 10, 23, 4, 56, 20, 1, "", "Item 27"}},
    {"First_Capitals_Add_No_Prefix", {.count = 8, .hot_keys = 4},
     {4, 1, 8, 10, 29, 7, 51, 17, 1, "", "Item 8"}},
    {"First_Capitals_Kept_For_Twenty_Six", {.count = 26, .columns = 2, .hot_keys = 4},
     {4, 2, 26, 10, 23, 5, 56, 20, 1, "", "Item 26"}},
    {"First_Capitals_Dropped_For_Twenty_Seven", {.count = 27, .columns = 2, .hot_keys = 4},
     {0, 2, 27, 10, 23, 4, 56, 20, 1, "", "Item 27"}},
    {"Unknown_Style_Becomes_None", {.count = 8, .hot_keys = 7},
     {0, 1, 8, 10, 29, 7, 51, 17, 1, "", "Item 8"}},

    // Columns.
    {"No_Columns_Means_One", {.count = 8, .columns = 0, .hot_keys = 0}, {0, 1, 8, 10, 29, 7, 51, 17, 1}},
    {"Two_Columns_Nine_Entries_Take_Five_Rows", {.count = 9, .columns = 2, .hot_keys = 0},
     {0, 2, 9, 10, 23, 9, 56, 16, 1}},
    {"Three_Columns_Eight_Entries_Take_Three_Rows", {.count = 8, .columns = 3, .hot_keys = 0},
     {0, 3, 8, 10, 18, 10, 62, 15, 1}},

    // Too wide: first one to three characters go, then whole columns.
    {"Three_Columns_Lose_One_Character", {.count = 6, .length = 22, .columns = 3, .hot_keys = 0},
     {0, 3, 6, 21, 1, 10, 78, 14, 1}},
    {"Three_Columns_Lose_Three_Characters", {.count = 6, .length = 24, .columns = 3, .hot_keys = 0},
     {0, 3, 6, 21, 1, 10, 78, 14, 1}},
    {"Three_Columns_Four_Too_Wide_Drop_To_Two", {.count = 6, .length = 25, .columns = 3, .hot_keys = 0},
     {0, 2, 6, 25, 8, 10, 71, 15, 1}},
    {"Two_Columns_Shortened_Fill_The_Screen", {.count = 6, .length = 34, .columns = 2, .hot_keys = 0},
     {0, 2, 6, 33, 1, 10, 80, 15, 1}},
    {"One_Column_Shortened_By_Three", {.count = 8, .length = 40, .hot_keys = 0, .margin = 20},
     {0, 1, 8, 37, 1, 7, 80, 17, 1}},
    {"One_Column_Too_Wide_Takes_The_Room_Less_One", {.count = 8, .length = 40, .hot_keys = 0, .margin = 21},
     {0, 1, 8, 35, 1, 7, 80, 17, 1}},
    {"Three_Columns_Too_Wide_End_In_One", {.count = 8, .length = 40, .columns = 3, .hot_keys = 0, .margin = 21},
     {0, 1, 8, 35, 1, 7, 80, 17, 1}},
    {"Span_Of_79_Starts_At_Column_1", {.count = 4, .length = 38, .columns = 2, .hot_keys = 0, .margin = 0},
     {0, 2, 4, 38, 1, 10, 80, 14, 1}},

    // Frames: the room, span and rows they take.
    {"Frame_0_Takes_No_Rows", {.count = 3, .length = 8, .hot_keys = 0, .frame = 0},
     {0, 1, 3, 8, 30, 12, 49, 14, 0}},
    {"Frame_1_Box", {.count = 3, .length = 8, .hot_keys = 0, .frame = 1}, {0, 1, 3, 8, 29, 11, 50, 15, 0}},
    {"Frame_5_Rules_And_Shadow", {.count = 3, .length = 8, .hot_keys = 0, .frame = 5},
     {0, 1, 3, 8, 30, 10, 50, 15, 1}},
    {"Frame_6_Box_And_Shadow", {.count = 3, .length = 8, .hot_keys = 0, .frame = 6},
     {0, 1, 3, 8, 29, 10, 51, 14, 0}},
    {"Frame_Above_9_Becomes_0", {.count = 3, .length = 8, .hot_keys = 0, .frame = 12},
     {0, 1, 3, 8, 30, 12, 49, 14, 0}},

    // Headings.
    {"Title_In_Box", {.count = 3, .length = 8, .hot_keys = 0, .frame = 6, .title = "Pick"},
     {0, 1, 3, 8, 29, 9, 51, 16, 2}},
    {"Title_And_Subtitle_In_Box", {.count = 3, .length = 8, .hot_keys = 0, .frame = 6, .title = "Pick", .subtitle = "One of three"},
     {0, 1, 3, 8, 29, 8, 51, 16, 3}},
    {"Title_With_Rules", {.count = 3, .length = 8, .hot_keys = 0, .frame = 5, .title = "Pick"},
     {0, 1, 3, 8, 30, 9, 50, 16, 3}},
    {"Title_And_Subtitle_With_Rules", {.count = 3, .length = 8, .hot_keys = 0, .frame = 5, .title = "Pick", .subtitle = "One of three"},
     {0, 1, 3, 8, 30, 8, 50, 16, 4}},
    {"Title_Without_Frame", {.count = 3, .length = 8, .hot_keys = 0, .frame = 0, .title = "Pick"},
     {0, 1, 3, 8, 30, 10, 49, 15, 2}},

    // Too tall: only the entries that fit, in a menu of 25 rows.
    {"Too_Tall_Keeps_The_Rows_That_Fit", {.count = 22, .hot_keys = 0},
     {0, 1, 21, 10, 29, 1, 51, 24, 1, "", "Item 21"}},
    {"Too_Tall_Box_With_Title", {.count = 30, .frame = 6, .title = "Pick"},
     {0, 1, 19, 10, 28, 1, 52, 24, 2, "", "Item 19"}},
    {"Too_Tall_With_Top_Given_Stays_On_Row_1", {.count = 22, .hot_keys = 0, .top = 5},
     {0, 1, 21, 10, 29, 1, 51, 24, 1}},
    {"Screen_High_Without_Frame_Stays_On_Row_1", {.count = 25, .hot_keys = 0, .frame = 0, .top = 3},
     {0, 1, 25, 10, 29, 1, 50, 25, 0}},

    // Given places near the edges.
    {"Left_1", {.count = 3, .length = 8, .hot_keys = 0, .frame = 1, .left = 1},
     {0, 1, 3, 8, 1, 11, 22, 15, 0}},
    {"Left_Just_Inside_The_Right_Edge", {.count = 3, .length = 8, .hot_keys = 0, .frame = 1, .left = 58},
     {0, 1, 3, 8, 58, 11, 79, 15, 0}},
    {"Left_Reaching_Column_80_Moves_In", {.count = 3, .length = 8, .hot_keys = 0, .frame = 1, .left = 59},
     {0, 1, 3, 8, 60, 11, 80, 15, 0}},
    {"Left_Past_The_Right_Edge_Moves_In", {.count = 3, .length = 8, .hot_keys = 0, .frame = 1, .left = 70},
     {0, 1, 3, 8, 60, 11, 80, 15, 0}},
    {"Top_1_With_Shadow", {.count = 3, .length = 8, .hot_keys = 0, .frame = 6, .top = 1},
     {0, 1, 3, 8, 29, 1, 51, 5, 0}},
    {"Top_Just_Fitting", {.count = 3, .length = 8, .hot_keys = 0, .frame = 1, .top = 21},
     {0, 1, 3, 8, 29, 21, 50, 25, 0}},
    {"Top_Past_The_Bottom_Moves_Up", {.count = 3, .length = 8, .hot_keys = 0, .frame = 1, .top = 22},
     {0, 1, 3, 8, 29, 20, 50, 25, 0}},
    {"Top_Past_The_Bottom_Keeps_The_Shadow_Row", {.count = 3, .length = 8, .hot_keys = 0, .frame = 6, .top = 21},
     {0, 1, 3, 8, 29, 19, 51, 24, 0}},
};
// clang-format on

Menu_Record Layout_Record(const Layout_Case& c) {
    // Items_Menu has to come first: it runs Init_Menu, whose defaults would otherwise overwrite
    // the settings below.
    Menu_Record record = Items_Menu(c.given.count, c.given.length);
    record.Columns = c.given.columns;
    record.Hot_Keys = c.given.hot_keys;
    record.Frame = c.given.frame;
    record.Margin = c.given.margin;
    record.Left = c.given.left;
    record.Top = c.given.top;
    record.Title = c.given.title;
    record.Subtitle = c.given.subtitle;
    return record;
}

// The machine must be running before a record is built, because Init_Menu picks its colours by the
// display; Menu_Machine starts it in SetUp.
class Layout : public Menu_Machine, public ::testing::WithParamInterface<Layout_Case> {};

// Compares the adjusted settings and edges with the table. For example, nine entries in two
// columns need five rows: top rule 9, header row 10, entries 11 through 15, bottom row 16.
TEST_P(Layout, Gives_Rows_Columns_Width_And_Count) {
    const Layout_Case& c = GetParam();
    const Menu_Layout layout = menu::Prepare_Menu(Layout_Record(c));
    // The adjusted record inside the layout, not the one handed in: its style, columns, count and
    // place are the values in force.
    const Menu_Record& m = layout.Menu;
    EXPECT_EQ(m.Hot_Keys, c.want.hot_keys) << "hot-key style";
    EXPECT_EQ(m.Columns, c.want.columns) << "columns";
    EXPECT_EQ(m.Count, c.want.count) << "count";
    EXPECT_EQ(layout.Entry_Width, c.want.width) << "entry width";
    EXPECT_EQ(m.Left, c.want.left) << "left column";
    EXPECT_EQ(m.Top, c.want.top) << "top row";
    EXPECT_EQ(layout.Right, c.want.right) << "right column";
    EXPECT_EQ(layout.Bottom, c.want.bottom) << "bottom row";
    EXPECT_EQ(layout.Header_Rows, c.want.header_rows) << "header rows";

    // Entries come out filled with blanks or cut to exactly the common width. The loop stops at
    // the adjusted count, so entries dropped for lack of rows are not checked.
    for (int16_t i = 1; i <= m.Count; ++i) {
        EXPECT_EQ(m.Entries[static_cast<std::size_t>(i)].size(), layout.Entry_Width) << "entry " << i;
    }
    // The expected text is cut to the entry width too, so the comparison still holds should a case
    // make the entries narrower than prefix and text together.
    const std::string first = std::string(c.want.first_prefix) + "Item 1";
    EXPECT_EQ(m.Entries[1].substr(0, first.size()), first.substr(0, layout.Entry_Width)) << "entry 1";
    // Indexed by the adjusted count: with 22 entries given and 21 kept, this is entry 21.
    const std::string& last = m.Entries[static_cast<std::size_t>(m.Count)];
    EXPECT_TRUE(last.starts_with(c.want.last_prefix)) << "entry " << m.Count << " is \"" << last << "\"";
}

// The last argument makes the final part of each test's name; gtest needs these to differ within
// the suite.
INSTANTIATE_TEST_SUITE_P(Menus, Layout, ::testing::ValuesIn(Layout_Cases), test_support::Case_Name());

// The widest entry sets the width until the screen runs out. In frame 5 a row takes 1 + 21 + 1 +
// width + 1 + 21 columns, so 40 characters would need 85 and 35 fill exactly 80.
TEST_F(Menu_Machine, Entries_Shorter_Than_The_Widest_Get_Blanks_Longer_Ones_Are_Cut) {
    Menu_Record record = Items_Menu(3, 8);
    record.Hot_Keys = 0;
    record.Margin = 21;  // room 36: width 35
    record.Entries[1] = "Short";
    record.Entries[2] = std::string(40, 'L');
    const Menu_Layout layout = menu::Prepare_Menu(record);
    // Stops here on another width, because the three expected texts below are built for 35: 5 + 30
    // blanks, 35 letters, and 8 + 27 blanks.
    ASSERT_EQ(layout.Entry_Width, 35);
    EXPECT_EQ(layout.Menu.Entries[1], "Short" + std::string(30, ' '));
    EXPECT_EQ(layout.Menu.Entries[2], std::string(35, 'L'));
    EXPECT_EQ(layout.Menu.Entries[3], "Item 3.." + std::string(27, ' '));
}

// Shows that the limit is 40 and not the edge of the screen. Without a margin an entry of 42
// characters would still fit, yet "2 " plus 40 characters is cut to 40, which leaves 38 for the
// text.
TEST_F(Menu_Machine, Prefixed_Entries_Are_Cut_To_Forty_Characters) {
    Menu_Record record = Items_Menu(3, 40);
    record.Margin = 0;
    const Menu_Layout layout = menu::Prepare_Menu(record);
    EXPECT_EQ(layout.Entry_Width, 40);
    EXPECT_EQ(layout.Menu.Entries[2], "2 " + Item(2, 38));
}

TEST_F(Menu_Machine, Count_Outside_The_Record_Is_Kept_To_1_Through_30) {
    const struct {
        int16_t given;
        int16_t kept;
    } cases[] = {{0, 1}, {-4, 1}, {31, 30}, {200, 30}};
    for (const auto& c : cases) {
        Menu_Record record = Items_Menu(30, 8);
        // Thirty entries in one column would be cut down to the rows of the screen and hide the
        // limit of 30; three columns need only ten rows.
        record.Columns = 3;
        record.Count = c.given;
        EXPECT_EQ(menu::Prepare_Menu(record).Menu.Count, c.kept) << "Count " << c.given;
    }
}

// Entries fill a row before the next one starts. The first text column is 18 + 5 + 1 + 1 = 25 and
// columns lie 11 apart, the width plus the marker column. Entry 6 has five before it: 5 / 3 = 1
// puts it one row below 12, and the remainder 2 gives 25 + 22 = 47.
TEST_F(Menu_Machine, Entries_Run_Across_The_Columns_Row_By_Row) {
    Menu_Record record = Items_Menu(8, 10);
    record.Columns = 3;
    record.Hot_Keys = 0;
    const Menu_Layout layout = menu::Prepare_Menu(record);  // left 18, top 10, one header row
    const struct {
        int16_t entry;
        int row;
        int column;
    } cases[] = {{1, 12, 25}, {2, 12, 36}, {3, 12, 47}, {4, 13, 25}, {6, 13, 47}, {7, 14, 25}, {8, 14, 36}};
    for (const auto& c : cases) {
        EXPECT_EQ(menu::Entry_Row(layout, c.entry), c.row) << "row of entry " << c.entry;
        EXPECT_EQ(menu::Entry_Column(layout, c.entry), c.column) << "column of entry " << c.entry;
    }
}

// ---------------------------------------------------------------------------
// Defaults.

TEST(Init_Menu, Colours_Follow_The_Display) {
    // Each adapter needs a machine of its own, so this test starts them in the loop and does
    // without the fixture. The marker is 12 on the VGA display and 15 on the monochrome one.
    const struct {
        platform::Adapter adapter;
        uint8_t bar_bg, text_bg, marker_fg;
    } cases[] = {{platform::Adapter::Vga, 4, 1, 12}, {platform::Adapter::Mda, 0, 0, 15}};
    for (const auto& c : cases) {
        Start_Machine(c.adapter);
        // The record is filled with other values first. A fresh one could already hold the
        // defaults, and the checks would then pass even if Init_Menu set nothing.
        Menu_Record record;
        record.Title = "old";
        record.Entries[1] = "first";
        record.Entries[2] = "kept";
        record.Count = 9;
        record.Frame = 2;
        menu::Init_Menu(record);
        // Colour_Display describes the machine started last, so it is read after Start_Machine.
        SCOPED_TRACE(screen::Colour_Display ? "colour display" : "monochrome display");
        EXPECT_EQ(record.Bar_Bg, c.bar_bg);
        EXPECT_EQ(record.Text_Bg, c.text_bg);
        EXPECT_EQ(record.Marker_Fg, c.marker_fg);
        EXPECT_EQ(record.Bar_Fg, 15);
        EXPECT_EQ(record.Text_Fg, 7);
        EXPECT_EQ(record.Title, "");
        EXPECT_EQ(record.Subtitle, "");
        EXPECT_EQ(record.Entries[1], "");
        EXPECT_EQ(record.Entries[2], "kept") << "entries past the first are left alone";
        EXPECT_EQ(record.Count, 0);
        EXPECT_EQ(record.Columns, 1);
        EXPECT_EQ(record.Hot_Keys, 1);
        EXPECT_EQ(record.Left, 0);
        EXPECT_EQ(record.Top, 0);
        EXPECT_EQ(record.Frame, 5);
        EXPECT_EQ(record.Margin, 5);
        EXPECT_TRUE(record.Esc_Exit);
        EXPECT_EQ(record.Hook, &menu::No_Menu_Hook);
    }
}

// ---------------------------------------------------------------------------
// Drawing.

struct Frame_Case {
    uint8_t frame;
    // The left and top edges are fixed at 10 and 5, so these two give the size. Frame 6, for
    // example, is 23 columns by 5 rows: the box rows and three entries.
    int right, bottom;
    // Character codes at the four corners, blank where the frame draws nothing there.
    uint8_t top_left, top_right, bottom_left, bottom_right;
    bool shadow;
};

// Three entries of eight characters at column 10, row 5, margin 5.
const Frame_Case Frame_Cases[] = {
    {0, 29, 7, ' ', ' ', ' ', ' ', false},
    {1, 31, 9, 218, 191, 192, 217, false},
    {2, 31, 9, 201, 187, 200, 188, false},
    {3, 31, 9, 214, 183, 211, 189, false},
    {4, 31, 9, 213, 184, 212, 190, false},
    // No headings: the rule under them falls on the top row, over the upper rule.
    {5, 30, 10, 196, 196, ' ', ' ', true},
    {6, 32, 9, 218, 191, 192, 217, true},
    {7, 32, 9, 201, 187, 200, 188, true},
    {8, 32, 9, 214, 183, 211, 189, true},
    {9, 32, 9, 213, 184, 212, 190, true},
};

// The flag is the menu's save setting, so each frame is run both with the screen kept and with the
// menu drawn straight over it.
class Frames : public Menu_Machine, public ::testing::WithParamInterface<std::tuple<Frame_Case, bool>> {};

// The order matters: fill the page with a pattern, copy it, run the menu, then compare the copy
// taken at the first key and the page after the end with that first copy.
TEST_P(Frames, Corners_Shadow_And_What_Is_Left_Behind) {
    const auto& [c, save] = GetParam();
    Menu_Record record = Items_Menu(3, 8);
    record.Hot_Keys = 0;
    record.Frame = c.frame;
    // A fixed place leaves room for the shadow in column 9 and makes the corners known numbers.
    record.Left = 10;
    record.Top = 5;
    record.Hook = Snapshot_Hook;
    Fill_Pattern();
    const Page before = Read_Page();

    const Outcome outcome = Run_With(record, save, 1, {Esc});
    // A value other than -1 means the menu did not return, and the page read after the run would
    // then not be its final state.
    ASSERT_EQ(outcome.halt, -1);
    // Without a snapshot the page holds zeros, and the failures below would say nothing about the
    // drawing.
    ASSERT_TRUE(First_Seen.taken);
    const Page& seen = First_Seen.page;

    // The background takes the high four bits of an attribute: frame colour 12 on 1 is 1 * 16 + 12
    // = 0x1C.
    const uint8_t corner_attr = c.frame == 0 ? 0x17 : 0x1C;  // blanks 7 on 1; frame 12 on 1
    const struct {
        const char* where;
        int col, row;
        uint8_t ch;
    } corners[] = {{"top left", 10, 5, c.top_left},
                   {"top right", c.right, 5, c.top_right},
                   {"bottom left", 10, c.bottom, c.bottom_left},
                   {"bottom right", c.right, c.bottom, c.bottom_right}};
    for (const auto& corner : corners) {
        EXPECT_EQ(seen.Char(corner.col, corner.row), corner.ch) << corner.where;
        // Frame 5 shows the frame colour at its corners on the top row only; its bottom corners
        // are blanks in the text colours, 0x17.
        const bool rule = c.frame == 5 && corner.row == 5;
        EXPECT_EQ(seen.Attr(corner.col, corner.row), rule || c.frame != 5 ? corner_attr : 0x17)
            << corner.where;
    }
    // The cell just past the right edge must still hold the pattern, which catches a menu drawn
    // one column too wide.
    EXPECT_EQ(seen.Char(c.right + 1, 5), before.Char(c.right + 1, 5)) << "right of the menu";

    // The shadow: the column left of the menu from the second row down, and
    // the row under it up to two columns short of the right edge.
    const uint8_t shadow_char = save ? 219 : ' ';
    // The two ways of running make different shadows: block characters in attribute 0x08 when the
    // screen is saved, blanks in 0x07 when it is drawn over.
    const uint8_t shadow_attr = save ? 0x08 : 0x07;
    // With frame 6, right 32 and bottom 9, these are rows 6 through 10 of column 9 and then
    // columns 10 through 30 of row 10, 26 cells in all.
    std::vector<std::pair<int, int>> shadow_cells;
    for (int row = 6; row <= c.bottom + 1; ++row)
        shadow_cells.emplace_back(9, row);
    for (int col = 10; col <= c.right - 2; ++col)
        shadow_cells.emplace_back(col, c.bottom + 1);
    // Frames without a shadow are checked at the same cells, where the pattern must be left, so a
    // shadow drawn by mistake fails as well.
    for (const auto& [col, row] : shadow_cells) {
        if (c.shadow) {
            EXPECT_EQ(seen.Char(col, row), shadow_char) << "shadow at " << col << "," << row;
            EXPECT_EQ(seen.Attr(col, row), shadow_attr) << "shadow at " << col << "," << row;
        } else {
            EXPECT_EQ(seen.Char(col, row), before.Char(col, row)) << "no shadow at " << col << "," << row;
            EXPECT_EQ(seen.Attr(col, row), before.Attr(col, row)) << "no shadow at " << col << "," << row;
        }
    }
    EXPECT_EQ(seen.Attr(9, 5), before.Attr(9, 5)) << "the shadow starts one row down";
    EXPECT_EQ(seen.Attr(c.right - 1, c.bottom + 1), before.Attr(c.right - 1, c.bottom + 1))
        << "the shadow ends two columns short";

    const Page after = Read_Page();
    // A saved menu must leave the page as it was before. A menu drawn over it must leave what it
    // showed at its first key, so ending it with Esc may not change the picture.
    if (save) {
        EXPECT_TRUE(after == before) << "the screen under the menu is put back";
    } else {
        EXPECT_TRUE(after == seen) << "the menu's picture stays";
    }
    // Holds for both values of save: a menu that opened a window has to close it before it
    // returns.
    EXPECT_EQ(screen::Window_Count, 0);
}

INSTANTIATE_TEST_SUITE_P(Styles, Frames,
                         ::testing::Combine(::testing::ValuesIn(Frame_Cases), ::testing::Bool()),
                         [](const auto& test) {
                             // The parameter is a tuple without a name of its own, so one is put
                             // together, such as Frame_6_Saved.
                             return "Frame_" + std::to_string(std::get<0>(test.param).frame) +
                                    (std::get<1>(test.param) ? "_Saved" : "_Drawn_Over");
                         });

// The shadow would begin in the column left of the menu, and at column 1 there is none. Here the
// row under the menu must stay clear too, when the menu is drawn over the screen.
TEST_F(Menu_Machine, No_Shadow_Drawn_Over_When_The_Menu_Starts_At_Column_1) {
    Menu_Record record = Items_Menu(3, 8);
    record.Frame = 6;
    record.Left = 1;
    record.Top = 5;
    Fill_Pattern();
    const Page before = Read_Page();
    ASSERT_EQ(Run_With(record, false, 1, {Esc}).halt, -1);
    const Page after = Read_Page();
    // The default digits make the entries 10 wide: 1 + 5 + 1 + 10 + 1 + 5 comes to 23, and the
    // right side of a box with a shadow takes two more, which gives 25. Row 5 is the top, entries
    // stand on 6 to 8, and 9 is the bottom.
    const int bottom = 9, right = 25;
    for (int col = 1; col <= right; ++col) {
        // The attribute is enough to show a shadow: the pattern gives row 10 the value 0x22, and a
        // drawn-over shadow would make it 0x07.
        EXPECT_EQ(after.Attr(col, bottom + 1), before.Attr(col, bottom + 1)) << "under column " << col;
    }
    // The corner proves that the box itself was drawn, so the untouched row does not come from a
    // menu that never appeared.
    EXPECT_EQ(after.Char(1, 5), 218);
}

struct Heading_Case {
    const char* name;
    uint8_t frame;
    const char* title;
    const char* subtitle;
    // Screen rows, with 0 for a heading that is not shown. A subtitle alone moves up into the
    // title's row, and the entries then start where they would under a title alone.
    int title_row, subtitle_row, first_entry_row;
    int rule_row;  // the lower rule of frame 5; 0 = none
    // First column of each heading, 0 if it is not shown. In a box from 10 through 32 the middle
    // is 21, so the four letters of "Pick" start at 21 - 2 = 19 and a subtitle of 12 at 21 - 6 =
    // 15.
    int title_col, subtitle_col;
};

// Column 10, row 5: right column 29 (frame 0), 30 (frame 5) or 32 (frame 6).
const Heading_Case Heading_Cases[] = {
    {"Box_Title", 6, "Pick", "", 6, 0, 8, 0, 19, 0},
    {"Box_Title_And_Subtitle", 6, "Pick", "One of three", 6, 7, 9, 0, 19, 15},
    {"Box_Subtitle_Alone_In_The_Title_Row", 6, "", "One of three", 0, 6, 8, 0, 0, 15},
    {"Rules_Title", 5, "Pick", "", 6, 0, 9, 7, 18, 0},
    {"Rules_Title_And_Subtitle", 5, "Pick", "One of three", 6, 7, 10, 8, 18, 14},
    {"Rules_Subtitle_Alone_In_The_Title_Row", 5, "", "One of three", 0, 6, 9, 7, 0, 14},
    {"Rules_No_Headings", 5, "", "", 0, 0, 7, 5, 0, 0},
    {"No_Frame_Title", 0, "Pick", "", 5, 0, 7, 0, 18, 0},
    {"No_Frame_Title_And_Subtitle", 0, "Pick", "One of three", 5, 6, 8, 0, 18, 14},
};

class Headings : public Menu_Machine, public ::testing::WithParamInterface<Heading_Case> {};

// Reads the snapshot from the first key and looks for the headings, the first two entries and the
// rules at the rows and columns of the case.
TEST_P(Headings, Stand_Centred_Above_The_Entries) {
    const Heading_Case& c = GetParam();
    Menu_Record record = Items_Menu(3, 8);
    record.Hot_Keys = 0;
    record.Frame = c.frame;
    record.Left = 10;
    record.Top = 5;
    record.Title = c.title;
    record.Subtitle = c.subtitle;
    record.Hook = Snapshot_Hook;
    ASSERT_EQ(Run_With(record, false, 2, {Esc}).halt, -1);
    const Page& seen = First_Seen.page;
    // Three entries of eight characters with margin 5 take 20 columns without a frame, 21 between
    // rules and 23 in a box with a shadow.
    const int right = c.frame == 0 ? 29 : c.frame == 5 ? 30 : 32;

    const auto text_at = [&](int col, int row, std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
            text += static_cast<char>(seen.Char(col + static_cast<int>(i), row));
        return text;
    };
    if (c.title_row != 0) {
        EXPECT_EQ(text_at(c.title_col, c.title_row, 4), "Pick") << "title";
        EXPECT_EQ(seen.Attr(c.title_col, c.title_row), 0x1F) << "title colour";
        // A blank just before the title shows that the text begins at this column and is not part
        // of something longer.
        EXPECT_EQ(seen.Char(c.title_col - 1, c.title_row), ' ');
    }
    if (c.subtitle_row != 0) {
        EXPECT_EQ(text_at(c.subtitle_col, c.subtitle_row, 12), "One of three") << "subtitle";
        EXPECT_EQ(seen.Attr(c.subtitle_col, c.subtitle_row), 0x1F) << "subtitle colour";
    }
    // Left edge, margin, marker column, and one column more for a frame: 17 with a frame and 16
    // without.
    const int text_col = 10 + 5 + 1 + (c.frame != 0 ? 1 : 0);
    EXPECT_EQ(text_at(text_col, c.first_entry_row, 8), "Item 1..") << "first entry row";
    EXPECT_EQ(text_at(text_col, c.first_entry_row + 1, 8), "Item 2..") << "second entry row";
    if (c.rule_row != 0) {
        for (int col = 10; col <= right; ++col) {
            // An assertion ends the test at the first wrong cell, so a missing rule gives one
            // message and not one for each of its columns.
            ASSERT_EQ(seen.Char(col, c.rule_row), 196) << "lower rule at column " << col;
            ASSERT_EQ(seen.Attr(col, c.rule_row), 0x1C) << "lower rule at column " << col;
        }
        // Without headings the lower rule lies on row 5 and covers the upper one, so the upper
        // rule can be checked only when the lower one is further down.
        if (c.rule_row != 5) {
            EXPECT_EQ(seen.Char(10, 5), 223) << "upper rule";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Menus, Headings, ::testing::ValuesIn(Heading_Cases), test_support::Case_Name());

// Column 10, row 5, no frame or margin: markers in column 10, text from 11.
Menu_Record Three_Word_Menu(uint8_t hot_keys) {
    Menu_Record record;
    // Gives the colours and other defaults that the lines below leave alone. It also sets the
    // count to 0, so Count has to be set after it.
    menu::Init_Menu(record);
    // The three words put the first capital at the first letter, at the second letter and nowhere,
    // which gives the hot-letter style a different case on each row.
    record.Entries[1] = "Alpha";
    record.Entries[2] = "bEta";
    record.Entries[3] = "gamma";
    record.Count = 3;
    record.Hot_Keys = hot_keys;
    record.Frame = 0;
    record.Margin = 0;
    record.Left = 10;
    record.Top = 5;
    record.Hook = Snapshot_Hook;
    return record;
}

// The bar starts on entry 1 and covers its hot letter, so "A" has the bar colours 15 on 4, or
// 0x4F. On row 6 the hot letter is the second one of "bEta", at column 11 + 1 = 12, in 0x1F.
TEST_F(Menu_Machine, Bar_Marker_And_Hot_Letters_In_Their_Colours) {
    ASSERT_EQ(Run_With(Three_Word_Menu(4), false, 1, {Esc}).halt, -1);
    const Page& seen = First_Seen.page;
    const struct {
        const char* what;
        int col, row;
        uint8_t ch, attr;
    } cells[] = {
        {"bar", 11, 5, 'A', 0x4F},
        {"bar end", 15, 5, 'a', 0x4F},
        {"marker", 10, 5, 16, 0x4C},
        {"plain marker column", 10, 6, ' ', 0x17},
        {"plain text", 11, 6, 'b', 0x17},
        {"hot letter", 12, 6, 'E', 0x1F},
        {"padding", 15, 6, ' ', 0x17},
        {"no capital: character 0", 10, 7, 0, 0x1F},
        {"no capital: text", 11, 7, 'g', 0x17},
    };
    for (const auto& cell : cells) {
        EXPECT_EQ(seen.Char(cell.col, cell.row), cell.ch) << cell.what;
        EXPECT_EQ(seen.Attr(cell.col, cell.row), cell.attr) << cell.what;
    }
}

// Starts on entry 3 so that rows 5 and 6 are free of the bar. With digits the entries are seven
// wide, so columns 10 through 17 are the marker column and the whole text, and the "A" comes after
// the prefix at 11 + 2 = 13.
TEST_F(Menu_Machine, Other_Styles_Draw_No_Hot_Letters) {
    ASSERT_EQ(Run_With(Three_Word_Menu(1), false, 3, {Esc}).halt, -1);
    const Page& seen = First_Seen.page;
    for (int row = 5; row <= 6; ++row) {
        EXPECT_EQ(seen.Char(10, row), ' ') << "marker column of row " << row;
        for (int col = 10; col <= 17; ++col)
            EXPECT_EQ(seen.Attr(col, row), 0x17) << col << "," << row;
    }
    EXPECT_EQ(seen.Char(11, 5), '1');
    EXPECT_EQ(seen.Char(13, 5), 'A');
}

// Marks every entry but the two the bar moves between: if the move drew any
// other entry again, its mark would be gone.
void Mark_Untouched_Entries(uint8_t&, int16_t entry, int16_t&) {
    // The bar is on entry 1 when the first key is read, before the move. At Esc it is on entry 2,
    // and marking again then would put back the very marks a redraw had wiped out.
    if (entry != 1) return;
    for (int row = 9; row <= 14; ++row)
        screen::Put_Text(30, static_cast<uint8_t>(row), 14, 2, "#");
}

// Down takes the bar from entry 1 to entry 2, and the marks on the six entries below must outlast
// it. Running without save leaves the menu on the page to be read afterwards.
TEST_F(Menu_Machine, Moving_The_Bar_Redraws_Only_The_Old_And_The_New_Entry) {
    // The first entry row is 5 + 1 + 1 = 7, and the text starts at 20 + 5 + 1 + 1 = 27, so a mark
    // in column 30 falls inside the text of an entry.
    Menu_Record record = Items_Menu(8, 8);  // entries on rows 7-14, text from column 27
    record.Hot_Keys = 0;
    record.Left = 20;
    record.Top = 5;
    record.Hook = Mark_Untouched_Entries;
    ASSERT_EQ(Run_With(record, false, 1, {Down, Esc}).halt, -1);
    const Page page = Read_Page();
    EXPECT_EQ(page.Char(27, 7), 'I');
    EXPECT_EQ(page.Attr(27, 7), 0x17) << "entry 1 drawn plain";
    EXPECT_EQ(page.Char(26, 7), ' ') << "entry 1 lost its marker";
    EXPECT_EQ(page.Attr(27, 8), 0x4F) << "entry 2 highlighted";
    EXPECT_EQ(page.Char(26, 8), 16) << "entry 2 has the marker";
    for (int row = 9; row <= 14; ++row) {
        EXPECT_EQ(page.Char(30, row), '#') << "row " << row << " was drawn again";
    }
}

// ---------------------------------------------------------------------------
// The cursor, the window stack and the caller's record.

struct Cursor_Case {
    const char* name;
    // Both ways of running are tried, since the cursor has to come back whether or not the screen
    // under the menu is saved.
    bool save;
    uint8_t top, bottom;  // shape before the menu; (0, 0) hides it
};

const Cursor_Case Cursor_Cases[] = {
    {"Saved_Underline", true, 6, 7},
    {"Saved_Hidden", true, 0, 0},
    {"Drawn_Over_Underline", false, 6, 7},
    {"Drawn_Over_Block", false, 0, 13},
};

class Cursor : public Menu_Machine, public ::testing::WithParamInterface<Cursor_Case> {};

// The cursor is placed where the menu will be drawn and given a known shape. Its state is compared
// at the first key and once more after the end.
TEST_P(Cursor, Hidden_While_Waiting_And_Given_Back_Its_Place_And_Shape) {
    const Cursor_Case& c = GetParam();
    screen::Set_Cursor_Pos(33, 12);  // inside the menu
    screen::Set_Cursor_Shape(c.top, c.bottom);
    // Read back after both settings, so the comparison uses the machine's own form of the shape,
    // including the hidden flag.
    const platform::Cursor_State before = platform::Cursor();
    Menu_Record record = Items_Menu(8, 8);
    record.Hook = Snapshot_Hook;
    // Two moves make the menu draw again between hiding the cursor and giving it back.
    ASSERT_EQ(Run_With(record, c.save, 1, {Down, Down, Esc}).halt, -1);

    EXPECT_TRUE(First_Seen.cursor.hidden) << "hidden while the menu waits";
    const platform::Cursor_State after = platform::Cursor();
    EXPECT_EQ(after.start, before.start) << "start line";
    EXPECT_EQ(after.end, before.end) << "end line";
    // A cursor that was hidden before must stay hidden; this fails if the menu simply switches the
    // cursor on at the end.
    EXPECT_EQ(after.hidden, before.hidden);
    EXPECT_EQ(after.col, before.col) << "column";
    EXPECT_EQ(after.row, before.row) << "row";
}

INSTANTIATE_TEST_SUITE_P(Shapes, Cursor, ::testing::ValuesIn(Cursor_Cases), test_support::Case_Name());

// Twelve entries turn the default digits into letters. In two columns the bar goes from 3 down to
// 5, right to 6, up with the mouse to 4, Home to 1 and End to 12; then "e" chooses the fifth
// entry, with code 0.
TEST_F(Menu_Machine, Saved_Menu_Puts_Back_Every_Cell_After_Moves_And_A_Choice) {
    Menu_Record record = Items_Menu(12, 9);
    record.Columns = 2;
    record.Frame = 7;
    record.Title = "Title";
    record.Subtitle = "Subtitle";
    Fill_Pattern();
    const Page before = Read_Page();
    // Taken before the run, so the check holds however many windows were open at that moment.
    const int windows = screen::Window_Count;
    const Outcome outcome = Run_With(record, true, 3, {Down, Right, Mouse_Up, Home, End, Key('e')});
    ASSERT_EQ(outcome.halt, -1);
    EXPECT_EQ(outcome.entry, 5);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_TRUE(Read_Page() == before);
    EXPECT_EQ(screen::Window_Count, windows) << "the menu's window is closed";
}

// The record is full of values the menu has to adjust before it can use them, such as no columns
// and frame 14. Those changes must stay in the menu's own copy.
TEST_F(Menu_Machine, Caller_Record_Is_Unchanged) {
    Menu_Record record = Items_Menu(22, 12);
    // Twenty-two entries are filled and ten are in use, so the comparison covers text past the
    // count as well. Ten entries get function keys, and F7 ends the run.
    record.Count = 10;
    record.Columns = 0;
    record.Frame = 14;
    record.Title = std::string(45, 'T');
    record.Entries[4] = std::string(40, 'x');
    const Menu_Record copy = record;
    ASSERT_EQ(Run_With(record, true, 2, {Down, F(7)}).halt, -1);
    EXPECT_TRUE(record == copy);
}

TEST_F(Menu_Machine, Horizontal_Mouse_Threshold_Left_At_2) {
    ASSERT_TRUE(screen::Mouse_Present);
    // Checks the value before the run. If it were 2 already, the check after the run would prove
    // nothing.
    ASSERT_EQ(screen::Mouse_Threshold_X, 1);
    ASSERT_EQ(Run_With(Items_Menu(3, 8), false, 1, {Enter}).halt, -1);
    // The menu does not put the old value back when it ends, so code that runs later finds 2 here.
    EXPECT_EQ(screen::Mouse_Threshold_X, 2);
    EXPECT_EQ(screen::Mouse_Threshold_Y, 1);
}

// ---------------------------------------------------------------------------
// The selection loop.

// The menu a case runs: "Item N" entries unless others are given.
struct Loop_Setup {
    int count = 8;
    uint8_t columns = 1;
    // Init_Menu would give 1. The cases here start from no hot keys, so a key in a moving case
    // cannot choose an entry by itself.
    uint8_t hot_keys = 0;
    bool esc_exit = true;
    // These replace the entries from number 1 on and do not set the count, so a case that gives
    // them has to give count as well.
    std::vector<std::string> entries = {};
    // Null keeps the hook that Init_Menu put into the record.
    menu::Menu_Hook hook = nullptr;
    // Number of the entry the bar starts on, counted from 1. It may lie past the last entry shown:
    // 22 of 22 comes back to 21.
    int16_t start = 1;
};

// Each case: its name, the menu, the input, then the entry and the code it ends with.
struct Loop_Case {
    const char* name;
    Loop_Setup setup;
    // The last input has to end the menu and none may be left over, or the test fails.
    std::vector<Input> inputs;
    int16_t want_entry;
    // 0 when an entry is chosen and 1 when the menu is left by Esc or the right button. Another
    // value comes from a hook.
    int16_t want_code;
};

// Turns F5 into the end of the menu with code 42.
void End_On_F5(uint8_t& key, int16_t, int16_t& code) {
    // The hook gets the key and the code by reference and runs before the menu acts on the key.
    // Clearing the key keeps F5 from being handled further, and 42 is the code the caller gets
    // back.
    if (key == screen::Key_Function(5)) {
        key = screen::Key_None;
        code = 42;
    }
}

// Turns x into Down.
void X_Is_Down(uint8_t& key, int16_t, int16_t&) {
    // The code is left alone, so the menu goes on and treats the new key as if Down had been
    // pressed.
    if (key == 'x') key = screen::Key_Down;
}

// The first capitals are A, B, C, I, B and none. The search begins at the bar's own entry, runs on
// and wraps: "b" finds 2 from entry 1, 5 from entry 3 because entry 4 counts as I, stays on 5, and
// reaches 2 from entry 6. "echo" has no capital, so "e" finds nothing.
const std::vector<std::string> Shared_B = {"Alpha", "Bravo", "Charlie", "  bIg B", "Bingo", "echo"};

// clang-format off
const Loop_Case Loop_Cases[] = {
    // One column: moves wrap at both ends.
    {"Down", {.start = 1}, {Down, Enter}, 2, 0},
    {"Down_From_Last_Wraps_To_First", {.start = 8}, {Down, Enter}, 1, 0},
    {"Up_From_First_Wraps_To_Last", {.start = 1}, {Up, Enter}, 8, 0},
    {"Up", {.start = 5}, {Up, Up, Enter}, 3, 0},
    {"Left_From_First_Wraps_To_Last", {.start = 1}, {Left, Enter}, 8, 0},
    {"Right_From_Last_Wraps_To_First", {.start = 8}, {Right, Enter}, 1, 0},
    {"Space_Moves_On", {.start = 3}, {Space, Space, Enter}, 5, 0},
    {"Home", {.start = 6}, {Home, Enter}, 1, 0},
    {"End", {.start = 2}, {End, Enter}, 8, 0},
    {"PgUp_And_PgDn_Do_Nothing", {.start = 4}, {PgUp, PgDn, Enter}, 4, 0},

    // Three columns of eight entries: 1 2 3 / 4 5 6 / 7 8.
    {"Three_Columns_Up_From_1_To_Bottom_Of_Last", {.columns = 3, .start = 1}, {Up, Enter}, 6, 0},
    {"Three_Columns_Up_From_2_To_Bottom_Of_First", {.columns = 3, .start = 2}, {Up, Enter}, 7, 0},
    {"Three_Columns_Up_From_3_To_Bottom_Of_Second", {.columns = 3, .start = 3}, {Up, Enter}, 8, 0},
    {"Three_Columns_Up_One_Row", {.columns = 3, .start = 5}, {Up, Enter}, 2, 0},
    {"Three_Columns_Down_From_7_To_Top_Of_Second", {.columns = 3, .start = 7}, {Down, Enter}, 2, 0},
    {"Three_Columns_Down_From_8_To_Top_Of_Third", {.columns = 3, .start = 8}, {Down, Enter}, 3, 0},
    {"Three_Columns_Down_From_6_To_Top_Of_First", {.columns = 3, .start = 6}, {Down, Enter}, 1, 0},
    {"Three_Columns_Down_One_Row", {.columns = 3, .start = 2}, {Down, Enter}, 5, 0},
    {"Three_Columns_Right_Runs_On_Into_The_Next_Row", {.columns = 3, .start = 3}, {Right, Enter}, 4, 0},
    {"Three_Columns_Left_From_1_To_Last", {.columns = 3, .start = 1}, {Left, Enter}, 8, 0},
    {"More_Columns_Than_Entries_Up_Wraps_To_Last", {.count = 3, .columns = 5, .start = 1}, {Up, Enter}, 3, 0},
    {"More_Columns_Than_Entries_Down_Wraps_To_First", {.count = 3, .columns = 5, .start = 3},
     {Down, Enter}, 1, 0},
    {"More_Columns_Than_Entries_Up_To_Previous", {.count = 3, .columns = 5, .start = 3}, {Up, Enter}, 2, 0},

    // Ending the menu.
    {"Esc_Ends_With_Code_1", {.start = 3}, {Esc}, 3, 1},
    {"Right_Button_Ends_With_Code_1", {.start = 3}, {Right_Button}, 3, 1},
    {"Esc_Moves_To_Last_When_It_May_Not_Leave", {.esc_exit = false, .start = 3}, {Esc, Enter}, 8, 0},
    {"Right_Button_Moves_To_Last_When_Esc_May_Not_Leave", {.esc_exit = false, .start = 3},
     {Right_Button, Up, Enter}, 7, 0},
    {"Left_Button_Chooses", {.start = 4}, {Left_Button}, 4, 0},
    {"Hook_Ends_With_Its_Code", {.hook = End_On_F5, .start = 1}, {Down, F(5)}, 2, 42},
    {"Hook_Changes_The_Key", {.hook = X_Is_Down, .start = 1}, {Key('x'), Key('x'), Enter}, 3, 0},

    // Digits and function keys.
    {"Digit_Chooses", {.hot_keys = 1, .start = 1}, {Key('5')}, 5, 0},
    {"Digit_0_Does_Nothing", {.hot_keys = 1, .start = 2}, {Key('0'), Esc}, 2, 1},
    {"Digit_Past_Count_Does_Nothing", {.hot_keys = 1, .start = 2}, {Key('9'), Esc}, 2, 1},
    {"F_Key_Does_Nothing_With_Digits", {.hot_keys = 1, .start = 2}, {F(3), Esc}, 2, 1},
    {"Letter_Does_Nothing_With_Digits", {.hot_keys = 1, .start = 2}, {Key('c'), Esc}, 2, 1},
    {"Ten_Entries_F10_Chooses", {.count = 10, .hot_keys = 1, .start = 1}, {F(10)}, 10, 0},
    {"Ten_Entries_Digit_Still_Chooses", {.count = 10, .hot_keys = 1, .start = 1}, {Key('7')}, 7, 0},
    {"F_Key_Chooses", {.hot_keys = 3, .start = 1}, {F(8)}, 8, 0},
    {"F_Key_Past_Count_Does_Nothing", {.hot_keys = 3, .start = 1}, {F(9), Esc}, 1, 1},
    {"Digit_Chooses_With_F_Keys", {.hot_keys = 3, .start = 1}, {Key('4')}, 4, 0},
    {"No_Hot_Keys_For_Twenty_Seven", {.count = 27, .columns = 3, .hot_keys = 1, .start = 1},
     {Key('5'), Key('b'), F(2), Esc}, 1, 1},

    // Letters.
    {"Letter_Chooses_By_Place", {.count = 11, .hot_keys = 1, .start = 1}, {Key('c')}, 3, 0},
    {"Capital_Letter_Chooses_By_Place", {.count = 11, .hot_keys = 2, .start = 1}, {Key('K')}, 11, 0},
    {"Letter_Past_Count_Does_Nothing", {.count = 11, .hot_keys = 2, .start = 1}, {Key('z'), Esc}, 1, 1},
    {"Digit_Does_Nothing_With_Letters", {.count = 11, .hot_keys = 2, .start = 1}, {Key('3'), Esc}, 1, 1},
    {"Hot_Letter_Chooses", {.count = 6, .hot_keys = 4, .entries = Shared_B, .start = 1}, {Key('c')}, 3, 0},
    {"Shared_Letter_Chooses_The_Next_After_The_Bar", {.count = 6, .hot_keys = 4, .entries = Shared_B, .start = 1},
     {Key('b')}, 2, 0},
    {"Shared_Letter_Skips_An_Entry_Where_It_Is_Not_The_First_Capital", {.count = 6, .hot_keys = 4, .entries = Shared_B, .start = 3},
     {Key('b')}, 5, 0},
    {"Shared_Letter_Chooses_The_Current_Entry", {.count = 6, .hot_keys = 4, .entries = Shared_B, .start = 5},
     {Key('B')}, 5, 0},
    {"Shared_Letter_Found_Inside_The_Text", {.count = 6, .hot_keys = 4, .entries = Shared_B, .start = 3},
     {Key('I')}, 4, 0},
    {"Shared_Letter_Searched_Past_The_Last_Entry", {.count = 6, .hot_keys = 4, .entries = Shared_B, .start = 6},
     {Key('b')}, 2, 0},
    {"Letter_Without_Match_Does_Nothing", {.count = 6, .hot_keys = 4, .entries = Shared_B, .start = 2},
     {Key('e'), Key('q'), Esc}, 2, 1},
    {"Digit_Does_Nothing_With_Hot_Letters", {.count = 6, .hot_keys = 4, .entries = Shared_B, .start = 2},
     {Key('1'), F(1), Esc}, 2, 1},

    // Mouse moves never wrap.
    {"Mouse_Down", {.start = 1}, {Mouse_Down, Enter}, 2, 0},
    {"Mouse_Down_Stops_At_Last", {.start = 8}, {Mouse_Down, Enter}, 8, 0},
    {"Mouse_Up", {.start = 5}, {Mouse_Up, Enter}, 4, 0},
    {"Mouse_Up_Stops_At_First", {.start = 1}, {Mouse_Up, Enter}, 1, 0},
    {"One_Column_Mouse_Left_Moves_Up", {.start = 3}, {Mouse_Left, Enter}, 2, 0},
    {"One_Column_Mouse_Left_Stops_At_First", {.start = 1}, {Mouse_Left, Enter}, 1, 0},
    {"One_Column_Mouse_Right_Does_Nothing", {.start = 3}, {Mouse_Right, Enter}, 3, 0},
    {"Mouse_Two_Columns_Aside_Is_Below_The_Threshold", {.start = 3}, {Mouse(-2, 0), Enter}, 3, 0},
    {"Three_Columns_Mouse_Right", {.columns = 3, .start = 4}, {Mouse_Right, Enter}, 5, 0},
    {"Three_Columns_Mouse_Right_Stops_At_Last_Column", {.columns = 3, .start = 3},
     {Mouse_Right, Enter}, 3, 0},
    {"Three_Columns_Mouse_Left_Stops_At_First_Column", {.columns = 3, .start = 4}, {Mouse_Left, Enter}, 4, 0},
    {"Three_Columns_Mouse_Down_Stops_Above_Empty_Cell", {.columns = 3, .start = 6},
     {Mouse_Down, Enter}, 6, 0},
    {"Three_Columns_Mouse_Down", {.columns = 3, .start = 5}, {Mouse_Down, Enter}, 8, 0},
    {"Three_Columns_Mouse_Up", {.columns = 3, .start = 7}, {Mouse_Up, Enter}, 4, 0},

    // A screen too short for the entries.
    {"Entries_Past_The_Screen_Are_Not_Reached", {.count = 22, .start = 1}, {Up, Enter}, 21, 0},
    {"Start_Past_The_Screen_Comes_Back_To_The_Last_Shown", {.count = 22, .start = 22}, {Enter}, 21, 0},
};
// clang-format on

class Selection : public Menu_Machine, public ::testing::WithParamInterface<Loop_Case> {};

// Runs one case and compares where it ended. With eight entries in three columns, Up from 1 goes
// to the bottom of the column before, which wraps to the third; its last entry is 6, since the
// third row holds only 7 and 8. The mouse stays put there: down from 6 would be 9, past the count,
// so the bar remains on 6.
TEST_P(Selection, Keys_End_On_Entry_And_Code) {
    const Loop_Case& c = GetParam();
    Menu_Record record = Items_Menu(c.setup.count, 8);
    for (std::size_t i = 0; i < c.setup.entries.size(); ++i)
        record.Entries[i + 1] = c.setup.entries[i];
    record.Columns = c.setup.columns;
    record.Hot_Keys = c.setup.hot_keys;
    record.Esc_Exit = c.setup.esc_exit;
    if (c.setup.hook != nullptr) record.Hook = c.setup.hook;

    const Outcome outcome = Run_With(record, false, c.setup.start, c.inputs);
    // The outcome's code starts at -1, so the values checked below must have been set by the menu.
    ASSERT_EQ(outcome.halt, -1) << "the menu was still waiting when the input ran out";
    EXPECT_EQ(outcome.entry, c.want_entry) << "entry";
    EXPECT_EQ(outcome.code, c.want_code) << "code";
    // Catches a menu that ended too early on the right entry and code by chance.
    EXPECT_EQ(test_support::Queued(), 0u) << "the menu ended before all the input was read";
}

INSTANTIATE_TEST_SUITE_P(Keys, Selection, ::testing::ValuesIn(Loop_Cases), test_support::Case_Name());

// One call as the hook saw it: the key handed over and the entry under the bar at that moment.
struct Hook_Call {
    uint8_t key;
    int16_t entry;
    // gtest compares the two vectors element by element with this.
    bool operator==(const Hook_Call&) const = default;
};
// A hook has no parameter through which a test could pass its own list, so the calls gather here.
// The fixture does not reset it; a test that uses it has to clear it first.
std::vector<Hook_Call> Hook_Calls;

void Record_Hook(uint8_t& key, int16_t entry, int16_t&) {
    // Key and code stay as they are, so the menu behaves as if nobody were listening.
    Hook_Calls.push_back({key, entry});
}

// The hook runs before the key takes effect, so each call carries the entry from before the move.
// Down is seen on 4, the mouse on 5, "q" on 6 where it changes nothing with digits, Home still on
// 6, and Esc on 1.
TEST_F(Menu_Machine, Hook_Sees_Every_Key_With_The_Current_Entry) {
    Hook_Calls.clear();
    Menu_Record record = Items_Menu(8, 8);
    record.Hook = Record_Hook;
    ASSERT_EQ(Run_With(record, false, 4, {Down, Mouse_Down, Key('q'), Home, Esc}).halt, -1);
    const std::vector<Hook_Call> want = {{screen::Key_Down, 4},
                                         {screen::Key_Mouse_Down, 5},
                                         {'q', 6},
                                         {screen::Key_Home, 6},
                                         {screen::Key_Esc, 1}};
    EXPECT_EQ(Hook_Calls, want);
}

TEST_F(Menu_Machine, Bar_Shows_Where_Each_Move_Left_It) {
    Menu_Record record = Items_Menu(8, 8);
    record.Columns = 3;
    record.Hot_Keys = 0;
    record.Left = 10;
    // The first text column is 10 + 5 + 1 + 1 = 17, and columns lie 8 + 1 = 9 apart.
    record.Top = 5;  // entries on rows 7-9, text from columns 17, 26 and 35
    // No key ends this menu, so the run stops with 124 when the input is used up. The page then
    // shows the menu still open, with the bar where the last move put it.
    ASSERT_EQ(Run_With(record, false, 1, {Up, Left, Down}).halt, 124);  // waits after the last move
    const Page page = Read_Page();
    // Up: 6, Left: 5, Down: 8.
    const struct {
        // The entries the bar stood on, one after the other. Entry 8 has seven before it: 7 / 3 =
        // 2 rows below row 7, and the remainder 1 gives the second column, 26.
        int16_t entry;
        int col, row;
        bool highlighted;
    } cases[] = {{1, 17, 7, false}, {6, 35, 8, false}, {5, 26, 8, false}, {8, 26, 9, true}};
    for (const auto& c : cases) {
        // The entries the bar has left must be back in the text colours, and only the last may
        // keep the bar.
        EXPECT_EQ(page.Attr(c.col, c.row), c.highlighted ? 0x4F : 0x17) << "entry " << c.entry;
        // The marker stands in the column before the text and has to be blanked when the bar moves
        // on.
        EXPECT_EQ(page.Char(c.col - 1, c.row), c.highlighted ? 16 : ' ') << "marker of entry " << c.entry;
    }
}

}  // namespace
