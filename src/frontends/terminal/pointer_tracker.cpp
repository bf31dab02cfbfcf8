#include "frontends/terminal/pointer_tracker.h"

#include <algorithm>

namespace frontends {

Pointer_Change Track_Report(Pointer_Tracker& tracker, const Input_Event& report, uint64_t now_us) {
    Pointer_Change change;
    if (tracker.col > 0) {
        change.dx = (report.col - tracker.col) * Mickeys_Per_Cell;
        change.dy = (report.row - tracker.row) * Mickeys_Per_Cell;
    }
    tracker.col = report.col;
    tracker.row = report.row;
    if (report.button < 0 || report.button >= static_cast<int>(tracker.buttons.size())) return change;
    Pointer_Tracker::Button& button = tracker.buttons[static_cast<std::size_t>(report.button)];
    if (report.down && !button.down) {
        button = {true, now_us, false};
        change.buttons.emplace_back(report.button, true);
    } else if (!report.down && button.down && !button.release_due) {
        button.release_due = true;
        const Pointer_Change due = Track_Time(tracker, now_us);
        change.buttons.insert(change.buttons.end(), due.buttons.begin(), due.buttons.end());
    }
    return change;
}

Pointer_Change Track_Time(Pointer_Tracker& tracker, uint64_t now_us) {
    Pointer_Change change;
    for (std::size_t b = 0; b < tracker.buttons.size(); ++b) {
        Pointer_Tracker::Button& button = tracker.buttons[b];
        if (button.release_due && now_us >= button.pressed_us + Click_Hold_Us) {
            button = {};
            change.buttons.emplace_back(static_cast<int>(b), false);
        }
    }
    return change;
}

std::optional<uint64_t> Tracker_Due_Us(const Pointer_Tracker& tracker) {
    std::optional<uint64_t> due;
    for (const Pointer_Tracker::Button& button : tracker.buttons) {
        if (!button.release_due) continue;
        const uint64_t at = button.pressed_us + Click_Hold_Us;
        due = due ? std::min(*due, at) : at;
    }
    return due;
}

void Tracker_Forget_Position(Pointer_Tracker& tracker) {
    tracker.col = tracker.row = 0;
}

}  // namespace frontends
