/*
 * Checks that what is done to the speaker is recorded with its time in microseconds, both on
 * Speaker_Timeline and in the trace. Sound comes from direct writes to port 61h or from Sound and
 * No_Sound, and the two kinds are recorded apart. Busy_Loop moves the clock on by one microsecond
 * a pass, so expected times follow from the loop counts. A Trace_Capture has to exist before the
 * first action it is to see.
 */
#include "platform/speaker.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/io_ports.h"
#include "support/test_host.h"
#include "trace_capture.h"

namespace {

using namespace platform;
using Kind = Speaker_Event::Kind;

class Speaker : public ::testing::Test {
protected:
    void SetUp() override { test_support::Boot(); }
};

TEST_F(Speaker, Port_61_Reads_30h_At_Power_On) {
    // The two low bits, the timer gate and the speaker data, are both clear, so the speaker starts
    // silent.
    EXPECT_EQ(Port_In(0x61), 0x30);
}

TEST_F(Speaker, Every_Port_Write_Goes_On_The_Timeline_And_The_Trace) {
    platform_test::Trace_Capture trace;
    Port_Out(0x61, 0x32);
    Busy_Loop(400);
    Port_Out(0x61, 0x30);
    EXPECT_EQ(Port_In(0x61), 0x30);

    const auto& timeline = Speaker_Timeline();
    ASSERT_EQ(timeline.size(), 2u);
    EXPECT_EQ(timeline[0].kind, Kind::Port_61);
    EXPECT_EQ(timeline[0].value, 0x32);
    EXPECT_EQ(timeline[0].t_us, 0u);
    EXPECT_EQ(timeline[1].t_us, 400u) << "400 passes of the counting loop are 400 microseconds";

    const auto writes = trace.Of("port61");
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(trace.Value(writes[0], "value"), 0x32);
    EXPECT_EQ(writes[1].t_us, 400u);
}

TEST_F(Speaker, Busy_Loop_Of_No_Passes_Takes_No_Time) {
    // Counts of zero or less must not run at all; one treated as unsigned would push the clock far
    // ahead.
    for (int32_t n : {0, -1, -32768}) {
        Busy_Loop(n);
        EXPECT_EQ(Now_Us(), 0u) << n << " passes";
    }
    Busy_Loop(1);
    EXPECT_EQ(Now_Us(), 1u);
}

TEST_F(Speaker, Sweep_Length_Follows_The_Loop_Counts) {
    // A rising chirp: half-periods 400 down to 101, two periods a step.
    const uint8_t v0 = Port_In(0x61);
    uint8_t v = v0;
    for (int i = 400; i != 100; --i) {
        // Four flips of bit 1 make two periods and bring v back to its starting value, so the port
        // ends as it began.
        for (int n = 0; n < 4; ++n) {
            v ^= 2;
            Port_Out(0x61, v);
            Busy_Loop(i);
        }
    }
    EXPECT_EQ(Port_In(0x61), v0);
    // 300 steps of four writes each.
    EXPECT_EQ(Speaker_Timeline().size(), 1200u);
    // 4 x (101 + ... + 400) microseconds.
    EXPECT_EQ(Now_Us(), 4u * (101 + 400) * 300 / 2);
}

TEST_F(Speaker, Sound_Gates_The_Timer_And_No_Sound_Takes_It_Off) {
    platform_test::Trace_Capture trace;
    Sound(880);
    // A tone needs both low bits set: one gates the timer and the other lets its output through to
    // the speaker.
    EXPECT_EQ(Port_In(0x61) & 0x03, 0x03);
    No_Sound();
    EXPECT_EQ(Port_In(0x61), 0x30);

    const auto& timeline = Speaker_Timeline();
    ASSERT_EQ(timeline.size(), 2u);
    EXPECT_EQ(timeline[0].kind, Kind::Sound);
    EXPECT_EQ(timeline[0].value, 880);
    EXPECT_EQ(timeline[1].kind, Kind::No_Sound);
    ASSERT_EQ(trace.Of("sound").size(), 1u);
    EXPECT_EQ(trace.Value(trace.Of("sound")[0], "hz"), 880);
    EXPECT_EQ(trace.Of("nosound").size(), 1u);
    EXPECT_TRUE(trace.Of("port61").empty()) << "a tone is not a port write of the program";
}

}  // namespace
