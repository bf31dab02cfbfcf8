#include "frontends/window/sdl_keys.h"

#include <array>
#include <optional>
#include <string_view>

#include "data/cp437.h"

namespace frontends {

namespace {

struct Named_Scancode {
    SDL_Scancode scancode;
    Key_Name name;
};

constexpr std::array<Named_Scancode, 16> Named_Scancodes = {{
    {SDL_SCANCODE_RETURN, Key_Name::Enter},
    {SDL_SCANCODE_KP_ENTER, Key_Name::Enter},
    {SDL_SCANCODE_ESCAPE, Key_Name::Esc},
    {SDL_SCANCODE_TAB, Key_Name::Tab},
    {SDL_SCANCODE_BACKSPACE, Key_Name::Backspace},
    {SDL_SCANCODE_SPACE, Key_Name::Space},
    {SDL_SCANCODE_UP, Key_Name::Up},
    {SDL_SCANCODE_DOWN, Key_Name::Down},
    {SDL_SCANCODE_LEFT, Key_Name::Left},
    {SDL_SCANCODE_RIGHT, Key_Name::Right},
    {SDL_SCANCODE_HOME, Key_Name::Home},
    {SDL_SCANCODE_END, Key_Name::End},
    {SDL_SCANCODE_PAGEUP, Key_Name::PgUp},
    {SDL_SCANCODE_PAGEDOWN, Key_Name::PgDn},
    {SDL_SCANCODE_INSERT, Key_Name::Ins},
    {SDL_SCANCODE_DELETE, Key_Name::Del},
}};

// The numeric keypad without Num Lock: the cursor keys printed on it.
constexpr std::array<Named_Scancode, 10> Keypad_Cursor_Keys = {{
    {SDL_SCANCODE_KP_8, Key_Name::Up},
    {SDL_SCANCODE_KP_2, Key_Name::Down},
    {SDL_SCANCODE_KP_4, Key_Name::Left},
    {SDL_SCANCODE_KP_6, Key_Name::Right},
    {SDL_SCANCODE_KP_7, Key_Name::Home},
    {SDL_SCANCODE_KP_1, Key_Name::End},
    {SDL_SCANCODE_KP_9, Key_Name::PgUp},
    {SDL_SCANCODE_KP_3, Key_Name::PgDn},
    {SDL_SCANCODE_KP_0, Key_Name::Ins},
    {SDL_SCANCODE_KP_PERIOD, Key_Name::Del},
}};

template <std::size_t N>
std::optional<Key_Name> Find(const std::array<Named_Scancode, N>& table, SDL_Scancode scancode) {
    for (const Named_Scancode& entry : table) {
        if (entry.scancode == scancode) return entry.name;
    }
    return std::nullopt;
}

// The digit a keypad key types, or nothing.
std::optional<int> Keypad_Digit(SDL_Scancode scancode) {
    if (scancode == SDL_SCANCODE_KP_0) return 0;
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return scancode - SDL_SCANCODE_KP_1 + 1;
    return std::nullopt;
}

// The letter of a key: the layout's, else the one at its place on a US keyboard.
std::optional<char> Letter(SDL_Scancode scancode, SDL_Keycode keycode) {
    if (keycode >= SDLK_a && keycode <= SDLK_z) return static_cast<char>('a' + (keycode - SDLK_a));
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return static_cast<char>('a' + (scancode - SDL_SCANCODE_A));
    }
    return std::nullopt;
}

// The digit or sign on the key of the top row, by its place.
std::optional<char> Top_Row_Char(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return static_cast<char>('1' + (scancode - SDL_SCANCODE_1));
    }
    if (scancode == SDL_SCANCODE_0) return '0';
    if (scancode == SDL_SCANCODE_MINUS) return '-';
    if (scancode == SDL_SCANCODE_EQUALS) return '=';
    return std::nullopt;
}

std::optional<Pc_Key> Held_Key(SDL_Scancode scancode, SDL_Keycode keycode, uint8_t modifiers) {
    if ((modifiers & Mod_Ctrl) && scancode == SDL_SCANCODE_PRINTSCREEN) return Ctrl_PrtSc();
    const std::optional<char> letter = Letter(scancode, keycode);
    const std::optional<char> top = Top_Row_Char(scancode);
    if (modifiers & Mod_Alt) {
        if (letter) return Alt_Key(*letter);
        if (top) return Alt_Key(*top);
        return std::nullopt;
    }
    if (modifiers & Mod_Ctrl) {
        if (letter) return Ctrl_Letter(*letter);
        if (top == '2') return Ctrl_2();
    }
    return std::nullopt;
}

}  // namespace

void Key_Pressed(Key_Translator& keys, SDL_Scancode scancode, SDL_Keycode keycode, uint16_t sdl_modifiers,
                 std::vector<Window_Key>& out) {
    uint8_t modifiers = Mod_None;
    if (sdl_modifiers & KMOD_SHIFT) modifiers |= Mod_Shift;
    if (sdl_modifiers & KMOD_CTRL) modifiers |= Mod_Ctrl;
    if (sdl_modifiers & KMOD_LALT) modifiers |= Mod_Alt;
    keys.drop_text = (modifiers & (Mod_Ctrl | Mod_Alt)) != 0;

    if ((modifiers & Mod_Ctrl) && (scancode == SDL_SCANCODE_PAUSE || scancode == SDL_SCANCODE_SCROLLLOCK)) {
        out.push_back({Window_Key::Kind::Break, {}});
        return;
    }
    if (modifiers & Mod_Alt) {
        if (const auto digit = Keypad_Digit(scancode)) {
            keys.composed = keys.composing ? keys.composed * 10 + *digit : *digit;
            keys.composing = true;
            return;
        }
    }

    std::optional<Key_Name> name = Find(Named_Scancodes, scancode);
    if (!name && !(sdl_modifiers & KMOD_NUM)) name = Find(Keypad_Cursor_Keys, scancode);
    std::optional<Pc_Key> key;
    if (name) {
        // Space types through its key press in every shift state.
        if (*name == Key_Name::Space) keys.drop_text = true;
        key = Named_Key(*name, modifiers);
    } else if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
        key = Function_Key(scancode - SDL_SCANCODE_F1 + 1, modifiers);
    } else {
        key = Held_Key(scancode, keycode, modifiers);
    }
    if (key) out.push_back({Window_Key::Kind::Key, *key});
}

void Key_Released(Key_Translator& keys, SDL_Scancode scancode, std::vector<Window_Key>& out) {
    if (scancode != SDL_SCANCODE_LALT || !keys.composing) return;
    keys.composing = false;
    // The BIOS keeps the low byte of the number; a code of 0 types nothing.
    const auto code = static_cast<uint8_t>(keys.composed % 256);
    if (code != 0) out.push_back({Window_Key::Kind::Key, Typed(code)});
}

void Text_Typed(Key_Translator& keys, const char* utf8, std::vector<Window_Key>& out) {
    if (keys.drop_text) {
        keys.drop_text = false;
        return;
    }
    const std::string_view text = utf8;
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<char32_t> u = data::Next_Code_Point(text, at);
        if (!u || *u < 0x20) continue;
        if (const auto code = data::Cp437_From_Unicode(*u))
            out.push_back({Window_Key::Kind::Key, Typed(*code)});
    }
}

}  // namespace frontends
