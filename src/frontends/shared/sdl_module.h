// SDL2 lives in a module of its own, loaded only when a window or an audio
// device is wanted, so that terminal and headless runs map none of the
// libraries under it. The module calls back into the program for the PC
// and the shared display code (the program exports its symbols).
#pragma once

#include <cstdint>
#include <string>

#include "frontends/front_end.h"

// The module's entries, looked up by name.
extern "C" {
int appgen_sdl_run_window(const frontends::Options* options, frontends::Program program);
// A mono device of signed 16-bit samples at `rate`, playing; 0 when none opens.
uint32_t appgen_sdl_audio_open(int rate);
void appgen_sdl_audio_queue(uint32_t device, const int16_t* samples, uint32_t count);
uint32_t appgen_sdl_audio_queued(uint32_t device);  // samples not yet played
void appgen_sdl_audio_clear(uint32_t device);
void appgen_sdl_audio_close(uint32_t device);
}

namespace frontends {

struct Sdl_Module {
    decltype(&appgen_sdl_run_window) run_window;
    decltype(&appgen_sdl_audio_open) audio_open;
    decltype(&appgen_sdl_audio_queue) audio_queue;
    decltype(&appgen_sdl_audio_queued) audio_queued;
    decltype(&appgen_sdl_audio_clear) audio_clear;
    decltype(&appgen_sdl_audio_close) audio_close;
};

// The module beside the program's own file (the build tree) or in
// ../lib/appgen from it (an installed program); empty when it is in neither.
std::string Sdl_Module_Path();
// The places looked in, for messages: "appgen_sdl.so is not at ... nor at ...".
std::string Missing_Module_Text();

// Loads the module once and for all; null, with `error`, when it or SDL2
// cannot be loaded.
const Sdl_Module* Load_Sdl_Module(std::string& error);

}  // namespace frontends
