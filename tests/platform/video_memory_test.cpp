/*
 * Checks reads and writes of the two text pages, colour at B800h and monochrome at B000h, by
 * segment and offset. Single bytes go through Poke and Peek and blocks through Move_To_Memory and
 * Move_From_Memory; the tests compare the result with the pages themselves. Addresses outside the
 * pages must lose their writes and read as 0, also when a block is only partly outside.
 * Page_Write_Count tells whether a write reached a page.
 */
#include "platform/video_memory.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/io_ports.h"
#include "support/test_host.h"

namespace {

using namespace platform;

class Video_Memory : public ::testing::Test {
protected:
    void SetUp() override { test_support::Boot(); }
};

TEST_F(Video_Memory, Power_On_Pages_Are_Blank_On_Light_Grey) {
    for (uint16_t segment : {Colour_Segment, Mono_Segment}) {
        const Text_Page& page = Page(segment);
        // A cell is two bytes, the character and then its attribute.
        for (std::size_t i = 0; i < Page_Bytes; i += 2) {
            ASSERT_EQ(page[i], 0x20) << "segment " << std::hex << segment << " byte " << std::dec << i;
            ASSERT_EQ(page[i + 1], 0x07)
                << "segment " << std::hex << segment << " byte " << std::dec << i + 1;
        }
    }
}

TEST_F(Video_Memory, Poke_And_Peek_Reach_The_Cell_Of_The_Offset_Rule) {
    // Cell (5, 3): (3 - 1) * 160 + (5 - 1) * 2.
    Poke(Colour_Segment, 328, 'A');
    // The attribute follows its character, at 2 * 160 + 4 * 2 + 1.
    Poke(Colour_Segment, 329, 0x1F);
    EXPECT_EQ(test_support::Cell_Char(5, 3), 'A');
    EXPECT_EQ(test_support::Cell_Attr(5, 3), 0x1F);
    EXPECT_EQ(Peek(Colour_Segment, 328), 'A');
    EXPECT_EQ(Page(Mono_Segment)[328], 0x20) << "the monochrome page must not see colour writes";
}

TEST_F(Video_Memory, Segment_And_Offset_Form_One_Real_Mode_Address) {
    // B000h:8000h is the same byte as B800h:0000h.
    Poke(0xB000, 0x8000, 'Z');
    // B000h * 16 + 8000h is B8000h, the start of the colour page.
    EXPECT_EQ(Page(Colour_Segment)[0], 'Z');
    EXPECT_EQ(Peek(Colour_Segment, 0), 'Z');
}

struct Outside_Case {
    const char* what;
    uint16_t segment;
    uint32_t offset;
};

// Deriving from the fixture brings its SetUp along, so every address starts from a freshly booted
// machine.
class Outside_The_Pages : public Video_Memory, public ::testing::WithParamInterface<Outside_Case> {};

// Whatever the address, nothing outside the two pages is touched and reads give 0.
TEST_P(Outside_The_Pages, Are_Dropped_And_Read_As_Zero) {
    const Outside_Case c = GetParam();
    // Copies, not references: a reference would change along with the page and the comparison
    // would pass whatever happened.
    const Text_Page colour_before = Page(Colour_Segment);
    const Text_Page mono_before = Page(Mono_Segment);
    const uint64_t writes_before = Page_Write_Count();

    Poke(c.segment, c.offset, 0xAB);
    const std::vector<uint8_t> block(300, 0xCD);
    Move_To_Memory(c.segment, c.offset, block);
    // Filled with EEh, so the zeros expected below must have been written by the read and cannot
    // be left over.
    std::vector<uint8_t> back(300, 0xEE);
    Move_From_Memory(c.segment, c.offset, back);

    EXPECT_EQ(Peek(c.segment, c.offset), 0) << c.what;
    EXPECT_EQ(back, std::vector<uint8_t>(300, 0)) << c.what;
    EXPECT_EQ(Page(Colour_Segment), colour_before) << c.what;
    EXPECT_EQ(Page(Mono_Segment), mono_before) << c.what;
    EXPECT_EQ(Page_Write_Count(), writes_before) << c.what;
}

// The two offsets near 2^32 catch sums that wrap: added to B8000h in 32 bits, FFFFFF00h gives
// B7F00h, and a block of 300 bytes from there would run 44 bytes into the colour page. The first
// and third cases start on the first byte after a page of 4000.
INSTANTIATE_TEST_SUITE_P(Addresses, Outside_The_Pages,
                         ::testing::Values(Outside_Case{"colour page end", Colour_Segment, 4000},
                                           Outside_Case{"rest of the colour window", Colour_Segment, 0x7000},
                                           Outside_Case{"monochrome page end", Mono_Segment, 4000},
                                           Outside_Case{"huge offset", Colour_Segment, 0xFFFFFF00u},
                                           Outside_Case{"largest offset", Colour_Segment, 0xFFFFFFFFu},
                                           Outside_Case{"low memory", 0x0000, 0},
                                           Outside_Case{"top of the address space", 0xFFFF, 0xFFF0},
                                           Outside_Case{"closed font window", Font_Segment, 32}));

TEST_F(Video_Memory, Block_Across_The_Page_End_Keeps_Only_The_Part_Inside) {
    const std::vector<uint8_t> block = {1, 2, 3, 4, 5, 6};
    // Only two bytes of the page are left, so 1 and 2 land and the other four are dropped.
    Move_To_Memory(Colour_Segment, Page_Bytes - 2, block);
    EXPECT_EQ(Page(Colour_Segment)[Page_Bytes - 2], 1);
    EXPECT_EQ(Page(Colour_Segment)[Page_Bytes - 1], 2);
    EXPECT_EQ(Page(Mono_Segment)[0], 0x20);

    std::vector<uint8_t> back(6, 0xEE);
    Move_From_Memory(Colour_Segment, Page_Bytes - 2, back);
    // The bytes past the end are set to 0 and do not keep their EEh.
    EXPECT_EQ(back, (std::vector<uint8_t>{1, 2, 0, 0, 0, 0}));
}

TEST_F(Video_Memory, Page_Write_Count_Moves_Only_When_A_Page_Changes_Hands) {
    const uint64_t before = Page_Write_Count();
    Poke(Colour_Segment, 0, 'x');
    EXPECT_GT(Page_Write_Count(), before);
}

TEST(Video_Memory_Mono, Mode_7_Shows_The_Monochrome_Page) {
    test_support::Boot({.adapter = Adapter::Mda});
    EXPECT_EQ(Visible_Segment(), Mono_Segment);
    Poke(Mono_Segment, 0, 'M');
    // Cell_Char looks at the visible page, so finding the M shows that the monochrome page is the
    // one displayed.
    EXPECT_EQ(test_support::Cell_Char(1, 1), 'M');
    test_support::Boot();
    EXPECT_EQ(Visible_Segment(), Colour_Segment);
}

}  // namespace
