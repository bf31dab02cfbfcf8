/*
 * Small text helpers that work on a copy of at most the first 255 characters and return a new
 * string, a position or a character, leaving the caller's text alone. Positions count from 1, with
 * 0 for not found.
 */
#include "screen/string_utils.h"

namespace screen {

namespace {

constexpr std::size_t Max_Length = 255;

std::string Bounded(std::string_view s) {
    return std::string(s.substr(0, Max_Length));
}

}  // namespace

std::string First_Chars(uint8_t n, std::string_view s) {
    std::string text = Bounded(s);
    // Resizing only when shorter matters, as a larger n would pad the text with zero characters.
    if (n < text.size()) text.resize(n);
    return text;
}

std::string Strip_Char(char mode, uint8_t ch, std::string_view s) {
    std::string text = Bounded(s);
    const char c = static_cast<char>(ch);
    const auto strip_left = [&] {
        while (!text.empty() && text.front() == c)
            text.erase(0, 1);
    };
    const auto strip_right = [&] {
        while (!text.empty() && text.back() == c)
            text.pop_back();
    };
    switch (mode) {
        case 'L':
        case 'l':
            strip_left();
            break;
        case 'R':
        case 'r':
            strip_right();
            break;
        case 'B':
        case 'b':
            strip_left();
            strip_right();
            break;
        case 'A':
        case 'a':
            std::erase(text, c);
            break;
        // An unknown mode strips nothing, but the result is still cut to 255 characters.
        default:
            break;
    }
    return text;
}

uint8_t First_Upper_Pos(std::string_view s) {
    const std::string text = Bounded(s);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The 255-character limit lets i + 1 fit in a byte.
        if (text[i] >= 'A' && text[i] <= 'Z') return static_cast<uint8_t>(i + 1);
    }
    return 0;
}

uint8_t First_Upper_Char(std::string_view s) {
    const uint8_t position = First_Upper_Pos(s);
    // The position can index s itself because the bounded copy is a prefix of it.
    return position > 0 ? static_cast<uint8_t>(s[position - 1]) : uint8_t{0};
}

std::string Centre_Align(std::string_view s, uint8_t w, uint8_t fill) {
    const std::string text = Bounded(s);
    const std::size_t width = w;
    // Text that is too long loses characters at both ends: 10 characters in width 4 drop the first
    // 3 and the last 3.
    if (text.size() > width) return text.substr((text.size() - width) / 2, width);
    std::string result(width, static_cast<char>(fill));
    // An odd fill character goes on the right: 4 characters in width 7 get one before and two
    // after.
    result.replace((width - text.size()) / 2, text.size(), text);
    return result;
}

}  // namespace screen
