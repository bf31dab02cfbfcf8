/*
 * Turns an RGB colour into the number a colour depth sends, and that number into SGR text.
 * Colour_Code finds the number, by a nearest-colour search for the indexed depths;
 * Append_Sgr_Colour must then get the same depth, since the code means nothing without it.
 * Ansi_Index and the two palette helpers serve the other way, where the terminal's own entries
 * take the PC's colours. No state is kept: results are returned or appended to the caller's
 * string.
 */
#include "frontends/ansi/terminal_colours.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

namespace frontends {

namespace {

constexpr std::array<uint8_t, 6> Cube_Level = {0, 95, 135, 175, 215, 255};

// ANSI order, as the VGA draws its 16 text colours.
constexpr std::array<platform::Rgb, 16> Ansi_Colours = {{
    {0x00, 0x00, 0x00},
    {0xAA, 0x00, 0x00},
    {0x00, 0xAA, 0x00},
    {0xAA, 0x55, 0x00},
    {0x00, 0x00, 0xAA},
    {0xAA, 0x00, 0xAA},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0xFF, 0x55, 0x55},
    {0x55, 0xFF, 0x55},
    {0xFF, 0xFF, 0x55},
    {0x55, 0x55, 0xFF},
    {0xFF, 0x55, 0xFF},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF},
}};

// Squared, as only comparisons need it. The bytes widen to int before the subtraction, so negative
// differences survive, and the largest sum, 3 * 255 * 255 = 195075, fits.
int Distance(platform::Rgb a, platform::Rgb b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// The strict comparison leaves a tie with the lower level: 115 is 20 from both 95 and 135 and
// gives index 1.
int Nearest_Level(uint8_t value) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
        if (std::abs(Cube_Level[i] - value) < std::abs(Cube_Level[best] - value)) best = i;
    }
    return best;
}

void Append_Number(std::string& out, unsigned value) {
    out += std::to_string(value);
}

}  // namespace

uint8_t Nearest_256(platform::Rgb colour) {
    const int r = Nearest_Level(colour.r), g = Nearest_Level(colour.g), b = Nearest_Level(colour.b);
    const platform::Rgb cube = {Cube_Level[r], Cube_Level[g], Cube_Level[b]};
    const int average = (colour.r + colour.g + colour.b) / 3;
    // The ramp runs 8, 18, ... 238, and subtracting 3 rounds to the closest step: average 128
    // gives step 12, level 128. White would give 25, so the step is held at 23.
    const int step = average < 8 ? 0 : std::min(23, (average - 3) / 10);
    const uint8_t level = static_cast<uint8_t>(8 + 10 * step);
    const platform::Rgb grey = {level, level, level};
    // Grey must be strictly closer, so a tie keeps the cube. {170, 85, 0} is 125 from cube colour
    // {175, 95, 0} and much further from grey 88, giving 16 + 108 + 6 + 0 = 130.
    if (Distance(colour, grey) < Distance(colour, cube)) return static_cast<uint8_t>(232 + step);
    return static_cast<uint8_t>(16 + 36 * r + 6 * g + b);
}

uint8_t Nearest_16(platform::Rgb colour) {
    uint8_t best = 0;
    for (uint8_t i = 1; i < 16; ++i) {
        if (Distance(colour, Ansi_Colours[i]) < Distance(colour, Ansi_Colours[best])) best = i;
    }
    return best;
}

uint32_t Colour_Code(Colour_Depth depth, platform::Rgb colour) {
    switch (depth) {
        case Colour_Depth::True_Colour:
            return uint32_t{colour.r} << 16 | uint32_t{colour.g} << 8 | colour.b;
        case Colour_Depth::Colour_256:
            return Nearest_256(colour);
        case Colour_Depth::Colour_16:
        case Colour_Depth::Colour_8:
            return Nearest_16(colour);
        case Colour_Depth::Mono:
            // Black, a dim colour, a bright one: reverse video and bold.
            return Nearest_16(colour) == 0 ? 0 : Nearest_16(colour) < 8 ? 1 : 2;
    }
    return 0;
}

void Append_Sgr_Colour(std::string& out, Colour_Depth depth, uint32_t code, bool background) {
    switch (depth) {
        case Colour_Depth::True_Colour:
            out += background ? "48;2;" : "38;2;";
            Append_Number(out, code >> 16 & 0xFF);
            out += ';';
            Append_Number(out, code >> 8 & 0xFF);
            out += ';';
            Append_Number(out, code & 0xFF);
            return;
        case Colour_Depth::Colour_256:
            out += background ? "48;5;" : "38;5;";
            Append_Number(out, code);
            return;
        case Colour_Depth::Colour_8:
            // The mask drops the bright bit that Colour_Code leaves in: foreground 12 gives 34,
            // the same as 4.
            Append_Number(out, (background ? 40 : 30) + (code & 7));
            return;
        case Colour_Depth::Mono:
            return;
        case Colour_Depth::Colour_16:
            if (code < 8)
                Append_Number(out, (background ? 40 : 30) + code);
            else
                Append_Number(out, (background ? 100 : 90) + code - 8);
            return;
    }
}

// Swaps bits 0 and 2, blue and red, and keeps green and intensity: brown, 6, becomes 3. Higher
// bits are dropped, and a second call undoes the first.
uint8_t Ansi_Index(uint8_t pc_colour) {
    return static_cast<uint8_t>((pc_colour & 0x0A) | (pc_colour & 1) << 2 | (pc_colour & 4) >> 2);
}

void Append_Palette_Entry(std::string& out, uint8_t ansi_index, platform::Rgb colour) {
    out += ';';
    Append_Number(out, ansi_index);
    out += ';';
    Append_Rgb_Name(out, colour);
}

void Append_Rgb_Name(std::string& out, platform::Rgb colour) {
    constexpr std::string_view hex = "0123456789abcdef";
    out += "rgb:";
    const std::array<uint8_t, 3> components = {colour.r, colour.g, colour.b};
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0) out += '/';
        out += hex[components[i] >> 4];
        out += hex[components[i] & 0x0F];
    }
}

}  // namespace frontends
