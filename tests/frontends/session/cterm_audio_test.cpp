// The speaker as SyncTERM's audio APCs: the tones read from the speaker's
// timeline keep its frequencies and lengths, the chirps in a bounded number
// of tones, and each tone goes as one Synth and one Queue.
#include "frontends/session/cterm_audio.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/clock.h"
#include "platform/speaker.h"
#include "shell/effects.h"
#include "support/case_names.h"
#include "support/test_host.h"

namespace frontends {
namespace {

using test_support::Case_Name;
using test_support::PrintTo;

// A fresh reader takes the timeline from its start. The read is made settle_us past the present
// because hand toggles leave no closing event: only the time gone by after the last one can show
// that the tone is over.
std::vector<Speaker_Tone> Tones_After(uint64_t settle_us = 1'000'000) {
    Tone_Reader reader;
    std::vector<Speaker_Tone> tones;
    Read_Tones(reader, platform::Speaker_Timeline(), platform::Now_Us() + settle_us, tones);
    return tones;
}

// Half-periods the timeline's hand toggles make between two moments.
uint64_t Halves_Between(uint64_t from_us, uint64_t to_us) {
    // Counts whole half-periods by the edges that end them. With toggles at 0, 500 and 1000, the
    // range 0 to 1000 gives 2: the edge at 0 only opens the first half.
    uint64_t halves = 0;
    bool data = false, first = true;
    uint64_t last = 0;
    for (const platform::Speaker_Event& event : platform::Speaker_Timeline()) {
        if (event.kind != platform::Speaker_Event::Kind::Port_61) continue;
        // Bit 1 of port 61h drives the speaker directly. A write that leaves it as it was makes no
        // edge, whatever the other bits do.
        const bool now = (event.value & 2) != 0;
        if (now == data) continue;
        data = now;
        // A half counts only if both its edges lie in the range. One that straddles the boundary
        // between two tones would count in neither, which the pitch check of the chirps would
        // notice.
        if (!first && event.t_us > from_us && event.t_us <= to_us && last >= from_us) ++halves;
        first = false;
        last = event.t_us;
    }
    return halves;
}

// Each expected tone is start, length and pitch, in microseconds and hertz. Starts are on the
// timeline's own clock, so the zeros hold only because SetUp boots the machine before play runs.
struct Tone_Case {
    const char* name;
    std::function<void()> play;
    std::vector<Speaker_Tone> tones;
};

class Speaker_Tones : public ::testing::TestWithParam<Tone_Case> {
protected:
    void SetUp() override { test_support::Boot(); }
};

// Makes one edge per pass, the first one raising the bit because 0x30 has it clear. N edges bound
// N - 1 half-periods, so 3001 edges at 500 us make 3000 halves, or 1.5 s, and a single edge makes
// none.
void Toggle_For(int half_us, int halves) {
    uint8_t value = 0x30;
    for (int i = 0; i < halves; ++i) {
        value ^= 2;
        platform::Port_61_Write(value);
        platform::Busy_Loop(half_us);
    }
}

TEST_P(Speaker_Tones, Tones_Hold_To_The_Timeline) {
    GetParam().play();
    EXPECT_EQ(Tones_After(), GetParam().tones);
}

INSTANTIATE_TEST_SUITE_P(Table, Speaker_Tones,
                         ::testing::Values(
                             // Field_Beep: Sound(750), 150 ms, NoSound.
                             Tone_Case{"Warning_Tone",
                                       [] {
                                           platform::Sound(750);
                                           platform::Pass_Time_Us(150'000);
                                           platform::No_Sound();
                                       },
                                       {{0, 150'000, 750}}},
                             Tone_Case{"Two_Tones_In_A_Row",
                                       [] {
                                           platform::Sound(440);
                                           platform::Pass_Time_Us(20'000);
                                           // No silence comes between the two: the new pitch
                                           // itself must end the first tone, at 20'000, where the
                                           // second starts.
                                           platform::Sound(880);
                                           platform::Pass_Time_Us(30'000);
                                           platform::No_Sound();
                                       },
                                       {{0, 20'000, 440}, {20'000, 30'000, 880}}},
                             // A steady hand-toggled tone stays one tone up to the longest
                             // piece: 1 kHz for 1.5 s.
                             Tone_Case{"Steady_Toggles_In_Pieces",
                                       [] { Toggle_For(500, 3001); },
                                       {{0, 1'000'000, 1000}, {1'000'000, 500'000, 1000}}},
                             Tone_Case{"A_Lone_Click_Is_No_Tone", [] { Toggle_For(500, 1); }, {}},
                             Tone_Case{"Port_Writes_Without_A_Toggle_Are_Silent",
                                       [] {
                                           // Bit 1 is clear in both writes, so the timeline has
                                           // events but no edge to build a tone from.
                                           platform::Port_61_Write(0x30);
                                           platform::Pass_Time_Us(10'000);
                                           platform::Port_61_Write(0x30);
                                       },
                                       {}}),
                         Case_Name{});

class Chirp_Tones : public ::testing::TestWithParam<std::array<int16_t, 2>> {
protected:
    void SetUp() override { test_support::Boot(); }
};

// The start-up's two chirps: every step is in one tone, each tone's pitch
// is its steps' half-periods over its length, and there are few of them.
TEST_P(Chirp_Tones, Chirp_Is_Few_Tones_Of_Its_Steps) {
    // The two values act as periods, not pitches: a sweep from 400 down to 100 rises, and one from
    // 100 up to 400 falls.
    const auto [from, to] = GetParam();
    shell::Speaker_Sweep(from, to, 2);
    const auto& timeline = platform::Speaker_Timeline();
    ASSERT_FALSE(timeline.empty());
    const uint64_t first = timeline.front().t_us, last = timeline.back().t_us;
    const std::vector<Speaker_Tone> tones = Tones_After();
    ASSERT_FALSE(tones.empty());
    // Only the last tone may be shorter than the shortest length. A chirp of 3.5 such lengths may
    // thus have 3 full tones and a rest, 4 in all.
    EXPECT_LE(tones.size(), (last - first) / Shortest_Tone_Us + 1);
    uint64_t at = first;
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const Speaker_Tone& tone = tones[i];
        EXPECT_EQ(tone.start_us, at) << "tone " << i << " starts where the one before ended";
        if (i + 1 < tones.size()) {
            EXPECT_GE(tone.length_us, Shortest_Tone_Us) << "tone " << i;
        }
        const uint64_t halves = Halves_Between(tone.start_us, tone.start_us + tone.length_us);
        // Two halves make one cycle: 60 halves in 30'000 us are 60e6 / 60'000 = 1000 Hz. The
        // tolerance of 1 Hz below leaves room for rounding.
        const double hz = static_cast<double>(halves) * 1e6 / (2.0 * static_cast<double>(tone.length_us));
        EXPECT_NEAR(tone.hz, hz, 1.0) << "tone " << i;
        if (i > 0) {
            // In a rising chirp each tone must be strictly higher than the one before; in a
            // falling one an equal pitch would still pass.
            EXPECT_EQ(tone.hz > tones[i - 1].hz, from > to) << "tone " << i << " goes the chirp's way";
        }
        at += tone.length_us;
    }
    // Since every tone began where the one before ended, reaching the last event proves that no
    // part of the chirp was dropped or counted twice.
    EXPECT_EQ(at, last) << "the tones last as long as the chirp";
    std::string bytes;
    for (const Speaker_Tone& tone : tones)
        bytes += Tone_Apc(tone);
    // A tone's two APCs take about 70 bytes (69 for 750 Hz and 150 ms), so the limit leaves room
    // for some 14 tones.
    EXPECT_LE(bytes.size(), 1'000u) << "a chirp's bytes";
}

INSTANTIATE_TEST_SUITE_P(Startup, Chirp_Tones,
                         ::testing::Values(std::array<int16_t, 2>{400, 100},
                                           std::array<int16_t, 2>{100, 400}));

TEST(Speaker_Tones_Reading, A_Tone_Under_Way_Waits_For_Its_End) {
    test_support::Boot();
    Tone_Reader reader;
    std::vector<Speaker_Tone> tones;
    platform::Sound(750);
    platform::Pass_Time_Us(100'000);
    // The length is not known until the tone ends, so the reader must hold it back and not report
    // the first 100 ms as a piece.
    Read_Tones(reader, platform::Speaker_Timeline(), platform::Now_Us(), tones);
    EXPECT_TRUE(tones.empty()) << "still sounding";
    platform::Pass_Time_Us(50'000);
    platform::No_Sound();
    // The same reader goes on from its earlier state, and the tone comes out whole, with the 100
    // ms from before the first read in it.
    Read_Tones(reader, platform::Speaker_Timeline(), platform::Now_Us(), tones);
    EXPECT_EQ(tones, (std::vector<Speaker_Tone>{{0, 150'000, 750}}));
    // The vector is not cleared between reads and the whole timeline is handed over again, so a
    // count of 1 shows that the reader remembers what it has already given.
    Read_Tones(reader, platform::Speaker_Timeline(), platform::Now_Us() + 1'000'000, tones);
    EXPECT_EQ(tones.size(), 1u) << "nothing twice";
}

// A length of whole milliseconds goes as such: 150'000 us is T=150. 30'500 us is not whole, so it
// goes in frames, marked f; 1345 fits 44'100 frames a second, as 30'500 * 0.0441 = 1345.05.
TEST(Speaker_Tones_Apc, Synth_Then_Queue_In_Milliseconds_Or_Frames) {
    EXPECT_EQ(Tone_Apc({0, 150'000, 750}),
              "\x1b_SyncTERM:A;Synth;S=0;W=SQ;F=750;T=150\x1b\\\x1b_SyncTERM:A;Queue;C=2;S=0\x1b\\");
    EXPECT_EQ(Tone_Apc({0, 30'500, 1250}),
              "\x1b_SyncTERM:A;Synth;S=0;W=SQ;F=1250;T=1345f\x1b\\\x1b_SyncTERM:A;Queue;C=2;S=0\x1b\\");
}

}  // namespace
}  // namespace frontends
