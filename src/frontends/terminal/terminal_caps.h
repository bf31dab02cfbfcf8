// What the terminal can do, from TERM, COLORTERM and terminfo: its key
// strings, its colours, blink, synchronized output, keypad-transmit mode.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontends/shared/pc_keys.h"
#include "frontends/terminal/key_decoder.h"
#include "frontends/terminal/screen_writer.h"

namespace frontends {

struct Terminal_Caps {
    Terminal_Family family = Terminal_Family::Xterm;
    Writer_Options writer;
    std::string keypad_on, keypad_off;  // smkx, rmkx
    std::vector<std::pair<std::string, Pc_Key>> key_strings;
};

Terminal_Family Family_Of(std::string_view term);
// 24-bit where COLORTERM or terminfo's RGB / Tc flag says so, else 256
// colours where terminfo (or the name) has them, else 16.
Colour_Depth Depth_Of(std::string_view term, std::string_view colorterm, bool rgb_flag, int colours);
// xterm and its followers have synchronized output (or ignore the marks);
// the consoles do not.
bool Console_Like(std::string_view term);

// Reads the environment and terminfo for the terminal on `fd`.
Terminal_Caps Probe_Terminal(int fd);

}  // namespace frontends
