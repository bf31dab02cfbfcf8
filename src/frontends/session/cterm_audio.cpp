/*
 * Turns PC speaker events into tones, and a tone into the escape strings that have a SyncTERM
 * terminal play it. Read_Tones resumes the timeline where its last call stopped and appends
 * finished tones to `out`. A tone toggled by hand gets its frequency from the spacing of its
 * edges, a timer tone from the event. Both keep their start in one field of the Tone_Reader, which
 * must live on between calls because a tone can span several.
 */
#include "frontends/session/cterm_audio.h"

namespace frontends {

namespace {

using Kind = platform::Speaker_Event::Kind;

// Slots are emptied by the queueing, so one serves every tone.
constexpr int Tone_Slot = 0;
constexpr uint64_t Audio_Frames_Per_Second = 44'100;
// Below and above this nobody hears a tone.
constexpr uint32_t Lowest_Hz = 20, Highest_Hz = 20'000;
// A half-period this far from the tone's mean starts a new tone (once the
// tone is long enough): a steady sound stays one tone, a sweep is cut.
constexpr uint64_t Drift_Per_Mille = 20;

void Emit(std::vector<Speaker_Tone>& out, uint64_t start_us, uint64_t length_us, uint32_t hz) {
    if (length_us == 0 || hz < Lowest_Hz || hz > Highest_Hz) return;
    out.push_back({start_us, length_us, hz});
}

// The toggled tone so far: its half-periods over its length.
void Emit_Toggled(Tone_Reader& reader, std::vector<Speaker_Tone>& out) {
    const uint64_t length = reader.last_edge_us - reader.start_us;
    if (reader.halves >= 2 && length > 0) {
        // Two half-periods make one cycle; adding `length` rounds to the nearest Hz. 10 halves in
        // 4000 us give 10,004,000 / 8000 = 1250 Hz.
        const uint64_t hz = (reader.halves * 1'000'000 + length) / (2 * length);
        Emit(out, reader.start_us, length, static_cast<uint32_t>(hz));
    }
    // Moves on even when nothing was emitted, so a lone half-period is dropped and not counted
    // into the next tone.
    reader.start_us = reader.last_edge_us;
    reader.halves = 0;
}

void End_Toggled(Tone_Reader& reader, std::vector<Speaker_Tone>& out) {
    if (!reader.toggling) return;
    Emit_Toggled(reader, out);
    reader.toggling = false;
}

// The speaker bit changed by hand at `t_us`.
void Edge(Tone_Reader& reader, uint64_t t_us, std::vector<Speaker_Tone>& out) {
    // The first edge only marks the start; a half-period needs a second one.
    if (!reader.toggling) {
        reader.toggling = true;
        reader.start_us = reader.last_edge_us = t_us;
        reader.halves = 0;
        return;
    }
    const uint64_t half = t_us - reader.last_edge_us;
    const uint64_t so_far = reader.last_edge_us - reader.start_us;
    if (reader.halves > 0 && so_far >= Shortest_Tone_Us) {
        const uint64_t mean = so_far / reader.halves;
        const uint64_t drift = half > mean ? half - mean : mean - half;
        // With a mean of 500 us, a half of 510 us stays in the tone and 511 us cuts it. The cut
        // comes before the count below, so the odd half opens the new tone.
        if (drift * 1000 > mean * Drift_Per_Mille || so_far >= Longest_Tone_Us) Emit_Toggled(reader, out);
    }
    ++reader.halves;
    reader.last_edge_us = t_us;
}

// The timer's tone sounds while both port bits are set; a change of
// frequency ends one tone and starts the next.
void Timer_Change(Tone_Reader& reader, uint64_t t_us, bool on, uint32_t hz, std::vector<Speaker_Tone>& out) {
    const bool was_on = reader.timer_on;
    if (was_on && (!on || hz != reader.timer_hz))
        Emit(out, reader.start_us, t_us - reader.start_us, reader.timer_hz);
    if (on && (!was_on || hz != reader.timer_hz)) {
        // Must come before start_us is overwritten, since the toggled tone still needs its own
        // start.
        End_Toggled(reader, out);
        reader.start_us = t_us;
    }
    reader.timer_on = on;
    reader.timer_hz = hz;
}

void Apply(Tone_Reader& reader, const platform::Speaker_Event& event, std::vector<Speaker_Tone>& out) {
    // A long gap is silence, not a half-period: the tone ends at its last edge, before this event
    // can count the gap.
    if (reader.toggling && event.t_us - reader.last_edge_us > Longest_Half_Period_Us)
        End_Toggled(reader, out);
    switch (event.kind) {
        case Kind::Port_61: {
            const bool gate = (event.value & 1) != 0, data = (event.value & 2) != 0;
            if (!gate && data != reader.data) Edge(reader, event.t_us, out);
            reader.gate = gate;
            reader.data = data;
            Timer_Change(reader, event.t_us, gate && data && reader.timer_hz > 0, reader.timer_hz, out);
            break;
        }
        case Kind::Sound:
            reader.gate = reader.data = true;
            Timer_Change(reader, event.t_us, event.value > 0, event.value, out);
            break;
        case Kind::No_Sound:
            reader.gate = reader.data = false;
            // The frequency is kept, so setting both port bits later sounds it again.
            Timer_Change(reader, event.t_us, false, reader.timer_hz, out);
            break;
    }
}

void Append_Number(std::string& out, uint64_t value) {
    out += std::to_string(value);
}

}  // namespace

void Read_Tones(Tone_Reader& reader, const std::vector<platform::Speaker_Event>& timeline, uint64_t until_us,
                std::vector<Speaker_Tone>& out) {
    // A timeline shorter than what was already read is taken as a new one, read from its start.
    if (reader.next_event > timeline.size()) reader = Tone_Reader{};
    for (; reader.next_event < timeline.size(); ++reader.next_event)
        Apply(reader, timeline[reader.next_event], out);
    if (reader.toggling && until_us > reader.last_edge_us + Longest_Half_Period_Us) {
        End_Toggled(reader, out);
    } else if (reader.toggling && reader.last_edge_us - reader.start_us >= Longest_Tone_Us) {
        Emit_Toggled(reader, out);
    }
    // A tone still sounding is handed out in parts; the next part starts exactly where this one
    // ends.
    if (reader.timer_on && until_us >= reader.start_us + Longest_Tone_Us) {
        Emit(out, reader.start_us, until_us - reader.start_us, reader.timer_hz);
        reader.start_us = until_us;
    }
}

std::string Tone_Apc(const Speaker_Tone& tone) {
    std::string out = "\x1b_SyncTERM:A;Synth;S=";
    Append_Number(out, Tone_Slot);
    out += ";W=SQ;F=";
    Append_Number(out, tone.hz);
    out += ";T=";
    if (tone.length_us % 1000 == 0) {
        Append_Number(out, tone.length_us / 1000);
    } else {
        // Lengths that are not whole milliseconds go out as rounded frames: 1500 us is 66.15, sent
        // as `66f`. Under 12 us rounds to 0 and is raised to 1.
        const uint64_t frames = (tone.length_us * Audio_Frames_Per_Second + 500'000) / 1'000'000;
        Append_Number(out, frames > 0 ? frames : 1);
        out += 'f';
    }
    // Ends the first command, which fills the slot, before the second queues that slot on the
    // channel.
    out += "\x1b\\\x1b_SyncTERM:A;Queue;C=";
    Append_Number(out, Tone_Channel);
    out += ";S=";
    Append_Number(out, Tone_Slot);
    out += "\x1b\\";
    return out;
}

}  // namespace frontends
