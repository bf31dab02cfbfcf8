/*
 * Checks which character and scan code pair stands for a key, whether it is asked for by script
 * name, by key name with modifiers, by function key number or by character. Most results are
 * compared as text through Show, where a missing key reads "no key". Extended keys go one step
 * further: their pair is put into the keyboard buffer and read back with Get_Key, so the table
 * holds the codes the program itself sees.
 */
#include "frontends/shared/pc_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keyboard.h"
#include "support/test_host.h"

namespace frontends {
namespace {

std::string Show(const std::optional<Pc_Key>& key) {
    if (!key) return "no key";
    return "(" + std::to_string(key->character) + ", " + std::to_string(key->scan) + ")";
}

// The key code the program reads for what the BIOS stores: the key goes
// through the keyboard buffer and Get_Key; -1 when Get_Key drops it.
int Folded_Code(Pc_Key key) {
    test_support::Boot();
    screen::Keyboard_Init();
    test_support::Queue_Key(key.character, key.scan);
    int code = -1;
    // The assignment happens only if Get_Key returns. When it drops the key and waits for another,
    // the run ends with code still at -1.
    test_support::Run_Until_Halt([&code] { code = screen::Get_Key(); });
    return code;
}

struct Code_Case {
    std::string token;
    int code;
};

// Every extended key of the script's names, with the code the program
// sees for it.
std::vector<Code_Case> Extended_Cases() {
    // Codes here are the scan code plus 128 for scan codes below 128, and plus 6 from 128 on.
    // Alt-X has 0x2D, so 45 + 128 = 173; Ctrl-PgUp has 0x84, so 132 + 6 = 138.
    std::vector<Code_Case> cases = {
        {"Shift-Tab", 143}, {"Home", 199},       {"Up", 200},        {"PgUp", 201},       {"Left", 203},
        {"Right", 205},     {"End", 207},        {"Down", 208},      {"PgDn", 209},       {"Ins", 210},
        {"Del", 211},       {"Ctrl-PrtSc", 242}, {"Ctrl-Left", 243}, {"Ctrl-Right", 244}, {"Ctrl-End", 245},
        {"Ctrl-PgDn", 246}, {"Ctrl-Home", 247},  {"Ctrl-PgUp", 138}, {"Alt-9", 134},      {"Alt-0", 135},
        {"Alt-Minus", 136}, {"Alt-Equals", 137},
    };
    // Codes run on along a keyboard row, not through the alphabet, so each row needs just its
    // first code: Q is 144, W 145, and P, at index 9, is 153.
    const std::pair<std::string, int> rows[] = {{"QWERTYUIOP", 144}, {"ASDFGHJKL", 158}, {"ZXCVBNM", 172}};
    for (const auto& [letters, first] : rows) {
        for (std::size_t i = 0; i < letters.size(); ++i) {
            cases.push_back({"Alt-" + letters.substr(i, 1), first + static_cast<int>(i)});
        }
    }
    // Four blocks of ten: F1 to F10 give 187 to 196, with Shift 212 to 221, with Ctrl 222 to 231
    // and with Alt 232 to 241.
    for (int n = 1; n <= 10; ++n) {
        const std::string f = "F" + std::to_string(n);
        cases.push_back({f, 186 + n});
        cases.push_back({"Shift-" + f, 211 + n});
        cases.push_back({"Ctrl-" + f, 221 + n});
        cases.push_back({"Alt-" + f, 231 + n});
    }
    for (int n = 1; n <= 8; ++n)
        cases.push_back({"Alt-" + std::to_string(n), 247 + n});
    return cases;
}

TEST(Script_Key, Extended_Keys_Fold_To_The_Program_Key_Codes) {
    for (const Code_Case& c : Extended_Cases()) {
        const auto key = Script_Key(c.token);
        // Ends the test at the first name without a key, since the lines below dereference it.
        ASSERT_TRUE(key) << c.token << " gives no key";
        EXPECT_EQ(key->character, 0) << c.token << " is not extended: " << Show(key);
        EXPECT_EQ(Folded_Code(*key), c.code) << c.token << " gives " << Show(key);
    }
}

struct Pair_Case {
    std::string token;
    Pc_Key key;
};

TEST(Script_Key, Character_Keys_Carry_Their_Scan_Codes) {
    // A Ctrl letter gives its place in the alphabet, so Ctrl-M has character 13 just like Enter,
    // and only the scan codes 0x32 and 0x1C tell them apart. Letters after Alt- and Ctrl- may be
    // of either case, unlike the key names.
    const Pair_Case cases[] = {
        {"Enter", {13, 0x1C}},  {"Esc", {27, 0x01}},   {"Tab", {9, 0x0F}},     {"Backspace", {8, 0x0E}},
        {"Space", {32, 0x39}},  {"Ctrl-A", {1, 0x1E}}, {"Ctrl-M", {13, 0x32}}, {"Ctrl-Q", {17, 0x10}},
        {"Ctrl-Z", {26, 0x2C}}, {"Ctrl-2", {0, 0x03}}, {"Alt-x", {0, 0x2D}},   {"Ctrl-c", {3, 0x2E}},
    };
    for (const Pair_Case& c : cases) {
        EXPECT_EQ(Show(Script_Key(c.token)), Show(c.key)) << c.token;
    }
}

TEST(Script_Key, Names_Outside_The_Script_Table_Give_No_Key) {
    // Ctrl-Break and Snap are valid script tokens but become items of their own kind, not keys.
    // Shift-Up has no script name, although Named_Key accepts Up with Shift.
    for (const char* token :
         {"",         "enter",   "F0",         "F11",        "F01",  "Shift-F11", "Alt-F12",
          "Shift-Up", "Ctrl-Up", "Ctrl-Enter", "Alt-Enter",  "Alt-", "Ctrl-",     "Alt-AB",
          "Ctrl-1",   "Alt-!",   "Shift-A",    "Ctrl-Break", "Snap", "F10x",      "Ctrl-Del"}) {
        EXPECT_EQ(Show(Script_Key(token)), "no key") << "'" << token << "'";
    }
}

struct Named_Case {
    Key_Name name;
    uint8_t modifiers;
    std::optional<Pc_Key> key;
};

TEST(Named_Key, Modifiers_Pick_What_The_Bios_Stores) {
    // An empty key means that nothing is stored for the combination. Ctrl with Alt on Left gives
    // none because Alt decides alone: there is no falling back to the 0x73 that Ctrl would give.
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
        // The modifiers are a uint8_t, which a stream would print as a character without the
        // conversion to int.
        EXPECT_EQ(Show(Named_Key(c.name, c.modifiers)), Show(c.key))
            << "key " << static_cast<int>(c.name) << " with modifiers " << int{c.modifiers};
    }
}

TEST(Function_Key, Only_F1_To_F10_Exist) {
    EXPECT_EQ(Show(Function_Key(10, Mod_None)), Show(Pc_Key{0, 0x44}));
    EXPECT_EQ(Show(Function_Key(1, Mod_Alt | Mod_Shift)), Show(Pc_Key{0, 0x68}));
    for (const int n : {0, 11, 12, -1})
        EXPECT_EQ(Show(Function_Key(n, Mod_None)), "no key") << "F" << n;
}

TEST(Character_Keys, Letters_Of_Either_Case_And_Nothing_Else) {
    EXPECT_EQ(Show(Ctrl_Letter('b')), Show(Pc_Key{2, 0x30}));
    EXPECT_EQ(Show(Alt_Key('m')), Show(Pc_Key{0, 0x32}));
    // The first four characters are the ASCII neighbours of A to Z and a to z, where a range check
    // that is off by one would show.
    for (const char c : {'@', '[', '`', '{', '1', ' '})
        EXPECT_EQ(Show(Ctrl_Letter(c)), "no key") << c;
    for (const char c : {'+', '_', ' ', '\0'})
        EXPECT_EQ(Show(Alt_Key(c)), "no key") << int{c};
    EXPECT_EQ(Typed(0xE1), (Pc_Key{0xE1, 0}));
}

}  // namespace
}  // namespace frontends
