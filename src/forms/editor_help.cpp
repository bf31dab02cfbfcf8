/*
 * Draws a window listing the editing keys, waits for a key and closes the window. The hook calls
 * it when a field receives F1, then replaces the key through its reference parameter.
 */
#include "forms/editor_help.h"

#include <array>
#include <string_view>

#include "fieldio/field_table.h"
#include "screen/keyboard.h"
#include "screen/screen_writes.h"
#include "screen/window_stack.h"

namespace forms {

namespace {

// The size is fixed: a tenth line needs it raised, and a removed line would leave an empty one at
// the end.
constexpr std::array<std::string_view, 9> Help_Lines = {
    "ESC               Exit To Main Menu", "F1                This HELP Screen",
    "F10               Save Your App",     "ALT-D             Delete This Field",
    "ALT-E             Delete All Fields", "ALT-X             Immediate Exit",
    "HOME              Begin of Line",     "END               End of Line",
    "INS               Toggle Insert",
};

}  // namespace

void Help_Key_Hook(uint8_t& key, uint8_t& /*next_field*/, uint8_t& /*action*/) {
    // A typed 187 opens the help as F1 does; it loses nothing.
    if (key == screen::Key_F1) {
        Editor_Help();
        key = screen::Key_None;
    }
}

void Editor_Help() {
    fieldio::Allow_Esc_Exit(true);
    screen::Open_Window(14, 7, 67, 20, 9, 1, 1);
    screen::Put_Centred(15, 63, 7, 11, 1, " ZOR APP GENERATOR EDITOR HELP ");
    screen::Put_Text(15, 8, 9, 3, screen::Repeat_Char(52, 219));
    uint8_t row = 10;
    // Nine lines from row 10 fill rows 10 to 18; the prompt stands on row 20, so only row 19 is
    // spare.
    for (std::string_view line : Help_Lines) {
        screen::Put_Text(23, row++, 15, 1, line);
    }
    screen::Put_Text(26, 20, 11, 1, " Press any key to continue... ");
    // The key's value is dropped here, so it is not passed on to the field.
    screen::Get_Key();
    screen::Close_Window();
}

}  // namespace forms
