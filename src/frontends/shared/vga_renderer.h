// The VGA's text display as pixels, shared by the window and the pictures:
// 80 x 25 cells of 9 x 16 dots (720 x 400), each glyph as plane 2 holds it,
// colours through the attribute palette and the DAC, blinking text and the
// cursor at the adapter's own rate.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/bios_video.h"
#include "platform/vga_palette.h"
#include "platform/video_memory.h"

namespace frontends {

constexpr int Vga_Width = 720;
constexpr int Vga_Height = 400;
constexpr int Cell_Width = 9;
constexpr int Cell_Height = 16;

// One pixel as 0x00RRGGBB.
using Vga_Pixels = std::vector<uint32_t>;

// Everything the display is made from at one moment.
struct Vga_Input {
    platform::Text_Page cells{};
    std::array<std::array<uint8_t, 16>, 256> glyphs{};
    std::array<platform::Rgb, 16> colours{};
    bool blink_enabled = true;
    platform::Cursor_State cursor;
    bool operator==(const Vga_Input&) const;
};

// The two flashing things: text with attribute bit 7 (its foreground hidden
// while off) and the cursor. Both start on.
struct Blink_Phase {
    bool text_on = true;
    bool cursor_on = true;
    bool operator==(const Blink_Phase&) const = default;
};

// The emulated adapter now: the visible page, plane 2, the 16 text colours,
// the blink setting and the cursor.
Vga_Input Capture_Vga();

// The phases at time `t_us`: at 70 frames a second the cursor toggles
// every 8 frames, blinking text every 16.
Blink_Phase Blink_Phase_At(uint64_t t_us);
// The first moment after `t_us` at which a phase changes.
uint64_t Next_Blink_Change_Us(uint64_t t_us);

// Something on this display changes with the phases: a blinking cell or a
// visible cursor.
bool Vga_Flashes(const Vga_Input& input);

// The cursor's rows in the cell, first and last, for the scan lines the
// program set; false when it shows none.
bool Cursor_Rows(const platform::Cursor_State& cursor, int& first, int& last);

// Draws the whole display into `pixels` (Vga_Width x Vga_Height, row by row).
void Render_Vga(const Vga_Input& input, Blink_Phase phase, std::span<uint32_t> pixels);
Vga_Pixels Render_Vga(const Vga_Input& input, Blink_Phase phase = {});

// A display that shows the emulated adapter, and what it shows now, so that
// an unchanged PC costs nothing.
struct Vga_Screen {
    Vga_Input shown;
    Blink_Phase phase;  // 'on' while nothing on the display flashes
    Vga_Pixels pixels = Vga_Pixels(static_cast<std::size_t>(Vga_Width * Vga_Height));
    bool redraw = true;  // render at the next update whatever changed
};

// Renders the adapter into `screen.pixels` when what it shows at `now_us`
// differs from what the screen shows; true then.
bool Vga_Update(Vga_Screen& screen, uint64_t now_us);
// When the screen's picture next changes by itself (a blink phase), or none.
std::optional<uint64_t> Vga_Next_Change(const Vga_Screen& screen, uint64_t now_us);

}  // namespace frontends
