// The program's life on a host, the same for every front end: the machine
// switched on, the front end's host made, the sound started (from the
// speaker's power-on state: the --audio-out WAV, and an audio device where
// the front end plays one), the host attached while the program runs and
// detached after it, the sound finished.
#pragma once

#include <functional>
#include <string_view>

#include "frontends/front_end.h"
#include "frontends/shared/sound_output.h"
#include "platform/host.h"

namespace frontends {

// A front end's part in the run.
struct Host_Steps {
    // The machine is on: the host the program is to run on, or none when
    // the front end cannot run (it has said why).
    std::function<platform::Host*()> make;
    // The sound has started: the front end takes over its display.
    std::function<void()> enter = {};
    // The program ended and the host is detached, or the run was refused
    // after `make`: the front end gives back what it took. The sound
    // finishes after this.
    std::function<void()> leave = {};
    bool play = false;  // an audio device plays the speaker too, when one opens
};

// Runs `program` on the machine of `options` through `steps`, its speaker
// to `sound`; the program's exit code, or Exit_Refused when the front end
// or the sound output refused.
int Run_On_Host(const Options& options, Program program, Sound_Output& sound, const Host_Steps& steps);

// "appgen: <message>" on standard error.
void Complain(std::string_view message);

}  // namespace frontends
