/*
 * Drives Video_Service the way a program calls the video BIOS: a test fills a Registers value,
 * passes it in, and checks what comes back in it. The machine state is shared by the whole
 * process, so each test boots the machine for the adapter it needs before its first call. Results
 * are checked twice where possible, in the returned registers and through the state readers
 * Cursor(), Dac() and Video_Mode_Number(). The DAC tests also pass a buffer, which stands in for
 * the memory the caller would point at.
 */
#include "platform/bios_video.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>

#include "platform/machine.h"
#include "platform/vga_palette.h"
#include "support/case_names.h"
#include "support/test_host.h"
#include "trace_capture.h"

namespace {

using namespace platform;

// The three probes an EGA/VGA test makes, each as a caller sets it up.
Registers State_Size_Probe() {
    return {.ax = 0x1C00, .bx = 0, .cx = 0x0007, .dx = 0};
}
Registers Addressing_Probe() {
    return {.ax = 0x1200, .bx = 0x0032, .cx = 0, .dx = 0};
}
Registers Ega_Info_Probe() {
    // CX goes in as FFFFh so that an answer can be told from no answer, since a service that does
    // nothing leaves it so.
    return {.ax = 0x1200, .bx = 0x0010, .cx = 0xFFFF, .dx = 0};
}

struct Probe_Case {
    Adapter adapter;
    const char* name;
    bool state_size;  // AL comes back 1Ch
    bool addressing;  // AL comes back 12h
    bool ega_info;    // CX comes back changed
};

// The probe results are held against the flags of one Probe_Case, so a new adapter needs only a
// new row in the suite below.
class Adapter_Probes : public ::testing::TestWithParam<Probe_Case> {};

TEST_P(Adapter_Probes, Answer_As_The_Adapter_Would) {
    const Probe_Case c = GetParam();
    test_support::Boot({.adapter = c.adapter});

    Registers regs = State_Size_Probe();
    Video_Service(regs);
    // AL goes in as 00h, so 1Ch can only have been put there by the service. The comparison gives
    // a bool, which lets the same line check both presence and absence.
    EXPECT_EQ(Low(regs.ax) == 0x1C, c.state_size) << c.name << ": 1Ch/00h";

    regs = Addressing_Probe();
    Video_Service(regs);
    EXPECT_EQ(Low(regs.ax) == 0x12, c.addressing) << c.name << ": 12h/32h";

    regs = Ega_Info_Probe();
    Video_Service(regs);
    EXPECT_EQ(regs.cx != 0xFFFF, c.ega_info) << c.name << ": 12h/10h";
    if (c.ega_info) {
        EXPECT_EQ(High(regs.bx), 0) << c.name << ": colour";
        EXPECT_EQ(Low(regs.bx), 3) << c.name << ": memory";
    } else {
        // An adapter without this call must hand back the registers as they came. CX was already
        // compared with FFFFh above, which leaves AX and BX.
        const Registers untouched = Ega_Info_Probe();
        EXPECT_EQ(regs.ax, untouched.ax) << c.name;
        EXPECT_EQ(regs.bx, untouched.bx) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, Adapter_Probes,
                         ::testing::Values(Probe_Case{Adapter::Vga, "VGA", true, true, true},
                                           Probe_Case{Adapter::Ega, "EGA", false, false, true},
                                           Probe_Case{Adapter::Cga, "CGA", false, false, false},
                                           Probe_Case{Adapter::Mda, "MDA", false, false, false}),
                         test_support::Case_Name());

TEST(Video_Mode_Service, Reports_Mode_Columns_And_Active_Page) {
    struct Mode_Case {
        Adapter adapter;
        uint8_t mode;
    };
    for (const Mode_Case c : {Mode_Case{Adapter::Vga, 3}, Mode_Case{Adapter::Ega, 3},
                              Mode_Case{Adapter::Cga, 3}, Mode_Case{Adapter::Mda, 7}}) {
        test_support::Boot({.adapter = c.adapter});
        // BX starts as FFFFh so that the 0 expected in BH has to be written by the service.
        Registers regs{.ax = 0x0F00, .bx = 0xFFFF};
        Video_Service(regs);
        EXPECT_EQ(Low(regs.ax), c.mode);
        EXPECT_EQ(High(regs.ax), 80);
        EXPECT_EQ(High(regs.bx), 0) << "active page";
        EXPECT_EQ(Video_Mode_Number(), c.mode);
    }
}

// The callers use EEh as a filler because a DAC component has six bits and ends at 63, so a byte
// the read missed stands out.
std::array<uint8_t, 768> Filled(uint8_t value) {
    std::array<uint8_t, 768> buffer;
    buffer.fill(value);
    return buffer;
}

void Read_Dac(std::span<uint8_t> buffer) {
    // BX is the first register and CX the number of registers. 256 registers of red, green and
    // blue fill the 768 bytes exactly.
    Registers regs{.ax = 0x1017, .bx = 0, .cx = 256};
    Video_Service(regs, buffer);
}

void Write_Dac(std::span<uint8_t> buffer) {
    Registers regs{.ax = 0x1012, .bx = 0, .cx = 256};
    Video_Service(regs, buffer);
}

TEST(Dac_Services, Vga_Reads_The_Power_On_Palette) {
    test_support::Boot({.adapter = Adapter::Vga});
    auto buffer = Filled(0xEE);
    Read_Dac(buffer);
    // Entry 14h is brown (2/3 red, 1/3 green), entry 3Fh white, 64 and up black.
    EXPECT_EQ(buffer[0x14 * 3 + 0], 42);
    // Components run from 0 to 63, so 1/3 is 21 and 2/3 is 42. Entry 14h is the 20th, and its red
    // byte is at 20 * 3 = 60.
    EXPECT_EQ(buffer[0x14 * 3 + 1], 21);
    EXPECT_EQ(buffer[0x14 * 3 + 2], 0);
    EXPECT_EQ(buffer[0x3F * 3 + 0], 63);
    EXPECT_EQ(buffer[0x3F * 3 + 2], 63);
    EXPECT_TRUE(std::all_of(buffer.begin() + 64 * 3, buffer.end(), [](uint8_t b) { return b == 0; }));
}

TEST(Dac_Services, Vga_Write_Then_Read_Round_Trips_And_Traces_The_Sum) {
    test_support::Boot({.adapter = Adapter::Vga});
    platform_test::Trace_Capture trace;
    std::array<uint8_t, 768> written;
    // The remainder keeps each byte within the six bits a DAC component holds, so the values can
    // come back unchanged.
    for (std::size_t i = 0; i < written.size(); ++i)
        written[i] = static_cast<uint8_t>(i % 64);
    Write_Dac(written);
    auto back = Filled(0xEE);
    Read_Dac(back);
    EXPECT_EQ(back, written);
    const auto writes = trace.Of("palette_write");
    ASSERT_EQ(writes.size(), 1u);
    // The 768 bytes run through 0 to 63 twelve times, which gives 12 * 2016 = 24192. The int64_t
    // start value sets the type the sum is kept in.
    EXPECT_EQ(trace.Value(writes[0], "sum"), std::accumulate(written.begin(), written.end(), int64_t{0}));
}

TEST(Dac_Services, Adapters_Without_A_Dac_Leave_The_Buffer_And_Palette_Alone) {
    for (Adapter adapter : {Adapter::Ega, Adapter::Cga, Adapter::Mda}) {
        test_support::Boot({.adapter = adapter});
        auto buffer = Filled(0);
        Read_Dac(buffer);
        EXPECT_EQ(buffer, Filled(0)) << "adapter " << static_cast<int>(adapter);

        // A copy of the table is taken before the write, because Dac() shows the current state.
        const Dac_Table before = Dac();
        auto black = Filled(0);
        Write_Dac(black);
        EXPECT_EQ(Dac(), before) << "adapter " << static_cast<int>(adapter);
    }
}

TEST(Dac_Services, A_Short_Buffer_Limits_The_Registers_Touched) {
    test_support::Boot();
    // CX asks for 256 registers, but six bytes hold only two. Byte 5 is the blue of register 1,
    // the last one written, and byte 7 is the green of register 2, which keeps its power-on 42.
    std::array<uint8_t, 6> two{1, 2, 3, 4, 5, 6};
    Registers regs{.ax = 0x1012, .bx = 0, .cx = 256};
    Video_Service(regs, two);
    EXPECT_EQ(Dac()[5], 6);
    EXPECT_EQ(Dac()[7], 42) << "register 2 (green) must keep its value";
}

class Cursor_Services : public ::testing::Test {
protected:
    void SetUp() override { test_support::Boot(); }
};

TEST_F(Cursor_Services, Power_On_Cursor_Is_Home_With_Lines_6_To_7) {
    const Cursor_State cursor = Cursor();
    EXPECT_EQ(cursor.col, 1);
    EXPECT_EQ(cursor.row, 1);
    EXPECT_EQ(cursor.start, 6);
    EXPECT_EQ(cursor.end, 7);
    EXPECT_FALSE(cursor.hidden);
}

TEST_F(Cursor_Services, Position_Set_Reads_Back_With_The_Shape) {
    Registers set{.ax = 0x0200, .bx = 0x0000, .dx = Word(12, 39)};
    Video_Service(set);
    Registers shape{.ax = 0x0100, .cx = 0x2607};
    Video_Service(shape);

    Registers get{.ax = 0x0300, .bx = 0x0000};
    Video_Service(get);
    EXPECT_EQ(High(get.dx), 12);
    EXPECT_EQ(Low(get.dx), 39);
    EXPECT_EQ(get.cx, 0x2607) << "the shape comes back as set, off bit included";
    // The registers count from 0 and Cursor() from 1, so row 12 and column 39 become 13 and 40.
    EXPECT_EQ(Cursor().col, 40);
    EXPECT_EQ(Cursor().row, 13);
}

TEST_F(Cursor_Services, Other_Pages_Keep_Their_Own_Position) {
    // BH holds the page, so 0100h addresses page 1 while page 0 stays on screen.
    Registers set{.ax = 0x0200, .bx = 0x0100, .dx = Word(5, 5)};
    Video_Service(set);
    EXPECT_EQ(Cursor().col, 1) << "page 1 is not the active page";
    Registers get{.ax = 0x0300, .bx = 0x0100};
    Video_Service(get);
    EXPECT_EQ(get.dx, Word(5, 5));
}

struct Shape_Case {
    uint16_t cx;
    bool hidden;
};

// The start line is CH without the off bit, the end line is CL. 0700h hides because 7 is past 0,
// while 0000h shows one line since start and end are equal. 2000h has the same lines as 0000h and
// is hidden by the off bit alone.
TEST_F(Cursor_Services, Shape_Hides_By_The_Off_Bit_Or_A_Start_Past_The_End) {
    for (const Shape_Case c :
         {Shape_Case{0x0607, false}, Shape_Case{0x0506, false}, Shape_Case{0x2607, true},
          Shape_Case{0x2000, true}, Shape_Case{0x0000, false}, Shape_Case{0x0700, true}}) {
        Registers regs{.ax = 0x0100, .cx = c.cx};
        Video_Service(regs);
        EXPECT_EQ(Cursor().hidden, c.hidden) << "CX " << std::hex << c.cx;
    }
}

TEST_F(Cursor_Services, Shape_Changes_Are_Traced) {
    platform_test::Trace_Capture trace;
    Registers regs{.ax = 0x0100, .cx = 0x0506};
    Video_Service(regs);
    const auto shapes = trace.Of("cursor_shape");
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(trace.Value(shapes[0], "start"), 5);
    EXPECT_EQ(trace.Value(shapes[0], "end"), 6);
}

}  // namespace
