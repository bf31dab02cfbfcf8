// What a caller's session shows on the prompt row over the PC's screen
// (the PC's own screen is never changed): the door's warnings, the way out
// for a caller whose terminal keeps Alt-X for itself, and the name an
// application was just saved under. Pure: it is told the time, the screen
// and what happened, and says which line stands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/video_memory.h"

namespace frontends {

class Prompt_Row {
public:
    // How long a note stands.
    static constexpr uint64_t Note_Us = 6'000'000;
    // Esc, then X within this long, is a caller trying Alt-X by hand.
    static constexpr uint64_t Esc_Then_X_Us = 2'000'000;

    // Whether the caller's terminal keeps Alt-X; from the moment it is
    // known, the way out stands for the first seconds.
    void Keeps_Alt_X(bool keeps, uint64_t now_us);
    // The screen as the program shows it: the main menu coming back brings
    // the way out again; leaving it takes the notes away.
    void Look(const platform::Text_Page& cells, uint64_t now_us);
    // A key the caller typed: Esc then X shows the way out, any other key
    // takes that hint away.
    void Key(uint8_t character, bool pasted, uint64_t now_us);
    // An application was saved under `host_name`.
    void Saved(std::string_view host_name, uint64_t now_us);

    // The soonest moment a note runs out; none when none stands. Run takes
    // those that ran out by `now_us` away: true when one went.
    std::optional<uint64_t> Due() const;
    bool Run(uint64_t now_us);
    // The line on the prompt row at `now_us` (code page 437), `warning`
    // before any note; empty when the row is the program's.
    std::string Line(const std::string& warning, uint64_t now_us) const;

private:
    bool keeps_alt_x_ = false;
    bool menu_shown_ = false, menu_seen_ = false;
    std::optional<uint64_t> esc_at_us_;
    std::optional<uint64_t> hint_until_;     // Esc then X was typed
    std::optional<uint64_t> way_out_until_;  // the first seconds, the menu back
    std::optional<uint64_t> saved_until_;
    std::string saved_;  // code page 437
};

// `text` centred over the whole prompt row of `cells`, yellow on red.
void Paint_Prompt_Row(platform::Text_Page& cells, const std::string& text);

}  // namespace frontends
