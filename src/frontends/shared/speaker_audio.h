// The PC speaker as sound: the speaker timeline (port 61h writes and timer 2
// tones) rendered to 16-bit mono PCM, and a WAV file writer. The speaker
// sounds while port 61h bit 1 is set, chopped by timer 2's square wave while
// bit 0 (the timer gate) is set too.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "platform/speaker.h"

namespace frontends {

constexpr int Audio_Rate = 44100;
// The PC's timer input clock; a tone's true frequency is this over the
// whole-number divisor the timer is loaded with.
constexpr double Timer_Clock_Hz = 1193182.0;

struct Speaker_Render {
    std::size_t next_event = 0;  // timeline entries already applied
    uint64_t next_sample = 0;    // index of the next sample to make
    bool gate = false;           // port 61h bit 0
    bool data = false;           // port 61h bit 1
    double period_us = 0;        // timer 2's square wave; 0 while none is loaded
    double tone_start_us = 0;    // when the timer was loaded or its gate rose
    double last_in = 0;          // the DC-blocking filter's previous input and output
    double last_out = 0;
};

// The speaker as at power-on: silent, at time 0.
void Speaker_Render_Reset(Speaker_Render& render);

// Appends the samples of emulated time from where `render` stands up to
// `until_us`, applying the entries of `timeline` it has not seen. The caller
// promises no entry earlier than `until_us` is still to come.
void Render_Speaker(Speaker_Render& render, const std::vector<platform::Speaker_Event>& timeline,
                    uint64_t until_us, std::vector<int16_t>& out);

// Nothing sounds and the last sound has died away: until the next timeline
// entry every sample is 0.
bool Speaker_Quiet(const Speaker_Render& render);

// Emulated time of the start of sample `index`.
double Sample_Time_Us(uint64_t index);

// A WAV file of 16-bit mono PCM at Audio_Rate, written as the samples come;
// the sizes in its header are filled in when it is closed.
struct Wav_File {
    std::FILE* file = nullptr;
    std::string path;
    uint64_t samples = 0;
    bool failed = false;
};

bool Wav_Open(Wav_File& wav, const std::string& path, std::string& error);
void Wav_Append(Wav_File& wav, std::span<const int16_t> samples);
bool Wav_Close(Wav_File& wav, std::string& error);

}  // namespace frontends
