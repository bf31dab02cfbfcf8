/*
 * Shows a menu on the text screen and runs it until a key picks an entry, leaves, or a hook ends
 * it. Run_Menu first has Prepare_Menu turn the caller's record into a Menu_Layout with final
 * texts, sizes and position; drawing and key handling then take that layout as const, so the entry
 * number and the result code are all that change while keys are read. Entries are numbered from 1
 * and fill the grid row by row. Entry_Row and Entry_Column turn a number into a screen position
 * for both the first drawing and later redraws.
 */
#include "menu/popup_menu.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "data/menu_marker.h"
#include "platform/video_memory.h"
#include "screen/keyboard.h"
#include "screen/screen_writes.h"
#include "screen/string_utils.h"
#include "screen/window_stack.h"

namespace menu {

namespace {

using namespace screen::key_codes;

constexpr int16_t Max_Entries = 30;
constexpr std::size_t Max_Text = 40;
constexpr int Screen_Columns = platform::Text_Columns;
constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

constexpr uint8_t Marker_Char = data::Menu_Marker_Char;
constexpr uint8_t Upper_Rule_Char = 223;
constexpr uint8_t Rule_Char = 196;

// Keeps the low eight bits without a check, so callers must have brought the value into 0 to 255
// first.
uint8_t To_Byte(int value) {
    return static_cast<uint8_t>(value);
}

// Relies on the order of the frame constants: none, plain boxes, rules, then shadowed boxes. The
// size functions below compare in the same order.
bool Has_Shadow(uint8_t frame) {
    return frame >= Frame_Rules;
}

// Columns the frame adds to the room and the span: a box takes both sides,
// the rules of style 5 only one.
int Frame_Width(uint8_t frame) {
    if (frame == Frame_None) return 0;
    if (frame <= Frame_Last_Box) return 2;
    if (frame == Frame_Rules) return 1;
    return 3;
}

// Counts the shadow's row too: a box has top and bottom, the rules have the upper rule and a
// shadow, a shadowed box has all three. The rule under the headings is counted in Header_Rows
// instead.
int Frame_Rows(uint8_t frame) {
    if (frame == Frame_None) return 0;
    if (frame <= Frame_Rules) return 2;
    return 3;
}

std::string Cut(std::string text) {
    if (text.size() > Max_Text) text.resize(Max_Text);
    return text;
}

// Count is also kept to the entries the record can hold.
void Correct_Settings(Menu_Record& menu) {
    // Count comes first because the hot key choices below depend on it. A menu left at Init_Menu's
    // count of 0 becomes one empty entry.
    menu.Count = std::clamp<int16_t>(menu.Count, 1, Max_Entries);
    if (menu.Columns == 0) menu.Columns = 1;
    // The digit 0 chooses nothing, so a tenth entry would have no key; F10 gives it one.
    if (menu.Count == 10 && menu.Hot_Keys == Hot_Keys_Digits) menu.Hot_Keys = Hot_Keys_Function;
    if (menu.Count > 10 && (menu.Hot_Keys == Hot_Keys_Digits || menu.Hot_Keys == Hot_Keys_Function)) {
        menu.Hot_Keys = Hot_Keys_Letters;
    }
    // Must follow the switch to letters: 28 entries with digits become letters above and then lose
    // their hot keys here, since the alphabet ends at 26.
    if (menu.Hot_Keys > Hot_Keys_First_Capital || menu.Count > 26) menu.Hot_Keys = Hot_Keys_None;
}

// Needs the corrected settings: with letters, Count is at most 26, which keeps the index into
// Letters in range.
std::string Prefix(const Menu_Record& menu, int16_t i) {
    switch (menu.Hot_Keys) {
        case Hot_Keys_Digits:
            return std::to_string(i) + " ";
        case Hot_Keys_Letters:
            return std::string(1, Letters[static_cast<std::size_t>(i - 1)]) + " ";
        case Hot_Keys_Function:
            // With ten entries F1-F9 take an extra blank so all texts line up after F10.
            if (menu.Count == 10 && i < 10) return "F" + std::to_string(i) + "  ";
            return "F" + std::to_string(i) + " ";
        default:
            return "";
    }
}

// Every text is held to its 40-character slot.
void Add_Prefixes(Menu_Record& menu) {
    menu.Title = Cut(menu.Title);
    menu.Subtitle = Cut(menu.Subtitle);
    for (int16_t i = 1; i <= menu.Count; ++i) {
        std::string& text = menu.Entries[static_cast<std::size_t>(i)];
        // The prefix counts towards the 40 characters, so a full-length text behind "A " loses its
        // last two.
        text = Cut(Prefix(menu, i) + text);
    }
}

// The common width, shortened or with fewer columns until the entry area
// fits the room beside the margins and the frame.
void Fit_Width(Menu_Layout& layout) {
    Menu_Record& menu = layout.Menu;
    int width = 0;
    for (int16_t i = 1; i <= menu.Count; ++i) {
        width = std::max(width, static_cast<int>(menu.Entries[static_cast<std::size_t>(i)].size()));
    }
    // An unknown style has to go before the frame's width is first used below.
    if (menu.Frame > Frame_Last_Shadowed_Box) menu.Frame = Frame_None;
    // A margin too wide for the screen is narrowed until a column of room is
    // left; otherwise the entries would stand past column 80 and wrap.
    const int widest_margin = (78 - Frame_Width(menu.Frame)) / 2;
    if (menu.Margin > widest_margin) menu.Margin = To_Byte(widest_margin);
    // Room for the entry columns, each one marker cell plus the text. With margin 5 and the rules
    // frame it is 79 - 10 - 1 = 68.
    const int room = 79 - 2 * menu.Margin - Frame_Width(menu.Frame);

    int columns = menu.Columns;
    if (columns * (width + 1) > room) {
        // Shortening only helps while every column keeps a cell; more
        // columns than the room has cells are dropped instead.
        if (columns * (width - 2) <= room && columns <= room) {
            // Costs one to three characters of the common width. With room 68, three columns of
            // width 24 need 75 cells; 68 / 3 - 1 = 21 makes them 66.
            width = room / columns - 1;
        } else {
            // With room 68 and width 30, three columns would need 93 cells, so one is dropped and
            // two take 62 at full width.
            while (columns > 0 && columns * (width + 1) > room)
                --columns;
            // Even a single column is too wide here, so its text is cut to the room less the
            // marker cell.
            if (columns == 0) {
                columns = 1;
                width = room - 1;
            }
        }
    }
    menu.Columns = To_Byte(columns);
    layout.Entry_Width = To_Byte(width);

    for (int16_t i = 1; i <= menu.Count; ++i) {
        std::string& text = menu.Entries[static_cast<std::size_t>(i)];
        // Cuts or pads to one width, so the highlight bar is equally long on all entries.
        text.resize(layout.Entry_Width, ' ');
    }
}

void Place_Across(Menu_Layout& layout) {
    Menu_Record& menu = layout.Menu;
    // The distance from Left to Right, both of which belong to the menu. Margin 5, one column of
    // width 20 and the rules give 10 + 21 + 1 = 32; centred, that is column 24 to 56.
    const int span = 2 * menu.Margin + menu.Columns * (layout.Entry_Width + 1) + Frame_Width(menu.Frame);
    int left = menu.Left;
    bool centred = false;
    if (left == 0) {
        // A span of 79 would centre on column 0; column 1 still holds the
        // whole menu, ending on column 80.
        left = std::max((Screen_Columns - span) / 2, 1);
        centred = true;
    }
    if (left + span < Screen_Columns || (centred && left + span == Screen_Columns)) {
        layout.Right = static_cast<int16_t>(left + span);
    } else {
        // A menu placed too far right is moved back to end at the screen's edge: Left 60 with span
        // 32 becomes 49.
        layout.Right = Screen_Columns;
        // A menu of empty entries without margin or frame spans one column;
        // it keeps two, the marker's and the text's, so that its window is
        // never one column wide (such a box's edges spill onto the next row).
        left = std::clamp(Screen_Columns + 1 - span, 1, Screen_Columns - 1);
    }
    menu.Left = To_Byte(left);
}

void Place_Down(Menu_Layout& layout) {
    Menu_Record& menu = layout.Menu;
    const int rows = screen::Screen_Rows;
    const int frame_rows = Frame_Rows(menu.Frame);

    int header = (menu.Title.empty() ? 0 : 1) + (menu.Subtitle.empty() ? 0 : 1);
    // One more row separates the headings from the entries; the rules frame adds another for its
    // lower rule. A title alone with rules gives 3.
    if (header > 0) ++header;
    if (menu.Frame == Frame_Rules) ++header;
    layout.Header_Rows = static_cast<int16_t>(header);
    const int under_entries = header > 0 ? 1 : 0;

    // Rounds up, so a last row that is partly filled still counts.
    const int entry_rows = menu.Count / menu.Columns + (menu.Count % menu.Columns != 0 ? 1 : 0);
    int height = frame_rows + entry_rows + header + under_entries;
    if (rows < height) {
        // Keeps the entries of the rows that fit. On 25 rows, with 2 frame rows, 3 header rows and
        // 1 row below, 19 rows remain, so 30 entries in one column become 19. The rest are neither
        // drawn nor reachable.
        const int fitting = menu.Columns * (rows - frame_rows - header - under_entries);
        menu.Count = static_cast<int16_t>(std::clamp(fitting, 1, static_cast<int>(menu.Count)));
        height = rows;
    }

    int top = menu.Top;
    if (top == 0) top = (rows - height) / 2 + 1;
    const int shadow_row = Has_Shadow(menu.Frame) ? 1 : 0;
    if (top + height - 1 <= rows) {
        // Bottom leaves out the shadow's row, which is drawn at Bottom + 1. A height of 11 centred
        // on 25 rows with a shadow gives Top 8 and Bottom 17.
        layout.Bottom = static_cast<int16_t>(top + height - 1 - shadow_row);
    } else {
        layout.Bottom = static_cast<int16_t>(rows - shadow_row);
        // A menu as tall as the screen would otherwise start on row 0.
        top = std::max(rows - height, 1);
    }
    menu.Top = To_Byte(top);
}

int Marker_Column(const Menu_Layout& layout, int16_t n) {
    return Entry_Column(layout, n) - 1;
}

const std::string& Entry_Text(const Menu_Layout& layout, int16_t n) {
    return layout.Menu.Entries[static_cast<std::size_t>(n)];
}

void Put(int x, int y, uint8_t f, uint8_t b, std::string_view s) {
    screen::Put_Text(To_Byte(x), To_Byte(y), f, b, s);
}

// Also erases the highlight: the text is rewritten in plain colours and a blank covers the marker.
// The capital is coloured last because it lies over the text.
void Draw_Plain(const Menu_Layout& layout, int16_t n) {
    const Menu_Record& menu = layout.Menu;
    const int row = Entry_Row(layout, n);
    const int column = Entry_Column(layout, n);
    const std::string& text = Entry_Text(layout, n);
    Put(column, row, menu.Text_Fg, menu.Text_Bg, text);
    Put(column - 1, row, menu.Text_Fg, menu.Text_Bg, " ");
    if (menu.Hot_Keys == Hot_Keys_First_Capital) {
        // Without a capital the position is 0, so character 0 lands on the marker column.
        const char letter = static_cast<char>(screen::First_Upper_Char(text));
        Put(column + screen::First_Upper_Pos(text) - 1, row, menu.Bar_Fg, menu.Text_Bg,
            std::string_view(&letter, 1));
    }
}

void Draw_Highlighted(const Menu_Layout& layout, int16_t n) {
    const Menu_Record& menu = layout.Menu;
    const int row = Entry_Row(layout, n);
    const char marker = static_cast<char>(Marker_Char);
    Put(Entry_Column(layout, n), row, menu.Bar_Fg, menu.Bar_Bg, Entry_Text(layout, n));
    Put(Marker_Column(layout, n), row, menu.Marker_Fg, menu.Bar_Bg, std::string_view(&marker, 1));
}

void Draw_Background(const Menu_Layout& layout, bool save) {
    const Menu_Record& menu = layout.Menu;
    const uint8_t right = To_Byte(layout.Right);
    const uint8_t bottom = To_Byte(layout.Bottom);
    if (save) {
        // Opens a window that Run_Menu must close again with the same save flag.
        screen::Open_Window(menu.Left, menu.Top, right, bottom, menu.Text_Fg, menu.Text_Bg, menu.Frame);
        return;
    }
    screen::Clear_Area(menu.Left, menu.Top, right, bottom, menu.Text_Fg, menu.Text_Bg);
    // The shadow falls to the left and below, so a menu starting in column 1 has no place for it.
    if (Has_Shadow(menu.Frame) && menu.Left > 1) {
        for (int y = menu.Top + 1; y <= layout.Bottom + 1; ++y)
            Put(menu.Left - 1, y, menu.Text_Fg, 0, " ");
        Put(menu.Left, layout.Bottom + 1, menu.Text_Fg, 0,
            screen::Repeat_Char(To_Byte(right - menu.Left - 1), ' '));
    }
}

void Draw_Frame(const Menu_Layout& layout) {
    const Menu_Record& menu = layout.Menu;
    const uint8_t right = To_Byte(layout.Right);
    const uint8_t bottom = To_Byte(layout.Bottom);
    if (menu.Frame >= Frame_First_Box && menu.Frame <= Frame_Last_Box) {
        screen::Draw_Box(menu.Left, menu.Top, right, bottom, menu.Marker_Fg, menu.Text_Bg, menu.Frame);
    } else if (menu.Frame == Frame_Rules) {
        const uint8_t length = To_Byte(right - menu.Left + 1);
        Put(menu.Left, menu.Top, menu.Marker_Fg, menu.Text_Bg, screen::Repeat_Char(length, Upper_Rule_Char));
        // Without headings Header_Rows is 1, so this rule lands on the top row over the upper one.
        Put(menu.Left, menu.Top + layout.Header_Rows - 1, menu.Marker_Fg, menu.Text_Bg,
            screen::Repeat_Char(length, Rule_Char));
    } else if (menu.Frame >= Frame_First_Shadowed_Box) {
        // A shadowed style is its plain box style plus Frame_Rules: 7 draws box 2.
        screen::Draw_Box(menu.Left, menu.Top, right, bottom, menu.Marker_Fg, menu.Text_Bg,
                         To_Byte(menu.Frame - Frame_Rules));
    }
}

// The width is worked out from the entries alone, so a heading wider than
// the menu is cut to it (inside a box's sides): the menu's window then
// covers everything the menu draws.
std::string_view Fitted_Heading(const Menu_Layout& layout, const std::string& heading) {
    const Menu_Record& menu = layout.Menu;
    const bool box = menu.Frame != Frame_None && menu.Frame != Frame_Rules;
    const int width = layout.Right - menu.Left + 1 - (box ? 2 : 0);
    return std::string_view(heading).substr(0, static_cast<std::size_t>(std::max(width, 0)));
}

void Draw_Headings(const Menu_Layout& layout) {
    const Menu_Record& menu = layout.Menu;
    const uint8_t right = To_Byte(layout.Right);
    const int base = menu.Top + (menu.Frame != Frame_None ? 1 : 0);
    if (!menu.Title.empty()) {
        screen::Put_Centred(menu.Left, right, To_Byte(base), menu.Bar_Fg, menu.Text_Bg,
                            Fitted_Heading(layout, menu.Title));
    }
    if (!menu.Subtitle.empty()) {
        // Under the title, or in its place when there is none.
        const int row = base + (menu.Title.empty() ? 0 : 1);
        screen::Put_Centred(menu.Left, right, To_Byte(row), menu.Bar_Fg, menu.Text_Bg,
                            Fitted_Heading(layout, menu.Subtitle));
    }
}

// Goes from back to front: the background clears the area, so it must come first, and the
// highlight replaces an entry already drawn plain.
void Draw_Menu(const Menu_Layout& layout, bool save, int16_t entry) {
    Draw_Background(layout, save);
    Draw_Frame(layout);
    Draw_Headings(layout);
    for (int16_t n = 1; n <= layout.Menu.Count; ++n)
        Draw_Plain(layout, n);
    Draw_Highlighted(layout, entry);
}

// Redraws just the two entries concerned. The old one goes first, so a move to the same entry
// still ends highlighted.
void Move_To(const Menu_Layout& layout, int16_t& entry, int n) {
    Draw_Plain(layout, entry);
    entry = static_cast<int16_t>(n);
    Draw_Highlighted(layout, entry);
}

int Down_From(const Menu_Record& menu, int current) {
    const int columns = menu.Columns;
    int n = current + columns;
    // Past the bottom, goes to the top of the next column, and from the last column to entry 1.
    // With 8 entries in 3 columns, 7 gives 10 % 3 + 1 = 2, and 6 gives 1.
    if (n > menu.Count) n = n % columns + 1;
    // With fewer entries than columns the next column may be empty.
    if (n > menu.Count) n = 1;
    return n;
}

int Up_From(const Menu_Record& menu, int current) {
    const int columns = menu.Columns;
    int n = current - columns;
    if (n < 1) {
        // The reverse of Down_From: from the top row to the bottom of the column before. With 8
        // entries in 3 columns, 2 gives 2 + 6 - 3 - 1 = 4, then 7 because that row has an entry
        // there; 1 gives 6.
        n = current + columns * (menu.Count / columns) - columns - 1;
        if (n + columns <= menu.Count) n += columns;
        // With fewer entries than columns there is no full row to wrap into.
        if (n < 1) n = menu.Count;
    }
    return n;
}

// Starts at the current entry and wraps, so of several entries with the same capital the nearest
// from there on wins. Current must lie within 1 to Count or the loop would not come back to it.
// Returns 0 when nothing matches.
int Find_Hot_Letter(const Menu_Layout& layout, int current, uint8_t letter) {
    const int count = layout.Menu.Count;
    int n = current;
    do {
        if (screen::First_Upper_Char(Entry_Text(layout, static_cast<int16_t>(n))) == letter) return n;
        n = n % count + 1;
    } while (n != current);
    return 0;
}

// Acts on one key; true when the menu ends.
bool Act_On_Key(const Menu_Layout& layout, uint8_t key, int16_t& entry, int16_t& code) {
    const Menu_Record& menu = layout.Menu;
    const int count = menu.Count;
    const int columns = menu.Columns;
    const int current = entry;
    // Happens after the hook has run, so a hook sees the letter as typed.
    if (key >= 'a' && key <= 'z') key = To_Byte(key - ('a' - 'A'));

    switch (key) {
        case Key_Down:
            Move_To(layout, entry, Down_From(menu, current));
            return false;
        case Key_Up:
            Move_To(layout, entry, Up_From(menu, current));
            return false;
        case Key_Left:
            Move_To(layout, entry, current - 1 < 1 ? count : current - 1);
            return false;
        case Key_Right:
        case Key_Space:
            Move_To(layout, entry, current + 1 > count ? 1 : current + 1);
            return false;
        case Key_Home:
            Move_To(layout, entry, 1);
            return false;
        case Key_End:
            Move_To(layout, entry, count);
            return false;
        // Vertical mouse movement stops at the edge of the grid where the arrow keys wrap.
        case Key_Mouse_Down:
            if (current + columns <= count) Move_To(layout, entry, current + columns);
            return false;
        case Key_Mouse_Up:
            if (current - columns > 0) Move_To(layout, entry, current - columns);
            return false;
        case Key_Mouse_Left:
            if (current - 1 > 0 && current % columns != 1) Move_To(layout, entry, current - 1);
            return false;
        case Key_Mouse_Right:
            if (current + 1 <= count && current % columns != 0) Move_To(layout, entry, current + 1);
            return false;
        case Key_Enter:
        case Key_Left_Button:
            code = 0;
            return true;
        // Leaves code as it is, so a hook can end the menu with a result of its own by setting
        // code and turning the key into Key_None.
        case Key_None:
            return true;
        case Key_Esc:
        case Key_Right_Button:
            if (menu.Esc_Exit) {
                code = 1;
                return true;
            }
            // When Esc may not leave the menu, it moves to the last entry instead.
            Move_To(layout, entry, count);
            return false;
        default:
            break;
    }

    int chosen = 0;
    if (key >= Key_F1 && key <= Key_F10 && menu.Hot_Keys == Hot_Keys_Function) {
        chosen = key - Key_F1 + 1;
    } else if (key >= '0' && key <= '9' &&
               (menu.Hot_Keys == Hot_Keys_Digits || menu.Hot_Keys == Hot_Keys_Function)) {
        // Digits work beside the function keys too; 0 gives 0, which is refused below.
        chosen = key - '0';
    } else if (key >= 'A' && key <= 'Z' && menu.Hot_Keys == Hot_Keys_Letters) {
        chosen = key - 'A' + 1;
    } else if (key >= 'A' && key <= 'Z' && menu.Hot_Keys == Hot_Keys_First_Capital) {
        chosen = Find_Hot_Letter(layout, current, key);
    }
    // Refuses keys beyond the menu, such as K, the eleventh letter, with five entries, and a
    // capital that was not found.
    if (chosen < 1 || chosen > count) return false;
    // Shows the choice highlighted before the menu ends.
    Move_To(layout, entry, chosen);
    code = 0;
    return true;
}

void Select(const Menu_Layout& layout, int16_t& entry, int16_t& code) {
    uint8_t column = 0, row = 0, top = 0, bottom = 0;
    // The shape is kept to be restored at the end; the position is not put back.
    screen::Get_Cursor(column, row, top, bottom);
    screen::Cursor_Off();
    const Menu_Hook hook = layout.Menu.Hook != nullptr ? layout.Menu.Hook : No_Menu_Hook;
    bool done = false;
    while (!done) {
        uint8_t key = screen::Get_Key();
        // The hook runs before the key is acted on and may change the key or the code, but gets
        // the entry by value and cannot move the highlight directly.
        hook(key, entry, code);
        done = Act_On_Key(layout, key, entry, code);
    }
    screen::Set_Cursor_Shape(top, bottom);
}

}  // namespace

void No_Menu_Hook(uint8_t&, int16_t, int16_t&) {}

void Init_Menu(Menu_Record& menu) {
    menu.Title.clear();
    menu.Subtitle.clear();
    // Later entries keep their old texts; they are not read until Count covers them.
    menu.Entries[1].clear();
    menu.Count = 0;
    menu.Columns = 1;
    menu.Hot_Keys = Hot_Keys_Digits;
    // Zero for Left or Top asks for centring in that direction.
    menu.Left = 0;
    menu.Top = 0;
    menu.Frame = Frame_Rules;
    menu.Bar_Fg = 15;
    menu.Bar_Bg = screen::Colour_Display ? 4 : 0;
    menu.Text_Fg = 7;
    menu.Text_Bg = screen::Colour_Display ? 1 : 0;
    menu.Marker_Fg = screen::Colour_Display ? 12 : 15;
    menu.Margin = 5;
    menu.Esc_Exit = true;
    menu.Hook = No_Menu_Hook;
}

// Works on its own copy, so prefixes do not pile up in the caller's record when a menu is run
// again. The order matters: prefixes depend on the corrected hot keys, the width on the prefixed
// texts, and both placements on the final columns and width.
Menu_Layout Prepare_Menu(Menu_Record menu) {
    Menu_Layout layout;
    layout.Menu = std::move(menu);
    Correct_Settings(layout.Menu);
    Add_Prefixes(layout.Menu);
    Fit_Width(layout);
    Place_Across(layout);
    Place_Down(layout);
    return layout;
}

int Entry_Row(const Menu_Layout& layout, int16_t n) {
    const Menu_Record& menu = layout.Menu;
    // Rounds up to a row counted from 1: with 3 columns, entry 5 is in row 2, and so is entry 6.
    const int line = n / menu.Columns + (n % menu.Columns != 0 ? 1 : 0);
    return menu.Top + line + layout.Header_Rows - (menu.Frame == Frame_None ? 1 : 0);
}

int Entry_Column(const Menu_Layout& layout, int16_t n) {
    const Menu_Record& menu = layout.Menu;
    // A remainder of 0 means the last column: with 3 columns, entry 5 is in column 2 and entry 6
    // in column 3.
    const int group = n % menu.Columns == 0 ? menu.Columns : n % menu.Columns;
    return menu.Left + menu.Margin + (group - 1) * (layout.Entry_Width + 1) + 1 +
           (menu.Frame != Frame_None ? 1 : 0);
}

// On entry, `entry` says where the highlight starts; on return it holds the last highlighted one.
// The code is 0 for a choice and 1 for leaving with Esc or the right button, unless a hook ended
// the menu.
void Run_Menu(Menu_Record menu, bool save, int16_t& entry, int16_t& code) {
    const Menu_Layout layout = Prepare_Menu(std::move(menu));
    // Entries cut off by a short screen cannot be highlighted.
    entry = std::clamp<int16_t>(entry, 1, layout.Menu.Count);
    Draw_Menu(layout, save, entry);
    screen::Mouse_Threshold_X = 2;
    Select(layout, entry, code);
    // Without save the menu stays on the screen.
    if (save) screen::Close_Window();
}

}  // namespace menu
