// A host pointer that says which cell it is on (a terminal's mouse reports,
// a web page's pointer without the lock) as the PC mouse sees it. The host
// knows where the pointer is; the PC's mouse only moves, and the program
// parks it again every time it reads a key. So motion without a button
// moves nothing; a click becomes the steps that bring the program's
// attention from where it was to the clicked row, one step for each time
// the program looks, and then the press; dragging with a button held moves
// the PC mouse cell for cell (8 mickeys a cell). The host loop holds a
// quick click down long enough for the program's polling to see it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "frontends/shared/host_loop.h"
#include "frontends/shared/screen_reading.h"

namespace frontends {

// One step of a click's way: far enough from the parked pointer to count as
// one move whatever threshold the program sets, well inside the screen.
constexpr int Step_Mickeys = 4 * Mickeys_Per_Cell;

// What to hand to the host loop.
struct Pointer_Change {
    int dx = 0, dy = 0;                         // mickeys
    std::vector<std::pair<int, bool>> buttons;  // button, pressed
    bool operator==(const Pointer_Change&) const = default;
};

// Where the pointer is, and a button that changed there.
struct Cell_Report {
    int col = 0, row = 0;  // the pointer's cell on the page, from 1
    int button = -1;       // 0 left, 1 right changed; -1 the position alone
    bool down = false;     // pressed (true) or released
};

struct Pointer_Tracker {
    std::array<bool, 2> held{};         // buttons held on the host
    int col = 0, row = 0;               // where the PC mouse was last taken; 0 before
    std::deque<Pointer_Change> queued;  // for the program's coming looks, one each
};

// A mouse report, its row counted on the page: what to hand over now.
// `focus_row` is the row the program's attention is on where the page shows
// it (Focus_Row); a click's steps count from there, else from the last click.
Pointer_Change Track_Report(Pointer_Tracker& tracker, const Cell_Report& report,
                            std::optional<int> focus_row = {});
// The program looks for input again: the next queued step or click.
Pointer_Change Track_Look(Pointer_Tracker& tracker);
// Hands `change` to the host loop: the motion, then the buttons in order.
void Apply_Pointer_Change(Host_Loop& loop, const Pointer_Change& change);
// True while steps or a click wait for the program's next look.
bool Tracker_Queued(const Pointer_Tracker& tracker);
// True while `button` (0 left, 1 right) is held down on the host.
bool Tracker_Held(const Pointer_Tracker& tracker, int button);
// The pointer's cell is no longer known (after a suspend).
void Tracker_Forget_Position(Pointer_Tracker& tracker);

}  // namespace frontends
