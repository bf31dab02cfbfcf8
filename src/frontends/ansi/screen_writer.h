// The bytes that bring the terminal from what it shows to the PC's text
// page: only the cells that changed, colours as deltas from the terminal's
// current ones, every character as its glyph (never a control byte). In
// palette mode the cells use the terminal's 16 indexed colours and those
// entries are set to the PC's, so a palette change sends only the entries.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "frontends/ansi/terminal_colours.h"
#include "frontends/ansi/terminal_profile.h"
#include "platform/bios_video.h"
#include "platform/vga_palette.h"
#include "platform/video_memory.h"

namespace frontends {

constexpr int Page_Cols = platform::Text_Columns;
constexpr int Page_Rows = platform::Text_Rows;
// A terminal one row short of the page shows it without its top row (the
// title bar or the top of the logo); the prompt and status rows stay.
constexpr int Fitted_Rows = Page_Rows - 1;

// What the PC shows: its text page, the 16 text colours as they look now,
// and the cursor.
struct Screen_Frame {
    platform::Text_Page cells{};
    std::array<platform::Rgb, 16> colours{};
    bool blink_enabled = true;  // attribute bit 7 blinks; else it brightens the background
    bool blink_shown = true;    // the visible phase, when the writer draws the blink
    platform::Cursor_State cursor;
};

// What the last frame was made from, so an unchanged PC costs nothing.
struct Frame_Memo {
    bool redraw = true;  // the next frame is due whatever the PC did
    uint64_t page_writes = 0, dac_writes = 0;
    platform::Cursor_State cursor;
    bool blink_shown = true;
    bool has_blink = false;
};

// How a cell looks on the terminal. A blank's foreground is not seen, so it
// does not count.
struct Cell_Look {
    uint8_t glyph = 0;
    uint32_t fg = 0, bg = 0;
    bool blink = false;
    bool operator==(const Cell_Look&) const = default;
};

struct Screen_Writer {
    Terminal_Profile profile;                // what the terminal is; replaced whole, never edited
    int cols = Page_Cols, rows = Page_Rows;  // the terminal's size
    int top = 1;                             // the page row on the terminal's first row
    std::array<Cell_Look, Page_Cols * Page_Rows> shown{};
    bool shown_valid = false;  // else the next frame redraws everything
    bool notice_shown = false;
    // The terminal's state as the last frame left it.
    bool fg_set = false, bg_set = false, blink = false;
    uint32_t fg = 0, bg = 0;
    int at_col = 0, at_row = 0;                  // its cursor; 0 when not known
    int cursor_visible = -1, cursor_block = -1;  // -1 not known
    int line_drawing = -1;                       // the line-drawing set is on; -1 not known
    bool cursor_colour_set = false;
    platform::Rgb cursor_colour;
    // Palette mode: the 16 entries as set, in ANSI order.
    std::array<platform::Rgb, 16> entries{};
    bool entries_set = false;
};

// A writer for a terminal of that size whose contents are not known.
void Writer_Reset(Screen_Writer& writer, const Terminal_Profile& profile, int cols, int rows);
// A later answer made a new profile of the terminal: the next frame redraws.
void Writer_Use_Profile(Screen_Writer& writer, const Terminal_Profile& profile);
// The terminal changed size: the next frame redraws.
void Writer_Resize(Screen_Writer& writer, int cols, int rows);
// The terminal's contents are no longer known (after a suspend).
void Writer_Invalidate(Screen_Writer& writer);

// The emulated PC's screen as it is now, with blinking text in the phase
// given.
Screen_Frame Current_Frame(bool blink_shown = true);

// The update from the last frame to `frame`; empty when nothing changed. A
// terminal of Fitted_Rows shows the page from its second row, the cursor
// with it; a smaller one gets the notice instead.
std::string Write_Frame(Screen_Writer& writer, const Screen_Frame& frame);

// True when the terminal is too small to show the page (the notice is up):
// nothing typed then may reach the program, since no one sees what it does.
bool Page_Hidden(const Screen_Writer& writer);

// True when some visible cell blinks (the writer toggles it on a timer
// unless the terminal blinks SGR 5 text itself).
bool Frame_Blinks(const Screen_Frame& frame);

// True when the PC changed since `memo` was kept, or its blinking text
// turned to phase `blink_shown` where the writer draws the blink itself.
bool Frame_Due(const Frame_Memo& memo, bool blink_shown, bool draws_blink);
// The memo of `frame`, the PC's screen as it is now, just written.
Frame_Memo Memo_Of(const Screen_Frame& frame);

// The page as left on the normal screen at the end: the rows above the
// cursor, then the cursor row up to the cursor, every cell in its own
// colours (none left to the terminal's default). The colours are direct ones
// even in palette mode: the terminal's own entries come back.
std::string Final_Page(const Terminal_Profile& profile, const Screen_Frame& frame, int cols);

// The notice, its words wrapped to the width there is.
extern const char Size_Notice[];

}  // namespace frontends
