// The general pop-up menu engine: entries in columns, a highlight bar, hot
// keys, frames and shadows.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace menu {

using Menu_Hook = void (*)(uint8_t& key, int16_t entry, int16_t& code);

struct Menu_Record {
    std::string Title;  // at most 40 characters; empty = none
    std::string Subtitle;
    std::array<std::string, 31> Entries;  // 1-30 used; each at most 40 characters
    int16_t Count = 0;
    uint8_t Columns = 1;
    uint8_t Hot_Keys = 1;  // 0 none, 1 digits, 2 letters, 3 F-keys, 4 first capital
    uint8_t Left = 0;      // 0 = centred
    uint8_t Top = 0;       // 0 = centred
    uint8_t Frame = 5;
    uint8_t Bar_Fg = 15;
    uint8_t Bar_Bg = 4;
    uint8_t Text_Fg = 7;
    uint8_t Text_Bg = 1;
    uint8_t Marker_Fg = 12;
    uint8_t Margin = 5;
    bool Esc_Exit = true;
    Menu_Hook Hook = nullptr;  // set to No_Menu_Hook by Init_Menu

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
