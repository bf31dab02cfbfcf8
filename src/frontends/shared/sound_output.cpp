#include "frontends/shared/sound_output.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "frontends/shared/speaker_audio.h"
#include "platform/clock.h"
#include "platform/speaker.h"

#ifdef APPGEN_SDL_AUDIO
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace frontends {

namespace {

// A sound that starts on an idle device is put behind this much silence, so
// the jitter of the program's pace does not starve the device.
constexpr uint64_t Lead_Samples = Audio_Rate / 20;
// More than this waiting on the device means the device fell behind: start
// afresh rather than lag ever more.
constexpr uint64_t Most_Queued_Samples = Audio_Rate;
constexpr auto Drain_Limit = std::chrono::seconds(2);

struct Sound_State {
    Speaker_Render render;
    Wav_File wav;
    bool writing = false;
    std::vector<int16_t> chunk;
#ifdef APPGEN_SDL_AUDIO
    SDL_AudioDeviceID device = 0;
#endif
};

Sound_State Sound;

#ifdef APPGEN_SDL_AUDIO

// Runs `call` with standard error going nowhere: the sound libraries under
// SDL report a missing device there, over the terminal's screen.
template <typename F>
void Quietly(F call) {
    const int saved = dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    call();
    if (saved >= 0 && null >= 0) dup2(saved, STDERR_FILENO);
    if (null >= 0) close(null);
    if (saved >= 0) close(saved);
}

void Open_Device() {
    // Signals stay the front end's: SDL would turn them into quit events.
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "appgen");
    bool ready = false;
    Quietly([&] { ready = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; });
    if (!ready) return;
    SDL_AudioSpec want{};
    want.freq = Audio_Rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    SDL_AudioSpec have{};
    Quietly([&] { Sound.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0); });
    if (Sound.device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(Sound.device, 0);
}

uint64_t Queued_Samples() {
    return SDL_GetQueuedAudioSize(Sound.device) / sizeof(int16_t);
}

void Play(const std::vector<int16_t>& samples) {
    if (Sound.device == 0 || samples.empty()) return;
    const bool idle = Queued_Samples() == 0;
    if (idle && std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; })) return;
    if (Queued_Samples() > Most_Queued_Samples) SDL_ClearQueuedAudio(Sound.device);
    if (idle) {
        const std::vector<int16_t> lead(Lead_Samples, 0);
        SDL_QueueAudio(Sound.device, lead.data(), static_cast<Uint32>(lead.size() * sizeof(int16_t)));
    }
    SDL_QueueAudio(Sound.device, samples.data(), static_cast<Uint32>(samples.size() * sizeof(int16_t)));
}

void Close_Device() {
    if (Sound.device == 0) return;
    const auto until = std::chrono::steady_clock::now() + Drain_Limit;
    while (Queued_Samples() > 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    SDL_CloseAudioDevice(Sound.device);
    Sound.device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Device_Open() {
    return Sound.device != 0;
}

#else

void Open_Device() {}
void Play(const std::vector<int16_t>&) {}
void Close_Device() {}
bool Device_Open() {
    return false;
}

#endif

}  // namespace

bool Sound_Start(const std::optional<std::string>& wav_path, bool play, std::string& error) {
    Speaker_Render_Reset(Sound.render);
    Sound.writing = false;
    if (wav_path) {
        if (!Wav_Open(Sound.wav, *wav_path, error)) return false;
        Sound.writing = true;
    }
    if (play) Open_Device();
    return true;
}

bool Sound_Playing() {
    return Device_Open();
}

void Sound_Update(uint64_t until_us) {
    if (!Sound.writing && !Device_Open()) return;
    const auto& timeline = platform::Speaker_Timeline();
    // The machine was switched on again under us.
    if (Sound.render.next_event > timeline.size()) Speaker_Render_Reset(Sound.render);
    Sound.chunk.clear();
    Render_Speaker(Sound.render, timeline, until_us, Sound.chunk);
    if (Sound.writing) Wav_Append(Sound.wav, Sound.chunk);
    Play(Sound.chunk);
}

bool Sound_Active() {
    return Device_Open() && !Speaker_Quiet(Sound.render);
}

bool Sound_Finish(std::string& error) {
    Sound_Update(platform::Now_Us());
    Close_Device();
    if (!Sound.writing) return true;
    Sound.writing = false;
    return Wav_Close(Sound.wav, error);
}

}  // namespace frontends
