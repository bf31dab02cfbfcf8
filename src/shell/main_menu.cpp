#include "shell/main_menu.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "menu/popup_menu.h"
#include "shell/program.h"

namespace shell {

namespace {

// The type names of 1-6 line up on the dash in column 10; 7 and 8 carry
// their own blanks so that all eight are as wide as the widest.
constexpr std::array<std::string_view, 8> Main_Entries = {
    "CODER    - Apply as a ZyPHeR Coder",    "COURiER  - Apply as a VoRLaX Courier",
    "MEMBER   - Apply as a NoCTuRN Member",  "PAY SiTE - Apply to ZOR as a Pay Site",
    "DiSTRO   - Apply to ZOR as a Distro",   "HQ BOARD - Apply to ZOR as a HQ Board",
    "     Read ZOR Application Rules      ", "        View Latest ZOR News         ",
};

}  // namespace

void Define_Main_Menu() {
    menu::Init_Menu(Main_Menu);
    for (std::size_t i = 0; i < Main_Entries.size(); ++i)
        Main_Menu.Entries[i + 1] = Main_Entries[i];
    Main_Menu.Count = static_cast<int16_t>(Main_Entries.size());
    Main_Menu.Columns = 1;
    Main_Menu.Hot_Keys = menu::Hot_Keys_First_Capital;
    Main_Menu.Left = 22;
    Main_Menu.Top = 16;
    Main_Menu.Frame = menu::Frame_None;
    Main_Menu.Bar_Fg = 15;
    Main_Menu.Bar_Bg = 1;
    Main_Menu.Text_Fg = 7;
    Main_Menu.Text_Bg = 0;
    Main_Menu.Marker_Fg = 11;
    Main_Menu.Margin = 0;
    Main_Menu.Esc_Exit = false;
}

}  // namespace shell
