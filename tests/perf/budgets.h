// What the terminal front end may cost, in counts that do not depend on the
// machine. The dialog figures were measured by bench/run (Debian's dialog
// 1.3-20230209, TERM=xterm-256color, 80 x 25; docs/performance.md): the
// same kind of work in the same harness.
#pragma once

#include <cstddef>

namespace perf {

// dialog --form: the bytes for one character typed into a field.
constexpr std::size_t Dialog_Typed_Character_Bytes = 34;
// dialog --menu with the main menu's eight entries: one move of the bar
// (the median of a move down, 155, and one up, 171).
constexpr std::size_t Dialog_Menu_Move_Bytes = 163;

// appgen as measured; a change that makes one of these worse fails.
constexpr std::size_t Typed_Character_Budget = 20;
constexpr std::size_t Menu_Move_Budget = 155;
static_assert(Typed_Character_Budget <= Dialog_Typed_Character_Bytes);
static_assert(Menu_Move_Budget <= Dialog_Menu_Move_Bytes);

// The exit fade-out steps the palette 63 times; a terminal that shows
// every colour must see nearly every step.
constexpr std::size_t Fade_Out_Distinct_Frames = 60;
// In palette mode every one of the 63 steps is a picture of its own, and a
// pass sets at most the 16 entries, each in a message of its own, and says
// the cursor's visibility again (measured: 312 bytes at most).
constexpr std::size_t Fade_Out_Steps = 63;
constexpr std::size_t Palette_Fade_Pass_Median_Goal = 400;
constexpr std::size_t Palette_Fade_Pass_Budget = 316;
static_assert(Palette_Fade_Pass_Budget <= Palette_Fade_Pass_Median_Goal);

// Headless, in a form.
constexpr double Instructions_Per_Key_Budget = 20000;

}  // namespace perf
