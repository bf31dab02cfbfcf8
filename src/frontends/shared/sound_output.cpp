#include "frontends/shared/sound_output.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "frontends/shared/sdl_module.h"
#include "frontends/shared/speaker_audio.h"
#include "platform/clock.h"
#include "platform/speaker.h"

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
    const Sdl_Module* sdl = nullptr;
    uint32_t device = 0;
};

Sound_State Sound;

// Loading SDL maps some fifty libraries: only worth it where a sound server
// or a sound card is there to play, or a driver is named for SDL to use.
bool Audio_Device_Likely() {
    namespace fs = std::filesystem;
    std::error_code failed;
    for (const char* name : {"PULSE_SERVER", "SDL_AUDIODRIVER"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
        if (fs::exists(fs::path(runtime) / "pulse" / "native", failed)) return true;
    }
    for (fs::directory_iterator entry("/dev/snd", failed), end; !failed && entry != end;
         entry.increment(failed)) {
        const std::string name = entry->path().filename().string();
        if (name.starts_with("pcmC") && name.ends_with("p")) return true;
    }
    return false;
}

void Open_Device() {
    if (!Audio_Device_Likely()) return;
    std::string error;
    Sound.sdl = Load_Sdl_Module(error);
    // No module or no SDL2: the sound goes to the WAV file alone, as without a device.
    if (Sound.sdl != nullptr) Sound.device = Sound.sdl->audio_open(Audio_Rate);
}

bool Device_Open() {
    return Sound.device != 0;
}

uint64_t Queued_Samples() {
    return Sound.sdl->audio_queued(Sound.device);
}

void Queue(const std::vector<int16_t>& samples) {
    Sound.sdl->audio_queue(Sound.device, samples.data(), static_cast<uint32_t>(samples.size()));
}

void Play(const std::vector<int16_t>& samples) {
    if (!Device_Open() || samples.empty()) return;
    const bool idle = Queued_Samples() == 0;
    if (idle && std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; })) return;
    if (Queued_Samples() > Most_Queued_Samples) Sound.sdl->audio_clear(Sound.device);
    if (idle) Queue(std::vector<int16_t>(Lead_Samples, 0));
    Queue(samples);
}

void Close_Device() {
    if (!Device_Open()) return;
    const auto until = std::chrono::steady_clock::now() + Drain_Limit;
    while (Queued_Samples() > 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Sound.sdl->audio_close(Sound.device);
    Sound.device = 0;
}

class Device_Sound final : public Sound_Output {
public:
    bool Start(const std::optional<std::string>& wav_path, bool play, std::string& error) override;
    bool Playing() const override { return Device_Open(); }
    void Update(uint64_t until_us) override;
    bool Active() const override { return Device_Open() && !Speaker_Quiet(Sound.render); }
    bool Finish(std::string& error) override;
};

bool Device_Sound::Start(const std::optional<std::string>& wav_path, bool play, std::string& error) {
    Speaker_Render_Reset(Sound.render);
    Sound.writing = false;
    if (wav_path) {
        if (!Wav_Open(Sound.wav, *wav_path, error)) {
            error = "--audio-out " + error;
            return false;
        }
        Sound.writing = true;
    }
    if (play) Open_Device();
    return true;
}

void Device_Sound::Update(uint64_t until_us) {
    if (!Sound.writing && !Device_Open()) return;
    const auto& timeline = platform::Speaker_Timeline();
    // The machine was switched on again under us.
    if (Sound.render.next_event > timeline.size()) Speaker_Render_Reset(Sound.render);
    Sound.chunk.clear();
    Render_Speaker(Sound.render, timeline, until_us, Sound.chunk);
    if (Sound.writing) Wav_Append(Sound.wav, Sound.chunk);
    Play(Sound.chunk);
}

bool Device_Sound::Finish(std::string& error) {
    Update(platform::Now_Us());
    Close_Device();
    if (!Sound.writing) return true;
    Sound.writing = false;
    if (Wav_Close(Sound.wav, error)) return true;
    error = "--audio-out " + error;
    return false;
}

}  // namespace

Sound_Output& Host_Sound() {
    static Device_Sound sound;
    return sound;
}

}  // namespace frontends
