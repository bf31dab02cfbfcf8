// The page's sound output: the speaker timeline rendered to PCM and handed
// to the page, which plays it through Web Audio from the first gesture on.
// No WAV file on the page.
#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "frontends/shared/sound_output.h"
#include "frontends/shared/speaker_audio.h"
#include "platform/clock.h"
#include "platform/speaker.h"

// clang-format off
EM_JS(int, Page_Audio_Open, (int rate), { return Module.appgenPage.audioOpen(rate); });
EM_JS(void, Page_Audio_Queue, (const int16_t* samples, int count), {
    Module.appgenPage.audioQueue(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
});
EM_JS(int, Page_Audio_Idle, (), { return Module.appgenPage.audioIdle(); });
// clang-format on

namespace frontends {

namespace {

struct Sound_State {
    Speaker_Render render;
    std::vector<int16_t> chunk;
    bool open = false;
};

Sound_State Sound;

}  // namespace

bool Sound_Start(const std::optional<std::string>& /*wav_path*/, bool play, std::string& /*error*/) {
    Speaker_Render_Reset(Sound.render);
    Sound.open = play && Page_Audio_Open(Audio_Rate) != 0;
    return true;
}

bool Sound_Playing() {
    return Sound.open;
}

void Sound_Update(uint64_t until_us) {
    if (!Sound.open) return;
    const auto& timeline = platform::Speaker_Timeline();
    if (Sound.render.next_event > timeline.size()) Speaker_Render_Reset(Sound.render);
    Sound.chunk.clear();
    Render_Speaker(Sound.render, timeline, until_us, Sound.chunk);
    if (Sound.chunk.empty()) return;
    // Silence on an idle output plays as nothing.
    const bool silent = std::all_of(Sound.chunk.begin(), Sound.chunk.end(), [](int16_t s) { return s == 0; });
    if (silent && Page_Audio_Idle()) return;
    Page_Audio_Queue(Sound.chunk.data(), static_cast<int>(Sound.chunk.size()));
}

bool Sound_Active() {
    return Sound.open && !Speaker_Quiet(Sound.render);
}

bool Sound_Finish(std::string& /*error*/) {
    Sound_Update(platform::Now_Us());
    return true;
}

}  // namespace frontends
