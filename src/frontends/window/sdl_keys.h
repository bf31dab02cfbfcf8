// The PC's keyboard from SDL's: SDL's scancodes are the places of the shared
// key table (USB HID usages), its key codes give the layout's letter, and
// its text input the typed characters. No key is kept for the window itself.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "frontends/shared/key_places.h"

namespace frontends {

using Window_Key = Host_Key;

void Key_Pressed(Key_Translator& keys, SDL_Scancode scancode, SDL_Keycode keycode, uint16_t modifiers,
                 std::vector<Window_Key>& out);
void Key_Released(Key_Translator& keys, SDL_Scancode scancode, std::vector<Window_Key>& out);

}  // namespace frontends
