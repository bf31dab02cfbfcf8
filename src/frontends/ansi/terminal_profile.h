// What a text terminal is, as one value: the charset it takes, the family
// its keys belong to, the SGR dialect and colour depth it speaks, its wrap
// and cursor rules and its quirks. It is built once from what is known of
// the terminal (its name, terminfo, COLORTERM, the command line; for a
// caller the terminal type and the answer to device attributes) and handed
// to the screen writer and the key decoder both. A later answer builds a new
// profile from the facts as they stand then; nobody changes one in place.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/ansi/narrow_charset.h"
#include "frontends/ansi/terminal_colours.h"

namespace frontends {

// How a cell's character goes on the wire and how a byte from 80h up reads:
// UTF-8, one byte of code page 437 as BBS terminals take it, or what a
// narrower locale has (Narrow_Charset; typed bytes from 80h up are dropped).
enum class Charset : uint8_t { Utf8, Cp437, Narrow };
// The charset a --charset value names ("utf-8", "cp437"); none for another.
std::optional<Charset> Charset_Named(std::string_view name);

// Families whose key strings differ where they overlap (ESC[23~ is F11 to
// xterm and Shift-F1 to rxvt; ESC[25~ is Shift-F1 on the Linux console).
// tmux and screen send the xterm forms. A BBS terminal (SyncTERM and its
// kin) adds the ANSI forms ESC[K End, ESC[@ Ins, ESC[V PgUp, ESC[U PgDn, and
// sends Ctrl-Z as a key: a caller's session cannot be suspended.
enum class Terminal_Family : uint8_t { Xterm, Linux_Console, Rxvt, Bbs };
// The family a TERM name belongs to (the BBS family is never a TERM name).
Terminal_Family Family_Of(std::string_view term);

// How colours and blink are set: xterm's SGR (38/48 colours, 22 and 25 undo
// one attribute), or ANSI-BBS (30-37 and 40-47 with bold for a bright
// foreground, everything undone by SGR 0 alone).
enum class Sgr_Dialect : uint8_t { Xterm, Ansi_Bbs };

// Line wrap is off while the page is shown, so a glyph in the last column
// never scrolls it. The local terminal's modes turn it off on entry; a BBS
// terminal is told again with every clear, as it may have been reset.
enum class Wrap_Rule : uint8_t { Off_On_Entry, Off_With_Every_Clear };

// Without synchronized output the cursor would be seen running over the
// screen: it is hidden while an update draws, or (a BBS terminal draws a
// short update as fast as it arrives) only while a long one does.
enum class Cursor_Hide_Rule : uint8_t { Every_Update, Long_Updates };

// What a terminal does that its family and dialect do not say.
enum class Quirk : uint8_t {
    // A changed palette entry shows in the cells only at the next control
    // sequence (xterm): the cursor's visibility is said again after OSC 4.
    Palette_Needs_Nudge,
};

struct Quirks {
    uint32_t bits = 0;
    bool Has(Quirk quirk) const { return bits >> static_cast<unsigned>(quirk) & 1; }
    Quirks With(Quirk quirk) const { return {bits | 1u << static_cast<unsigned>(quirk)}; }
    bool operator==(const Quirks&) const = default;
};

struct Terminal_Profile {
    Colour_Depth depth = Colour_Depth::True_Colour;
    bool sgr_blink = true;     // the terminal blinks SGR 5 text itself
    bool synchronized = true;  // a frame of 1 KiB or more inside ESC[?2026h ... ESC[?2026l
    bool cursor_shape = true;  // DECSCUSR sets the cursor's shape
    bool palette = false;      // cells in the 16 indexed colours, set by OSC 4
    Charset charset = Charset::Utf8;
    Terminal_Family family = Terminal_Family::Xterm;
    Sgr_Dialect sgr = Sgr_Dialect::Xterm;
    Wrap_Rule wrap = Wrap_Rule::Off_On_Entry;
    Cursor_Hide_Rule cursor_hide = Cursor_Hide_Rule::Every_Update;
    Quirks quirks = Quirks{}.With(Quirk::Palette_Needs_Nudge);
    // DoorWay mode (CTerm): NUL and a byte show that byte's glyph, and the
    // terminal sends an extended key as NUL and its scan code, the BIOS's
    // own; a NUL is never a key by itself.
    bool doorway = false;
    // CTerm's paint (SyncTERM): the clear leaves blank cells on black in
    // the colours of SGR 0, a glyph in the last column leaves the cursor
    // there, and CHA, VPA and a bare LF move it.
    bool cterm_cursor = false;
    bool repeat = false;  // CSI Pn b repeats the glyph just written
    // Beside ANSI-BBS's SGR: 90-97 set a bright foreground, 22 and 25 undo
    // bold and blink.
    bool bright_sgr = false;
    bool audio_apc = false;                             // SyncTERM's audio APCs play tones
    std::shared_ptr<const Narrow_Charset> narrow = {};  // the glyphs of Charset::Narrow
    // OSC 12 gives the cursor the colour the PC draws it in: the foreground
    // of the cell under it (where the terminal answered for its own).
    bool cursor_colour = false;
    // Alt with a key sends Esc and the key (xterm's metaSendsEscape, mode
    // 1036), so Alt-X arrives as Alt-X: set while the program runs where the
    // terminal said the mode was reset, and reset at the end.
    bool meta_escape = false;
    // What gives the cursor back its own style and blink as the terminal
    // answered for them ("\x1b[2 q\x1b[?12l"); empty when it did not say,
    // and then the cursor's shape is left as it is.
    std::string cursor_back = {};
    // The terminal's Backspace sends BS and its Delete DEL (CTerm's DECBKM),
    // where other BBS terminals send DEL for Backspace.
    bool del_is_delete = false;
    bool operator==(const Terminal_Profile&) const = default;
};

// What is known of the terminal the program runs in.
struct Local_Facts {
    std::string term = {}, colorterm = {};  // TERM, COLORTERM
    bool terminfo = false;                  // terminfo has an entry for TERM
    bool rgb_flag = false;                  // terminfo's RGB or Tc
    int colours = -1;                       // terminfo's colors
    bool blink = false;                     // terminfo's blink
    std::optional<Charset> charset = {};    // --charset
    bool palette_settable = false;          // the terminal answered for its 16 colours
    // The glyphs of the locale's character set when it is not UTF-8.
    std::shared_ptr<const Narrow_Charset> locale_charset = {};
    bool cursor_answered = false;  // the terminal answered for its cursor colour
    // The terminal said Alt's Esc mode (1036) was reset, so it can be set and
    // reset again; not when it was set, fixed, not known or not answered.
    bool meta_settable = false;
    // The cursor's style as the terminal answered (DECSCUSR's number, "2"),
    // empty when it did not; and its blink (mode 12) when it said.
    std::string cursor_style = {};
    std::optional<bool> cursor_blinks = {};
};

// CTerm's revision, from its device attributes ("1;329" is 1.329).
struct Cterm_Revision {
    int major = 0, minor = 0;
    auto operator<=>(const Cterm_Revision&) const = default;
};
// The first revision that plays the audio APCs.
constexpr Cterm_Revision Audio_Apc_Revision{1, 329};

// What is known of a BBS caller's terminal.
struct Caller_Facts {
    std::optional<Charset> charset = {};  // --charset
    std::string terminal_type = {};       // telnet's TTYPE, once the session settles on it
    bool cterm = false;                   // device attributes answered as CTerm (SyncTERM)
    Cterm_Revision cterm_revision = {};   // the revision it gave
};

// 24-bit where COLORTERM or terminfo's RGB / Tc flag says so, else 256
// colours where terminfo (or the name) has them, else 16, 8 or none as
// terminfo's count says; 16 without a count (`colours` none).
Colour_Depth Depth_Of(std::string_view term, std::string_view colorterm, bool rgb_flag,
                      std::optional<int> colours);
// xterm and its followers have synchronized output (or ignore the marks);
// the consoles do not.
bool Console_Like(std::string_view term);
// The Linux console and FreeBSD's: Alt sends Esc by itself, the cursor is
// drawn in the cell's colours, and their parsers would show a question they
// do not know, so none is asked.
bool Console_Parser(std::string_view term);
// xterm and its followers take UTF-8; a BBS terminal takes code page 437.
bool Utf8_Terminal_Type(std::string_view type);

// The profile of the local terminal, and of a caller's.
Terminal_Profile Local_Profile(const Local_Facts& facts);
Terminal_Profile Caller_Profile(const Caller_Facts& facts);

// One thing showing the page changes in a terminal: what sets it (empty
// when the writer sets it as it draws) and what undoes it at the end.
struct Terminal_Mode {
    std::string_view set, reset;
    const char* why;
};
// What the local terminal is asked about the modes the program changes:
// Alt's Esc mode (DECRQM 1036), the cursor's blink (DECRQM 12) and style
// (DECRQSS " q"). A terminal that does not answer has nothing changed.
constexpr std::string_view Mode_Questions = "\x1b[?1036$p\x1b[?12$p\x1bP$q q\x1b\\";
// Adds an answer to those questions ("[?1036;2$y", "P1$r2 q") to the
// facts; false when the reply is none of them or changes nothing.
bool Take_Mode_Answer(Local_Facts& facts, std::string_view reply);
// The writer gives the cursor the PC's shape: the terminal has DECSCUSR and
// said what its own style is.
bool Changes_Cursor_Shape(const Terminal_Profile& profile);
// The profile's modes, in the order they are set; undone in reverse.
std::vector<Terminal_Mode> Profile_Modes(const Terminal_Profile& profile);
// What a table of modes sets, in its order, and what undoes them all, in
// the reverse order.
std::string Modes_Set_Bytes(const std::vector<Terminal_Mode>& modes);
std::string Modes_Reset_Bytes(const std::vector<Terminal_Mode>& modes);
// The same for the profile's own modes.
std::string Profile_Set_Bytes(const Terminal_Profile& profile);
std::string Profile_Reset_Bytes(const Terminal_Profile& profile);

}  // namespace frontends
