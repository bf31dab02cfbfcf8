// What the terminal can do, from TERM, COLORTERM and terminfo: its key
// strings, keypad-transmit mode, and the facts its profile is built from.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontends/ansi/terminal_profile.h"
#include "frontends/shared/pc_keys.h"

namespace frontends {

struct Terminal_Caps {
    Local_Facts facts;                  // what the terminal's profile is built from
    std::string keypad_on, keypad_off;  // smkx, rmkx
    std::vector<std::pair<std::string, Pc_Key>> key_strings;
    // Why the program cannot run here; empty when it can.
    std::string refusal;
};

// A terminal that cannot place its cursor (TERM=dumb, or a terminfo entry
// without cup, as an editor's shell buffer has) would get the full-screen
// sequences as text: the line that says so, or empty when it can.
std::string Refusal_Of(std::string_view term, bool terminfo_found, bool cursor_addressing);

// Reads the environment and terminfo for the terminal on `fd`.
Terminal_Caps Probe_Terminal(int fd);

}  // namespace frontends
