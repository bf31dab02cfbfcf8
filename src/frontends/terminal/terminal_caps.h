// What the terminal can do, from TERM, COLORTERM and terminfo: its key
// strings, its colours, blink, synchronized output, keypad-transmit mode.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontends/ansi/key_decoder.h"
#include "frontends/ansi/screen_writer.h"
#include "frontends/shared/pc_keys.h"

namespace frontends {

struct Terminal_Caps {
    Terminal_Family family = Terminal_Family::Xterm;
    Writer_Options writer;
    std::string keypad_on, keypad_off;  // smkx, rmkx
    std::vector<std::pair<std::string, Pc_Key>> key_strings;
    // Why the program cannot run here; empty when it can.
    std::string refusal;
};

// 24-bit where COLORTERM or terminfo's RGB / Tc flag says so, else 256
// colours where terminfo (or the name) has them, else 16.
Colour_Depth Depth_Of(std::string_view term, std::string_view colorterm, bool rgb_flag, int colours);
// xterm and its followers have synchronized output (or ignore the marks);
// the consoles do not.
bool Console_Like(std::string_view term);

// A terminal that cannot place its cursor (TERM=dumb, or a terminfo entry
// without cup, as an editor's shell buffer has) would get the full-screen
// sequences as text: the line that says so, or empty when it can.
std::string Refusal_Of(std::string_view term, bool terminfo_found, bool cursor_addressing);

// Reads the environment and terminfo for the terminal on `fd`.
Terminal_Caps Probe_Terminal(int fd);

}  // namespace frontends
