// Keys of the PC keyboard as the BIOS stores them (character, scan code),
// shared by every front end: the keys the terminal and window decode and
// those the key script names. An extended key has character 0.
#pragma once

#include <cstdint>
#include <optional>

namespace frontends {

struct Pc_Key {
    uint8_t character = 0;
    uint8_t scan = 0;
    bool operator==(const Pc_Key&) const = default;
};

enum Modifier : uint8_t { Mod_None = 0, Mod_Shift = 1, Mod_Ctrl = 2, Mod_Alt = 4 };

enum class Key_Name : uint8_t {
    Enter,
    Esc,
    Tab,
    Backspace,
    Space,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PgUp,
    PgDn,
    Ins,
    Del,
};

// A named key with modifiers, or nothing when the BIOS gives no key for that
// combination.
std::optional<Pc_Key> Named_Key(Key_Name name, uint8_t modifiers);
// F1-F10 with none, Shift, Ctrl or Alt (one modifier); F11 and F12 give nothing.
std::optional<Pc_Key> Function_Key(int number, uint8_t modifiers);
// Alt with a letter (either case), a digit, "-" or "=".
std::optional<Pc_Key> Alt_Key(char c);
// Ctrl with a letter (either case): characters 1-26.
std::optional<Pc_Key> Ctrl_Letter(char c);
// Ctrl-2: character 0, scan code 3.
Pc_Key Ctrl_2();
// Ctrl-PrtSc.
Pc_Key Ctrl_PrtSc();
// A typed character of code page 437 (scan code 0).
Pc_Key Typed(uint8_t cp437);

}  // namespace frontends
