#include "frontends/shared/pointer_tracker.h"

#include <algorithm>
#include <cstdlib>

namespace frontends {

namespace {

// True when `a` comes before `b` reading the page row by row.
bool Before(int col, int row, const Field_Span& span) {
    return row < span.row || (row == span.row && col < span.first);
}

// A left click on a form: towards the field under it, if it is one.
void Aim_At_Field(Pointer_Tracker& tracker, const Cell_Report& report, const Screen_Now& screen,
                  const Field_Span& current) {
    tracker.kept[0] = true;
    if (current.Holds(report.col, report.row) || !Idle_Field_Cell(screen.page, report.col, report.row))
        return;
    // Fields are numbered about as they are read; either way round the
    // ring reaches every one.
    const int step = Before(report.col, report.row, current) ? -Step_Mickeys : Step_Mickeys;
    tracker.seek =
        Field_Seek{.col = report.col, .row = report.row, .step = step, .start = current, .last = {}};
}

// True when the cell is on one of the menu's entries, from the marker to
// the bar's end (or the entries cannot be told apart from the rest, and
// only the marker's row is known).
bool On_An_Entry(const Screen_Now& screen, const Cell_Report& report) {
    const Menu_Reading menu = Read_Menu(screen.page);
    if (menu.entries.size() < 2) return true;
    return report.row >= menu.first_row &&
           report.row < menu.first_row + static_cast<int>(menu.entries.size()) &&
           report.col >= menu.first_col - 1 && report.col <= menu.last_col;
}

// A press at the reported cell.
Pointer_Change Click(Pointer_Tracker& tracker, const Cell_Report& report, const Screen_Now& screen) {
    const int from_last = tracker.col > 0 ? tracker.row : report.row;
    tracker.col = report.col;
    tracker.row = report.row;
    tracker.seek.reset();
    if (const std::optional<Field_Span> field = Current_Field(screen.page, screen.cursor);
        field && report.button == 0) {
        Aim_At_Field(tracker, report, screen, *field);
        return {};
    }
    const std::optional<int> focus_row = Focus_Row(screen.page);
    if (focus_row && report.button == 0 && !On_An_Entry(screen, report)) {
        tracker.kept[0] = true;
        return {};
    }
    const int from = focus_row ? *focus_row : from_last;
    Pointer_Change press;
    press.buttons.emplace_back(report.button, true);
    if (from == report.row && tracker.queued.empty()) return press;
    const int step = report.row > from ? Step_Mickeys : -Step_Mickeys;
    for (int n = std::abs(report.row - from); n > 0; --n)
        tracker.queued.push_back({0, step, {}});
    tracker.queued.push_back(press);
    return {};
}

Pointer_Change Motion(Pointer_Tracker& tracker, const Cell_Report& report) {
    // Only a drag moves the PC mouse, and not one that began on a form.
    const bool dragged = (tracker.held[0] && !tracker.kept[0]) || (tracker.held[1] && !tracker.kept[1]);
    Pointer_Change change;
    if (dragged && tracker.col > 0) {
        change.dx = (report.col - tracker.col) * Mickeys_Per_Cell;
        change.dy = (report.row - tracker.row) * Mickeys_Per_Cell;
    }
    if (dragged || tracker.held[0] || tracker.held[1]) {
        tracker.col = report.col;
        tracker.row = report.row;
    }
    if (!dragged || tracker.queued.empty()) return change;
    tracker.queued.push_back(change);
    return {};
}

// The next step of a seek, or none when it is over: the field reached, the
// form gone, once round, or a step that moved nothing.
Pointer_Change Seek_Step(Pointer_Tracker& tracker, const Screen_Now& screen) {
    Field_Seek& seek = *tracker.seek;
    const std::optional<Field_Span> field = Current_Field(screen.page, screen.cursor);
    const bool over = !field || field->Holds(seek.col, seek.row) || seek.steps_left == 0 ||
                      (seek.last && (*field == *seek.last || *field == *seek.start));
    if (over) {
        tracker.seek.reset();
        return {};
    }
    --seek.steps_left;
    seek.last = field;
    return {0, seek.step, {}};
}

}  // namespace

Pointer_Change Track_Report(Pointer_Tracker& tracker, const Cell_Report& report, const Screen_Now& screen) {
    const bool button_report = report.button >= 0 && report.button < static_cast<int>(tracker.held.size());
    if (!button_report) return Motion(tracker, report);
    const auto button = static_cast<std::size_t>(report.button);
    bool& held = tracker.held[button];
    if (report.down == held) return {};  // a repeated press, or a release unpressed
    held = report.down;
    if (report.down) return Click(tracker, report, screen);
    if (tracker.kept[button]) {
        tracker.kept[button] = false;  // its press never went
        return {};
    }
    const std::pair<int, bool> release = {report.button, false};
    if (tracker.queued.empty()) return {0, 0, {release}};
    // Let go before the program saw the press: it gets both at one look.
    tracker.queued.back().buttons.push_back(release);
    return {};
}

Pointer_Change Track_Look(Pointer_Tracker& tracker, const Screen_Now& screen) {
    if (!tracker.queued.empty()) {
        Pointer_Change change = std::move(tracker.queued.front());
        tracker.queued.pop_front();
        return change;
    }
    if (tracker.seek) return Seek_Step(tracker, screen);
    return {};
}

void Apply_Pointer_Change(Host_Loop& loop, const Pointer_Change& change) {
    loop.Deliver_Motion(change.dx, change.dy);
    for (const auto& [button, down] : change.buttons)
        loop.Deliver_Button(button, down);
}

bool Tracker_Queued(const Pointer_Tracker& tracker) {
    return !tracker.queued.empty() || tracker.seek.has_value();
}

bool Tracker_Held(const Pointer_Tracker& tracker, int button) {
    return button >= 0 && button < static_cast<int>(tracker.held.size()) &&
           tracker.held[static_cast<std::size_t>(button)];
}

void Tracker_Forget_Position(Pointer_Tracker& tracker) {
    tracker.col = tracker.row = 0;
}

Screen_Now Visible_Screen() {
    return {platform::Visible_Page(), platform::Cursor()};
}

}  // namespace frontends
