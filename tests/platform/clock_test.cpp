/*
 * Checks how the machine's clock, its waiting calls and its end work together with the attached
 * Host. The machine does not sleep or wait by itself: it asks the host, and Recording_Host notes
 * each request and answers at once, so the tests run without real delays. A stop request is held
 * until the next waiting call, which then halts with the requested code. Run_Program turns a halt
 * into a return value and tells the host to shut down.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/halt.h"
#include "platform/host.h"
#include "platform/keyboard_buffer.h"
#include "support/test_host.h"
#include "trace_capture.h"

namespace {

using namespace platform;
using test_support::Run_Until_Halt;

// A host that records what the machine asks of it.
struct Recording_Host final : Host {
    std::vector<std::pair<uint64_t, bool>> passes;
    int waits = 0;
    int polls = 0;
    int shutdown_code = -1;
    void Wait_For_Input() override {
        ++waits;
        // The pushed key is the input the machine asked for; a wait that brought none would leave
        // the buffer empty.
        Keyboard_Push('w', 0);
    }
    void Pass_Time(uint64_t until_us, bool is_delay) override {
        passes.emplace_back(until_us, is_delay);
        // Passing time is the host's job, so the clock is moved here. Without this, the second
        // delay would start from 0 again.
        Set_Now_Us(until_us);
    }
    void Poll() override { ++polls; }
    void Shutdown(int code) override { shutdown_code = code; }
};

class Clock : public ::testing::Test {
protected:
    void SetUp() override {
        Power_On({});
        // The machine gets a pointer to a member of the fixture, so it must not use this host once
        // the test is over.
        Attach_Host(&host);
    }
    void TearDown() override { test_support::Boot(); }
    Recording_Host host;
};

TEST_F(Clock, Delay_Asks_The_Host_To_Pass_The_Time_And_Traces) {
    platform_test::Trace_Capture trace;
    Delay(750);
    Delay(5);
    ASSERT_EQ(host.passes.size(), 2u);
    EXPECT_EQ(host.passes[0], std::make_pair(uint64_t{750000}, true));
    // The host gets the moment to wait for, not a length: 5 ms after 750 ms is 755000 us.
    EXPECT_EQ(host.passes[1], std::make_pair(uint64_t{755000}, true));
    EXPECT_EQ(Now_Us(), 755000u);
    const auto delays = trace.Of("delay");
    ASSERT_EQ(delays.size(), 2u);
    EXPECT_EQ(trace.Value(delays[0], "ms"), 750);
    EXPECT_EQ(delays[0].t_us, 0u) << "stamped when the delay starts";
    EXPECT_EQ(delays[1].t_us, 750000u);
}

TEST_F(Clock, Pass_Time_Is_Not_A_Delay) {
    Pass_Time_Us(123);
    ASSERT_EQ(host.passes.size(), 1u);
    EXPECT_EQ(host.passes[0], std::make_pair(uint64_t{123}, false));
}

TEST_F(Clock, Time_Never_Runs_Back) {
    Set_Now_Us(1000);
    Set_Now_Us(10);
    EXPECT_EQ(Now_Us(), 1000u);
}

TEST_F(Clock, Wait_For_Input_Returns_At_Once_When_A_Key_Is_Waiting) {
    Keyboard_Push('k', 0);
    Wait_For_Input();
    EXPECT_EQ(host.waits, 0);
    // Taking the key empties the buffer, so the next wait has to go to the host.
    Read_Key();
    Wait_For_Input();
    EXPECT_EQ(host.waits, 1);
}

TEST_F(Clock, Key_Pressed_Polls_The_Host) {
    EXPECT_FALSE(Key_Pressed());
    EXPECT_EQ(host.polls, 1);
    EXPECT_EQ(host.waits, 0);
}

struct Stop_Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*call)();
};

class Stop_Request : public Clock, public ::testing::WithParamInterface<Stop_Case> {};

TEST_P(Stop_Request, Is_Acted_On_At_The_Next_Waiting_Call) {
    Request_Stop(77);
    EXPECT_EQ(Run_Until_Halt(GetParam().call), 77) << GetParam().what;
    // Run_Until_Halt gives -1 when the call returns without a halt, so the first halt must have
    // used up the request.
    EXPECT_EQ(Run_Until_Halt([] { Check_Break(); }), -1) << "the stop is acted on once";
}

INSTANTIATE_TEST_SUITE_P(Calls, Stop_Request,
                         ::testing::Values(Stop_Case{"delay", [] { Delay(1); }},
                                           Stop_Case{"wait", [] { Wait_For_Input(); }},
                                           Stop_Case{"key test", [] { Key_Pressed(); }},
                                           Stop_Case{"key read", [] { Read_Key(); }}));

TEST(Clock_Without_Host, Delays_Pass_At_Once) {
    Power_On({});
    Attach_Host(nullptr);
    Delay(1500);
    EXPECT_EQ(Now_Us(), 1500000u);
    // With no host there is nobody to bring a key, so the wait ends the program with 124 instead
    // of hanging.
    EXPECT_EQ(Run_Until_Halt([] { Wait_For_Input(); }), 124);
    test_support::Boot();
}

TEST_F(Clock, Run_Program_Returns_The_Halt_Code_After_Shutdown) {
    platform_test::Trace_Capture trace;
    // The halt code has to arrive in three places: the return value, the host's Shutdown and the
    // trace.
    EXPECT_EQ(Run_Program([] { Halt(10); }), 10);
    EXPECT_EQ(host.shutdown_code, 10);
    const auto halts = trace.Of("halt");
    ASSERT_EQ(halts.size(), 1u);
    EXPECT_EQ(trace.Value(halts[0], "code"), 10);

    EXPECT_EQ(Run_Program([] {}), 0) << "a program that returns ends with 0";
    EXPECT_EQ(host.shutdown_code, 0);
}

}  // namespace
