// The built program's sound (--audio-out), from headless runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/appgen_run.h"
#include "frontends/shared/sound_measure.h"

namespace {

using sound_measure::Bursts;
using sound_measure::Pitch_Hz;

// A file that does not parse is reported here without stopping the test. The samples are then
// empty, Bursts finds nothing in them, and the caller's ASSERT on the burst count ends the test
// before it indexes a burst.
std::vector<int16_t> Recording(const e2e::Run& run, const std::string& name) {
    std::string error;
    const std::vector<int16_t> samples = sound_measure::Wav_Samples(run.File(name), error);
    EXPECT_EQ(error, "") << name;
    return samples;
}

// What the emulated counting loop makes of a sweep: each step of half-period
// i plays 4 toggles of i iterations, 1 us each.
double Sweep_Ms(int from, int to) {
    double us = 0;
    // `from` counts and `to` does not: 400 down to 101 gives 300.6 ms, 100 up to 399 gives 299.4
    // ms.
    for (int i = from; i != to; i += from > to ? -1 : 1)
        us += 4.0 * i;
    return us / 1000.0;
}

// The pitch over the first and the last 15 ms of a burst.
std::pair<double, double> Pitch_At_Ends(const std::vector<int16_t>& samples,
                                        const sound_measure::Burst& burst) {
    // 441 samples are 10 ms, so this is 661 samples, rounded down. The burst must be at least that
    // long, or `burst.last - Part` can wrap below zero.
    constexpr std::size_t Part = 441 * 15 / 10;
    return {Pitch_Hz(samples, burst.first, Part), Pitch_Hz(samples, burst.last - Part, Part)};
}

TEST(Audio_Out, Start_Up_Plays_A_Rising_And_Then_A_Falling_Sweep) {
    const e2e::Run run = e2e::Run_Script("", {"--audio-out", "start.wav"});
    ASSERT_EQ(run.status, 124) << run.err;
    const std::vector<int16_t> samples = Recording(run, "start.wav");
    const auto bursts = Bursts(samples);
    ASSERT_EQ(bursts.size(), 2u) << "two sweeps";

    const auto [rise_start, rise_end] = Pitch_At_Ends(samples, bursts[0]);
    EXPECT_LT(rise_start * 2, rise_end) << "the first sweep rises";
    // The first 15 ms hold about nine steps of four toggles, half-periods 400 down to 391, hence
    // the mean of 395 and 1266 Hz. One crossing more or less moves the result by 33 Hz, which the
    // tolerance of 60 allows for.
    EXPECT_NEAR(rise_start, 1'000'000.0 / (2 * 395), 60.0) << "half-periods near 400 us at first";
    EXPECT_NEAR(bursts[0].Ms(), Sweep_Ms(400, 100), Sweep_Ms(400, 100) * 0.03);

    const auto [fall_start, fall_end] = Pitch_At_Ends(samples, bursts[1]);
    EXPECT_GT(fall_start, fall_end * 2) << "the second sweep falls";
    EXPECT_NEAR(fall_end, 1'000'000.0 / (2 * 395), 60.0) << "half-periods near 400 us at last";
    EXPECT_NEAR(bursts[1].Ms(), Sweep_Ms(100, 400), Sweep_Ms(100, 400) * 0.03);

    EXPECT_GT(bursts[1].first - bursts[0].last, 44100 / 2) << "the sweeps are apart";
}

TEST(Audio_Out, Field_Beep_Is_750_Hz_For_150_Ms) {
    const e2e::Run run = e2e::Run_Script("Enter F2", {"--audio-out", "beep.wav"});
    ASSERT_EQ(run.status, 124) << run.err;
    const std::vector<int16_t> samples = Recording(run, "beep.wav");
    const auto bursts = Bursts(samples);
    ASSERT_EQ(bursts.size(), 3u) << "two sweeps, then the beep";
    const sound_measure::Burst beep = bursts[2];
    EXPECT_NEAR(beep.Ms(), 150.0, 150.0 * 0.03);
    // Leaves out 10 ms at either end. The 130 ms between them hold about 195 crossings, so a
    // miscount by one is 3.8 Hz, inside the 7.5 allowed.
    EXPECT_NEAR(Pitch_Hz(samples, beep.first + 441, beep.last - beep.first - 882), 750.0, 750.0 * 0.01);
}

TEST(Audio_Out, Unwritable_File_Is_Refused_Before_The_Run) {
    const e2e::Run run = e2e::Run_Script("", {"--audio-out", "no-such-dir/out.wav"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("no-such-dir/out.wav"), std::string::npos) << run.err;
    EXPECT_FALSE(run.Has_File("final.json"));
}

}  // namespace
