/*
 * Feeds SDL key and text events to a Key_Translator and compares the PC keys that come out.
 * Key_Pressed yields keys that have a fixed BIOS code, Text_Typed yields characters converted from
 * UTF-8 to code page 437, and Key_Released ends a code composed with Alt on the keypad. The
 * translator remembers earlier events: a press can make it swallow the text that follows, so one
 * keystroke never counts twice in these sequences. Events must therefore reach the same translator
 * in the order SDL sends them.
 */
#include "frontends/window/sdl_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frontends {
namespace {

// A key without a character: the character is 0 and the scan code alone tells which key it is, as
// Ext(0x48) for Up.
constexpr Pc_Key Ext(uint8_t scan) {
    return {0, scan};
}

struct Press_Case {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    uint16_t modifiers;
    // Empty when the press itself yields nothing, either because the PC has no such key or because
    // the character is left to the text event.
    std::vector<Pc_Key> keys;
};

// Used only for failure messages. A Break is printed without a code, since its kind says it all.
std::string Describe(const std::vector<Window_Key>& keys) {
    std::string text;
    for (const Window_Key& key : keys) {
        text += key.kind == Window_Key::Kind::Break
                    ? "Break "
                    : "(" + std::to_string(key.key.character) + "," + std::to_string(key.key.scan) + ") ";
    }
    return text.empty() ? "nothing" : text;
}

// Wraps plain keys for comparison with the translator's output. The kind is always Key, so an
// unexpected Break makes the comparison fail.
std::vector<Window_Key> As_Keys(const std::vector<Pc_Key>& keys) {
    std::vector<Window_Key> out;
    for (const Pc_Key& key : keys)
        out.push_back({Window_Key::Kind::Key, key});
    return out;
}

class Key_Presses : public testing::TestWithParam<Press_Case> {};

TEST_P(Key_Presses, Give_The_Bios_Key) {
    const Press_Case c = GetParam();
    // A new translator for each case, so no Alt code or swallowed text carries over from another
    // row.
    Key_Translator keys;
    std::vector<Window_Key> out;
    Key_Pressed(keys, c.scancode, c.keycode, c.modifiers, out);
    EXPECT_EQ(out, As_Keys(c.keys)) << Describe(out);
}

// Modifiers pick the code: F1 is 0x3B and F10 nine higher at 0x44, while Shift, Ctrl and Alt move
// the function keys to ranges of their own, so Alt with F2 is 0x69. Alt with a letter goes by the
// keycode, not the position: the key at Q that the layout calls "a" gives 0x1E, the scan code of
// A. Ctrl with a letter gives its place in the alphabet, 26 for Z. The keypad's 8 and period act
// as Up and Del only while Num Lock is off.
INSTANTIATE_TEST_SUITE_P(
    Table, Key_Presses,
    testing::Values(
        Press_Case{"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, {{13, 0x1C}}},
        Press_Case{"Keypad_Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, {{13, 0x1C}}},
        Press_Case{"Ctrl_Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL, {{10, 0x1C}}},
        Press_Case{"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, {{27, 0x01}}},
        Press_Case{"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, {{9, 0x0F}}},
        Press_Case{"Shift_Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, {Ext(0x0F)}},
        Press_Case{"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, {{8, 0x0E}}},
        Press_Case{"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, {{32, 0x39}}},
        Press_Case{"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, {Ext(0x48)}},
        Press_Case{"Ctrl_Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_RCTRL, {Ext(0x73)}},
        Press_Case{"Ctrl_Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LCTRL, {Ext(0x74)}},
        Press_Case{"Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, {Ext(0x47)}},
        Press_Case{"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, {Ext(0x53)}},
        Press_Case{"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, {Ext(0x52)}},
        Press_Case{"Ctrl_PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_LCTRL, {Ext(0x84)}},
        Press_Case{"Keypad_8_Without_Num_Lock_Is_Up", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, {Ext(0x48)}},
        Press_Case{"Keypad_Period_Without_Num_Lock_Is_Del",
                   SDL_SCANCODE_KP_PERIOD,
                   SDLK_KP_PERIOD,
                   KMOD_NONE,
                   {Ext(0x53)}},
        Press_Case{"Keypad_8_With_Num_Lock_Types", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, {}},
        Press_Case{"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, {Ext(0x3B)}},
        Press_Case{"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, {Ext(0x44)}},
        Press_Case{"Shift_F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_RSHIFT, {Ext(0x54)}},
        Press_Case{"Ctrl_F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_LCTRL, {Ext(0x67)}},
        Press_Case{"Alt_F2", SDL_SCANCODE_F2, SDLK_F2, KMOD_LALT, {Ext(0x69)}},
        Press_Case{"F11_Is_No_Key", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, {}},
        Press_Case{"Alt_X", SDL_SCANCODE_X, SDLK_x, KMOD_LALT, {Ext(0x2D)}},
        Press_Case{"Alt_Shift_X", SDL_SCANCODE_X, SDLK_x, KMOD_LALT | KMOD_LSHIFT, {Ext(0x2D)}},
        Press_Case{"Alt_By_The_Layout_Letter", SDL_SCANCODE_Q, SDLK_a, KMOD_LALT, {Ext(0x1E)}},
        Press_Case{"Alt_1", SDL_SCANCODE_1, SDLK_1, KMOD_LALT, {Ext(0x78)}},
        Press_Case{"Alt_0", SDL_SCANCODE_0, SDLK_0, KMOD_LALT, {Ext(0x81)}},
        Press_Case{"Alt_Minus", SDL_SCANCODE_MINUS, SDLK_MINUS, KMOD_LALT, {Ext(0x82)}},
        Press_Case{"Alt_Equals", SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LALT, {Ext(0x83)}},
        Press_Case{"Alt_Space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LALT, {{32, 0x39}}},
        Press_Case{"Right_Alt_Is_Left_To_The_Layout", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, {}},
        Press_Case{"Ctrl_A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, {{1, 0x1E}}},
        Press_Case{"Ctrl_Z", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL, {{26, 0x2C}}},
        Press_Case{"Ctrl_2", SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL, {Ext(0x03)}},
        Press_Case{"Ctrl_PrtSc", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_LCTRL, {Ext(0x72)}},
        Press_Case{"Plain_Letter_Comes_As_Text", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, {}},
        Press_Case{"Shifted_Letter_Comes_As_Text", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, {}},
        Press_Case{"A_Modifier_Alone_Is_No_Key", SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, {}}),
    [](const testing::TestParamInfo<Press_Case>& param) { return std::string(param.param.name); });

TEST(Key_Breaks, Ctrl_With_Pause_Or_Scroll_Lock_Is_Ctrl_Break) {
    for (const SDL_Scancode scancode : {SDL_SCANCODE_PAUSE, SDL_SCANCODE_SCROLLLOCK}) {
        Key_Translator keys;
        std::vector<Window_Key> out;
        Key_Pressed(keys, scancode, SDLK_PAUSE, KMOD_LCTRL, out);
        // Must stop the test on failure, because the next line reads out[0].
        ASSERT_EQ(out.size(), 1u) << Describe(out);
        EXPECT_EQ(out[0].kind, Window_Key::Kind::Break);
        // The list is emptied between steps so that the check below sees only what the second
        // press adds.
        out.clear();
        Key_Pressed(keys, scancode, SDLK_PAUSE, KMOD_NONE, out);
        EXPECT_TRUE(out.empty()) << "without Ctrl: " << Describe(out);
    }
}

struct Text_Case {
    const char* name;
    std::string utf8;
    // One byte for each character expected, in order; characters that are dropped have no entry.
    std::vector<uint8_t> typed;  // code page 437
};

class Typed_Text : public testing::TestWithParam<Text_Case> {};

TEST_P(Typed_Text, Becomes_Code_Page_437_Characters) {
    const Text_Case c = GetParam();
    Key_Translator keys;
    std::vector<Window_Key> out;
    Text_Typed(keys, c.utf8.c_str(), out);
    std::vector<Window_Key> expected;
    for (const uint8_t code : c.typed)
        expected.push_back({Window_Key::Kind::Key, Typed(code)});
    EXPECT_EQ(out, expected) << Describe(out);
}

// The two bytes C3 A9 become the single code 0x82. The euro sign has no code, so it vanishes while
// its neighbours stay; its literal is split because a following "b" would be read as part of the
// hex escape. In the malformed case C3 opens a two-byte sequence that "x" cannot finish: the lead
// byte is dropped but "x" is still typed.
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
    [](const testing::TestParamInfo<Text_Case>& param) { return std::string(param.param.name); });

// One translator serves the whole sequence, so each step also shows that the step before left
// nothing behind.
TEST(Key_And_Text, Text_Of_A_Ctrl_Or_Alt_Key_Is_Not_Typed_Again) {
    Key_Translator keys;
    std::vector<Window_Key> out;
    Key_Pressed(keys, SDL_SCANCODE_X, SDLK_x, KMOD_LALT, out);
    Text_Typed(keys, "x", out);
    EXPECT_EQ(out, As_Keys({Ext(0x2D)})) << Describe(out);

    out.clear();
    // The press yields no key, yet its text must still be swallowed, or Alt with a comma would
    // type a plain comma.
    Key_Pressed(keys, SDL_SCANCODE_COMMA, SDLK_COMMA, KMOD_LALT, out);
    Text_Typed(keys, ",", out);
    EXPECT_TRUE(out.empty()) << "Alt with a key the PC has no code for: " << Describe(out);

    out.clear();
    // Space already comes from its press, with its scan code, so the text event that follows must
    // add nothing.
    Key_Pressed(keys, SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, out);
    Text_Typed(keys, " ", out);
    EXPECT_EQ(out, As_Keys({{32, 0x39}})) << "one space: " << Describe(out);

    out.clear();
    // Swallowing must end with the keystroke it belongs to; if it lasted longer, this letter would
    // be lost.
    Key_Pressed(keys, SDL_SCANCODE_B, SDLK_b, KMOD_NONE, out);
    Text_Typed(keys, "b", out);
    EXPECT_EQ(out, As_Keys({Typed('b')})) << "the next key types again: " << Describe(out);

    out.clear();
    // Right Alt is the exception to the Alt rule: layouts use it to reach further characters, so
    // the press stays silent and the text goes through.
    Key_Pressed(keys, SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, out);
    Text_Typed(keys, "@", out);
    EXPECT_EQ(out, As_Keys({Typed('@')})) << "AltGr types its character: " << Describe(out);
}

struct Compose_Case {
    const char* name;
    // Keypad keys pressed while Alt is held, most significant digit first.
    std::vector<SDL_Scancode> digits;
    std::vector<Pc_Key> typed;
};

class Alt_Keypad : public testing::TestWithParam<Compose_Case> {};

TEST_P(Alt_Keypad, Types_The_Code_When_Alt_Is_Let_Go) {
    const Compose_Case c = GetParam();
    Key_Translator keys;
    std::vector<Window_Key> out;
    Key_Pressed(keys, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, out);
    for (const SDL_Scancode digit : c.digits) {
        // The keycode is unknown on purpose of the check: the digit has to be recognised by its
        // scancode, even with Num Lock on.
        Key_Pressed(keys, digit, SDLK_UNKNOWN, KMOD_LALT | KMOD_NUM, out);
        // Text that arrives while the code is being composed must be dropped, or a 7 would show up
        // in the output.
        Text_Typed(keys, "7", out);
        Key_Released(keys, digit, out);
    }
    EXPECT_TRUE(out.empty()) << "nothing before Alt is let go: " << Describe(out);
    Key_Released(keys, SDL_SCANCODE_LALT, out);
    EXPECT_EQ(out, As_Keys(c.typed)) << Describe(out);
    out.clear();
    // The first release has to clear the collected number, otherwise this one would type the same
    // character again.
    Key_Released(keys, SDL_SCANCODE_LALT, out);
    EXPECT_TRUE(out.empty()) << "a second release: " << Describe(out);
}

// Digits build a decimal number: 2, 0, 1 gives 201, and 0, 6, 5 gives 65, which is 'A'. Only the
// low byte counts, so 321 becomes 321 - 256 = 65. A result of zero types nothing, just like Alt
// pressed and let go without digits.
INSTANTIATE_TEST_SUITE_P(
    Table, Alt_Keypad,
    testing::Values(
        Compose_Case{"Box_Corner", {SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1}, {Typed(201)}},
        Compose_Case{"Leading_Zero", {SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_5}, {Typed('A')}},
        Compose_Case{"Low_Byte_Kept", {SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_1}, {Typed(65)}},
        Compose_Case{"Zero_Types_Nothing", {SDL_SCANCODE_KP_0}, {}},
        Compose_Case{"No_Digits_Types_Nothing", {}, {}}),
    [](const testing::TestParamInfo<Compose_Case>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace frontends
