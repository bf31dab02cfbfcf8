/*
 * Turns key presses, releases and typed text into the keys and breaks appended to `out`.
 * Place_Pressed tries Ctrl-Break first, then Alt with a keypad digit, then the named keys, the
 * function keys, and last the keys that count only while Ctrl or Alt is held. Key_Translator
 * carries state from call to call: a press decides whether the text after it is dropped, and the
 * number gathered under Alt waits there for Place_Released. A press must therefore be handed over
 * before its own text.
 */
#include "frontends/shared/key_places.h"

#include <array>
#include <charconv>

#include "data/cp437.h"

namespace frontends {

namespace {

constexpr int Place_Number(Key_Place place) {
    return static_cast<int>(place);
}

// The place's offset in a run of places from `first` to `last`, or nothing.
std::optional<int> Offset_In(Key_Place place, Key_Place first, Key_Place last) {
    // Both ends belong to the run. Keypad_9 (97) counted from Keypad_1 (89) gives 8, the last
    // index of Keypad_Cursor_Keys, so that table and the run must keep the same length.
    if (place < first || place > last) return std::nullopt;
    return Place_Number(place) - Place_Number(first);
}

struct Named_Place {
    Key_Place place;
    Key_Name name;
};

// Searched before Num Lock is looked at, so these places give the same name in either state. Both
// Enter keys share one name.
constexpr std::array<Named_Place, 16> Named_Places = {{
    {Key_Place::Enter, Key_Name::Enter},
    {Key_Place::Keypad_Enter, Key_Name::Enter},
    {Key_Place::Escape, Key_Name::Esc},
    {Key_Place::Tab, Key_Name::Tab},
    {Key_Place::Backspace, Key_Name::Backspace},
    {Key_Place::Space, Key_Name::Space},
    {Key_Place::Up, Key_Name::Up},
    {Key_Place::Down, Key_Name::Down},
    {Key_Place::Left, Key_Name::Left},
    {Key_Place::Right, Key_Name::Right},
    {Key_Place::Home, Key_Name::Home},
    {Key_Place::End, Key_Name::End},
    {Key_Place::Page_Up, Key_Name::PgUp},
    {Key_Place::Page_Down, Key_Name::PgDn},
    {Key_Place::Insert, Key_Name::Ins},
    {Key_Place::Delete, Key_Name::Del},
}};

// The numeric keypad without Num Lock: the cursor keys printed on it, from 1 to 9.
// Keypad 5 has none.
constexpr std::array<std::optional<Key_Name>, 9> Keypad_Cursor_Keys = {
    Key_Name::End,   Key_Name::Down, Key_Name::PgDn, Key_Name::Left, std::nullopt,
    Key_Name::Right, Key_Name::Home, Key_Name::Up,   Key_Name::PgUp,
};

std::optional<Key_Name> Named(Key_Place place, bool num_lock) {
    for (const Named_Place& entry : Named_Places) {
        if (entry.place == place) return entry.name;
    }
    // With Num Lock on, the keypad's digits and period get no name here, and their characters come
    // from the typed text instead.
    if (num_lock) return std::nullopt;
    if (place == Key_Place::Keypad_0) return Key_Name::Ins;
    if (place == Key_Place::Keypad_Period) return Key_Name::Del;
    if (const auto digit = Offset_In(place, Key_Place::Keypad_1, Key_Place::Keypad_9))
        return Keypad_Cursor_Keys[static_cast<std::size_t>(*digit)];
    return std::nullopt;
}

// The digit a keypad key types, or nothing.
std::optional<int> Keypad_Digit(Key_Place place) {
    if (place == Key_Place::Keypad_0) return 0;
    if (const auto digit = Offset_In(place, Key_Place::Keypad_1, Key_Place::Keypad_9)) return *digit + 1;
    return std::nullopt;
}

// The letter of a key: the layout's, else the one at its place on a US keyboard.
std::optional<char> Letter(Key_Place place, std::optional<char> layout) {
    // Only a lower-case a-z from the layout counts. If the layout has 'a' on the key at the US
    // place of Q, Ctrl with that key is Ctrl-A, not Ctrl-Q; any other layout character falls back
    // to the place.
    if (layout && *layout >= 'a' && *layout <= 'z') return layout;
    if (const auto index = Offset_In(place, Key_Place::A, Key_Place::Z))
        return static_cast<char>('a' + *index);
    return std::nullopt;
}

// The digit or sign on the key of the top row, by its place.
std::optional<char> Top_Row_Char(Key_Place place) {
    // The string follows the order of the places, where 0 comes after 9: Digit_0 (39) less Digit_1
    // (30) is 9, which picks '0'.
    if (const auto index = Offset_In(place, Key_Place::Digit_1, Key_Place::Digit_0))
        return "1234567890"[*index];
    if (place == Key_Place::Minus) return '-';
    if (place == Key_Place::Equals) return '=';
    return std::nullopt;
}

// Gives the key for a place held with Ctrl or Alt, or nothing. Ctrl with Print Screen is tested
// before Alt and so wins when both are down; after that Alt wins over Ctrl. A letter from the
// layout goes before the top-row character of the same place.
std::optional<Pc_Key> Held_Key(Key_Place place, std::optional<char> layout, uint8_t modifiers) {
    if ((modifiers & Mod_Ctrl) && place == Key_Place::Print_Screen) return Ctrl_PrtSc();
    const std::optional<char> letter = Letter(place, layout);
    const std::optional<char> top = Top_Row_Char(place);
    if (modifiers & Mod_Alt) {
        if (letter) return Alt_Key(*letter);
        if (top) return Alt_Key(*top);
        return std::nullopt;
    }
    if (modifiers & Mod_Ctrl) {
        if (letter) return Ctrl_Letter(*letter);
        // An empty `top` compares unequal to '2', so no separate test is needed. The other top-row
        // keys give nothing with Ctrl.
        if (top == '2') return Ctrl_2();
    }
    return std::nullopt;
}

struct Code_Name {
    std::string_view code;
    Key_Place place;
};

constexpr std::array<Code_Name, 30> Code_Names = {{
    {"Enter", Key_Place::Enter},
    {"Escape", Key_Place::Escape},
    {"Backspace", Key_Place::Backspace},
    {"Tab", Key_Place::Tab},
    {"Space", Key_Place::Space},
    {"Minus", Key_Place::Minus},
    {"Equal", Key_Place::Equals},
    {"Comma", Key_Place::Comma},
    {"PrintScreen", Key_Place::Print_Screen},
    {"ScrollLock", Key_Place::Scroll_Lock},
    {"Pause", Key_Place::Pause},
    {"Insert", Key_Place::Insert},
    {"Home", Key_Place::Home},
    {"PageUp", Key_Place::Page_Up},
    {"Delete", Key_Place::Delete},
    {"End", Key_Place::End},
    {"PageDown", Key_Place::Page_Down},
    {"ArrowRight", Key_Place::Right},
    {"ArrowLeft", Key_Place::Left},
    {"ArrowDown", Key_Place::Down},
    {"ArrowUp", Key_Place::Up},
    {"NumLock", Key_Place::Num_Lock},
    {"NumpadEnter", Key_Place::Keypad_Enter},
    {"NumpadDecimal", Key_Place::Keypad_Period},
    {"ControlLeft", Key_Place::Left_Ctrl},
    {"ShiftLeft", Key_Place::Left_Shift},
    {"AltLeft", Key_Place::Left_Alt},
    {"ControlRight", Key_Place::Right_Ctrl},
    {"ShiftRight", Key_Place::Right_Shift},
    {"AltRight", Key_Place::Right_Alt},
}};

// The place `first` + N for a code "<prefix>N" with N a single digit or
// letter in [low, high], counted from `low`.
std::optional<Key_Place> Numbered(std::string_view code, std::string_view prefix, char low, char high,
                                  Key_Place first) {
    // The length test allows exactly one character after the prefix, so "F1" fits the prefix "F"
    // and "F10" does not. "KeyC" gives A + 2, which is place 6.
    if (!code.starts_with(prefix) || code.size() != prefix.size() + 1) return std::nullopt;
    const char c = code.back();
    if (c < low || c > high) return std::nullopt;
    return static_cast<Key_Place>(Place_Number(first) + (c - low));
}

}  // namespace

void Place_Pressed(Key_Translator& keys, Key_Place place, std::optional<char> letter, uint8_t modifiers,
                   bool num_lock, std::vector<Host_Key>& out) {
    // Set afresh by every press, so a flag left by a press that typed no text cannot swallow the
    // text of a later one. Shift alone does not set it.
    keys.drop_text = (modifiers & (Mod_Ctrl | Mod_Alt)) != 0;

    if ((modifiers & Mod_Ctrl) && (place == Key_Place::Pause || place == Key_Place::Scroll_Lock)) {
        out.push_back({Host_Key::Kind::Break, {}});
        return;
    }
    // This comes before Named, which would turn the same keypad keys into cursor keys when Num
    // Lock is off.
    if (modifiers & Mod_Alt) {
        if (const auto digit = Keypad_Digit(place)) {
            // The first digit starts a new number and each later one moves it up a place: 1, 3, 0
            // makes 1, then 13, then 130. No key goes out until left Alt is released.
            keys.composed = keys.composing ? keys.composed * 10 + *digit : *digit;
            keys.composing = true;
            return;
        }
    }

    std::optional<Pc_Key> key;
    if (const std::optional<Key_Name> name = Named(place, num_lock)) {
        // Space types through its key press in every shift state.
        if (*name == Key_Name::Space) keys.drop_text = true;
        key = Named_Key(*name, modifiers);
    } else if (const auto number = Offset_In(place, Key_Place::F1, Key_Place::F12)) {
        key = Function_Key(*number + 1, modifiers);
    } else {
        key = Held_Key(place, letter, modifiers);
    }
    // An ordinary letter without Ctrl or Alt ends here with no key, since its character arrives
    // through Text_Typed.
    if (key) out.push_back({Host_Key::Kind::Key, *key});
}

void Place_Released(Key_Translator& keys, Key_Place place, std::vector<Host_Key>& out) {
    // Letting go of the digit keys between presses also comes here and must not end the number.
    if (place != Key_Place::Left_Alt || !keys.composing) return;
    keys.composing = false;
    // The BIOS keeps the low byte of the number; a code of 0 types nothing.
    const auto code = static_cast<uint8_t>(keys.composed % 256);
    // Digits 3, 2, 1 make 321, which is kept as 65; 256 becomes 0 and gives no key.
    if (code != 0) out.push_back({Host_Key::Kind::Key, Typed(code)});
}

void Text_Typed(Key_Translator& keys, std::string_view utf8, std::vector<Host_Key>& out) {
    if (keys.drop_text) {
        // One press drops one text: the flag is cleared as it is used.
        keys.drop_text = false;
        return;
    }
    for (std::size_t at = 0; at < utf8.size();) {
        // The loop has no step of its own and relies on this call to move `at` forward, even past
        // bytes that are not valid UTF-8.
        const std::optional<char32_t> u = data::Next_Code_Point(utf8, at);
        // Bad sequences and control characters are passed over, as are characters with no code in
        // the code page. Enter, Tab and the like have already gone out from their press.
        if (!u || *u < 0x20) continue;
        if (const auto code = data::Cp437_From_Unicode(*u))
            out.push_back({Host_Key::Kind::Key, Typed(*code)});
    }
}

Key_Place Key_Place_From_Code(std::string_view code) {
    for (const Code_Name& entry : Code_Names) {
        if (entry.code == code) return entry.place;
    }
    // The zeros need their own entries because their places follow those of 9, while the character
    // '0' comes before '1'.
    for (const auto& numbered : {Numbered(code, "Key", 'A', 'Z', Key_Place::A),
                                 Numbered(code, "Digit", '1', '9', Key_Place::Digit_1),
                                 Numbered(code, "Digit", '0', '0', Key_Place::Digit_0),
                                 Numbered(code, "Numpad", '1', '9', Key_Place::Keypad_1),
                                 Numbered(code, "Numpad", '0', '0', Key_Place::Keypad_0),
                                 Numbered(code, "F", '1', '9', Key_Place::F1)}) {
        if (numbered) return *numbered;
    }
    if (code == "F10") return Key_Place::F10;
    // F11 has no enumerator, so its place is counted from F10: 67 + 1 = 68.
    if (code == "F11") return static_cast<Key_Place>(Place_Number(Key_Place::F10) + 1);
    if (code == "F12") return Key_Place::F12;
    return Key_Place::None;
}

}  // namespace frontends
