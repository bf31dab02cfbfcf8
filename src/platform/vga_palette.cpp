/*
 * Turns the sixteen text colours into 8-bit RGB for the configured adapter, from one shared state
 * that holds the palette registers, the DAC table and a write count. Palette_Reset fills that
 * state and has to run before colours are looked up, since the tables start as zeros and would
 * give black on a VGA or EGA. Dac_Write_Block then changes DAC entries in place, and Text_Colour
 * reads the state afresh on each call, so a palette change shows at the next lookup without any
 * cache to refresh.
 */
#include "platform/vga_palette.h"

#include <algorithm>

#include "platform/machine.h"
#include "platform/trace.h"

namespace platform {

namespace {

struct Palette_State {
    std::array<uint8_t, 16> attribute{};
    Dac_Table dac{};
    uint64_t dac_writes = 0;
};

Palette_State Palette;

constexpr std::array<uint8_t, 16> Mode_3_Attribute_Palette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                              0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

constexpr uint32_t Rgb_Hex(uint32_t r, uint32_t g, uint32_t b) {
    return r << 16 | g << 8 | b;
}

constexpr std::array<uint32_t, 16> Cga_Colours = {
    Rgb_Hex(0x00, 0x00, 0x00), Rgb_Hex(0x00, 0x00, 0xAA), Rgb_Hex(0x00, 0xAA, 0x00),
    Rgb_Hex(0x00, 0xAA, 0xAA), Rgb_Hex(0xAA, 0x00, 0x00), Rgb_Hex(0xAA, 0x00, 0xAA),
    Rgb_Hex(0xAA, 0x55, 0x00), Rgb_Hex(0xAA, 0xAA, 0xAA), Rgb_Hex(0x55, 0x55, 0x55),
    Rgb_Hex(0x55, 0x55, 0xFF), Rgb_Hex(0x55, 0xFF, 0x55), Rgb_Hex(0x55, 0xFF, 0xFF),
    Rgb_Hex(0xFF, 0x55, 0x55), Rgb_Hex(0xFF, 0x55, 0xFF), Rgb_Hex(0xFF, 0xFF, 0x55),
    Rgb_Hex(0xFF, 0xFF, 0xFF),
};

// One 6-bit component of an rgbRGB value: the primary bit counts 2/3, the
// secondary bit 1/3.
constexpr uint8_t Ega_Component(uint8_t rgbRGB, int hi_bit, int lo_bit) {
    // The weights 42 and 21 add up to 63, the 6-bit maximum. Register value 14h has bits 4 and 2
    // set, which gives red 42, green 21 and blue 0: the brown of colour 6.
    return static_cast<uint8_t>(42 * ((rgbRGB >> hi_bit) & 1) + 21 * ((rgbRGB >> lo_bit) & 1));
}

// Adding 31, about half the divisor, rounds to the nearest value: 21 gives 85 (55h), 42 gives 170
// (AAh) and 63 gives 255, the same levels that Cga_Colours uses.
constexpr uint8_t To_8_Bit(uint8_t component) {
    return static_cast<uint8_t>((component * 255 + 31) / 63);
}

Rgb From_Hex(uint32_t hex) {
    return {static_cast<uint8_t>(hex >> 16), static_cast<uint8_t>(hex >> 8), static_cast<uint8_t>(hex)};
}

Rgb Ega_Colour(uint8_t rgbRGB) {
    return {To_8_Bit(Ega_Component(rgbRGB, 2, 5)), To_8_Bit(Ega_Component(rgbRGB, 1, 4)),
            To_8_Bit(Ega_Component(rgbRGB, 0, 3))};
}

Rgb Mono_Colour(uint8_t colour) {
    if (colour == 0) return {};
    return colour < 8 ? From_Hex(0xAAAAAA) : From_Hex(0xFFFFFF);
}

}  // namespace

void Palette_Reset() {
    Palette.attribute = Mode_3_Attribute_Palette;
    Palette.dac.fill(0);
    for (uint8_t entry = 0; entry < 64; ++entry) {
        Palette.dac[entry * 3 + 0] = Ega_Component(entry, 2, 5);
        Palette.dac[entry * 3 + 1] = Ega_Component(entry, 1, 4);
        Palette.dac[entry * 3 + 2] = Ega_Component(entry, 0, 3);
    }
    // The table was filled here directly, not through Dac_Write_Block, so the reset has to bump
    // the count itself.
    ++Palette.dac_writes;
}

const std::array<uint8_t, 16>& Attribute_Palette() {
    return Palette.attribute;
}

const Dac_Table& Dac() {
    return Palette.dac;
}

void Dac_Write_Block(uint16_t first, uint16_t count, const uint8_t* rgb) {
    if (first >= 256) return;
    // Clips the block at the end of the table: first 250 with count 10 leaves 6 entries, so 18
    // bytes of rgb are read. The check above keeps 256 - first positive.
    const std::size_t entries = std::min<std::size_t>(count, 256 - first);
    int64_t sum = 0;
    for (std::size_t i = 0; i < entries * 3; ++i) {
        // The DAC keeps 6 bits of each component.
        const uint8_t component = rgb[i] & 0x3F;
        Palette.dac[first * 3 + i] = component;
        sum += component;
    }
    ++Palette.dac_writes;
    Trace_Event("palette_write", {{"sum", sum}});
}

void Dac_Read_Block(uint16_t first, uint16_t count, uint8_t* rgb) {
    if (first >= 256) return;
    const std::size_t entries = std::min<std::size_t>(count, 256 - first);
    // A clipped read leaves the rest of the caller's buffer as it was.
    std::copy_n(Palette.dac.begin() + first * 3, entries * 3, rgb);
}

uint64_t Dac_Write_Count() {
    return Palette.dac_writes;
}

Rgb Text_Colour(uint8_t colour) {
    colour &= 0x0F;
    // The mask keeps entry within 0-63, so the highest DAC byte used below is 63 * 3 + 2 = 191.
    const uint8_t entry = Palette.attribute[colour] & 0x3F;
    switch (Config().adapter) {
        case Adapter::Vga:
            return {To_8_Bit(Palette.dac[entry * 3]), To_8_Bit(Palette.dac[entry * 3 + 1]),
                    To_8_Bit(Palette.dac[entry * 3 + 2])};
        case Adapter::Ega:
            return Ega_Colour(entry);
        // The CGA and MDA cases use the colour number itself, so the palette registers have no
        // effect on them.
        case Adapter::Cga:
            return From_Hex(Cga_Colours[colour]);
        case Adapter::Mda:
            return Mono_Colour(colour);
    }
    return {};
}

bool Blink_Enabled() {
    return true;
}

}  // namespace platform
