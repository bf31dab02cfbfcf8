#include "frontends/shared/pointer_tracker.h"

#include <algorithm>
#include <cstdlib>

namespace frontends {

namespace {

// A press at the reported cell: the steps from the row the program's
// attention is on, then the press, each for one look of the program.
Pointer_Change Click(Pointer_Tracker& tracker, const Cell_Report& report, std::optional<int> focus_row) {
    const int from = focus_row ? *focus_row : tracker.col > 0 ? tracker.row : report.row;
    tracker.col = report.col;
    tracker.row = report.row;
    Pointer_Change press;
    press.buttons.emplace_back(report.button, true);
    if (from == report.row && tracker.queued.empty()) return press;
    const int step = report.row > from ? Step_Mickeys : -Step_Mickeys;
    for (int n = std::abs(report.row - from); n > 0; --n)
        tracker.queued.push_back({0, step, {}});
    tracker.queued.push_back(press);
    return {};
}

}  // namespace

Pointer_Change Track_Report(Pointer_Tracker& tracker, const Cell_Report& report,
                            std::optional<int> focus_row) {
    const bool button_report = report.button >= 0 && report.button < static_cast<int>(tracker.held.size());
    if (!button_report) {
        // Motion: only a drag moves the PC mouse.
        if (std::none_of(tracker.held.begin(), tracker.held.end(), [](bool held) { return held; })) return {};
        Pointer_Change change;
        if (tracker.col > 0) {
            change.dx = (report.col - tracker.col) * Mickeys_Per_Cell;
            change.dy = (report.row - tracker.row) * Mickeys_Per_Cell;
        }
        tracker.col = report.col;
        tracker.row = report.row;
        if (tracker.queued.empty()) return change;
        tracker.queued.push_back(change);
        return {};
    }
    bool& held = tracker.held[static_cast<std::size_t>(report.button)];
    if (report.down == held) return {};  // a repeated press, or a release unpressed
    held = report.down;
    if (report.down) return Click(tracker, report, focus_row);
    const std::pair<int, bool> release = {report.button, false};
    if (tracker.queued.empty()) return {0, 0, {release}};
    // Let go before the program saw the press: it gets both at one look.
    tracker.queued.back().buttons.push_back(release);
    return {};
}

Pointer_Change Track_Look(Pointer_Tracker& tracker) {
    if (tracker.queued.empty()) return {};
    Pointer_Change change = std::move(tracker.queued.front());
    tracker.queued.pop_front();
    return change;
}

void Apply_Pointer_Change(Host_Loop& loop, const Pointer_Change& change) {
    loop.Deliver_Motion(change.dx, change.dy);
    for (const auto& [button, down] : change.buttons)
        loop.Deliver_Button(button, down);
}

bool Tracker_Queued(const Pointer_Tracker& tracker) {
    return !tracker.queued.empty();
}

bool Tracker_Held(const Pointer_Tracker& tracker, int button) {
    return button >= 0 && button < static_cast<int>(tracker.held.size()) &&
           tracker.held[static_cast<std::size_t>(button)];
}

void Tracker_Forget_Position(Pointer_Tracker& tracker) {
    tracker.col = tracker.row = 0;
}

}  // namespace frontends
