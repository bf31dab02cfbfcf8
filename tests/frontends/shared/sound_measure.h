// Measuring the speaker's sound in tests: the bursts of a recording, and the
// pitch of a stretch of it from its zero crossings.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace sound_measure {

constexpr double Rate = 44100.0;

// A stretch of sound from its first edge to its last, in samples.
struct Burst {
    std::size_t first = 0, last = 0;
    double Ms() const { return static_cast<double>(last - first) * 1000.0 / Rate; }
};

// The speaker's edges are steps of thousands; the filter's decay between
// them moves far less from one sample to the next.
inline std::vector<Burst> Bursts(const std::vector<int16_t>& samples, std::size_t gap = 441 * 2) {
    std::vector<Burst> bursts;
    bool open = false;
    Burst current;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (std::abs(samples[i] - samples[i - 1]) < 3000) continue;
        if (open && i - current.last > gap) {
            bursts.push_back(current);
            open = false;
        }
        if (!open) current.first = i;
        open = true;
        current.last = i;
    }
    if (open) bursts.push_back(current);
    return bursts;
}

// Frequency in Hz over samples [first, first + count), from the sign changes.
inline double Pitch_Hz(const std::vector<int16_t>& samples, std::size_t first, std::size_t count) {
    int crossings = 0;
    int sign = 0;
    for (std::size_t i = first; i < first + count && i < samples.size(); ++i) {
        const int s = samples[i] > 0 ? 1 : samples[i] < 0 ? -1 : 0;
        if (s == 0) continue;
        if (sign != 0 && s != sign) ++crossings;
        sign = s;
    }
    return crossings / 2.0 / (static_cast<double>(count) / Rate);
}

// The samples of a 16-bit mono WAV file at 44100 Hz; empty, with `error`,
// when the file is not one.
inline std::vector<int16_t> Wav_Samples(const std::string& bytes, std::string& error) {
    const auto u32 = [&](std::size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
    };
    const auto u16 = [&](std::size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8;
    };
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0 ||
        bytes.compare(36, 4, "data") != 0) {
        error = "not a plain WAV file";
        return {};
    }
    if (u16(20) != 1 || u16(22) != 1 || u32(24) != 44100 || u16(34) != 16) {
        error = "not 16-bit mono PCM at 44100 Hz";
        return {};
    }
    const uint32_t data_bytes = u32(40);
    if (u32(4) != 36 + data_bytes || bytes.size() != 44 + data_bytes) {
        error = "the sizes in the header do not match the file: RIFF " + std::to_string(u32(4)) + ", data " +
                std::to_string(data_bytes) + ", file " + std::to_string(bytes.size());
        return {};
    }
    std::vector<int16_t> samples(data_bytes / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(u16(44 + 2 * i));
    return samples;
}

}  // namespace sound_measure
