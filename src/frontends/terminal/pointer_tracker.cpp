/*
 * Turns a terminal's mouse reports into movements and button changes for the PC mouse, paced so
 * that the program can notice each one. Track_Report takes a report and returns a change at once
 * or queues it; Track_Look hands out one queued change per look, and Track_Time gives releases
 * once a press has lasted long enough. In the shared tracker, `held` follows the terminal's button
 * while `down` means the press has been handed out.
 */
#include "frontends/terminal/pointer_tracker.h"

#include <algorithm>
#include <cstdlib>

namespace frontends {

namespace {

constexpr uint8_t Menu_Marker = 16;

bool Held(const Pointer_Tracker& tracker) {
    return std::ranges::any_of(tracker.buttons, [](const Pointer_Tracker::Button& b) { return b.held; });
}

// The hold time runs from here, when the press is handed out, so time spent in the queue does not
// shorten it.
void Press(Pointer_Tracker::Button& button, uint64_t now_us) {
    button.down = true;
    button.pressed_us = now_us;
}

// A press at the reported cell: the steps from the row the program's
// attention is on, then the press, each for one look of the program.
Pointer_Change Click(Pointer_Tracker& tracker, const Input_Event& report, uint64_t now_us,
                     std::optional<int> focus_row) {
    // Column 0 means the position is unknown; with no focus row either, the click starts from its
    // own row and needs no steps.
    const int from = focus_row ? *focus_row : tracker.col > 0 ? tracker.row : report.row;
    tracker.col = report.col;
    tracker.row = report.row;
    Pointer_Change press;
    press.buttons.emplace_back(report.button, true);
    if (from == report.row && tracker.queued.empty()) {
        Press(tracker.buttons[static_cast<std::size_t>(report.button)], now_us);
        return press;
    }
    // From row 5 to row 8 this queues three downward steps and then the press, four looks in all.
    const int step = report.row > from ? Step_Mickeys : -Step_Mickeys;
    for (int n = std::abs(report.row - from); n > 0; --n)
        tracker.queued.push_back({0, step, {}});
    tracker.queued.push_back(press);
    return {};
}

}  // namespace

Pointer_Change Track_Report(Pointer_Tracker& tracker, const Input_Event& report, uint64_t now_us,
                            std::optional<int> focus_row) {
    const bool button_report = report.button >= 0 && report.button < static_cast<int>(tracker.buttons.size());
    if (!button_report) {
        // Motion: only a drag moves the PC mouse.
        if (!Held(tracker)) return {};
        Pointer_Change change;
        if (tracker.col > 0) {
            change.dx = (report.col - tracker.col) * Mickeys_Per_Cell;
            change.dy = (report.row - tracker.row) * Mickeys_Per_Cell;
        }
        tracker.col = report.col;
        tracker.row = report.row;
        // Queued behind earlier changes, so a drag cannot overtake the press it belongs to.
        if (!tracker.queued.empty()) {
            tracker.queued.push_back(change);
            return {};
        }
        return change;
    }
    Pointer_Tracker::Button& button = tracker.buttons[static_cast<std::size_t>(report.button)];
    if (report.down) {
        if (button.held) return {};
        button.held = true;
        button.release_due = false;
        return Click(tracker, report, now_us, focus_row);
    }
    if (!button.held) return {};
    button.held = false;
    button.release_due = true;
    // Gives the release now if the press has been out long enough; otherwise it stays due for a
    // later Track_Time.
    return Track_Time(tracker, now_us);
}

Pointer_Change Track_Look(Pointer_Tracker& tracker, uint64_t now_us) {
    if (tracker.queued.empty()) return {};
    Pointer_Change change = std::move(tracker.queued.front());
    tracker.queued.pop_front();
    for (const auto& [button, down] : change.buttons) {
        if (down) Press(tracker.buttons[static_cast<std::size_t>(button)], now_us);
    }
    return change;
}

bool Tracker_Queued(const Pointer_Tracker& tracker) {
    return !tracker.queued.empty();
}

Pointer_Change Track_Time(Pointer_Tracker& tracker, uint64_t now_us) {
    Pointer_Change change;
    for (std::size_t b = 0; b < tracker.buttons.size(); ++b) {
        Pointer_Tracker::Button& button = tracker.buttons[b];
        // A press still in the queue has not set `down`, so its release waits for it.
        if (button.release_due && button.down && now_us >= button.pressed_us + Click_Hold_Us) {
            button = {};
            change.buttons.emplace_back(static_cast<int>(b), false);
        }
    }
    return change;
}

// The earliest release time, which may already have passed. Queued changes are not counted;
// Tracker_Queued tells of those.
std::optional<uint64_t> Tracker_Due_Us(const Pointer_Tracker& tracker) {
    std::optional<uint64_t> due;
    for (const Pointer_Tracker::Button& button : tracker.buttons) {
        if (!button.release_due || !button.down) continue;
        const uint64_t at = button.pressed_us + Click_Hold_Us;
        due = due ? std::min(*due, at) : at;
    }
    return due;
}

// Queue and buttons stay as they are. The next drag report then sets the position without moving
// the mouse.
void Tracker_Forget_Position(Pointer_Tracker& tracker) {
    tracker.col = tracker.row = 0;
}

// Characters sit at even offsets, and the first match from the top left wins: cell 165 gives row
// 3.
std::optional<int> Focus_Row(const platform::Text_Page& page) {
    for (std::size_t cell = 0; cell * 2 < page.size(); ++cell) {
        if (page[cell * 2] == Menu_Marker) return static_cast<int>(cell / 80) + 1;
    }
    return std::nullopt;
}

}  // namespace frontends
