/*
 * Turns the speaker's timeline into PCM samples and streams samples to a WAV file. Render_Speaker
 * goes sample by sample, applies the events that have come due, measures what share of the sample
 * the cone is pushed out and passes that share through the filter. Its progress lives in the
 * caller's Speaker_Render, so calls continue one another and must be given the same growing
 * timeline; a timeline that starts over needs Speaker_Render_Reset first. The WAV functions run
 * open, append, close, and the header is written at both ends.
 */
#include "frontends/shared/speaker_audio.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace frontends {

namespace {

constexpr double Us_Per_Sample = 1'000'000.0 / Audio_Rate;
// The cone only follows changes: a DC-blocking filter (about 35 Hz) lets a
// speaker held on or off fall silent, as a real one does.
constexpr double Filter_Pole = 0.995;
constexpr double Amplitude = 12000.0;
// Below half a step of the 16-bit output.
constexpr double Quiet_Level = 0.5 / Amplitude;
constexpr uint32_t Timer_Max_Divisor = 65536;
// A WAV file's sizes are 32-bit.
constexpr uint64_t Wav_Max_Samples = (std::numeric_limits<uint32_t>::max() - 36) / 2;

// Zero means no square wave, so a speaker with both bits set then counts as held out. Otherwise
// the divisor is a truncated quotient: 440 Hz gives 2711, a period of about 2272.08 us. Below 19
// Hz the quotient exceeds 65536 and is clamped, so 18 Hz and 1 Hz sound alike.
double Tone_Period_Us(uint16_t hz) {
    if (hz == 0) return 0;
    const uint32_t divisor =
        std::clamp<uint32_t>(static_cast<uint32_t>(Timer_Clock_Hz) / hz, 1, Timer_Max_Divisor);
    return 1'000'000.0 * divisor / Timer_Clock_Hz;
}

bool Oscillating(const Speaker_Render& render) {
    return render.data && render.gate && render.period_us > 0;
}

// Time the square wave spends high from its start up to `t`: the first half
// of each period is high, as timer 2's mode 3 output after a load.
double Square_High_Until(double period, double t) {
    if (t <= 0) return 0;
    // With a period of 1000 and t at 2300, two whole periods give 1000 and the remainder 300, so
    // 1300 in all.
    const double periods = std::floor(t / period);
    return periods * period / 2 + std::min(t - periods * period, period / 2);
}

// How long the speaker is pushed out during [from, to), with no timeline
// entry inside.
double High_Time(const Speaker_Render& render, double from, double to) {
    if (!render.data) return 0;
    if (!Oscillating(render)) return to - from;
    return Square_High_Until(render.period_us, to - render.tone_start_us) -
           Square_High_Until(render.period_us, from - render.tone_start_us);
}

// The period outlives No_Sound and port 61h writes, so setting both bits later brings the last
// tone back.
void Apply(Speaker_Render& render, const platform::Speaker_Event& event) {
    const double at = static_cast<double>(event.t_us);
    switch (event.kind) {
        case platform::Speaker_Event::Kind::Port_61: {
            const bool gate = (event.value & 1) != 0;
            // A rising gate restarts the timer's count.
            if (gate && !render.gate) render.tone_start_us = at;
            render.gate = gate;
            render.data = (event.value & 2) != 0;
            break;
        }
        case platform::Speaker_Event::Kind::Sound:
            render.period_us = Tone_Period_Us(event.value);
            render.tone_start_us = at;
            render.gate = render.data = true;
            break;
        case platform::Speaker_Event::Kind::No_Sound:
            render.gate = render.data = false;
            break;
    }
}

// A step from 0 to 1 gives 12000, then 11940, falling by 0.5% a sample until it rounds to 0 after
// about 46 ms. Snapping tiny values to 0 ends a tail that would otherwise linger.
int16_t Filtered_Sample(Speaker_Render& render, double in) {
    double out = in - render.last_in + Filter_Pole * render.last_out;
    if (std::fabs(out) < Quiet_Level / 16) out = 0;
    render.last_in = in;
    render.last_out = out;
    return static_cast<int16_t>(std::lround(std::clamp(out * Amplitude, -32767.0, 32767.0)));
}

void Put_Le(std::FILE* file, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), file);
}

// Leaves the file at byte 44, where the samples begin. Wav_Close writes the same 44 bytes again,
// so the length must not depend on the sample count.
void Write_Header(Wav_File& wav) {
    const uint32_t data_bytes = static_cast<uint32_t>(wav.samples * 2);
    std::fputs("RIFF", wav.file);
    Put_Le(wav.file, 36 + data_bytes, 4);
    std::fputs("WAVEfmt ", wav.file);
    Put_Le(wav.file, 16, 4);  // format chunk size
    Put_Le(wav.file, 1, 2);   // PCM
    Put_Le(wav.file, 1, 2);   // mono
    Put_Le(wav.file, Audio_Rate, 4);
    Put_Le(wav.file, Audio_Rate * 2, 4);
    Put_Le(wav.file, 2, 2);   // bytes a frame
    Put_Le(wav.file, 16, 2);  // bits a sample
    std::fputs("data", wav.file);
    Put_Le(wav.file, data_bytes, 4);
}

}  // namespace

void Speaker_Render_Reset(Speaker_Render& render) {
    render = Speaker_Render{};
}

double Sample_Time_Us(uint64_t index) {
    return static_cast<double>(index) * Us_Per_Sample;
}

void Render_Speaker(Speaker_Render& render, const std::vector<platform::Speaker_Event>& timeline,
                    uint64_t until_us, std::vector<int16_t>& out) {
    // Rounds down, so 1000 us ends at sample 44 and the part sample waits for a later call. A
    // sample is thus made only once its whole span lies before `until_us`.
    const uint64_t end_sample = until_us * Audio_Rate / 1'000'000;
    if (end_sample <= render.next_sample) return;
    out.reserve(out.size() + static_cast<std::size_t>(end_sample - render.next_sample));
    for (; render.next_sample < end_sample; ++render.next_sample) {
        const double from = Sample_Time_Us(render.next_sample);
        const double to = Sample_Time_Us(render.next_sample + 1);
        double t = from;
        double high = 0;
        for (;;) {
            while (render.next_event < timeline.size() &&
                   static_cast<double>(timeline[render.next_event].t_us) <= t) {
                Apply(render, timeline[render.next_event++]);
            }
            // Cuts the sample at the next event, because High_Time needs a constant state. The
            // next pass applies that event before measuring on; one exactly at `to` is left for
            // the next sample.
            double stop = to;
            if (render.next_event < timeline.size()) {
                stop = std::min(stop, static_cast<double>(timeline[render.next_event].t_us));
            }
            high += High_Time(render, t, stop);
            if (stop >= to) break;
            t = stop;
        }
        out.push_back(Filtered_Sample(render, high / (to - from)));
    }
}

bool Speaker_Quiet(const Speaker_Render& render) {
    // The last input must be at its resting level too: a sample that an event cut in two leaves a
    // value between 0 and 1, and the next one would still step.
    return !Oscillating(render) && std::fabs(render.last_out) < Quiet_Level &&
           render.last_in == (render.data ? 1.0 : 0.0);
}

bool Wav_Open(Wav_File& wav, const std::string& path, std::string& error) {
    wav = Wav_File{};
    wav.path = path;
    wav.file = std::fopen(path.c_str(), "wb");
    if (wav.file == nullptr) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    Write_Header(wav);
    return true;
}

void Wav_Append(Wav_File& wav, std::span<const int16_t> samples) {
    if (wav.file == nullptr || wav.failed) return;
    // Samples beyond what the header's 32-bit sizes can count are dropped without an error.
    const std::size_t room = static_cast<std::size_t>(Wav_Max_Samples - wav.samples);
    const std::size_t count = std::min(samples.size(), room);
    std::array<uint8_t, 4096> bytes;
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(count - done, bytes.size() / 2);
        for (std::size_t i = 0; i < n; ++i) {
            const auto value = static_cast<uint16_t>(samples[done + i]);
            bytes[2 * i] = static_cast<uint8_t>(value & 0xFF);
            bytes[2 * i + 1] = static_cast<uint8_t>(value >> 8);
        }
        if (std::fwrite(bytes.data(), 1, 2 * n, wav.file) != 2 * n) {
            wav.failed = true;
            return;
        }
        done += n;
    }
    wav.samples += count;
}

bool Wav_Close(Wav_File& wav, std::string& error) {
    if (wav.file == nullptr) return true;
    bool ok = !wav.failed;
    if (ok && std::fseek(wav.file, 0, SEEK_SET) == 0) {
        Write_Header(wav);
    } else {
        ok = false;
    }
    // Also catches failed header writes, which Put_Le and Write_Header do not report.
    ok = std::ferror(wav.file) == 0 && ok;
    // Taken before fclose, which can change errno; fclose also flushes, so it may be the first
    // call to fail.
    const int saved_errno = errno;
    if (std::fclose(wav.file) != 0) ok = false;
    wav.file = nullptr;
    if (!ok)
        error = "cannot write '" + wav.path + "': " + std::strerror(saved_errno != 0 ? saved_errno : errno);
    return ok;
}

}  // namespace frontends
