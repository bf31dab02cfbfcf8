/*
 * Turns the text of a key script into a list of Script_Items and words the message for a script
 * that fails. Parse_Key_Script walks the text once, cutting it at blanks and '#': a token that
 * opens with a quote goes through Unquote and Type_Text, any other through Parse_Word, which tries
 * the NAME:ARGUMENTS table, then the two plain tokens, then Script_Key. The parsers share one
 * convention, a Result that is empty on success and holds the reason on failure. The first failure
 * empties the list and fills in the error, with a suggestion from Known_Spelling where the token
 * was unknown.
 */
#include "frontends/shared/key_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "data/cp437.h"
#include "data/shown_name.h"

namespace frontends {

namespace {

// The script's names of the named keys, alone and after "Ctrl-".
struct Script_Name {
    std::string_view name;
    Key_Name key;
};

constexpr std::array<Script_Name, 15> Plain_Names = {{
    {"Enter", Key_Name::Enter},
    {"Esc", Key_Name::Esc},
    {"Tab", Key_Name::Tab},
    {"Backspace", Key_Name::Backspace},
    {"Space", Key_Name::Space},
    {"Up", Key_Name::Up},
    {"Down", Key_Name::Down},
    {"Left", Key_Name::Left},
    {"Right", Key_Name::Right},
    {"Home", Key_Name::Home},
    {"End", Key_Name::End},
    {"PgUp", Key_Name::PgUp},
    {"PgDn", Key_Name::PgDn},
    {"Ins", Key_Name::Ins},
    {"Del", Key_Name::Del},
}};

// Only these of the named keys take Ctrl in a script; the rest of the Ctrl
// names are letters, Ctrl-2 and Ctrl-PrtSc.
constexpr std::array<Script_Name, 6> Ctrl_Names = {{
    {"Left", Key_Name::Left},
    {"Right", Key_Name::Right},
    {"Home", Key_Name::Home},
    {"End", Key_Name::End},
    {"PgUp", Key_Name::PgUp},
    {"PgDn", Key_Name::PgDn},
}};

// Compares exactly, case included, so "enter" is not found here; Known_Spelling deals with case
// later, and only to word the suggestion.
template <std::size_t N>
std::optional<Key_Name> Find_Name(const std::array<Script_Name, N>& names, std::string_view name) {
    for (const Script_Name& entry : names) {
        if (entry.name == name) return entry.key;
    }
    return std::nullopt;
}

// "F1".."F10" as the function key's number.
std::optional<int> Function_Number(std::string_view name) {
    // A lone "F" is too short to pass, which leaves "Alt-F" and "Ctrl-F" to the letter tests of
    // the callers.
    if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return std::nullopt;
    int number = 0;
    const char* end = name.data() + name.size();
    const auto [ptr, ec] = std::from_chars(name.data() + 1, end, number);
    // The number must use up the whole name, so "F1x" fails, and a leading zero is refused, so
    // "F01" is not F1. "F11" does pass with 11; Function_Key then turns it down, as it does
    // anything outside 1-10.
    if (ec != std::errc{} || ptr != end || name[1] == '0') return std::nullopt;
    return number;
}

// Leaves the token untouched when the prefix is not there, so that a caller can try one prefix
// after another on the same view.
bool Strip_Prefix(std::string_view& token, std::string_view prefix) {
    if (!token.starts_with(prefix)) return false;
    token.remove_prefix(prefix.size());
    return true;
}

// The two signs go by their words only: "Alt-Minus" is a key, "Alt--" is not, since '-' fails the
// isalnum test. The cast matters because isalnum is undefined for a negative char.
std::optional<Pc_Key> Alt_Script_Key(std::string_view rest) {
    if (const auto number = Function_Number(rest)) return Function_Key(*number, Mod_Alt);
    if (rest == "Minus") return Alt_Key('-');
    if (rest == "Equals") return Alt_Key('=');
    if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]))) return Alt_Key(rest[0]);
    return std::nullopt;
}

std::optional<Pc_Key> Ctrl_Script_Key(std::string_view rest) {
    if (const auto number = Function_Number(rest)) return Function_Key(*number, Mod_Ctrl);
    if (const auto name = Find_Name(Ctrl_Names, rest)) return Named_Key(*name, Mod_Ctrl);
    if (rest == "PrtSc") return Ctrl_PrtSc();
    // Has to be caught before the line below, because Ctrl_Letter takes letters only and would
    // give nothing for '2'.
    if (rest == "2") return Ctrl_2();
    if (rest.size() == 1) return Ctrl_Letter(rest[0]);
    return std::nullopt;
}

// Enough for any pointer travel across the 80 x 25 screen, and far from
// overflowing once turned into mickeys.
constexpr int Max_Mouse_Cells = 1000;

using Result = std::optional<std::string>;  // a reason when the token is bad

bool Is_Blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A comment runs from a '#' outside quoted text to the end of its line.
constexpr char Comment_Start = '#';

bool Ends_Token(char c) {
    return Is_Blank(c) || c == Comment_Start;
}

// Stops on the newline itself, not past it, and the caller's loop then skips it as a blank. A
// comment on the last line without a newline ends at the script's size.
std::size_t Skip_Comment(std::string_view script, std::size_t at) {
    const std::size_t end = script.find('\n', at);
    return end == std::string_view::npos ? script.size() : end;
}

// More than a message: Parse_Key_Script and Script_Error_Message compare a reason with this text
// to tell an unknown token from one with bad arguments, so no other failure may use the same
// words.
constexpr std::string_view Unknown_Token = "unknown token";

template <typename Number>
std::optional<Number> Parse_Number(std::string_view text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be the number. from_chars skips no blanks and takes no '+', so "+5" and
    // "5x" both fail; a minus passes only for a signed Number, and a value too big for the type
    // sets ec.
    if (text.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

std::string Code_Point_Name(char32_t u) {
    char name[16];
    // At least four hex digits, as in U+20AC. Even eight digits with the "U+" and the final zero
    // take 11 of the 16 bytes.
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(u));
    return name;
}

// The text between the quotes, escapes undone; `end` is just past the
// closing quote.
Result Unquote(std::string_view script, std::size_t start, std::string& text, std::size_t& end) {
    // `start` is the opening quote, hence the + 1. Blanks, newlines and '#' have no special
    // meaning until the closing quote.
    for (std::size_t i = start + 1; i < script.size(); ++i) {
        const char c = script[i];
        if (c == '"') {
            end = i + 1;
            // "ab"cd is refused rather than read as two tokens, while a '#' may follow the quote
            // directly. `end` then stands at the c, and Parse_Key_Script moves it on to the end of
            // the token for the message.
            if (end < script.size() && !Ends_Token(script[end])) return "text must be followed by a blank";
            return std::nullopt;
        }
        if (c == '\\') {
            if (i + 1 == script.size() || (script[i + 1] != '"' && script[i + 1] != '\\')) {
                // Just past the bad escape, held to the script's size when the backslash is its
                // last character.
                end = std::min(i + 2, script.size());
                return "only \\\" and \\\\ escape in text";
            }
            // Steps over the backslash, so that the line below adds the escaped character and the
            // loop does not take an escaped quote for the closing one.
            ++i;
        }
        text += script[i];
    }
    end = script.size();
    return "text without its closing quote";
}

// Adds one Key item per character as it goes, so a failure midway leaves the earlier ones in
// `items`; Parse_Key_Script clears the list on any error.
Result Type_Text(std::string_view utf8, std::vector<Script_Item>& items) {
    if (utf8.empty()) return "empty text";
    // The loop has no step of its own: Next_Code_Point moves `at` past the character it reads.
    for (std::size_t at = 0; at < utf8.size();) {
        const auto u = data::Next_Code_Point(utf8, at);
        if (!u) return "text that is not UTF-8";
        const auto code = data::Cp437_From_Unicode(*u);
        if (!code) return "no code page 437 character for " + Code_Point_Name(*u);
        // A Pc_Key with character 0 stands for an extended key, so a typed 0 could not be told
        // from one.
        if (*code == 0) return "character 0 cannot be typed";
        items.push_back(Key_Item(Typed(*code)));
    }
    return std::nullopt;
}

Result Parse_Mouse(std::string_view args, Script_Item& item) {
    // Splits at the first comma only. In "1,2,3" the second part is "2,3", which Parse_Number
    // refuses.
    const std::size_t comma = args.find(',');
    if (comma == std::string_view::npos) return "a mouse move needs DX,DY";
    const auto dx = Parse_Number<int>(args.substr(0, comma));
    const auto dy = Parse_Number<int>(args.substr(comma + 1));
    if (!dx || !dy) return "a mouse move needs DX,DY as whole numbers";
    // The limits themselves pass: 1000 and -1000 are accepted, 1001 is not.
    if (*dx < -Max_Mouse_Cells || *dx > Max_Mouse_Cells || *dy < -Max_Mouse_Cells || *dy > Max_Mouse_Cells) {
        return "a mouse move of more than 1000 cells";
    }
    item = Mouse_Item(*dx, *dy);
    return std::nullopt;
}

// "Left@COL,ROW": a host pointer's click on that cell.
Result Parse_Click_At(std::string_view button, std::string_view cell, Script_Item& item) {
    const std::size_t comma = cell.find(',');
    if (comma == std::string_view::npos) return "a click on a cell needs COL,ROW";
    const auto col = Parse_Number<int>(cell.substr(0, comma));
    const auto row = Parse_Number<int>(cell.substr(comma + 1));
    // Cells count from 1 because a Script_Item with column and row 0 means a click without a cell.
    if (!col || !row || *col < 1 || *col > 80 || *row < 1 || *row > 25)
        return "a click on a cell needs a column 1-80 and a row 1-25";
    // "Both" is good only without a cell, so "Both@40,12" ends here.
    if (button != "Left" && button != "Right") return "a click on a cell needs Left or Right";
    item = Click_Item(button == "Left" ? Left_Button : Right_Button, *col, *row);
    return std::nullopt;
}

Result Parse_Click(std::string_view button, Script_Item& item) {
    // The '@' alone decides the form: "Left@40,12" is split into "Left" and "40,12" before the
    // button's name is looked at.
    if (const std::size_t at = button.find('@'); at != std::string_view::npos)
        return Parse_Click_At(button.substr(0, at), button.substr(at + 1), item);
    // Stays 0 when no name matches, which is what the check below relies on; "Both" gives 1 | 2 =
    // 3.
    uint8_t buttons = 0;
    if (button == "Left") buttons = Left_Button;
    if (button == "Right") buttons = Right_Button;
    if (button == "Both") buttons = Left_Button | Right_Button;
    if (buttons == 0) return "a click needs Left, Right or Both";
    item = Click_Item(buttons);
    return std::nullopt;
}

// One number, stored in either half of the key: Char:65 gives character 65 with scan code 0,
// Scan:59 gives character 0 with scan code 59. Parsing it as unsigned already refuses a minus
// sign.
Result Parse_Code(std::string_view args, bool extended, Script_Item& item) {
    const auto code = Parse_Number<unsigned>(args);
    if (!code || *code > 255) return "a code needs a number 0-255";
    if (!extended && *code == 0) return "character 0 cannot be typed";
    const auto byte = static_cast<uint8_t>(*code);
    item = Key_Item(extended ? Pc_Key{0, byte} : Typed(byte));
    return std::nullopt;
}

Result Parse_Char(std::string_view args, Script_Item& item) {
    return Parse_Code(args, false, item);
}

Result Parse_Scan(std::string_view args, Script_Item& item) {
    return Parse_Code(args, true, item);
}

Result Parse_Wait(std::string_view args, Script_Item& item) {
    // Anything that fits 32 bits is taken, 0 included; a negative or larger number is refused, not
    // clipped.
    const auto ms = Parse_Number<uint32_t>(args);
    if (!ms) return "a wait needs a number of milliseconds";
    item = Wait_Item(*ms);
    return std::nullopt;
}

// The tokens written NAME:ARGUMENTS.
struct Argument_Token {
    std::string_view name;
    // Fills `item` only when it returns no reason; after a failure the item is not to be used.
    Result (*parse)(std::string_view args, Script_Item& item);
};

// Read by Parse_Word to parse and by Known_Spelling to suggest, so a new entry here serves both.
constexpr Argument_Token Argument_Tokens[] = {
    {"Char", Parse_Char},   {"Scan", Parse_Scan}, {"Mouse", Parse_Mouse},
    {"Click", Parse_Click}, {"Wait", Parse_Wait},
};

// A token that is not quoted text.
Result Parse_Word(std::string_view token, std::vector<Script_Item>& items) {
    // Only the first colon splits; later ones stay in the arguments. A name that is not in the
    // table falls through to the tests below and ends as an unknown token.
    if (const std::size_t colon = token.find(':'); colon != std::string_view::npos) {
        for (const Argument_Token& kind : Argument_Tokens) {
            if (token.substr(0, colon) != kind.name) continue;
            Script_Item item;
            const Result result = kind.parse(token.substr(colon + 1), item);
            // Added only after success, so a bad token leaves the list as it was.
            if (!result) items.push_back(item);
            return result;
        }
    }
    if (token == "Snap") {
        items.push_back(Plain_Item(Script_Item::Kind::Snap));
    } else if (token == "Ctrl-Break") {
        items.push_back(Plain_Item(Script_Item::Kind::Ctrl_Break));
    } else if (const auto key = Script_Key(token)) {
        items.push_back(Key_Item(*key));
    } else {
        return std::string(Unknown_Token);
    }
    return std::nullopt;
}

bool Same_But_For_Case(std::string_view a, std::string_view b) {
    // The iterator forms: the web page's older C++ library has no ranges algorithms.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // tolower, too, is undefined for a negative char, which bytes above 127 can be. Texts of
        // different length compare unequal.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Every token without arguments, spelt as the script knows it: the key names
// are whatever Script_Key takes of the prefixes and bases below.
const std::vector<std::string>& Plain_Tokens() {
    // Built on the first call, which comes only when a script holds an unknown token; a good
    // script does not pay for it.
    static const std::vector<std::string> tokens = [] {
        std::vector<std::string> bases = {"Enter", "Esc",  "Tab",   "Backspace", "Space", "Up",
                                          "Down",  "Left", "Right", "Home",      "End",   "PgUp",
                                          "PgDn",  "Ins",  "Del",   "PrtSc",     "Minus", "Equals"};
        for (int n = 1; n <= 10; ++n)
            bases.push_back("F" + std::to_string(n));
        for (char c = 'A'; c <= 'Z'; ++c)
            bases.emplace_back(1, c);
        for (char c = '0'; c <= '9'; ++c)
            bases.emplace_back(1, c);
        std::vector<std::string> known = {"Snap", "Ctrl-Break"};
        for (const char* prefix : {"", "Shift-", "Ctrl-", "Alt-"}) {
            for (const std::string& base : bases) {
                // Script_Key itself is the filter: "Ctrl-A" stays, while a bare "A" and
                // "Shift-Enter" drop out. A key it learns with one of these bases needs no change
                // here, but a new base must be added above.
                if (Script_Key(prefix + base)) known.push_back(prefix + base);
            }
        }
        return known;
    }();
    return tokens;
}

// The token as the script spells it, when it differs from a known one only
// in case ("enter" is Enter, "wait:50" is Wait:50, "click:left" Click:Left).
std::optional<std::string> Known_Spelling(std::string_view token) {
    for (const std::string& known : Plain_Tokens()) {
        if (Same_But_For_Case(token, known)) return known;
    }
    const std::size_t colon = token.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    for (const Argument_Token& kind : Argument_Tokens) {
        if (!Same_But_For_Case(token.substr(0, colon), kind.name)) continue;
        std::string spelt = std::string(kind.name) + ':';
        std::string_view args = token.substr(colon + 1);
        // Recases a button only when it is the whole argument: "click:left" becomes "Click:Left",
        // but the button in "click:left@3,4" stays as written, and the trial below then fails.
        for (const std::string_view button : {"Left", "Right", "Both"}) {
            if (Same_But_For_Case(args, button)) args = button;
        }
        spelt += args;
        std::vector<Script_Item> items;
        // A trial parse into a list that is thrown away, so that what is suggested would be
        // accepted: "wait:50" gives Wait:50, "wait:x" gives no suggestion.
        if (!Parse_Word(spelt, items)) return spelt;
    }
    return std::nullopt;
}

}  // namespace

// At most one prefix is taken off, so "Ctrl-Alt-A" is no key. A bare letter is none either; it has
// to be written as quoted text or Char:.
std::optional<Pc_Key> Script_Key(std::string_view token) {
    if (const auto name = Find_Name(Plain_Names, token)) return Named_Key(*name, Mod_None);
    if (const auto number = Function_Number(token)) return Function_Key(*number, Mod_None);
    std::string_view rest = token;
    if (Strip_Prefix(rest, "Shift-")) {
        // Shift is accepted only with Tab and the function keys; the other names return nothing,
        // though Named_Key has shifted entries for them.
        if (rest == "Tab") return Named_Key(Key_Name::Tab, Mod_Shift);
        if (const auto number = Function_Number(rest)) return Function_Key(*number, Mod_Shift);
        return std::nullopt;
    }
    if (Strip_Prefix(rest, "Alt-")) return Alt_Script_Key(rest);
    if (Strip_Prefix(rest, "Ctrl-")) return Ctrl_Script_Key(rest);
    return std::nullopt;
}

Script_Item Key_Item(Pc_Key key) {
    Script_Item item;
    item.key = key;
    return item;
}

Script_Item Mouse_Item(int dx, int dy) {
    Script_Item item = Plain_Item(Script_Item::Kind::Mouse);
    item.dx = dx;
    item.dy = dy;
    return item;
}

Script_Item Click_Item(uint8_t buttons, int col, int row) {
    Script_Item item = Plain_Item(Script_Item::Kind::Click);
    item.buttons = buttons;
    item.col = col;
    item.row = row;
    return item;
}

Script_Item Wait_Item(uint32_t ms) {
    Script_Item item = Plain_Item(Script_Item::Kind::Wait);
    item.ms = ms;
    return item;
}

// The other fields keep their defaults, so two items made by these functions compare equal when
// their kind and that kind's own values match.
Script_Item Plain_Item(Script_Item::Kind kind) {
    Script_Item item;
    item.kind = kind;
    return item;
}

// Gives either all the items or an error with an empty list, and stops at the first bad token. An
// empty script, or one of blanks and comments only, gives neither items nor error.
Key_Script Parse_Key_Script(std::string_view script) {
    Key_Script parsed;
    std::size_t i = 0;
    while (i < script.size()) {
        if (Is_Blank(script[i])) {
            ++i;
            continue;
        }
        if (script[i] == Comment_Start) {
            i = Skip_Comment(script, i);
            continue;
        }
        const std::size_t start = i;
        Result result;
        if (script[i] == '"') {
            std::string text;
            // Unquote moves `i` past the text itself. Type_Text runs only if that succeeded, since
            // otherwise `text` is incomplete.
            result = Unquote(script, start, text, i);
            if (!result) result = Type_Text(text, parsed.items);
        } else {
            // The first character is neither a blank nor a '#', so this takes at least one and the
            // outer loop moves on.
            while (i < script.size() && !Ends_Token(script[i]))
                ++i;
            result = Parse_Word(script.substr(start, i - start), parsed.items);
        }
        if (result) {
            // Completes the token for the message where Unquote stopped inside it; after a word
            // `i` is already at the end.
            while (i < script.size() && !Ends_Token(script[i]))
                ++i;
            parsed.items.clear();
            Script_Error& error = parsed.error.emplace();
            error.token = script.substr(start, i - start);
            error.reason = *result;
            const std::string_view before = script.substr(0, start);
            error.line = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
            // Only an unknown token gets a suggestion. "Click:left" fails with its own reason,
            // because its name was recognised.
            if (error.reason == Unknown_Token) error.known = Known_Spelling(error.token).value_or("");
            return parsed;
        }
    }
    return parsed;
}

std::string Script_Error_Message(const Script_Error& error, std::string_view file) {
    std::string message = "appgen: ";
    message += file.empty() ? "key script" : data::Shown_Name(file) + " line " + std::to_string(error.line);
    // A text whose quote never closes runs on to the end of the script: the
    // message shows it up to the end of the line where it opened.
    const std::string_view token = std::string_view(error.token).substr(0, error.token.find_first_of("\r\n"));
    // An unknown token follows its reason directly; any other reason is set off from the token by
    // a colon.
    message +=
        ": " + error.reason + (error.reason == Unknown_Token ? " '" : ": '") + std::string(token) + "'";
    if (!error.known.empty()) message += " (did you mean " + error.known + "?)";
    return message;
}

}  // namespace frontends
