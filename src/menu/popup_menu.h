// The general pop-up menu engine: entries in columns, a highlight bar, hot
// keys, frames and shadows.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace menu {

using Menu_Hook = void (*)(uint8_t& key, int16_t entry, int16_t& code);

// Hot_Keys: what stands before each entry and chooses it.
constexpr uint8_t Hot_Keys_None = 0;
constexpr uint8_t Hot_Keys_Digits = 1;         // "1 " ...
constexpr uint8_t Hot_Keys_Letters = 2;        // "A " ...
constexpr uint8_t Hot_Keys_Function = 3;       // "F1 " ...
constexpr uint8_t Hot_Keys_First_Capital = 4;  // no prefix; the first capital of the text

// Frame: none; a box in style 1-4 of Draw_Box; rule lines at the top and
// under the headings; a box in style Frame - 5. Rules and those boxes cast a
// shadow.
constexpr uint8_t Frame_None = 0;
constexpr uint8_t Frame_First_Box = 1;
constexpr uint8_t Frame_Last_Box = 4;
constexpr uint8_t Frame_Rules = 5;
constexpr uint8_t Frame_First_Shadowed_Box = 6;
constexpr uint8_t Frame_Last_Shadowed_Box = 9;

// Init_Menu gives every field its default; a record made any other way
// starts out zero.
struct Menu_Record {
    std::string Title;  // at most 40 characters; empty = none
    std::string Subtitle;
    std::array<std::string, 31> Entries;  // 1-30 used; each at most 40 characters
    int16_t Count{};
    uint8_t Columns{};
    uint8_t Hot_Keys{};
    uint8_t Left{};  // 0 = centred
    uint8_t Top{};   // 0 = centred
    uint8_t Frame{};
    uint8_t Bar_Fg{};
    uint8_t Bar_Bg{};
    uint8_t Text_Fg{};
    uint8_t Text_Bg{};
    uint8_t Marker_Fg{};
    uint8_t Margin{};
    bool Esc_Exit{};
    Menu_Hook Hook{};

    bool operator==(const Menu_Record&) const = default;
};

// What Run_Menu works out before it draws: the prepared copy (settings
// corrected, entries prefixed and padded to Entry_Width, Left, Top and Count
// as placed) and the derived sizes.
struct Menu_Layout {
    Menu_Record Menu;
    uint8_t Entry_Width = 0;
    int16_t Right = 0;   // right column
    int16_t Bottom = 0;  // bottom row (above the shadow row)
    int16_t Header_Rows = 0;
};

// Does nothing.
void No_Menu_Hook(uint8_t& key, int16_t entry, int16_t& code);
// The defaults (colours by Colour_Display at the time of the call).
void Init_Menu(Menu_Record& menu);
// Lays out, draws and runs the menu on its own copy of `menu`. `entry` is
// the entry highlighted first and, on return, the one chosen; `code` is 0
// for a choice, 1 for Esc, or the hook's code.
void Run_Menu(Menu_Record menu, bool save, int16_t& entry, int16_t& code);

// The layout Run_Menu uses, for the screen as it is now (Screen_Rows).
Menu_Layout Prepare_Menu(Menu_Record menu);
// Where entry n of a prepared menu stands: its row, its text column (the
// marker column is the one before).
int Entry_Row(const Menu_Layout& layout, int16_t n);
int Entry_Column(const Menu_Layout& layout, int16_t n);

}  // namespace menu
