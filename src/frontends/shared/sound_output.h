// Where the speaker's sound goes while a front end runs: the --audio-out WAV
// file, and in the real-time front ends an audio device (through the SDL
// module, when it is built, a device is plausibly there and it opens). One
// sound output per run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace frontends {

// Starts from the speaker's power-on state at emulated time 0 (call it after
// platform::Power_On). `play` asks for an audio device; without one the
// sound only goes to the WAV file. False, with `error`, when the WAV file
// cannot be written.
bool Sound_Start(const std::optional<std::string>& wav_path, bool play, std::string& error);

// A device plays the sound.
bool Sound_Playing();

// Renders the sound up to emulated time `until_us` (earlier or repeated
// times are ignored). The caller promises that the program makes no speaker
// change before then: the time it has reached, or a moment within a delay
// or busy loop it is in.
void Sound_Update(uint64_t until_us);

// Something sounds or is still dying away, so a waiting front end should
// come back to Sound_Update soon.
bool Sound_Active();

// Renders up to the present emulated time, lets the device play what it
// holds, and closes the WAV file. False, with `error`, when the file could
// not be written.
bool Sound_Finish(std::string& error);

}  // namespace frontends
