// The module's entries: the window, and the audio device for the program's
// sound output.
#include <SDL.h>

#include "frontends/shared/sdl_module.h"
#include "frontends/window/sdl_quiet.h"
#include "frontends/window/sdl_window.h"

extern "C" {

// C linkage leaves the name unmangled, so dlsym can find it by its text. The options are
// dereferenced at once, so the pointer must not be null.
__attribute__((visibility("default"))) int appgen_sdl_run_window(const frontends::Options* options,
                                                                 frontends::Program program) {
    return frontends::Run_Sdl_Window(*options, program);
}

// Returns the device's id, or 0 when the audio subsystem or the device cannot be had; SDL gives no
// open device the id 0.
__attribute__((visibility("default"))) uint32_t appgen_sdl_audio_open(int rate) {
    // Signals stay the front end's: SDL would turn them into quit events.
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "appgen");
    bool ready = false;
    frontends::Quietly([&] { ready = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; });
    if (!ready) return 0;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = 0;
    // The last 0 allows no change to the wanted format, so SDL converts for the hardware and
    // `have` needs no look.
    frontends::Quietly([&] { device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0); });
    if (device == 0) {
        // SDL counts the starts of a subsystem, so a failed open has to give back its own.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    // SDL opens a device paused; without this the queue would fill and nothing would sound.
    SDL_PauseAudioDevice(device, 0);
    return device;
}

__attribute__((visibility("default"))) void appgen_sdl_audio_queue(uint32_t device, const int16_t* samples,
                                                                   uint32_t count) {
    // SDL counts bytes where the callers count samples: 512 samples are 1024 bytes.
    SDL_QueueAudio(device, samples, count * static_cast<Uint32>(sizeof(int16_t)));
}

__attribute__((visibility("default"))) uint32_t appgen_sdl_audio_queued(uint32_t device) {
    return SDL_GetQueuedAudioSize(device) / static_cast<Uint32>(sizeof(int16_t));
}

__attribute__((visibility("default"))) void appgen_sdl_audio_clear(uint32_t device) {
    SDL_ClearQueuedAudio(device);
}

__attribute__((visibility("default"))) void appgen_sdl_audio_close(uint32_t device) {
    // The device goes first, then the subsystem start that opening it took.
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
}
