// The terminal's mouse reports as the PC mouse sees them: successive cells
// become relative motion (8 mickeys a cell), and a click released at once is
// held long enough for the program's polling to see the button down.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "frontends/shared/host_loop.h"
#include "frontends/terminal/key_decoder.h"

namespace frontends {

constexpr uint64_t Click_Hold_Us = 50'000;

struct Pointer_Tracker {
    struct Button {
        bool down = false;
        uint64_t pressed_us = 0;
        bool release_due = false;  // released by the user, not yet by the PC
    };
    std::array<Button, 2> buttons;
    int col = 0, row = 0;  // the last reported cell; 0 before the first report
};

// What to hand to the mouse driver now.
struct Pointer_Change {
    int dx = 0, dy = 0;                         // mickeys
    std::vector<std::pair<int, bool>> buttons;  // button, pressed
    bool operator==(const Pointer_Change&) const = default;
};

// A mouse report at real time `now_us`.
Pointer_Change Track_Report(Pointer_Tracker& tracker, const Input_Event& report, uint64_t now_us);
// The releases whose hold is over by `now_us`.
Pointer_Change Track_Time(Pointer_Tracker& tracker, uint64_t now_us);
// When Track_Time has something to release.
std::optional<uint64_t> Tracker_Due_Us(const Pointer_Tracker& tracker);
// The pointer's cell is no longer known (after a suspend): the next report
// only sets it.
void Tracker_Forget_Position(Pointer_Tracker& tracker);

}  // namespace frontends
