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
    // The locale's character set when the screen is drawn in it with
    // stand-ins for characters it lacks; empty otherwise.
    std::string codeset;
};

// A terminal that cannot place its cursor (TERM=dumb, or a terminfo entry
// without cup, as an editor's shell buffer has) would get the full-screen
// sequences as text: the line that says so, or empty when it can.
std::string Refusal_Of(std::string_view term, bool terminfo_found, bool cursor_addressing);

// True for a codeset name that is UTF-8's ("UTF-8", "utf8").
bool Is_Utf8_Codeset(std::string_view codeset);
// The character set of the locale the environment names (LC_ALL, LC_CTYPE,
// LANG), as the C library reads it: "UTF-8", "ISO-8859-1", "ANSI_X3.4-1968".
std::string Locale_Codeset();
// The glyphs for a terminal in that codeset, with its line-drawing set for
// the box characters.
Narrow_Charset Codeset_Charset(const std::string& codeset, const Line_Drawing_Caps& caps);
// The line said after the run in such a locale, on how to see the PC's own
// characters.
std::string Codeset_Advice(std::string_view codeset);

// Reads the environment, the locale and terminfo for the terminal on `fd`.
Terminal_Caps Probe_Terminal(int fd);

}  // namespace frontends
