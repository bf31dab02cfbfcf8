/*
 * Pins the keys handed to a PC program: a named key, a function key or a character goes in, with
 * its modifiers, and a pair of character and scan code comes out, or nothing where the combination
 * has no code. Results are mostly compared as text through Show, which gives a missing key a text
 * of its own.
 */
#include "frontends/shared/pc_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace frontends {
namespace {

// Both numbers come out in decimal, so Ctrl-Enter's {10, 0x1C} reads "(10, 28)" in a failure.
std::string Show(const std::optional<Pc_Key>& key) {
    if (!key) return "no key";
    return "(" + std::to_string(key->character) + ", " + std::to_string(key->scan) + ")";
}

struct Named_Case {
    Key_Name name;
    uint8_t modifiers;
    std::optional<Pc_Key> key;
};

TEST(Named_Key, Modifiers_Pick_What_The_Bios_Stores) {
    const Named_Case cases[] = {
        {Key_Name::Enter, Mod_Ctrl, Pc_Key{10, 0x1C}},
        {Key_Name::Backspace, Mod_Ctrl, Pc_Key{0x7F, 0x0E}},
        {Key_Name::Tab, Mod_Shift, Pc_Key{0, 0x0F}},
        {Key_Name::Up, Mod_Shift, Pc_Key{0, 0x48}},
        {Key_Name::Space, Mod_Alt, Pc_Key{32, 0x39}},
        {Key_Name::Up, Mod_Ctrl, std::nullopt},
        {Key_Name::Del, Mod_Alt, std::nullopt},
        {Key_Name::Tab, Mod_Ctrl, std::nullopt},
        // Alt is looked at first, then Ctrl, then Shift.
        {Key_Name::Left, Mod_Ctrl | Mod_Shift, Pc_Key{0, 0x73}},
        {Key_Name::Left, Mod_Ctrl | Mod_Alt, std::nullopt},
    };
    for (const Named_Case& c : cases) {
        EXPECT_EQ(Show(Named_Key(c.name, c.modifiers)), Show(c.key))
            << "key " << static_cast<int>(c.name) << " with modifiers " << int{c.modifiers};
    }
}

TEST(Function_Key, Only_F1_To_F10_Exist) {
    EXPECT_EQ(Show(Function_Key(10, Mod_None)), Show(Pc_Key{0, 0x44}));
    // Alt wins over Shift here as it does for the named keys.
    EXPECT_EQ(Show(Function_Key(1, Mod_Alt | Mod_Shift)), Show(Pc_Key{0, 0x68}));
    for (const int n : {0, 11, 12, -1})
        EXPECT_EQ(Show(Function_Key(n, Mod_None)), "no key") << "F" << n;
}

TEST(Character_Keys, Letters_Of_Either_Case_And_Nothing_Else) {
    EXPECT_EQ(Show(Ctrl_Letter('b')), Show(Pc_Key{2, 0x30}));
    EXPECT_EQ(Show(Alt_Key('m')), Show(Pc_Key{0, 0x32}));
    // '@' and '[' stand right beside 'A' and 'Z', '`' and '{' beside 'a' and 'z', so a range one
    // too wide shows up.
    for (const char c : {'@', '[', '`', '{', '1', ' '})
        EXPECT_EQ(Show(Ctrl_Letter(c)), "no key") << c;
    for (const char c : {'+', '_', ' ', '\0'})
        EXPECT_EQ(Show(Alt_Key(c)), "no key") << int{c};
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(Typed(0xE1), (Pc_Key{0xE1, 0}));
}

}  // namespace
}  // namespace frontends
