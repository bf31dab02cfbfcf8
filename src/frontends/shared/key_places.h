// The PC's keyboard from a host keyboard's, shared by the window and the web
// page. Host keys are named by their place on the keyboard, as USB HID
// usages: SDL's scancodes are those numbers, and the browser's
// KeyboardEvent.code names the same places. Keys that type nothing (Enter,
// the cursor and function keys, Ctrl and Alt with a key) come from key
// presses, by place, or by the layout's letter for Ctrl and Alt with a
// letter; typed text comes separately, turned into code page 437. Left Alt
// is the PC's Alt (right Alt is left to the layout, as AltGr), and Alt held
// while digits are typed on the numeric keypad types the character of that
// code when it is let go, as on the PC. Ctrl with Pause or Scroll Lock is
// Ctrl-Break.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "frontends/shared/pc_keys.h"

namespace frontends {

// USB HID keyboard usages (page 7) of the keys the PC's table knows.
enum class Key_Place : uint16_t {
    None = 0,
    A = 4,  // to Z = 29
    Z = 29,
    Digit_1 = 30,  // to Digit_9 = 38
    Digit_0 = 39,
    Enter = 40,
    Escape = 41,
    Backspace = 42,
    Tab = 43,
    Space = 44,
    Minus = 45,
    Equals = 46,
    Comma = 54,
    F1 = 58,  // to F12 = 69
    F10 = 67,
    F12 = 69,
    Print_Screen = 70,
    Scroll_Lock = 71,
    Pause = 72,
    Insert = 73,
    Home = 74,
    Page_Up = 75,
    Delete = 76,
    End = 77,
    Page_Down = 78,
    Right = 79,
    Left = 80,
    Down = 81,
    Up = 82,
    Num_Lock = 83,
    Keypad_Enter = 88,
    Keypad_1 = 89,  // to Keypad_9 = 97
    Keypad_9 = 97,
    Keypad_0 = 98,
    Keypad_Period = 99,
    Left_Ctrl = 224,
    Left_Shift = 225,
    Left_Alt = 226,
    Right_Ctrl = 228,
    Right_Shift = 229,
    Right_Alt = 230,
};

struct Key_Translator {
    bool drop_text = false;  // the last key press typed with Ctrl or Alt: its text is not typed
    bool composing = false;  // Alt and keypad digits
    int composed = 0;
};

struct Host_Key {
    enum class Kind : uint8_t { Key, Break };
    Kind kind = Kind::Key;
    Pc_Key key;
    bool operator==(const Host_Key&) const = default;
};

// A key pressed at `place`. `letter` is the layout's letter on that key
// (a-z), if any; `modifiers` are Mod_Shift, Mod_Ctrl and Mod_Alt (left Alt
// only); `num_lock` is the keypad's state.
void Place_Pressed(Key_Translator& keys, Key_Place place, std::optional<char> letter, uint8_t modifiers,
                   bool num_lock, std::vector<Host_Key>& out);
void Place_Released(Key_Translator& keys, Key_Place place, std::vector<Host_Key>& out);
// The text a key press typed, in UTF-8, after its Place_Pressed.
void Text_Typed(Key_Translator& keys, std::string_view utf8, std::vector<Host_Key>& out);

// The place a KeyboardEvent.code names ("KeyA", "Digit1", "Numpad8",
// "ArrowUp", "AltLeft", "F10"...); None for the others.
Key_Place Key_Place_From_Code(std::string_view code);

}  // namespace frontends
