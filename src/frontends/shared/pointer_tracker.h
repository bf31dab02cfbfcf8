// A host pointer that says which cell it is on (a terminal's mouse reports,
// a window's or a web page's pointer) as the PC mouse sees it. The host
// knows where the pointer is; the PC's mouse only moves, and the program
// parks it again every time it reads a key. So motion without a button
// moves nothing, and a click becomes what brings the program's attention
// to the clicked place, one step for each time the program looks:
// - on a menu, the steps from the highlighted row to the clicked row, then
//   the press, which chooses the entry; a left click off the entries does
//   nothing;
// - in a form, a left click on a field steps from field to field, each
//   look reading the screen again, until the field under the pointer is
//   the one being edited; the press itself is never handed on, as the
//   program takes it for "next field". A click beside the fields does
//   nothing. The right button is the program's (Esc);
// - elsewhere (the help, a question), the press as it is.
// Dragging with a button held moves the PC mouse cell for cell (8 mickeys
// a cell), except after a click on a form. The host loop holds a quick
// click down long enough for the program's polling to see it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "frontends/shared/host_loop.h"
#include "frontends/shared/screen_reading.h"
#include "platform/bios_video.h"
#include "platform/video_memory.h"

namespace frontends {

// One step of a click's way: far enough from the parked pointer to count as
// one move whatever threshold the program sets, well inside the screen.
constexpr int Step_Mickeys = 4 * Mickeys_Per_Cell;
// The most steps one click on a form takes: once round the largest form.
constexpr int Most_Field_Steps = 40;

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

// What the tracker reads to aim: the page and the cursor as shown now.
struct Screen_Now {
    const platform::Text_Page& page;
    platform::Cursor_State cursor;
};

// A click on a form's field on its way there.
struct Field_Seek {
    int col = 0, row = 0;  // the clicked cell
    int step = 0;          // mickeys down (one field on) or up (one back)
    int steps_left = Most_Field_Steps;
    std::optional<Field_Span> start;  // where the click found the cursor
    std::optional<Field_Span> last;   // where the last step left from
};

struct Pointer_Tracker {
    std::array<bool, 2> held{};         // buttons held on the host
    std::array<bool, 2> kept{};         // held, and the press not handed on
    int col = 0, row = 0;               // where the PC mouse was last taken; 0 before
    std::deque<Pointer_Change> queued;  // for the program's coming looks, one each
    std::optional<Field_Seek> seek;
};

// A mouse report, its row counted on the page: what to hand over now.
Pointer_Change Track_Report(Pointer_Tracker& tracker, const Cell_Report& report, const Screen_Now& screen);
// The program looks for input again, the screen as it left it: the next
// queued step or click, or the next step towards a clicked field.
Pointer_Change Track_Look(Pointer_Tracker& tracker, const Screen_Now& screen);
// Hands `change` to the host loop: the motion, then the buttons in order.
void Apply_Pointer_Change(Host_Loop& loop, const Pointer_Change& change);
// True while steps or a click wait for the program's next looks.
bool Tracker_Queued(const Pointer_Tracker& tracker);
// True while `button` (0 left, 1 right) is held down on the host.
bool Tracker_Held(const Pointer_Tracker& tracker, int button);
// The pointer's cell is no longer known (after a suspend).
void Tracker_Forget_Position(Pointer_Tracker& tracker);
// The visible page and the cursor now.
Screen_Now Visible_Screen();

}  // namespace frontends
