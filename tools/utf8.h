// Reading UTF-8 one character at a time, for the converters.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tools {

// The character at text[at], moving `at` past it; nothing when the bytes
// there are no UTF-8 (`at` then stands after the bytes looked at).
inline std::optional<char32_t> Next_Code_Point(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<uint8_t>(text[at++]);
    int extra = 0;
    char32_t u = lead;
    if (lead >= 0xF8) return std::nullopt;
    if (lead >= 0xF0) {
        extra = 3;
        u = lead & 0x07u;
    } else if (lead >= 0xE0) {
        extra = 2;
        u = lead & 0x0Fu;
    } else if (lead >= 0xC0) {
        extra = 1;
        u = lead & 0x1Fu;
    } else if (lead >= 0x80) {
        return std::nullopt;
    }
    for (int k = 0; k < extra; ++k, ++at) {
        if (at >= text.size() || (static_cast<uint8_t>(text[at]) & 0xC0) != 0x80) return std::nullopt;
        u = (u << 6) | (static_cast<uint8_t>(text[at]) & 0x3Fu);
    }
    return u;
}

}  // namespace tools
