/*
 * Draws the emulated text screen into a pixel buffer, and does so again only when the picture
 * would differ. Vga_Update takes a full copy of the adapter's state, picks the blink phase,
 * compares both with what the screen last showed and, on a difference, draws every cell and keeps
 * the copy. Vga_Next_Change works from that kept copy, so it is meant to follow Vga_Update. Blink
 * phases come from emulated time alone and hold no state of their own.
 */
#include "frontends/shared/vga_renderer.h"

#include <algorithm>

#include "frontends/shared/vga_timing.h"
#include "platform/char_generator.h"

namespace frontends {

namespace {

constexpr int Columns = platform::Text_Columns;
constexpr int Rows = platform::Text_Rows;
// The line-drawing and block characters: their ninth dot repeats the eighth
// so that lines and blocks join across cells.
constexpr uint8_t First_Line_Char = 0xC0;
constexpr uint8_t Last_Line_Char = 0xDF;
// Scan lines given for the 8-line cells of the CGA.
constexpr int Cga_Cell_Lines = 8;

uint32_t Pixel(const platform::Rgb& rgb) {
    return static_cast<uint32_t>(rgb.r) << 16 | static_cast<uint32_t>(rgb.g) << 8 | rgb.b;
}

// Cursor positions count from 1. One outside the page matches no cell in Draw_Cell, so it must not
// count as flashing either.
bool Cursor_On_Screen(const platform::Cursor_State& cursor) {
    return cursor.col >= 1 && cursor.col <= Columns && cursor.row >= 1 && cursor.row <= Rows;
}

void Draw_Cell(const Vga_Input& input, Blink_Phase phase, int col, int row, std::span<uint32_t> pixels) {
    const std::size_t at = static_cast<std::size_t>(row * Columns + col) * 2;
    const uint8_t character = input.cells[at];
    const uint8_t attribute = input.cells[at + 1];
    const bool blinking = input.blink_enabled && (attribute & 0x80) != 0;
    // With blinking enabled, bit 7 is the blink flag and three bits remain for the background:
    // 0x9E is blinking colour 14 on 1. With it disabled, the same byte is steady 14 on 9.
    const uint8_t background = input.blink_enabled ? (attribute >> 4) & 0x07 : attribute >> 4;
    const uint32_t back = Pixel(input.colours[background]);
    const uint32_t fore = blinking && !phase.text_on ? back : Pixel(input.colours[attribute & 0x0F]);
    const auto& glyph = input.glyphs[character];
    const bool line_char = character >= First_Line_Char && character <= Last_Line_Char;

    // An empty range that no line falls in; it stays so when Cursor_Rows returns false, as that
    // leaves both values alone.
    int cursor_first = Cell_Height, cursor_last = -1;
    if (phase.cursor_on && input.cursor.col == col + 1 && input.cursor.row == row + 1) {
        Cursor_Rows(input.cursor, cursor_first, cursor_last);
    }
    for (int line = 0; line < Cell_Height; ++line) {
        uint32_t* out = pixels.data() +
                        static_cast<std::size_t>((row * Cell_Height + line) * Vga_Width + col * Cell_Width);
        if (line >= cursor_first && line <= cursor_last) {
            // Uses the attribute's foreground rather than `fore`, which equals the background
            // while blinking text is off and would hide the cursor.
            std::fill_n(out, Cell_Width, Pixel(input.colours[attribute & 0x0F]));
            continue;
        }
        const uint8_t bits = glyph[static_cast<std::size_t>(line)];
        for (int dot = 0; dot < 8; ++dot)
            out[dot] = (bits & (0x80 >> dot)) ? fore : back;
        out[8] = line_char && (bits & 0x01) ? fore : back;
    }
}

}  // namespace

// Vga_Update skips drawing on equality, so a new member that affects the picture must be compared
// here or its changes will not show.
bool Vga_Input::operator==(const Vga_Input& other) const {
    return cells == other.cells && glyphs == other.glyphs && blink_enabled == other.blink_enabled &&
           cursor == other.cursor && colours == other.colours;
}

Vga_Input Capture_Vga() {
    Vga_Input input;
    input.cells = platform::Visible_Page();
    for (int c = 0; c < 256; ++c) {
        const auto shown = platform::Glyph_Shown(static_cast<uint8_t>(c));
        std::copy(shown.begin(), shown.end(), input.glyphs[static_cast<std::size_t>(c)].begin());
    }
    for (uint8_t colour = 0; colour < 16; ++colour)
        input.colours[colour] = platform::Text_Colour(colour);
    input.blink_enabled = platform::Blink_Enabled();
    input.cursor = platform::Cursor();
    return input;
}

// At 120,000 us the frame is 8, so the cursor is off while text is still on.
Blink_Phase Blink_Phase_At(uint64_t t_us) {
    return {.text_on = Text_Blink_On(t_us), .cursor_on = Cursor_Blink_On(t_us)};
}

uint64_t Next_Blink_Change_Us(uint64_t t_us) {
    // The text's phase changes only where the cursor's does too.
    return Next_Blink_Turn_Us(t_us, Cursor_Blink_Frames);
}

// A blinking cell counts even when it holds a blank, so true can also mean a redraw that looks the
// same.
bool Vga_Flashes(const Vga_Input& input) {
    int first = 0, last = 0;
    if (Cursor_On_Screen(input.cursor) && Cursor_Rows(input.cursor, first, last)) return true;
    if (!input.blink_enabled) return false;
    for (std::size_t at = 1; at < input.cells.size(); at += 2) {
        if (input.cells[at] & 0x80) return true;
    }
    return false;
}

bool Cursor_Rows(const platform::Cursor_State& cursor, int& first, int& last) {
    if (cursor.hidden) return false;
    int start = cursor.start & 0x1F;
    int end = cursor.end & 0x1F;
    if (start > end || start >= Cell_Height) return false;
    if (end < Cga_Cell_Lines) {
        // The VGA BIOS scales a shape given for the CGA's 8-line cell to the
        // 16-line one; a two-line bar stays two lines thick, so the usual
        // underline (6-7) shows on lines 13-14.
        if (end - start == 1) {
            end *= 2;
            start = end - 1;
        } else {
            start *= 2;
            end = end * 2 + 1;
        }
    }
    first = start;
    last = std::min(end, Cell_Height - 1);
    return true;
}

void Render_Vga(const Vga_Input& input, Blink_Phase phase, std::span<uint32_t> pixels) {
    // A buffer that is too small is left untouched; in a larger one the pixels past the picture
    // are not written.
    if (pixels.size() < static_cast<std::size_t>(Vga_Width * Vga_Height)) return;
    for (int row = 0; row < Rows; ++row) {
        for (int col = 0; col < Columns; ++col)
            Draw_Cell(input, phase, col, row, pixels);
    }
}

Vga_Pixels Render_Vga(const Vga_Input& input, Blink_Phase phase) {
    Vga_Pixels pixels(static_cast<std::size_t>(Vga_Width * Vga_Height));
    Render_Vga(input, phase, pixels);
    return pixels;
}

bool Vga_Update(Vga_Screen& screen, uint64_t now_us) {
    Vga_Input input = Capture_Vga();
    // A display that does not flash is the same in every phase: shown as 'on'.
    const Blink_Phase phase = Vga_Flashes(input) ? Blink_Phase_At(now_us) : Blink_Phase{};
    // The phase is compared after being fixed to 'on' for a steady display, so passing time alone
    // causes no drawing there.
    if (!screen.redraw && input == screen.shown && phase == screen.phase) return false;
    Render_Vga(input, phase, screen.pixels);
    screen.shown = std::move(input);
    screen.phase = phase;
    screen.redraw = false;
    return true;
}

std::optional<uint64_t> Vga_Next_Change(const Vga_Screen& screen, uint64_t now_us) {
    // Without a value, the picture changes only when the emulated PC's state does.
    if (!Vga_Flashes(screen.shown)) return std::nullopt;
    return Next_Blink_Change_Us(now_us);
}

}  // namespace frontends
