// The program's life on a host: the steps of a front end in their order,
// the sound from the machine as switched on, and the refusals.
#include "frontends/shared/host_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/shared/sound_measure.h"
#include "platform/clock.h"
#include "platform/halt.h"
#include "platform/speaker.h"
#include "support/files.h"

namespace frontends {
namespace {

namespace fs = std::filesystem;

// Filled by the program, the host and the front end's steps alike, so one list shows their order
// across all three. It is global because the program is a plain function with nothing to capture.
std::vector<std::string> Steps;

class Quiet_Host final : public platform::Host {
public:
    // The program below does not wait for input, so a result of 99 would mean that something else
    // did.
    void Wait_For_Input() override { platform::Request_Stop(99); }
    // Emulated time jumps straight to the target, so the runs take no real time for their delays.
    void Pass_Time(uint64_t until_us, bool /*is_delay*/) override { platform::Set_Now_Us(until_us); }
    void Shutdown(int /*code*/) override { Steps.push_back("shutdown"); }
};

// A tone of 750 Hz for 100 ms, then the end with code 7.
void Beeping_Program() {
    Steps.push_back("program");
    platform::Sound(750);
    platform::Delay(100);
    platform::No_Sound();
    platform::Delay(50);
    platform::Halt(7);
}

// Removes what an earlier run left behind, so that a later check for the file tells about this run
// alone.
fs::path Fresh_Path(const std::string& name) {
    const fs::path dir = fs::path(testing::TempDir()) / "host_run_test";
    fs::create_directories(dir);
    fs::remove(dir / name);
    return dir / name;
}

class Host_Run : public ::testing::Test {
protected:
    void SetUp() override { Steps.clear(); }
    Quiet_Host host;
    Options options;

    // The steps capture the fixture, so they must not be used after it. The host they return is
    // the fixture's own member, and the runner does not own it.
    Host_Steps Recording_Steps() {
        return {.make = [this]() -> platform::Host* {
                    // The machine is on afresh: its clock at 0, its speaker silent.
                    EXPECT_EQ(platform::Now_Us(), 0u);
                    EXPECT_TRUE(platform::Speaker_Timeline().size() <= 1);
                    Steps.push_back("make");
                    return &host;
                },
                .enter =
                    [this] {
                        // Checked inside the step because the order matters: the sound file is
                        // opened after `make` has succeeded and before the front end is entered.
                        if (options.audio_out) {
                            EXPECT_TRUE(fs::exists(*options.audio_out)) << "the sound has started";
                        }
                        Steps.push_back("enter");
                    },
                .leave = [] { Steps.push_back("leave"); }};
    }
};

TEST_F(Host_Run, Runs_The_Steps_In_Order_And_Records_The_Speaker_From_Power_On) {
    options.audio_out = Fresh_Path("beep.wav").string();
    // A machine left running by an earlier program must not leak into this one.
    platform::Set_Now_Us(5'000'000);
    const int code = Run_On_Host(options, Beeping_Program, Host_Sound(), Recording_Steps());
    EXPECT_EQ(code, 7);
    EXPECT_EQ(Steps, (std::vector<std::string>{"make", "enter", "program", "shutdown", "leave"}));
    std::string error;
    const std::vector<int16_t> samples =
        sound_measure::Wav_Samples(test_support::Read_File(*options.audio_out), error);
    ASSERT_EQ(error, "");
    const auto bursts = sound_measure::Bursts(samples);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_NEAR(bursts[0].Ms(), 100.0, 3.0);
    EXPECT_LT(bursts[0].first, 441u) << "the tone starts at the program's start, emulated time 0";
    // Measured from a little inside the burst, so that its edge does not disturb the count; the
    // tolerance is 1% of 750.
    EXPECT_NEAR(sound_measure::Pitch_Hz(samples, bursts[0].first + 441, 2205), 750.0, 7.5);
}

TEST_F(Host_Run, A_Front_End_That_Refuses_Runs_Nothing_And_Writes_No_Sound) {
    options.audio_out = Fresh_Path("refused.wav").string();
    Host_Steps steps = Recording_Steps();
    // A null host is the refusal. `leave` is still called, so it must cope with a front end that
    // was not entered, and the sound is not started, so no file appears.
    steps.make = [] {
        Steps.push_back("make");
        return static_cast<platform::Host*>(nullptr);
    };
    EXPECT_EQ(Run_On_Host(options, Beeping_Program, Host_Sound(), steps), Exit_Refused);
    EXPECT_EQ(Steps, (std::vector<std::string>{"make", "leave"}));
    EXPECT_FALSE(fs::exists(*options.audio_out));
}

TEST_F(Host_Run, A_Sound_File_That_Cannot_Be_Written_Refuses_The_Run_After_The_Front_End_Gave_Back) {
    options.audio_out = (fs::path(testing::TempDir()) / "no-such-dir" / "out.wav").string();
    // Holds back the error output from here until it is fetched below, so the run must lie between
    // the two calls.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run_On_Host(options, Beeping_Program, Host_Sound(), Recording_Steps()), Exit_Refused);
    const std::string said = testing::internal::GetCapturedStderr();
    // Here `make` did give a host, but the sound failed before `enter`; the front end is still
    // told to leave.
    EXPECT_EQ(Steps, (std::vector<std::string>{"make", "leave"}));
    EXPECT_TRUE(said.starts_with("appgen: ")) << said;
    EXPECT_NE(said.find("no-such-dir"), std::string::npos) << said;
}

}  // namespace
}  // namespace frontends
