// Code page 437 and Unicode.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace data {

// The glyph each of the 256 codes shows on the PC screen as Unicode: 01h-1Fh
// the screen symbols, 7Fh the house, 00h and FFh a blank (U+0020 and U+00A0).
extern const std::array<char32_t, 256> Cp437_Unicode;

// The code page 437 code of a Unicode character, when it has one (the
// screen symbols 01h-1Fh included; U+0000-U+001F map to themselves).
std::optional<uint8_t> Cp437_From_Unicode(char32_t u);

// The UTF-8 character at text[at], moving `at` past it; nothing when the
// bytes there are no UTF-8 (`at` then stands after the bytes looked at).
std::optional<char32_t> Next_Code_Point(std::string_view text, std::size_t& at);

// UTF-8 of one code point, and of a whole code page 437 string.
void Append_Utf8(std::string& out, char32_t u);
std::string Cp437_To_Utf8(std::string_view cp437);

}  // namespace data
