// The page's sound output: the speaker timeline rendered to PCM and handed
// to the page, which plays it through Web Audio from the first gesture on.
// No WAV file on the page.
#include "frontends/web/web_sound.h"

#include <emscripten.h>

#include <algorithm>
#include <vector>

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

// Samples go to the page in pieces of at least this many (10 ms): each
// piece is a Web Audio buffer, and the busy loop of the start-up's sweeps
// renders a few samples at a time.
constexpr std::size_t Least_Piece = Audio_Rate / 100;

struct Sound_State {
    Speaker_Render render;
    std::vector<int16_t> chunk;
    std::vector<int16_t> piece;  // rendered, not yet handed over
    bool open = false;
};

Sound_State Sound;

void Hand_Over() {
    // Silence on an idle output plays as nothing.
    const bool silent = std::all_of(Sound.piece.begin(), Sound.piece.end(), [](int16_t s) { return s == 0; });
    if (!Sound.piece.empty() && !(silent && Page_Audio_Idle()))
        Page_Audio_Queue(Sound.piece.data(), static_cast<int>(Sound.piece.size()));
    Sound.piece.clear();
}

class Page_Audio final : public Sound_Output {
public:
    bool Start(const std::optional<std::string>& wav_path, bool play, std::string& error) override;
    bool Playing() const override { return Sound.open; }
    void Update(uint64_t until_us) override;
    bool Active() const override { return Sound.open && !Speaker_Quiet(Sound.render); }
    bool Finish(std::string& error) override;
};

bool Page_Audio::Start(const std::optional<std::string>& /*wav_path*/, bool play, std::string& /*error*/) {
    Speaker_Render_Reset(Sound.render);
    Sound.piece.clear();
    Sound.open = play && Page_Audio_Open(Audio_Rate) != 0;
    return true;
}

void Page_Audio::Update(uint64_t until_us) {
    if (!Sound.open) return;
    const auto& timeline = platform::Speaker_Timeline();
    if (Sound.render.next_event > timeline.size()) Speaker_Render_Reset(Sound.render);
    Sound.chunk.clear();
    Render_Speaker(Sound.render, timeline, until_us, Sound.chunk);
    Sound.piece.insert(Sound.piece.end(), Sound.chunk.begin(), Sound.chunk.end());
    if (Sound.piece.size() >= Least_Piece || Speaker_Quiet(Sound.render)) Hand_Over();
}

bool Page_Audio::Finish(std::string& /*error*/) {
    Update(platform::Now_Us());
    Hand_Over();
    return true;
}

}  // namespace

Sound_Output& Page_Sound() {
    static Page_Audio sound;
    return sound;
}

}  // namespace frontends
