/*
 * Checks how a text colour becomes the RGB value shown: the colour number picks an entry of the
 * attribute palette, that entry picks a DAC register, and its six-bit parts are widened to eight
 * bits. The tests boot an adapter or write the DAC, then read the result back through Text_Colour
 * or the raw Dac() bytes, three to a register.
 */
#include "platform/vga_palette.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/machine.h"
#include "support/test_host.h"

namespace {

using namespace platform;

struct Colour_Case {
    Adapter adapter;
    uint8_t colour;
    uint32_t rgb;
};

// Packs the parts as RRGGBB, so that expected values read like ordinary hex colours.
uint32_t Hex(Rgb c) {
    return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
}

class Text_Colours : public ::testing::TestWithParam<Colour_Case> {};

TEST_P(Text_Colours, Show_Through_The_Adapter_Path) {
    const Colour_Case c = GetParam();
    test_support::Boot({.adapter = c.adapter});
    EXPECT_EQ(Hex(Text_Colour(c.colour)), c.rgb)
        << "adapter " << static_cast<int>(c.adapter) << " colour " << int{c.colour} << " gave " << std::hex
        << Hex(Text_Colour(c.colour));
}

// Colour 6 is brown, AA5500, on the colour adapters: its green is half of what the pattern of the
// other dark colours would give. The monochrome adapter's cases are black and greys.
INSTANTIATE_TEST_SUITE_P(
    Power_On, Text_Colours,
    ::testing::Values(Colour_Case{Adapter::Vga, 0, 0x000000}, Colour_Case{Adapter::Vga, 1, 0x0000AA},
                      Colour_Case{Adapter::Vga, 6, 0xAA5500}, Colour_Case{Adapter::Vga, 7, 0xAAAAAA},
                      Colour_Case{Adapter::Vga, 8, 0x555555}, Colour_Case{Adapter::Vga, 11, 0x55FFFF},
                      Colour_Case{Adapter::Vga, 15, 0xFFFFFF}, Colour_Case{Adapter::Ega, 6, 0xAA5500},
                      Colour_Case{Adapter::Ega, 12, 0xFF5555}, Colour_Case{Adapter::Cga, 6, 0xAA5500},
                      Colour_Case{Adapter::Cga, 9, 0x5555FF}, Colour_Case{Adapter::Mda, 0, 0x000000},
                      Colour_Case{Adapter::Mda, 7, 0xAAAAAA}, Colour_Case{Adapter::Mda, 15, 0xFFFFFF}));

TEST(Vga_Palette, Text_Colours_Follow_The_Dac) {
    test_support::Boot();
    // Brown is DAC entry 14h, not 6.
    const std::array<uint8_t, 3> blue = {0, 0, 63};
    // Full blue is 63 in six bits and shows as FFh.
    Dac_Write_Block(0x14, 1, blue.data());
    EXPECT_EQ(Hex(Text_Colour(6)), 0x0000FFu);
    // Register 6 is not on the path of colour 6, so the colour stays blue. The temporary array
    // lives until the end of the statement, which covers the call.
    Dac_Write_Block(6, 1, std::array<uint8_t, 3>{63, 0, 0}.data());
    EXPECT_EQ(Hex(Text_Colour(6)), 0x0000FFu);
}

TEST(Vga_Palette, Dac_Keeps_Six_Bits_And_Stops_At_Register_255) {
    test_support::Boot();
    const uint64_t writes = Dac_Write_Count();
    const std::array<uint8_t, 6> rgb = {0xFF, 0x40, 0x3F, 1, 2, 3};
    // Register 255 starts at byte 765. FFh is cut to 3Fh, 40h to 0, and 3Fh fits as it is. The
    // second triple would be register 256; wrapped, it would leave 1 in byte 0.
    Dac_Write_Block(255, 2, rgb.data());
    EXPECT_EQ(Dac()[765], 0x3F);
    EXPECT_EQ(Dac()[766], 0x00);
    EXPECT_EQ(Dac()[767], 0x3F);
    EXPECT_EQ(Dac()[0], 0) << "the second register must not wrap to register 0";
    EXPECT_GT(Dac_Write_Count(), writes);
}

TEST(Vga_Palette, Power_On_Attribute_Palette_Is_The_Mode_3_One) {
    test_support::Boot();
    // Besides entry 6, the bright colours 8 to 15 are also redirected, to registers 38h to 3Fh.
    const std::array<uint8_t, 16> expected = {0,    1,    2,    3,    4,    5,    0x14, 7,
                                              0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    EXPECT_EQ(Attribute_Palette(), expected);
    EXPECT_TRUE(Blink_Enabled());
}

}  // namespace
