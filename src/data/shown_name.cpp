/*
 * Turns a file name into printable text by walking it one UTF-8 character at a time and escaping
 * control characters and stray bytes. Is_Utf8 uses the same decoder, so both agree on which bytes
 * are stray.
 */
#include "data/shown_name.h"

#include <optional>

#include "data/cp437.h"

namespace data {

namespace {

void Append_Escaped(std::string& out, unsigned char byte) {
    constexpr std::string_view Hex = "0123456789ABCDEF";
    out += "\\x";
    out += Hex[byte >> 4];
    out += Hex[byte & 0x0F];
}

}  // namespace

std::string Shown_Name(std::string_view name) {
    std::string shown;
    std::size_t at = 0;
    while (at < name.size()) {
        const std::size_t start = at;
        const std::optional<char32_t> u = Next_Code_Point(name, at);
        if (!u) {
            // One stray byte at a time: the bytes after it may start a character.
            Append_Escaped(shown, static_cast<unsigned char>(name[start]));
            at = start + 1;
        } else if (*u < 0x20 || *u == 0x7F || (*u >= 0x80 && *u <= 0x9F)) {
            // Each byte of the character gets its own escape: U+0085 is C2 85 and becomes
            // \xC2\x85.
            for (std::size_t i = start; i < at; ++i)
                Append_Escaped(shown, static_cast<unsigned char>(name[i]));
        } else if (*u == '\\') {
            // Doubled, so a backslash in the name cannot be taken for the start of an escape.
            shown += "\\\\";
        } else {
            shown.append(name.substr(start, at - start));
        }
    }
    return shown;
}

bool Is_Utf8(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (!Next_Code_Point(text, at)) return false;
    }
    return true;
}

}  // namespace data
