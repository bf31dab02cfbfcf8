// Operations on length-counted strings (bytes of code page 437).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace screen {

// The first n characters of s, or all of s.
std::string First_Chars(uint8_t n, std::string_view s);
// ch removed from the left ("L"), right ("R"), both ends ("B") or everywhere
// ("A"); the mode is case-blind; any other mode gives s unchanged.
std::string Strip_Char(char mode, uint8_t ch, std::string_view s);
// Position (from 1) of the first capital A-Z, 0 when none.
uint8_t First_Upper_Pos(std::string_view s);
// The first capital A-Z, character 0 when none.
uint8_t First_Upper_Char(std::string_view s);
// s centred in exactly w characters of fill (cut on both sides when longer).
std::string Centre_Align(std::string_view s, uint8_t w, uint8_t fill);

}  // namespace screen
