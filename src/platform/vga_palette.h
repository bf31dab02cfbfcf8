// Colour: the attribute controller's 16 palette registers and the VGA's
// 256-entry DAC of 6-bit components. A text colour 0-15 picks a palette
// register, whose value picks a DAC entry; the EGA has no DAC and shows the
// palette register's 6-bit rgbRGB value directly; the CGA and MDA show their
// fixed colours.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

using Dac_Table = std::array<uint8_t, 768>;

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;  // 8-bit
    bool operator==(const Rgb&) const = default;
};

// After a mode 3 set: 0-5, 14h, 7, 38h-3Fh; DAC 0-63 the EGA colours, 64-255 black.
void Palette_Reset();

const std::array<uint8_t, 16>& Attribute_Palette();
const Dac_Table& Dac();
void Dac_Write_Block(uint16_t first, uint16_t count, const uint8_t* rgb);
void Dac_Read_Block(uint16_t first, uint16_t count, uint8_t* rgb);
// Bumped on every DAC write, so a front end can tell a fade pass.
uint64_t Dac_Write_Count();

// The 8-bit colour that text colour 0-15 shows now, through the adapter's
// own path (8-bit value = (c x 255 + 31) / 63 for DAC components).
Rgb Text_Colour(uint8_t colour);
// Attribute bit 7 blinks (true after every mode set). Always true, as the
// program never turns blink off; the renderers ask it rather than assume it.
bool Blink_Enabled();

}  // namespace platform
