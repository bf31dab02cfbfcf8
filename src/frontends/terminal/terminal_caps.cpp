#include "frontends/terminal/terminal_caps.h"

#include <array>
#include <cstdlib>
#include <optional>

// terminfo's header defines many short macros; it comes last and only here.
#include <curses.h>
#include <term.h>

namespace frontends {

namespace {

struct Key_Cap {
    const char* name;
    std::optional<Pc_Key> key;
};

std::vector<Key_Cap> Key_Caps() {
    std::vector<Key_Cap> caps = {
        {"kcuu1", Named_Key(Key_Name::Up, Mod_None)},   {"kcud1", Named_Key(Key_Name::Down, Mod_None)},
        {"kcub1", Named_Key(Key_Name::Left, Mod_None)}, {"kcuf1", Named_Key(Key_Name::Right, Mod_None)},
        {"khome", Named_Key(Key_Name::Home, Mod_None)}, {"kend", Named_Key(Key_Name::End, Mod_None)},
        {"kpp", Named_Key(Key_Name::PgUp, Mod_None)},   {"knp", Named_Key(Key_Name::PgDn, Mod_None)},
        {"kich1", Named_Key(Key_Name::Ins, Mod_None)},  {"kdch1", Named_Key(Key_Name::Del, Mod_None)},
        {"kcbt", Named_Key(Key_Name::Tab, Mod_Shift)},  {"kent", Named_Key(Key_Name::Enter, Mod_None)},
        {"kLFT5", Named_Key(Key_Name::Left, Mod_Ctrl)}, {"kRIT5", Named_Key(Key_Name::Right, Mod_Ctrl)},
        {"kHOM5", Named_Key(Key_Name::Home, Mod_Ctrl)}, {"kEND5", Named_Key(Key_Name::End, Mod_Ctrl)},
        {"kPRV5", Named_Key(Key_Name::PgUp, Mod_Ctrl)}, {"kNXT5", Named_Key(Key_Name::PgDn, Mod_Ctrl)},
    };
    // terminfo numbers the shifted function keys from kf13, Ctrl from kf25
    // and Alt from kf49 (twelve a group).
    static const std::array<std::string, 60> names = [] {
        std::array<std::string, 60> table;
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = "kf" + std::to_string(i + 1);
        return table;
    }();
    constexpr std::array<std::pair<int, uint8_t>, 4> groups = {
        {{0, Mod_None}, {12, Mod_Shift}, {24, Mod_Ctrl}, {48, Mod_Alt}}};
    for (const auto& [first, modifiers] : groups) {
        for (int n = 1; n <= 10; ++n) {
            caps.push_back(
                {names[static_cast<std::size_t>(first + n - 1)].c_str(), Function_Key(n, modifiers)});
        }
    }
    return caps;
}

std::string Text_Cap(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return value;
}

bool Flag_Cap(const char* name) {
    return tigetflag(const_cast<char*>(name)) > 0;
}

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string Refusal_Of(std::string_view term, bool terminfo_found, bool cursor_addressing) {
    if (term != "dumb" && (!terminfo_found || cursor_addressing)) return {};
    return "the terminal (TERM=" + std::string(term) +
           ") cannot place the cursor, so the screen cannot be drawn there; try --window or --headless";
}

Terminal_Caps Probe_Terminal(int fd) {
    const std::string term(Environment("TERM"));
    Terminal_Caps caps;
    caps.facts.term = term;
    caps.facts.colorterm = Environment("COLORTERM");

    int error = 0;
    const bool terminfo = !term.empty() && setupterm(term.c_str(), fd, &error) == OK;
    if (!terminfo) {
        caps.refusal = Refusal_Of(term, false, false);
        return caps;
    }
    caps.facts.terminfo = true;
    caps.refusal = Refusal_Of(term, true, !Text_Cap("cup").empty());
    caps.facts.colours = tigetnum(const_cast<char*>("colors"));
    caps.facts.rgb_flag = Flag_Cap("RGB") || Flag_Cap("Tc");
    caps.facts.blink = !Text_Cap("blink").empty();
    caps.keypad_on = Text_Cap("smkx");
    caps.keypad_off = Text_Cap("rmkx");
    for (const Key_Cap& cap : Key_Caps()) {
        const std::string bytes = Text_Cap(cap.name);
        if (!bytes.empty() && cap.key) caps.key_strings.emplace_back(bytes, *cap.key);
    }
    del_curterm(cur_term);
    return caps;
}

}  // namespace frontends
