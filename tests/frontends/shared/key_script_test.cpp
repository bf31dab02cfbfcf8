#include "frontends/shared/key_script.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "screen/keyboard.h"
#include "support/test_host.h"

namespace frontends {
namespace {

using Kind = Script_Item::Kind;

// The character comes first, then the scan code. Typed text is expected with scan code 0, while
// Enter carries both, 13 and 0x1C.
Script_Item Key(uint8_t character, uint8_t scan) {
    return Key_Item({character, scan});
}
Script_Item Wait(uint32_t ms) {
    return Wait_Item(ms);
}
Script_Item Mouse(int dx, int dy) {
    return Mouse_Item(dx, dy);
}
Script_Item Click(uint8_t buttons) {
    return Click_Item(buttons);
}

std::string Show(const Script_Item& item) {
    switch (item.kind) {
        case Kind::Key:
            return "Key(" + std::to_string(item.key.character) + "," + std::to_string(item.key.scan) + ")";
        case Kind::Mouse:
            return "Mouse(" + std::to_string(item.dx) + "," + std::to_string(item.dy) + ")";
        case Kind::Click:
            return "Click(" + std::to_string(item.buttons) + "@" + std::to_string(item.col) + "," +
                   std::to_string(item.row) + ")";
        case Kind::Ctrl_Break:
            return "Ctrl-Break";
        case Kind::Wait:
            return "Wait(" + std::to_string(item.ms) + ")";
        case Kind::Snap:
            return "Snap";
    }
    return "?";
}

std::string Show(const std::vector<Script_Item>& items) {
    std::string text;
    for (const Script_Item& item : items)
        text += (text.empty() ? "" : " ") + Show(item);
    return text;
}

struct Good_Case {
    std::string script;
    std::vector<Script_Item> items;
};

// GoogleTest finds this by argument-dependent lookup and prints the script instead of the raw
// bytes of the struct.
void PrintTo(const Good_Case& c, std::ostream* out) {
    *out << c.script;
}

// A case's name from its script: letters and digits kept, the rest "_".
template <typename Case>
std::string Case_Name(const testing::TestParamInfo<Case>& info) {
    // GoogleTest needs unique names, and different scripts can turn into the same text, so the
    // index goes in front. Among the refused scripts Char:-1 has index 7 and becomes 7_Char__1.
    std::string name = std::to_string(info.index) + "_";
    // Some scripts hold UTF-8 bytes above 0x7F, which are negative where char is signed;
    // std::isalnum is undefined for those without the cast.
    for (const char c : info.param.script)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

class Good_Script : public testing::TestWithParam<Good_Case> {};

TEST_P(Good_Script, Parses_To_The_Items) {
    const Key_Script parsed = Parse_Key_Script(GetParam().script);
    // The streamed operands are evaluated only when the assertion fails, so the error is
    // dereferenced only when there is one.
    ASSERT_FALSE(parsed.error) << GetParam().script << ": " << parsed.error->reason << " at "
                               << parsed.error->token;
    EXPECT_EQ(Show(parsed.items), Show(GetParam().items)) << GetParam().script;
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, Good_Script,
    testing::Values(
        Good_Case{"", {}}, Good_Case{" \t\r\n ", {}},
        Good_Case{"Enter Esc\tTab\nShift-Tab", {Key(13, 0x1C), Key(27, 1), Key(9, 0x0F), Key(0, 0x0F)}},
        Good_Case{"F10 Alt-X Ctrl-PgUp Ctrl-2", {Key(0, 0x44), Key(0, 0x2D), Key(0, 0x84), Key(0, 3)}},
        Good_Case{"Char:200 Char:255 Char:1", {Key(200, 0), Key(255, 0), Key(1, 0)}},
        Good_Case{"Scan:59 Scan:0 Scan:255", {Key(0, 59), Key(0, 0), Key(0, 255)}},
        Good_Case{"Mouse:2,-3 Mouse:0,0 Mouse:-1000,1000", {Mouse(2, -3), Mouse(0, 0), Mouse(-1000, 1000)}},
        Good_Case{"Click:Left Click:Right Click:Both", {Click(1), Click(2), Click(3)}},
        Good_Case{"Click:Left@1,1 Click:Right@80,25", {Click_Item(1, 1, 1), Click_Item(2, 80, 25)}},
        Good_Case{"Wait:0 Wait:750 Wait:4294967295", {Wait(0), Wait(750), Wait(4294967295u)}},
        Good_Case{"Snap Ctrl-Break", {Plain_Item(Kind::Snap), Plain_Item(Kind::Ctrl_Break)}},
        // Text: one typed character each, in code page 437.
        Good_Case{"\"Hi !\"", {Key('H', 0), Key('i', 0), Key(' ', 0), Key('!', 0)}},
        Good_Case{R"("a\"b\\c")", {Key('a', 0), Key('"', 0), Key('b', 0), Key('\\', 0), Key('c', 0)}},
        Good_Case{"\"\xC3\xA9\xE2\x94\x82\xE2\x96\x91\xCE\xA3\"",  // é │ ░ Σ
                  {Key(0x82, 0), Key(0xB3, 0), Key(0xB0, 0), Key(0xE4, 0)}},
        Good_Case{"Enter \"x y\" Wait:5 \"\\\\\"",
                  {Key(13, 0x1C), Key('x', 0), Key(' ', 0), Key('y', 0), Wait(5), Key('\\', 0)}},
        // Comments: from a '#' outside text to the end of the line.
        Good_Case{"# only a comment", {}},
        Good_Case{"Enter # Bogus \"\nEsc#Bogus", {Key(13, 0x1C), Key(27, 1)}},
        Good_Case{"\"#\"# after text\r\nTab", {Key('#', 0), Key(9, 0x0F)}}),
    Case_Name<Good_Case>);

struct Bad_Case {
    std::string script;
    std::string token;   // named in the message
    std::string reason;  // part of it
};

void PrintTo(const Bad_Case& c, std::ostream* out) {
    *out << c.script;
}

class Bad_Script : public testing::TestWithParam<Bad_Case> {};

TEST_P(Bad_Script, Is_Refused_Naming_The_Token) {
    const Key_Script parsed = Parse_Key_Script(GetParam().script);
    ASSERT_TRUE(parsed.error) << GetParam().script << " was accepted as " << Show(parsed.items);
    // One bad token discards the whole script: for "Enter Bogus Esc" not even the valid Enter is
    // kept.
    EXPECT_TRUE(parsed.items.empty());
    EXPECT_EQ(parsed.error->token, GetParam().token);
    EXPECT_NE(parsed.error->reason.find(GetParam().reason), std::string::npos)
        << "reason: " << parsed.error->reason;
    const std::string message = Script_Error_Message(*parsed.error);
    EXPECT_NE(message.find("'" + GetParam().token + "'"), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, Bad_Script,
    testing::Values(
        Bad_Case{"Enter Bogus Esc", "Bogus", "unknown"}, Bad_Case{"Bogus# note", "Bogus", "unknown"},
        Bad_Case{"enter", "enter", "unknown"}, Bad_Case{"F11", "F11", "unknown"},
        Bad_Case{"Char:", "Char:", "number"}, Bad_Case{"Char:0", "Char:0", "character 0"},
        Bad_Case{"Char:256", "Char:256", "0-255"}, Bad_Case{"Char:-1", "Char:-1", "number"},
        Bad_Case{"Scan:0x3B", "Scan:0x3B", "number"}, Bad_Case{"Mouse:1", "Mouse:1", "DX,DY"},
        Bad_Case{"Mouse:1,x", "Mouse:1,x", "DX,DY"}, Bad_Case{"Mouse:1001,0", "Mouse:1001,0", "1000"},
        Bad_Case{"Mouse:99999999999,0", "Mouse:99999999999,0", "DX,DY"},
        Bad_Case{"Click:Middle", "Click:Middle", "Left, Right or Both"},
        Bad_Case{"Click:Left@0,5", "Click:Left@0,5", "column 1-80"},
        Bad_Case{"Click:Left@81,5", "Click:Left@81,5", "column 1-80"},
        Bad_Case{"Click:Left@5,26", "Click:Left@5,26", "row 1-25"},
        Bad_Case{"Click:Left@5", "Click:Left@5", "COL,ROW"},
        Bad_Case{"Click:Both@5,5", "Click:Both@5,5", "Left or Right"},
        Bad_Case{"Wait:", "Wait:", "milliseconds"}, Bad_Case{"Wait:-5", "Wait:-5", "milliseconds"},
        Bad_Case{"Wait:4294967296", "Wait:4294967296", "milliseconds"},
        Bad_Case{"Wait:1.5", "Wait:1.5", "milliseconds"}, Bad_Case{"Snap:1", "Snap:1", "unknown"},
        Bad_Case{"\"open", "\"open", "closing quote"}, Bad_Case{"\"a\\nb\"", "\"a\\nb\"", "escape"},
        Bad_Case{"\"ab\"cd", "\"ab\"cd", "blank"}, Bad_Case{"\"\"", "\"\"", "empty"},
        Bad_Case{"\"\xE2\x82\xAC\"", "\"\xE2\x82\xAC\"", "U+20AC"},  // €
        Bad_Case{"\"\xC3\"", "\"\xC3\"", "UTF-8"},
        Bad_Case{"\"\xC0\xA0\"", "\"\xC0\xA0\"", "UTF-8"},  // overlong
        Bad_Case{"\"\xED\xA0\x80\"", "\"\xED\xA0\x80\"", "UTF-8"}),
    Case_Name<Bad_Case>);  // surrogate

struct Misspelt_Case {
    std::string script;
    int line;           // of the bad token
    std::string known;  // the token it differs from only in case; empty for none
};

void PrintTo(const Misspelt_Case& c, std::ostream* out) {
    *out << c.script;
}

class Misspelt_Token : public testing::TestWithParam<Misspelt_Case> {};

TEST_P(Misspelt_Token, Names_The_Known_Token_That_Differs_Only_In_Case) {
    const Key_Script parsed = Parse_Key_Script(GetParam().script);
    ASSERT_TRUE(parsed.error) << GetParam().script << " was accepted as " << Show(parsed.items);
    EXPECT_EQ(parsed.error->line, GetParam().line);
    EXPECT_EQ(parsed.error->known, GetParam().known);
    const std::string message = Script_Error_Message(*parsed.error);
    if (GetParam().known.empty()) {
        EXPECT_EQ(message.find("did you mean"), std::string::npos) << message;
    } else {
        EXPECT_EQ(message, "appgen: key script: unknown token '" + parsed.error->token + "' (did you mean " +
                               GetParam().known + "?)");
    }
}

// The suggestion keeps the argument, so wait:50 gives Wait:50. There is none for wait:x or f11,
// because Wait:x and F11 would be refused in the right case as well.
INSTANTIATE_TEST_SUITE_P(
    Tokens, Misspelt_Token,
    testing::Values(Misspelt_Case{"enter", 1, "Enter"}, Misspelt_Case{"Enter\n\n  PGUP", 3, "PgUp"},
                    Misspelt_Case{"shift-tab", 1, "Shift-Tab"}, Misspelt_Case{"alt-x", 1, "Alt-X"},
                    Misspelt_Case{"CTRL-F1", 1, "Ctrl-F1"}, Misspelt_Case{"ctrl-break", 1, "Ctrl-Break"},
                    Misspelt_Case{"snap", 1, "Snap"}, Misspelt_Case{"wait:50", 1, "Wait:50"},
                    Misspelt_Case{"click:left", 1, "Click:Left"},
                    Misspelt_Case{"MOUSE:1,-1", 1, "Mouse:1,-1"}, Misspelt_Case{"Bogus", 1, ""},
                    Misspelt_Case{"wait:x", 1, ""}, Misspelt_Case{"f11", 1, ""},
                    Misspelt_Case{"# Bogus\nbogus", 2, ""}),
    Case_Name<Misspelt_Case>);

TEST(Script_Error_Message, Names_The_File_And_Line) {
    const Key_Script parsed = Parse_Key_Script("Down\nend");
    ASSERT_TRUE(parsed.error);
    // With a file name the message gives the name and the line; without one it says "key script"
    // and no line.
    EXPECT_EQ(Script_Error_Message(*parsed.error, "keys.txt"),
              "appgen: keys.txt line 2: unknown token 'end' (did you mean End?)");
}

std::string Show_Key(const std::optional<Pc_Key>& key) {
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
    std::vector<Code_Case> cases = {
        {"Shift-Tab", 143}, {"Home", 199},       {"Up", 200},        {"PgUp", 201},       {"Left", 203},
        {"Right", 205},     {"End", 207},        {"Down", 208},      {"PgDn", 209},       {"Ins", 210},
        {"Del", 211},       {"Ctrl-PrtSc", 242}, {"Ctrl-Left", 243}, {"Ctrl-Right", 244}, {"Ctrl-End", 245},
        {"Ctrl-PgDn", 246}, {"Ctrl-Home", 247},  {"Ctrl-PgUp", 138}, {"Alt-9", 134},      {"Alt-0", 135},
        {"Alt-Minus", 136}, {"Alt-Equals", 137},
    };
    const std::pair<std::string, int> rows[] = {{"QWERTYUIOP", 144}, {"ASDFGHJKL", 158}, {"ZXCVBNM", 172}};
    for (const auto& [letters, first] : rows) {
        for (std::size_t i = 0; i < letters.size(); ++i) {
            cases.push_back({"Alt-" + letters.substr(i, 1), first + static_cast<int>(i)});
        }
    }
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
        ASSERT_TRUE(key) << c.token << " gives no key";
        EXPECT_EQ(key->character, 0) << c.token << " is not extended: " << Show_Key(key);
        EXPECT_EQ(Folded_Code(*key), c.code) << c.token << " gives " << Show_Key(key);
    }
}

struct Pair_Case {
    std::string token;
    Pc_Key key;
};

TEST(Script_Key, Character_Keys_Carry_Their_Scan_Codes) {
    const Pair_Case cases[] = {
        {"Enter", {13, 0x1C}},  {"Esc", {27, 0x01}},   {"Tab", {9, 0x0F}},     {"Backspace", {8, 0x0E}},
        {"Space", {32, 0x39}},  {"Ctrl-A", {1, 0x1E}}, {"Ctrl-M", {13, 0x32}}, {"Ctrl-Q", {17, 0x10}},
        {"Ctrl-Z", {26, 0x2C}}, {"Ctrl-2", {0, 0x03}}, {"Alt-x", {0, 0x2D}},   {"Ctrl-c", {3, 0x2E}},
    };
    for (const Pair_Case& c : cases) {
        EXPECT_EQ(Show_Key(Script_Key(c.token)), Show_Key(c.key)) << c.token;
    }
}

TEST(Script_Key, Names_Outside_The_Script_Table_Give_No_Key) {
    for (const char* token :
         {"",         "enter",   "F0",         "F11",        "F01",  "Shift-F11", "Alt-F12",
          "Shift-Up", "Ctrl-Up", "Ctrl-Enter", "Alt-Enter",  "Alt-", "Ctrl-",     "Alt-AB",
          "Ctrl-1",   "Alt-!",   "Shift-A",    "Ctrl-Break", "Snap", "F10x",      "Ctrl-Del"}) {
        EXPECT_EQ(Show_Key(Script_Key(token)), "no key") << "'" << token << "'";
    }
}

}  // namespace
}  // namespace frontends
