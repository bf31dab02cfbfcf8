/*
 * Turns SDL's key events into calls on the shared key translator, with any resulting keys going to
 * the caller's list. A press carries the place, the layout's letter, the modifiers and Num Lock; a
 * release needs only the place. Presses and releases of one keyboard belong on the same
 * translator.
 */
#include "frontends/window/sdl_keys.h"

#include <optional>

namespace frontends {

namespace {

constexpr bool Same_Place(SDL_Scancode scancode, Key_Place place) {
    return static_cast<int>(scancode) == static_cast<int>(place);
}

// SDL numbers its scancodes by the USB usages the shared table is keyed by.
static_assert(Same_Place(SDL_SCANCODE_A, Key_Place::A) && Same_Place(SDL_SCANCODE_Z, Key_Place::Z));
static_assert(Same_Place(SDL_SCANCODE_1, Key_Place::Digit_1) &&
              Same_Place(SDL_SCANCODE_0, Key_Place::Digit_0));
static_assert(Same_Place(SDL_SCANCODE_RETURN, Key_Place::Enter) &&
              Same_Place(SDL_SCANCODE_COMMA, Key_Place::Comma));
static_assert(Same_Place(SDL_SCANCODE_F1, Key_Place::F1) && Same_Place(SDL_SCANCODE_F12, Key_Place::F12));
static_assert(Same_Place(SDL_SCANCODE_PRINTSCREEN, Key_Place::Print_Screen) &&
              Same_Place(SDL_SCANCODE_UP, Key_Place::Up));
static_assert(Same_Place(SDL_SCANCODE_KP_ENTER, Key_Place::Keypad_Enter) &&
              Same_Place(SDL_SCANCODE_KP_PERIOD, Key_Place::Keypad_Period));
static_assert(Same_Place(SDL_SCANCODE_LCTRL, Key_Place::Left_Ctrl) &&
              Same_Place(SDL_SCANCODE_RALT, Key_Place::Right_Alt));

// A plain cast, with no range check: it holds for places the assertions do not name only while
// both sides keep to the same USB numbering.
Key_Place Place(SDL_Scancode scancode) {
    return static_cast<Key_Place>(scancode);
}

// SDLK_c gives 'c'. A key code outside a to z, such as a digit, gives no letter, and the
// translator then has only the place to go by.
std::optional<char> Layout_Letter(SDL_Keycode keycode) {
    if (keycode >= SDLK_a && keycode <= SDLK_z) return static_cast<char>('a' + (keycode - SDLK_a));
    return std::nullopt;
}

}  // namespace

void Key_Pressed(Key_Translator& keys, SDL_Scancode scancode, SDL_Keycode keycode, uint16_t sdl_modifiers,
                 std::vector<Window_Key>& out) {
    uint8_t modifiers = Mod_None;
    if (sdl_modifiers & KMOD_SHIFT) modifiers |= Mod_Shift;
    if (sdl_modifiers & KMOD_CTRL) modifiers |= Mod_Ctrl;
    // Only the left Alt counts here. The right one, AltGr on many layouts, adds no modifier,
    // though its own press still arrives as a place.
    if (sdl_modifiers & KMOD_LALT) modifiers |= Mod_Alt;
    Place_Pressed(keys, Place(scancode), Layout_Letter(keycode), modifiers, (sdl_modifiers & KMOD_NUM) != 0,
                  out);
}

void Key_Released(Key_Translator& keys, SDL_Scancode scancode, std::vector<Window_Key>& out) {
    Place_Released(keys, Place(scancode), out);
}

}  // namespace frontends
