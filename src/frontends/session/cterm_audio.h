// The PC speaker for a caller whose terminal plays SyncTERM's audio APCs:
// the speaker timeline read as square-wave tones (a frequency for a
// length), and each tone as the two strings that synthesise it into a
// patch slot and queue it on a channel of its own. Pure: timeline in,
// tones and bytes out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/speaker.h"

namespace frontends {

// A run of the speaker's toggles is merged into tones of at least this
// length (the start-up's chirps are hundreds of steps of a millisecond or
// so: one string pair each would be tens of kilobytes on the wire), and a
// steady sound is sent in pieces of at most the longest, so that the
// caller hears it while it lasts.
constexpr uint64_t Shortest_Tone_Us = 30'000;
constexpr uint64_t Longest_Tone_Us = 1'000'000;
// Toggles further apart than this are separate clicks, not a tone (below
// 20 Hz nobody hears a pitch).
constexpr uint64_t Longest_Half_Period_Us = 25'000;

struct Speaker_Tone {
    uint64_t start_us = 0;   // emulated time
    uint64_t length_us = 0;  //
    uint32_t hz = 0;         // of the square wave
    bool operator==(const Speaker_Tone&) const = default;
};

// Where the reading of a timeline stands: the entries taken, the port's
// bits and the timer's tone, and the tone still under way.
struct Tone_Reader {
    std::size_t next_event = 0;
    bool gate = false, data = false;  // port 61h bits 0 and 1
    uint32_t timer_hz = 0;            // loaded by the last Sound
    // The tone under way: timer-driven from `start_us`, or toggled by hand
    // with `halves` half-periods between `start_us` and `last_edge_us`.
    bool timer_on = false;
    bool toggling = false;
    uint64_t start_us = 0, last_edge_us = 0;
    uint64_t halves = 0;
};

// Takes the timeline's entries not yet read (all of them come before
// `until_us`) and appends the tones that are over by `until_us`, and the
// part of a long one that has sounded so far.
void Read_Tones(Tone_Reader& reader, const std::vector<platform::Speaker_Event>& timeline, uint64_t until_us,
                std::vector<Speaker_Tone>& out);

// APC SyncTERM:A;Synth (a square wave of the tone's frequency and length,
// in audio frames where the length is not whole milliseconds) and
// APC SyncTERM:A;Queue onto the session's channel.
std::string Tone_Apc(const Speaker_Tone& tone);

// The channel the tones are queued on (0 and 1 are the terminal's own).
constexpr int Tone_Channel = 2;

}  // namespace frontends
