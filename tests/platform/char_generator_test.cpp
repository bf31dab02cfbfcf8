/*
 * Checks when memory at Font_Segment reaches plane 2, where the character generator keeps its
 * glyphs, and what a glyph load does there. Port writes to the sequencer and graphics controller
 * decide whether reads and writes get through, so a load has three steps: open the plane, move the
 * bytes, restore the text-mode values. The tests look at the result from the side through
 * Plane_2() and Glyph_Shown(), which do not depend on the plane being open. The fixture boots
 * before each test, so changed registers and glyphs do not carry over.
 */
#include "platform/char_generator.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "data/glyphs.h"
#include "platform/io_ports.h"
#include "platform/video_memory.h"
#include "support/test_host.h"
#include "trace_capture.h"

namespace {

using namespace platform;

// Both are index ports with the data port one above. A word write sends the low byte to the index
// and the high byte to the data, so 0402h puts 04h in register 2.
constexpr uint16_t Sequencer_Port = 0x3C4;
constexpr uint16_t Graphics_Port = 0x3CE;

// The register writes that open plane 2 for a glyph load, and the text-mode
// values that close it again.
void Open_Plane_2() {
    // The map mask gets bit 2 alone, so that writes go to plane 2 and leave the other planes as
    // they are.
    Port_Out_Word(Sequencer_Port, 0x0402);
    Port_Out_Word(Sequencer_Port, 0x0704);
    // Reads have their own selection, given as a plane number and not as a mask: 2 here, against 4
    // in the map mask.
    Port_Out_Word(Graphics_Port, 0x0204);
    Port_Out_Word(Graphics_Port, 0x0005);
    Port_Out_Word(Graphics_Port, 0x0006);
}

void Restore_Text_Mode() {
    Port_Out_Word(Sequencer_Port, 0x0302);
    Port_Out_Word(Sequencer_Port, 0x0304);
    Port_Out_Word(Graphics_Port, 0x0004);
    Port_Out_Word(Graphics_Port, 0x1005);
    // 0Eh moves the memory window to B800h, which takes A000h off the map for both reads and
    // writes.
    Port_Out_Word(Graphics_Port, 0x0E06);
}

// A slot is 32 bytes, so 'A', which is 65, starts at offset 2080. The result is a copy and keeps
// its bytes when the plane changes later.
std::array<uint8_t, 32> Slot(uint8_t c) {
    std::array<uint8_t, 32> slot{};
    std::copy_n(Plane_2().begin() + c * 32, 32, slot.begin());
    return slot;
}

// Steps of 7 make neighbouring bytes differ, so a glyph that lands shifted by a byte does not
// compare equal. Sums past 255 wrap in the cast.
std::vector<uint8_t> Pattern(std::size_t n, uint8_t seed) {
    std::vector<uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

class Char_Generator : public ::testing::Test {
protected:
    void SetUp() override { test_support::Boot(); }
};

TEST_F(Char_Generator, Power_On_Holds_The_Standard_Font_In_Map_0) {
    for (int c = 0; c < 256; ++c) {
        const auto shown = Glyph_Shown(static_cast<uint8_t>(c));
        ASSERT_TRUE(std::equal(shown.begin(), shown.end(), data::Vga_Font[c].begin())) << "character " << c;
        const auto slot = Slot(static_cast<uint8_t>(c));
        // The font is 16 lines high, so it fills only the first half of each 32-byte slot.
        ASSERT_TRUE(std::all_of(slot.begin() + 16, slot.end(), [](uint8_t b) { return b == 0; }))
            << "unused half of the slot of character " << c;
    }
}

TEST_F(Char_Generator, Text_Mode_Keeps_Plane_2_Closed) {
    EXPECT_FALSE(Plane_2_Write_Open());
    EXPECT_FALSE(Plane_2_Read_Open());
    const auto before = Plane_2();
    Move_To_Memory(Font_Segment, 'A' * 32, Pattern(16, 1));
    Poke(Font_Segment, 0, 0xFF);
    EXPECT_EQ(Plane_2(), before) << "a write reached plane 2 in the text-mode setting";
    EXPECT_EQ(Peek(Font_Segment, 'A' * 32), 0);
}

TEST_F(Char_Generator, Glyph_Copy_Writes_Only_The_First_Half_Of_Its_Slot) {
    // Both slots are saved before the load: the rest of A's own slot shows a copy that is too
    // long, and B's slot shows one that runs on.
    const auto before_a = Slot('A');
    const auto before_b = Slot('B');
    const auto glyph = Pattern(16, 0x40);

    Open_Plane_2();
    EXPECT_TRUE(Plane_2_Write_Open());
    EXPECT_TRUE(Plane_2_Read_Open());
    Move_To_Memory(Font_Segment, 'A' * 32, glyph);
    Restore_Text_Mode();

    const auto after_a = Slot('A');
    EXPECT_TRUE(std::equal(glyph.begin(), glyph.end(), after_a.begin()));
    EXPECT_TRUE(std::equal(after_a.begin() + 16, after_a.end(), before_a.begin() + 16))
        << "the second half of the slot was touched";
    EXPECT_EQ(Slot('B'), before_b) << "the neighbouring slot was touched";
    const auto shown = Glyph_Shown('A');
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), glyph.begin()));
}

TEST_F(Char_Generator, Restoring_Text_Mode_Closes_Plane_2_Again) {
    Open_Plane_2();
    Restore_Text_Mode();
    EXPECT_FALSE(Plane_2_Write_Open());
    EXPECT_FALSE(Plane_2_Read_Open());
    const auto before = Plane_2();
    Move_To_Memory(Font_Segment, 'C' * 32, Pattern(16, 9));
    EXPECT_EQ(Plane_2(), before);
}

struct Register_Case {
    const char* what;
    uint16_t port;
    uint16_t word;  // written after opening plane 2
    bool write_open;
    bool read_open;
};

// Deriving from Char_Generator brings its SetUp along, so each case starts from a booted machine.
class Register_Setting : public Char_Generator, public ::testing::WithParamInterface<Register_Case> {};

TEST_P(Register_Setting, Decides_Whether_A000h_Reaches_Plane_2) {
    const Register_Case c = GetParam();
    Open_Plane_2();
    // Plane 2 is fully open at this point, so the outcome shows the effect of this single
    // register.
    Port_Out_Word(c.port, c.word);
    EXPECT_EQ(Plane_2_Write_Open(), c.write_open) << c.what;
    EXPECT_EQ(Plane_2_Read_Open(), c.read_open) << c.what;

    const auto before = Slot('D');
    Poke(Font_Segment, 'D' * 32 + 3, 0x5A);
    EXPECT_EQ(Slot('D')[3], c.write_open ? 0x5A : before[3]) << c.what;
    // A closed plane reads as 0, whatever the slot holds.
    EXPECT_EQ(Peek(Font_Segment, 'D' * 32 + 3), c.read_open ? Slot('D')[3] : 0) << c.what;
}

// Map mask 0Bh is 1011b and lacks bit 2, while 0Fh has it. In graphics register 6, bits 2 and 3
// choose the window: 04h still covers A000h, 08h and 0Ch do not. The read map affects only reads,
// the map mask only writes.
INSTANTIATE_TEST_SUITE_P(
    Registers, Register_Setting,
    ::testing::Values(Register_Case{"fully open", Sequencer_Port, 0x0704, true, true},
                      Register_Case{"map mask without plane 2", Sequencer_Port, 0x0B02, false, true},
                      Register_Case{"map mask all planes", Sequencer_Port, 0x0F02, true, true},
                      Register_Case{"read map 0", Graphics_Port, 0x0004, true, false},
                      Register_Case{"read map 3", Graphics_Port, 0x0304, true, false},
                      Register_Case{"A000h 64 KB window", Graphics_Port, 0x0406, true, true},
                      Register_Case{"B000h window", Graphics_Port, 0x0806, false, false},
                      Register_Case{"B800h window", Graphics_Port, 0x0C06, false, false}));

TEST_F(Char_Generator, Reads_Come_From_Plane_2_Only_Through_Read_Map_2) {
    Open_Plane_2();
    std::vector<uint8_t> back(16);
    Move_From_Memory(Font_Segment, 'E' * 32, back);
    const auto shown = Glyph_Shown('E');
    EXPECT_TRUE(std::equal(back.begin(), back.end(), shown.begin()));
}

TEST_F(Char_Generator, Each_Glyph_Load_Traces_Once) {
    platform_test::Trace_Capture trace;
    Open_Plane_2();
    // The trace gives the character, which follows from the offset: 6400 / 32 is 200. 255 is the
    // last slot.
    for (int c : {33, 200, 255})
        Move_To_Memory(Font_Segment, static_cast<uint32_t>(c * 32), Pattern(16, static_cast<uint8_t>(c)));
    Restore_Text_Mode();
    const auto loads = trace.Of("glyph_load");
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(trace.Value(loads[0], "char"), 33);
    EXPECT_EQ(trace.Value(loads[1], "char"), 200);
    EXPECT_EQ(trace.Value(loads[2], "char"), 255);
}

TEST_F(Char_Generator, Register_Index_And_Data_Read_Back_Through_The_Ports) {
    Port_Out_Word(Sequencer_Port, 0x0402);
    EXPECT_EQ(Port_In(Sequencer_Port), 0x02);
    EXPECT_EQ(Port_In(Sequencer_Port + 1), 0x04);
    // Only the index is written here, so the data port shows what booting left in register 6, the
    // text-mode value 0Eh.
    Port_Out(Graphics_Port, 0x06);
    EXPECT_EQ(Port_In(Graphics_Port + 1), 0x0E);
}

}  // namespace
