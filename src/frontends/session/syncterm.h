// SyncTERM's extras for a caller whose terminal answers as CTerm: the
// program's own character set as a loadable font (the PC's 16 colours go to
// its palette through the writer's palette mode), DoorWay mode for the
// glyphs of the control codes and the extended keys, and from revision
// 1.329 the speaker through its audio APCs. Other terminals get none of
// this.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/ansi/terminal_profile.h"
#include "frontends/session/cterm_audio.h"

namespace frontends {

// The queries sent at the start: device attributes (CTerm answers
// CSI = 67;84;101;114;109;version c).
extern const std::string_view Device_Attributes_Query;
// The font state report's query: CSI = 1 ; first free slot ; ... n.
extern const std::string_view Font_State_Query;

// A terminal's answer as the key decoder hands it over: is it CTerm's
// device attributes, and the first free font slot of a font state report.
bool Is_Cterm_Attributes(std::string_view report);
// CTerm's revision in its device attributes.
std::optional<Cterm_Revision> Cterm_Revision_Of(std::string_view report);
std::optional<int> Free_Font_Slot(std::string_view report);

// 256 characters of 16 scan lines, as a loadable font takes them.
using Font_Bytes = std::array<uint8_t, 256 * 16>;
// The character set the PC shows now.
Font_Bytes Shown_Font();

// ESC P CTerm:Font:slot:base64 ESC \ and the selection of that slot for
// normal text, CSI 0 ; slot SP D (slot 0 the terminal's own font).
std::string Font_Load(int slot, const Font_Bytes& font);
std::string Font_Select(int slot);

// OSC 104: the terminal's own palette back.
extern const std::string_view Palette_Reset;

struct Syncterm {
    bool cterm = false;        // the terminal answered as CTerm
    std::optional<int> slot;   // where the program's font goes, once known
    bool font_loaded = false;  // `loaded` is in the slot
    Font_Bytes loaded{};
    int selected = 0;   // the slot selected for normal text
    Tone_Reader tones;  // the speaker's timeline as read so far
};

// What brings a CTerm terminal's font to the PC's: the bytes go before the
// frame's cells.
std::string Syncterm_Update(Syncterm& state);
// Back to the terminal's own font and palette at the end.
std::string Syncterm_Restore(const Syncterm& state);

// For a terminal that plays the audio APCs: the speaker's tones that are
// over by `until_us` (emulated time) as APCs, and whether the speaker is
// still making one.
std::string Syncterm_Sound(Syncterm& state, uint64_t until_us);
bool Syncterm_Sounding(const Syncterm& state);

}  // namespace frontends
