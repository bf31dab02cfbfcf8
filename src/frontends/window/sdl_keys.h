// The PC's keyboard from SDL's. Keys that type nothing (Enter, the cursor
// and function keys, Ctrl and Alt with a key) come from key presses, by
// scan code, or by the layout's letter for Ctrl and Alt with a letter; typed
// text comes from SDL's text input, turned into code page 437. Left Alt is
// the PC's Alt (right Alt is left to the layout, as AltGr), and Alt held
// while digits are typed on the numeric keypad types the character of that
// code when it is let go, as on the PC. Ctrl with Pause or Scroll Lock is
// Ctrl-Break. No key is kept for the window itself.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "frontends/shared/pc_keys.h"

namespace frontends {

struct Key_Translator {
    bool drop_text = false;  // the last key press typed with Ctrl or Alt: its text is not typed
    bool composing = false;  // Alt and keypad digits
    int composed = 0;
};

struct Window_Key {
    enum class Kind : uint8_t { Key, Break };
    Kind kind = Kind::Key;
    Pc_Key key;
    bool operator==(const Window_Key&) const = default;
};

void Key_Pressed(Key_Translator& keys, SDL_Scancode scancode, SDL_Keycode keycode, uint16_t modifiers,
                 std::vector<Window_Key>& out);
void Key_Released(Key_Translator& keys, SDL_Scancode scancode, std::vector<Window_Key>& out);
void Text_Typed(Key_Translator& keys, const char* utf8, std::vector<Window_Key>& out);

}  // namespace frontends
