// Where the speaker's sound goes while a front end runs: the --audio-out WAV
// file, and in the real-time front ends an audio device (through the SDL
// module, when it is built, a device is plausibly there and it opens), or
// the web page's Web Audio. One sound output a run, which the front end hands
// to its host loop and to the run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace frontends {

class Sound_Output {
public:
    virtual ~Sound_Output() = default;

    // Starts from the speaker's power-on state at emulated time 0 (call it
    // after platform::Power_On). `play` asks for an audio device; without
    // one the sound only goes to the WAV file. False, with `error`, when the
    // WAV file cannot be written.
    virtual bool Start(const std::optional<std::string>& wav_path, bool play, std::string& error) = 0;

    // A device plays the sound.
    virtual bool Playing() const = 0;

    // Renders the sound up to emulated time `until_us` (earlier or repeated
    // times are ignored). The caller promises that the program makes no
    // speaker change before then: the time it has reached, or a moment
    // within a delay or busy loop it is in.
    virtual void Update(uint64_t until_us) = 0;

    // Something sounds or is still dying away, so a waiting front end should
    // come back to Update soon.
    virtual bool Active() const = 0;

    // Renders up to the present emulated time, lets the device play what it
    // holds, and closes the WAV file. False, with `error`, when the file
    // could not be written.
    virtual bool Finish(std::string& error) = 0;
};

// This machine's sound output: the WAV file, and the audio device through
// the SDL module.
Sound_Output& Host_Sound();

}  // namespace frontends
