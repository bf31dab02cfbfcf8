/*
 * Checks palette fades and speaker sweeps through the trace that the simulated machine records of
 * palette writes, delays and port 61h writes. Palette_Init has to follow each boot, because it
 * copies the colour registers into Saved_Palette, Work_Palette and Saved_Sum. The fades then
 * change Work_Palette and write it out pass by pass. Sums of palette components stand in for
 * brightness.
 */
#include "shell/effects.h"

#include <gtest/gtest.h>

#include <numeric>

#include "platform/keyboard_buffer.h"
#include "platform/machine.h"
#include "platform/speaker.h"
#include "platform/vga_palette.h"
#include "shell_trace.h"
#include "support/test_host.h"

namespace {

using shell_test::Trace_Log;

// Sixteen bits are enough: 768 VGA colour components of at most 63 add up to no more than 48384.
uint16_t Sum(const shell::Palette& palette) {
    return static_cast<uint16_t>(std::accumulate(palette.begin(), palette.end(), 0));
}

uint16_t Dac_Sum() {
    const platform::Dac_Table& dac = platform::Dac();
    return static_cast<uint16_t>(std::accumulate(dac.begin(), dac.end(), 0));
}

void Boot_With(platform::Adapter adapter = platform::Adapter::Vga) {
    platform::Machine_Config config;
    config.adapter = adapter;
    test_support::Boot(config);
    shell::Palette_Init();
}

TEST(Palette_Init, Keeps_The_Palette_In_Force_And_Its_Sum) {
    Boot_With();
    EXPECT_TRUE(
        std::equal(shell::Saved_Palette.begin(), shell::Saved_Palette.end(), platform::Dac().begin()));
    EXPECT_EQ(shell::Work_Palette, shell::Saved_Palette);
    EXPECT_EQ(shell::Saved_Sum, Dac_Sum());
    EXPECT_GT(shell::Saved_Sum, 0);
}

// With no colour registers to read, the saved palette must be cleared rather than left from the
// boot before. Each fade still runs one pass, which gives the two delays.
TEST(Palette_Init, Without_Colour_Registers_The_Saved_Palette_Is_Black) {
    Boot_With();  // a VGA palette first, so a stale one would show
    Boot_With(platform::Adapter::Ega);
    EXPECT_EQ(Sum(shell::Saved_Palette), 0);
    EXPECT_EQ(shell::Saved_Sum, 0);
    Trace_Log log;
    shell::Fade_Out(5);
    shell::Fade_In(5);
    EXPECT_EQ(log.Of("delay").size(), 2u) << "one pass each: " << log.Outline();
}

struct Fade_Out_Case {
    const char* what;
    uint8_t brightest;  // every component set to at most this
    std::size_t passes;
};

TEST(Fade_Out, Steps_Down_One_Unit_A_Pass_Until_Black) {
    const Fade_Out_Case cases[] = {
        {"full intensity", 63, 63},
        {"dim", 10, 10},
        {"already black", 0, 1},
    };
    for (const Fade_Out_Case& c : cases) {
        Boot_With();
        for (std::size_t i = 0; i < shell::Work_Palette.size(); ++i) {
            // For brightest 10 this yields values 0 to 10, so the top components need ten passes
            // to reach 0. A black palette still gets one pass, because the loop does its work
            // before it tests for the end.
            shell::Work_Palette[i] = static_cast<uint8_t>(i % (c.brightest + 1));
        }
        Trace_Log log;
        shell::Fade_Out(5);
        const std::vector<int64_t> sums = log.Values("palette_write", "sum");
        ASSERT_EQ(sums.size(), c.passes) << c.what;
        EXPECT_EQ(sums.back(), 0) << c.what;
        for (std::size_t i = 1; i < sums.size(); ++i)
            EXPECT_LT(sums[i], sums[i - 1]) << c.what << " pass " << i;
        // The parentheses matter: they build one entry of 5 for each pass, where braces would
        // build a list of two numbers.
        EXPECT_EQ(log.Values("delay", "ms"), std::vector<int64_t>(c.passes, 5)) << c.what;
        EXPECT_EQ(Dac_Sum(), 0) << c.what;
    }
}

// Two writes but one delay: the single pass writes its palette and waits, then the saved palette
// is written once more at the end.
TEST(Fade_In, Right_After_Init_Makes_One_Pass_And_Changes_Nothing) {
    Boot_With();
    const platform::Dac_Table before = platform::Dac();
    Trace_Log log;
    shell::Fade_In(5);
    EXPECT_EQ(log.Of("delay").size(), 1u);
    EXPECT_EQ(log.Values("palette_write", "sum"), (std::vector<int64_t>{shell::Saved_Sum, shell::Saved_Sum}));
    EXPECT_EQ(platform::Dac(), before);
}

TEST(Fade_In, Rises_From_Black_Back_To_The_Saved_Palette) {
    Boot_With();
    const platform::Dac_Table before = platform::Dac();
    shell::Fade_Out(5);
    Trace_Log log;
    shell::Fade_In(5);
    const std::vector<int64_t> sums = log.Values("palette_write", "sum");
    ASSERT_EQ(sums.size(), 63u + 1u) << "63 steps, then the saved palette";
    // Index 62 is the 63rd step, which already reaches the full sum; the write after it repeats
    // the same colours.
    EXPECT_EQ(sums[62], shell::Saved_Sum);
    EXPECT_EQ(platform::Dac(), before);
    EXPECT_EQ(shell::Work_Palette, shell::Saved_Palette);
}

TEST(Fade_In, Key_Pressed_Mid_Fade_Ends_It_With_The_Full_Palette_And_The_Key_Waiting) {
    Boot_With();
    const platform::Dac_Table before = platform::Dac();
    shell::Fade_Out(5);
    Trace_Log log;
    // The key arrives during the tenth write, so that pass is the last one and write eleven jumps
    // to the saved palette. The fade notices the key without taking it from the buffer.
    log.on_record = [&](const platform::Trace_Record& record) {
        if (record.ev == "palette_write" && log.Of("palette_write").size() == 10)
            platform::Keyboard_Push('q', 0x10);
    };
    shell::Fade_In(5);
    const std::vector<int64_t> sums = log.Values("palette_write", "sum");
    ASSERT_EQ(sums.size(), 11u) << "the pass with the key, then the saved palette: " << log.Outline();
    EXPECT_LT(sums[9], shell::Saved_Sum);
    EXPECT_EQ(sums[10], shell::Saved_Sum);
    EXPECT_EQ(platform::Dac(), before);
    EXPECT_EQ(platform::Keyboard_Count(), 1) << "the key is left for the next reader";
    EXPECT_NE(shell::Work_Palette, shell::Saved_Palette) << "the work palette keeps the partial values";
}

// The number of writes is steps * count * 2, and the end value itself is not played. From 5 to 1
// with count 1 the half-periods are 5, 4, 3, 2, which makes 4 * 2 = 8 writes. Equal ends, or a
// count of 0 or less, give no writes.
struct Sweep_Case {
    const char* what;
    int16_t from, to, count;
    std::size_t writes;
    int64_t first_half_period, last_half_period;  // microseconds between toggles
};

TEST(Speaker_Sweep, Toggles_The_Speaker_Bit_With_A_Stepping_Half_Period) {
    const Sweep_Case cases[] = {
        {"rising chirp", 400, 100, 2, 300 * 4, 400, 101},
        {"falling chirp", 100, 400, 2, 300 * 4, 100, 399},
        {"from equals to", 100, 100, 2, 0, 0, 0},
        {"count 0", 100, 400, 0, 0, 0, 0},
        {"negative count", 10, 5, -3, 0, 0, 0},
        {"short", 5, 1, 1, 4 * 2, 5, 2},
        {"half-periods below 1 pass no time", -2, 1, 1, 3 * 2, 0, 0},
    };
    for (const Sweep_Case& c : cases) {
        test_support::Boot();
        const uint8_t port_before = platform::Port_61_Read();
        Trace_Log log;
        shell::Speaker_Sweep(c.from, c.to, c.count);
        const std::vector<platform::Trace_Record> writes = log.Of("port61");
        ASSERT_EQ(writes.size(), c.writes) << c.what;
        EXPECT_EQ(platform::Port_61_Read(), port_before) << c.what << ": the port ends as it was";
        for (std::size_t i = 0; i < writes.size(); ++i) {
            // Even writes flip the speaker bit, value 2, and odd ones put it back, so an even
            // number of writes leaves the port unchanged.
            const auto expected = static_cast<int64_t>(port_before ^ (i % 2 == 0 ? 2 : 0));
            ASSERT_EQ(Trace_Log::Value(writes[i], "value"), expected) << c.what << " write " << i;
        }
        // With no writes there is no gap to measure, and the unsigned size() - 2 below would wrap
        // around.
        if (writes.size() < 2) continue;
        const auto gap = [&](std::size_t i) {
            return static_cast<int64_t>(writes[i + 1].t_us - writes[i].t_us);
        };
        EXPECT_EQ(gap(0), c.first_half_period) << c.what;
        EXPECT_EQ(gap(writes.size() - 2), c.last_half_period) << c.what;
    }
}

TEST(Speaker_Sweep, Rising_Chirp_Plays_Each_Step_For_Two_Periods) {
    test_support::Boot();
    Trace_Log log;
    shell::Speaker_Sweep(400, 100, 2);
    const std::vector<platform::Trace_Record> writes = log.Of("port61");
    ASSERT_EQ(writes.size(), 1200u);
    // Four toggles per step, each followed by the step's half-period.
    for (std::size_t step = 0; step < 300; ++step) {
        const auto expected = static_cast<int64_t>(400 - step);
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t i = step * 4 + k;
            // Toggle 1199 has no later write to measure against.
            if (i + 1 >= writes.size()) break;
            ASSERT_EQ(static_cast<int64_t>(writes[i + 1].t_us - writes[i].t_us), expected) << "toggle " << i;
        }
    }
}

}  // namespace
