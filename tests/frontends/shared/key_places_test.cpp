/*
 * Checks how a key press, its text and its release turn into the keys a PC program reads. One
 * Key_Translator is handed through Place_Pressed, Text_Typed and Place_Released, and it remembers
 * between them what a press already settled, so the calls must come in the order a keyboard gives
 * them. Each function appends to a list of Host_Key, which the tests compare whole: a key too many
 * fails as surely as a missing one. The last table checks separately that browser key codes map to
 * the same places.
 */
#include "frontends/shared/key_places.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_names.h"

namespace frontends {
namespace {

using test_support::Case_Name;
using test_support::PrintTo;

// A key without a character: the character is 0 and the scan code alone tells which key it is.
constexpr Pc_Key Ext(uint8_t scan) {
    return {0, scan};
}

// Counts on from a place, which needs the places of a run to have consecutive values:
// Nth(Key_Place::Keypad_1, 7) is keypad 8 and Nth(Key_Place::A, 23) is X.
constexpr Key_Place Nth(Key_Place first, int n) {
    return static_cast<Key_Place>(static_cast<int>(first) + n);
}

constexpr uint8_t Shift = Mod_Shift, Ctrl = Mod_Ctrl, Alt = Mod_Alt;

struct Press_Case {
    const char* name;
    Key_Place place;
    // Empty when the layout gives no letter for the key; the place alone must then decide.
    std::optional<char> letter;  // the layout's
    uint8_t modifiers;
    bool num_lock;
    // Empty when the press gives no key, either because the PC has none for it or because its
    // character is to come as text.
    std::vector<Pc_Key> keys;
};

// Wording for failure messages only; an empty list reads "nothing" so that the message does not
// end in a blank.
std::string Describe(const std::vector<Host_Key>& keys) {
    std::string text;
    for (const Host_Key& key : keys) {
        text += key.kind == Host_Key::Kind::Break
                    ? "Break "
                    : "(" + std::to_string(key.key.character) + "," + std::to_string(key.key.scan) + ") ";
    }
    return text.empty() ? "nothing" : text;
}

std::vector<Host_Key> As_Keys(const std::vector<Pc_Key>& keys) {
    std::vector<Host_Key> out;
    for (const Pc_Key& key : keys)
        out.push_back({Host_Key::Kind::Key, key});
    return out;
}

// Returns only what this one press gave, in a new list, while `keys` carries its state on to the
// next call. A test that assigns the result to `out` therefore drops what earlier steps had put
// there.
std::vector<Host_Key> Press(Key_Translator& keys, Key_Place place, uint8_t modifiers = Mod_None,
                            std::optional<char> letter = std::nullopt, bool num_lock = false) {
    std::vector<Host_Key> out;
    Place_Pressed(keys, place, letter, modifiers, num_lock, out);
    return out;
}

class Key_Presses : public testing::TestWithParam<Press_Case> {};

TEST_P(Key_Presses, Give_The_Bios_Key) {
    const Press_Case c = GetParam();
    Key_Translator keys;
    const std::vector<Host_Key> out = Press(keys, c.place, c.modifiers, c.letter, c.num_lock);
    EXPECT_EQ(out, As_Keys(c.keys)) << Describe(out);
}

// Function keys count up from the first of their row: F1 is 3Bh, so F10 is 44h, and Ctrl F10 is
// 67h. With Alt the layout's letter goes before the place: the place of Q with the letter 'a'
// gives 1Eh, the code of A, while X without a letter falls back on its place. Plain letters, and
// keypad digits with Num Lock, give nothing here because their text follows. Enter, Tab and Space
// give their key at the press.
INSTANTIATE_TEST_SUITE_P(
    Table, Key_Presses,
    testing::Values(
        Press_Case{"Enter", Key_Place::Enter, {}, 0, false, {{13, 0x1C}}},
        Press_Case{"Keypad_Enter", Key_Place::Keypad_Enter, {}, 0, true, {{13, 0x1C}}},
        Press_Case{"Ctrl_Enter", Key_Place::Enter, {}, Ctrl, false, {{10, 0x1C}}},
        Press_Case{"Esc", Key_Place::Escape, {}, 0, false, {{27, 0x01}}},
        Press_Case{"Tab", Key_Place::Tab, {}, 0, false, {{9, 0x0F}}},
        Press_Case{"Shift_Tab", Key_Place::Tab, {}, Shift, false, {Ext(0x0F)}},
        Press_Case{"Backspace", Key_Place::Backspace, {}, 0, false, {{8, 0x0E}}},
        Press_Case{"Space", Key_Place::Space, {}, 0, false, {{32, 0x39}}},
        Press_Case{"Up", Key_Place::Up, {}, 0, false, {Ext(0x48)}},
        Press_Case{"Ctrl_Left", Key_Place::Left, {}, Ctrl, false, {Ext(0x73)}},
        Press_Case{"Ctrl_Right", Key_Place::Right, {}, Ctrl, false, {Ext(0x74)}},
        Press_Case{"Home", Key_Place::Home, {}, 0, false, {Ext(0x47)}},
        Press_Case{"Del", Key_Place::Delete, {}, 0, false, {Ext(0x53)}},
        Press_Case{"Ins", Key_Place::Insert, {}, 0, false, {Ext(0x52)}},
        Press_Case{"Ctrl_PgUp", Key_Place::Page_Up, {}, Ctrl, false, {Ext(0x84)}},
        Press_Case{"Keypad_8_Without_Num_Lock_Is_Up", Nth(Key_Place::Keypad_1, 7), {}, 0, false, {Ext(0x48)}},
        Press_Case{"Keypad_1_Without_Num_Lock_Is_End", Key_Place::Keypad_1, {}, 0, false, {Ext(0x4F)}},
        Press_Case{"Keypad_5_Without_Num_Lock_Is_No_Key", Nth(Key_Place::Keypad_1, 4), {}, 0, false, {}},
        Press_Case{
            "Keypad_Period_Without_Num_Lock_Is_Del", Key_Place::Keypad_Period, {}, 0, false, {Ext(0x53)}},
        Press_Case{"Keypad_8_With_Num_Lock_Types", Nth(Key_Place::Keypad_1, 7), {}, 0, true, {}},
        Press_Case{"F1", Key_Place::F1, {}, 0, false, {Ext(0x3B)}},
        Press_Case{"F10", Key_Place::F10, {}, 0, false, {Ext(0x44)}},
        Press_Case{"Shift_F1", Key_Place::F1, {}, Shift, false, {Ext(0x54)}},
        Press_Case{"Ctrl_F10", Key_Place::F10, {}, Ctrl, false, {Ext(0x67)}},
        Press_Case{"Alt_F2", Nth(Key_Place::F1, 1), {}, Alt, false, {Ext(0x69)}},
        Press_Case{"F11_Is_No_Key", Nth(Key_Place::F10, 1), {}, 0, false, {}},
        Press_Case{"Alt_X", Nth(Key_Place::A, 23), 'x', Alt, false, {Ext(0x2D)}},
        Press_Case{"Alt_X_Without_A_Layout_Letter", Nth(Key_Place::A, 23), {}, Alt, false, {Ext(0x2D)}},
        Press_Case{"Alt_Shift_X", Nth(Key_Place::A, 23), 'x', Alt | Shift, false, {Ext(0x2D)}},
        Press_Case{"Alt_By_The_Layout_Letter", Nth(Key_Place::A, 16), 'a', Alt, false, {Ext(0x1E)}},
        Press_Case{"Alt_1", Key_Place::Digit_1, {}, Alt, false, {Ext(0x78)}},
        Press_Case{"Alt_0", Key_Place::Digit_0, {}, Alt, false, {Ext(0x81)}},
        Press_Case{"Alt_Minus", Key_Place::Minus, {}, Alt, false, {Ext(0x82)}},
        Press_Case{"Alt_Equals", Key_Place::Equals, {}, Alt, false, {Ext(0x83)}},
        Press_Case{"Alt_Space", Key_Place::Space, {}, Alt, false, {{32, 0x39}}},
        Press_Case{"Ctrl_A", Key_Place::A, 'a', Ctrl, false, {{1, 0x1E}}},
        Press_Case{"Ctrl_Z", Key_Place::Z, 'z', Ctrl, false, {{26, 0x2C}}},
        Press_Case{"Ctrl_2", Nth(Key_Place::Digit_1, 1), {}, Ctrl, false, {Ext(0x03)}},
        Press_Case{"Ctrl_PrtSc", Key_Place::Print_Screen, {}, Ctrl, false, {Ext(0x72)}},
        Press_Case{"Plain_Letter_Comes_As_Text", Key_Place::A, 'a', 0, false, {}},
        Press_Case{"Shifted_Letter_Comes_As_Text", Key_Place::A, 'a', Shift, false, {}},
        Press_Case{"A_Modifier_Alone_Is_No_Key", Key_Place::Left_Ctrl, {}, Ctrl, false, {}}),
    Case_Name{});

TEST(Key_Breaks, Ctrl_With_Pause_Or_Scroll_Lock_Is_Ctrl_Break) {
    for (const Key_Place place : {Key_Place::Pause, Key_Place::Scroll_Lock}) {
        // A new translator for each place, so the first key's state cannot help the second; the
        // two presses inside the loop do share one.
        Key_Translator keys;
        std::vector<Host_Key> out = Press(keys, place, Ctrl);
        ASSERT_EQ(out.size(), 1u) << Describe(out);
        EXPECT_EQ(out[0].kind, Host_Key::Kind::Break);
        out = Press(keys, place);
        EXPECT_TRUE(out.empty()) << "without Ctrl: " << Describe(out);
    }
}

// The text as the host gives it, in UTF-8, and the bytes the program should read. One character
// may take several bytes on the left and one on the right.
struct Text_Case {
    const char* name;
    std::string utf8;
    std::vector<uint8_t> typed;  // code page 437
};

class Typed_Text : public testing::TestWithParam<Text_Case> {};

TEST_P(Typed_Text, Becomes_Code_Page_437_Characters) {
    const Text_Case c = GetParam();
    // No press comes before the text, so nothing holds it back and the conversion is tested by
    // itself.
    Key_Translator keys;
    std::vector<Host_Key> out;
    Text_Typed(keys, c.utf8, out);
    std::vector<Host_Key> expected;
    for (const uint8_t code : c.typed)
        expected.push_back({Host_Key::Kind::Key, Typed(code)});
    EXPECT_EQ(out, expected) << Describe(out);
}

// C3h A9h is one character and becomes 82h. The euro sign has no place in the code page and is
// dropped, with 'a' and 'b' around it kept. In the malformed case C3h opens a two-byte sequence
// that 'x' cannot complete: only the broken byte goes, and 'x' is still typed.
INSTANTIATE_TEST_SUITE_P(
    Table, Typed_Text,
    testing::Values(Text_Case{"Ascii", "Zor!", {'Z', 'o', 'r', '!'}},
                    Text_Case{"Accented_Letters", "\xC3\xA9\xC3\xBC\xC3\x91", {0x82, 0x81, 0xA5}},
                    Text_Case{"Box_And_Greek", "\xE2\x95\x94\xCE\xB1", {0xC9, 0xE0}},
                    Text_Case{"Not_In_The_Code_Page_Is_Dropped",
                              "a\xE2\x82\xAC"
                              "b",
                              {'a', 'b'}},
                    Text_Case{"Emoji_Is_Dropped", "\xF0\x9F\x98\x80", {}},
                    Text_Case{"Malformed_Utf8_Is_Dropped", "\xC3x", {'x'}},
                    Text_Case{"Space_Without_A_Key_Press", " ", {' '}}),
    Case_Name{});

// The steps share one translator on purpose: each press decides anew whether the text after it is
// typed, and the later steps show that an earlier decision does not linger.
TEST(Key_And_Text, Text_Of_A_Ctrl_Or_Alt_Key_Is_Not_Typed_Again) {
    Key_Translator keys;
    std::vector<Host_Key> out = Press(keys, Nth(Key_Place::A, 23), Alt, 'x');
    // Appended to the list that already holds the key of the press, so a second key for the same
    // stroke would make two entries.
    Text_Typed(keys, "x", out);
    EXPECT_EQ(out, As_Keys({Ext(0x2D)})) << Describe(out);

    out = Press(keys, Key_Place::Comma, Alt);
    // The press gave no key, yet its text must still be held back: Alt with a comma is not a
    // comma.
    Text_Typed(keys, ",", out);
    EXPECT_TRUE(out.empty()) << "Alt with a key the PC has no code for: " << Describe(out);

    out = Press(keys, Key_Place::Space);
    // The press has already given the space with its scan code, so the text that follows must not
    // add another.
    Text_Typed(keys, " ", out);
    EXPECT_EQ(out, As_Keys({{32, 0x39}})) << "one space: " << Describe(out);

    out = Press(keys, Nth(Key_Place::A, 1), Mod_None, 'b');
    // Here the press gave nothing, and the text supplies the character. This fails if the hold
    // left by the space above were still in force.
    Text_Typed(keys, "b", out);
    EXPECT_EQ(out, As_Keys({Typed('b')})) << "the next key types again: " << Describe(out);

    // Right Alt is no modifier here: the layout's AltGr.
    out = Press(keys, Nth(Key_Place::A, 16), Mod_None, 'q');
    // The text differs from the layout's letter 'q', and the text is what counts: with no modifier
    // reported, the press leaves the character to it.
    Text_Typed(keys, "@", out);
    EXPECT_EQ(out, As_Keys({Typed('@')})) << "AltGr types its character: " << Describe(out);

    out = Press(keys, Key_Place::None);
    // Two bytes of text give one key, 82h, even though the place said nothing about what was
    // pressed.
    Text_Typed(keys, "\xC3\xA9", out);
    EXPECT_EQ(out, As_Keys({Typed(0x82)})) << "a key of no known place types its text: " << Describe(out);
}

struct Compose_Case {
    const char* name;
    // In the order pressed; an empty list stands for Alt pressed and let go with nothing between.
    std::vector<int> digits;  // keypad digits
    std::vector<Pc_Key> typed;
};

class Alt_Keypad : public testing::TestWithParam<Compose_Case> {};

TEST_P(Alt_Keypad, Types_The_Code_When_Alt_Is_Let_Go) {
    const Compose_Case c = GetParam();
    Key_Translator keys;
    // The press of Alt opens the entry and must give no key itself, since the list is checked for
    // being empty after the digits.
    std::vector<Host_Key> out = Press(keys, Key_Place::Left_Alt, Alt);
    for (const int digit : c.digits) {
        // Zero has its own place and is named directly: counting from keypad 1 would go to one
        // before it.
        const Key_Place place = digit == 0 ? Key_Place::Keypad_0 : Nth(Key_Place::Keypad_1, digit - 1);
        Place_Pressed(keys, place, std::nullopt, Alt, true, out);
        // Some text comes with every digit, the same "7" whatever the digit is, so a character let
        // through cannot be mistaken for the composed code.
        Text_Typed(keys, "7", out);
        Place_Released(keys, place, out);
    }
    EXPECT_TRUE(out.empty()) << "nothing before Alt is let go: " << Describe(out);
    Place_Released(keys, Key_Place::Left_Alt, out);
    EXPECT_EQ(out, As_Keys(c.typed)) << Describe(out);
    // Emptied so that the second release is judged alone. The first one must have used up the
    // number, or the same character would be typed twice.
    out.clear();
    Place_Released(keys, Key_Place::Left_Alt, out);
    EXPECT_TRUE(out.empty()) << "a second release: " << Describe(out);
}

// The digits build a decimal number: 2, 20, 201. Only its low byte is typed, so 321 gives 321 -
// 256 = 65, and a leading zero changes nothing: 0, 6, 5 is 65, the letter A. A total of 0 types
// nothing, just as no digits do.
INSTANTIATE_TEST_SUITE_P(Table, Alt_Keypad,
                         testing::Values(Compose_Case{"Box_Corner", {2, 0, 1}, {Typed(201)}},
                                         Compose_Case{"Leading_Zero", {0, 6, 5}, {Typed('A')}},
                                         Compose_Case{"Low_Byte_Kept", {3, 2, 1}, {Typed(65)}},
                                         Compose_Case{"Zero_Types_Nothing", {0}, {}},
                                         Compose_Case{"No_Digits_Types_Nothing", {}, {}}),
                         Case_Name{});

// The code names the physical key and not the character on it, so it leads to a place without
// asking the layout.
struct Code_Case {
    const char* name;
    const char* code;  // KeyboardEvent.code
    Key_Place place;
};

class Browser_Codes : public testing::TestWithParam<Code_Case> {};

TEST_P(Browser_Codes, Name_The_Place) {
    const Code_Case c = GetParam();
    // Compared as integers, so that a failure prints both places as numbers.
    EXPECT_EQ(static_cast<int>(Key_Place_From_Code(c.code)), static_cast<int>(c.place));
}

// The last rows guard the edges of the patterns: "KeyAB" begins like a letter key but is too long,
// "F13" lies one past the last function key, and the empty string must be handled without reading
// a first character. All of them give None, the place whose text is still typed. F11 has a place
// here although its press gives no key.
INSTANTIATE_TEST_SUITE_P(
    Table, Browser_Codes,
    testing::Values(
        Code_Case{"Letter_A", "KeyA", Key_Place::A}, Code_Case{"Letter_Z", "KeyZ", Key_Place::Z},
        Code_Case{"Digit_1", "Digit1", Key_Place::Digit_1},
        Code_Case{"Digit_2", "Digit2", Nth(Key_Place::Digit_1, 1)},
        Code_Case{"Digit_0_After_9", "Digit0", Key_Place::Digit_0},
        Code_Case{"Numpad_8", "Numpad8", Nth(Key_Place::Keypad_1, 7)},
        Code_Case{"Numpad_0", "Numpad0", Key_Place::Keypad_0},
        Code_Case{"Numpad_Decimal", "NumpadDecimal", Key_Place::Keypad_Period},
        Code_Case{"Numpad_Enter", "NumpadEnter", Key_Place::Keypad_Enter},
        Code_Case{"F1", "F1", Key_Place::F1}, Code_Case{"F10", "F10", Key_Place::F10},
        Code_Case{"F11", "F11", Nth(Key_Place::F10, 1)}, Code_Case{"F12", "F12", Key_Place::F12},
        Code_Case{"Arrow_Up", "ArrowUp", Key_Place::Up},
        Code_Case{"Page_Down", "PageDown", Key_Place::Page_Down},
        Code_Case{"Backspace", "Backspace", Key_Place::Backspace},
        Code_Case{"Equal", "Equal", Key_Place::Equals}, Code_Case{"Pause", "Pause", Key_Place::Pause},
        Code_Case{"Left_Alt", "AltLeft", Key_Place::Left_Alt},
        Code_Case{"Right_Alt", "AltRight", Key_Place::Right_Alt},
        Code_Case{"Unknown", "Lang1", Key_Place::None}, Code_Case{"Not_A_Letter", "KeyAB", Key_Place::None},
        Code_Case{"F13_Is_None", "F13", Key_Place::None}, Code_Case{"Empty", "", Key_Place::None}),
    Case_Name{});

}  // namespace
}  // namespace frontends
