/*
 * Checks how speaker port writes and timer tones become 16-bit samples, and how samples become a
 * WAV file. The sound tests drive the emulated machine through its platform calls, which leave a
 * timeline of speaker changes; Render_Speaker then turns that timeline into samples up to a given
 * time, and Bursts and Pitch_Hz measure them. The machine is shared state, so the fixtures boot it
 * before each test. The WAV tests need no machine: they write into a directory of their own and
 * read the file back with the independent reader Wav_Samples.
 */
#include "frontends/shared/speaker_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "frontends/shared/sound_measure.h"
#include "platform/clock.h"
#include "platform/speaker.h"
#include "support/files.h"
#include "support/test_host.h"

namespace frontends {
namespace {

using sound_measure::Bursts;
using sound_measure::Pitch_Hz;

// Starts from a fresh Speaker_Render, so the samples begin at time 0 and a sample index divided by
// the rate is the machine's time in seconds.
std::vector<int16_t> Render_All(uint64_t until_us) {
    Speaker_Render render;
    std::vector<int16_t> samples;
    Render_Speaker(render, platform::Speaker_Timeline(), until_us, samples);
    return samples;
}

// Toggles the speaker bit `toggles` times, `half_us` apart, as the start-up
// sweep does.
void Toggle(int toggles, int32_t half_us) {
    // Starting from the port's present value keeps its other bits as they are; only bit 1 flips.
    // An odd number of toggles leaves that bit the other way round.
    uint8_t v = platform::Port_61_Read();
    for (int i = 0; i < toggles; ++i) {
        v ^= 2;
        platform::Port_61_Write(v);
        platform::Busy_Loop(half_us);
    }
}

class Speaker_Sound : public testing::Test {
protected:
    void SetUp() override { test_support::Boot(); }
};

// A tone's pitch is the timer's: its clock over a whole-number divisor.
struct Tone_Case {
    // The divisor is cut to a whole number, so the tone is a little sharp: 1193182 / 440 = 2711.8
    // becomes 2711, which sounds at 440.13 Hz, and 3000 Hz becomes 3005.5.
    uint16_t hz;
    double expected_hz;
};

class Tone_Pitch : public testing::TestWithParam<Tone_Case> {
protected:
    void SetUp() override { test_support::Boot(); }
};

TEST_P(Tone_Pitch, Sounds_At_The_Timer_Frequency_For_Its_Length) {
    const Tone_Case c = GetParam();
    ASSERT_EQ(test_support::Run_Until_Halt([&] {
                  platform::Delay(10);
                  platform::Sound(c.hz);
                  platform::Delay(150);
                  platform::No_Sound();
                  // The quiet stretch after the tone gives the filter time to decay, so that the
                  // last sample can be exactly 0.
                  platform::Delay(100);
              }),
              -1);
    const std::vector<int16_t> samples = Render_All(platform::Now_Us());
    const auto bursts = Bursts(samples);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_NEAR(static_cast<double>(bursts[0].first) / sound_measure::Rate, 0.010, 0.001);
    // A burst ends at its last edge, which can come before No_Sound by part of a period, so the
    // tolerance is one whole period: 1.33 ms at 750 Hz.
    EXPECT_NEAR(bursts[0].Ms(), 150.0, 1000.0 / c.hz + 0.1);
    EXPECT_NEAR(Pitch_Hz(samples, bursts[0].first + 441, 4410), c.expected_hz, c.expected_hz * 0.01);
    EXPECT_EQ(samples.back(), 0) << "the speaker is silent again";
}

INSTANTIATE_TEST_SUITE_P(Tones, Tone_Pitch,
                         testing::Values(Tone_Case{750, 1193182.0 / 1590}, Tone_Case{440, 1193182.0 / 2711},
                                         Tone_Case{3000, 1193182.0 / 397}),
                         [](const testing::TestParamInfo<Tone_Case>& param) {
                             // Test names may hold only letters, digits and underscores, and must
                             // differ within the suite.
                             return "Hz_" + std::to_string(param.param.hz);
                         });

TEST_F(Speaker_Sound, Toggled_Bit_Gives_A_Square_Wave_Of_Twice_The_Pause) {
    ASSERT_EQ(test_support::Run_Until_Halt([] { Toggle(2000, 250); }), -1);
    const std::vector<int16_t> samples = Render_All(platform::Now_Us());
    const auto bursts = Bursts(samples);
    ASSERT_EQ(bursts.size(), 1u);
    // The last edge comes 1999 pauses after the first, at 499.75 ms; the pause after the last
    // toggle adds no edge.
    EXPECT_NEAR(bursts[0].Ms(), 2000 * 0.25, 1.0);
    EXPECT_NEAR(Pitch_Hz(samples, 2205, 8820), 2000.0, 20.0);
}

// Bit 1 alone holds the cone out, which is heard only as a click; with the
// gate (bit 0) the timer chops it into a tone.
struct Gate_Case {
    const char* name;
    uint8_t port;
    bool tone;
};

class Gate : public testing::TestWithParam<Gate_Case> {
protected:
    void SetUp() override { test_support::Boot(); }
};

TEST_P(Gate, Only_Bit_0_With_Bit_1_Lets_The_Timer_Through) {
    const Gate_Case c = GetParam();
    ASSERT_EQ(test_support::Run_Until_Halt([&] {
                  // Sound sets the timer going first, so the port value written next decides alone
                  // whether the tone is heard.
                  platform::Sound(1000);
                  platform::Port_61_Write(c.port);
                  platform::Delay(200);
                  platform::No_Sound();
                  platform::Delay(100);
              }),
              -1);
    const std::vector<int16_t> samples = Render_All(platform::Now_Us());
    // Looks at 100 to 200 ms, while the port value still holds and the click of the write has had
    // time to fade.
    const double pitch = Pitch_Hz(samples, 4410, 4410);
    if (c.tone) {
        EXPECT_NEAR(pitch, 1000.0, 10.0);
    } else {
        // Below 30 Hz means at most 5 sign changes in the 100 ms, where the 1000 Hz tone has about
        // 200.
        EXPECT_LT(pitch, 30.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Port_Values, Gate,
    testing::Values(Gate_Case{"Gate_And_Data", 0x33, true}, Gate_Case{"Data_Only", 0x32, false},
                    Gate_Case{"Gate_Only", 0x31, false}, Gate_Case{"Neither", 0x30, false}),
    [](const testing::TestParamInfo<Gate_Case>& param) { return std::string(param.param.name); });

TEST_F(Speaker_Sound, Rendering_In_Pieces_Gives_The_Same_Samples) {
    ASSERT_EQ(test_support::Run_Until_Halt([] {
                  Toggle(300, 137);
                  platform::Sound(750);
                  platform::Delay(40);
                  platform::No_Sound();
                  Toggle(51, 401);
                  platform::Delay(60);
              }),
              -1);
    const uint64_t end = platform::Now_Us();
    const std::vector<int16_t> whole = Render_All(end);

    Speaker_Render render;
    std::vector<int16_t> pieces;
    // 997 us is about 43.97 samples, so the pieces end between samples and between toggles. The
    // state in `render` has to carry the remainder and the filter over from call to call for the
    // result to match.
    for (uint64_t t = 0; t < end; t += 997)
        Render_Speaker(render, platform::Speaker_Timeline(), t, pieces);
    Render_Speaker(render, platform::Speaker_Timeline(), end, pieces);
    Render_Speaker(render, platform::Speaker_Timeline(), end / 2, pieces);  // the past is not made again
    EXPECT_EQ(pieces, whole);
}

TEST_F(Speaker_Sound, Quiet_Only_When_Nothing_Sounds_Or_Dies_Away) {
    Speaker_Render render;
    std::vector<int16_t> samples;
    EXPECT_TRUE(Speaker_Quiet(render));
    platform::Sound(750);
    Render_Speaker(render, platform::Speaker_Timeline(), 50'000, samples);
    EXPECT_FALSE(Speaker_Quiet(render)) << "a tone is on";
    // The first 50 ms are already rendered, so the clock is moved there before No_Sound; the
    // change then lies where the next rendering begins, not in the past.
    platform::Set_Now_Us(50'000);
    platform::No_Sound();
    Render_Speaker(render, platform::Speaker_Timeline(), 52'000, samples);
    EXPECT_FALSE(Speaker_Quiet(render)) << "the cone is still settling";
    // 350 ms after the tone ended the decay has reached exact silence, which is what Speaker_Quiet
    // waits for.
    Render_Speaker(render, platform::Speaker_Timeline(), 400'000, samples);
    EXPECT_TRUE(Speaker_Quiet(render));
    EXPECT_EQ(samples.back(), 0);
}

class Wav_Output : public testing::Test {
protected:
    void SetUp() override {
        // The seed and the fixture's address go into the name to tell this directory from those of
        // other tests.
        dir = std::filesystem::temp_directory_path() /
              ("appgen-wav-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(Wav_Output, Header_Tells_The_Samples_Written_In_Pieces) {
    const std::filesystem::path path = dir / "out.wav";
    Wav_File wav;
    std::string error;
    ASSERT_TRUE(Wav_Open(wav, path.string(), error)) << error;
    std::vector<int16_t> written;
    for (int piece = 0; piece < 5; ++piece) {
        std::vector<int16_t> samples(static_cast<std::size_t>(1000 + 777 * piece));
        // The values run up from -16000 in steps of 37 and wrap through the cast, so both signs
        // and both bytes of a sample are exercised. In the second piece, sample 1319 would be
        // 32804 and becomes -32732.
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(i * 37 - 16000 + piece);
        Wav_Append(wav, samples);
        written.insert(written.end(), samples.begin(), samples.end());
    }
    // The file is read only after closing, when the sizes in its header must agree with the 12770
    // samples of the five pieces; Wav_Samples refuses it otherwise.
    ASSERT_TRUE(Wav_Close(wav, error)) << error;
    std::string wav_error;
    EXPECT_EQ(sound_measure::Wav_Samples(test_support::Read_File(path), wav_error), written) << wav_error;
}

TEST_F(Wav_Output, Empty_Recording_Is_A_Valid_File) {
    const std::filesystem::path path = dir / "empty.wav";
    Wav_File wav;
    std::string error;
    ASSERT_TRUE(Wav_Open(wav, path.string(), error)) << error;
    ASSERT_TRUE(Wav_Close(wav, error)) << error;
    const std::string bytes = test_support::Read_File(path);
    EXPECT_EQ(bytes.size(), 44u);
    std::string wav_error;
    // Wav_Samples also returns nothing when it refuses a file, so the empty error below is what
    // shows that the header was accepted.
    EXPECT_TRUE(sound_measure::Wav_Samples(bytes, wav_error).empty());
    EXPECT_EQ(wav_error, "");
}

TEST_F(Wav_Output, Unwritable_Place_Is_Reported) {
    Wav_File wav;
    std::string error;
    // `dir` exists but `missing` does not, and opening must fail instead of creating it.
    EXPECT_FALSE(Wav_Open(wav, (dir / "missing" / "out.wav").string(), error));
    EXPECT_NE(error.find("missing/out.wav"), std::string::npos) << error;
}

}  // namespace
}  // namespace frontends
