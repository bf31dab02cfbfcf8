// The terminal's 16 indexed colours: asking the terminal for them at the
// start (an OSC 4 query an entry), deciding from its answers whether the
// front end sets them to the PC's colours, and the bytes that put the
// terminal's own back. Pure: the caller sends, reads and keeps the time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/front_end.h"

namespace frontends {

// How long the answers may take; until then the cells are coloured directly.
constexpr uint64_t Palette_Answer_Us = 300'000;

struct Palette_Probe {
    Palette_Mode mode = Palette_Mode::Auto;
    bool asking = false;       // the question is out and not yet settled
    bool use_palette = false;  // once settled: palette mode
    bool refused = false;      // an answer did not parse
    uint64_t deadline_us = 0;
    // Each entry (ANSI order) as the terminal gave it, "rgb:ffff/0000/0000";
    // empty when it did not say.
    std::array<std::string, 16> own{};
    int answers = 0;
};

// The question for the start, or nothing for --palette cells (then settled
// at once, without the palette).
std::string Probe_Start(Palette_Probe& probe, Palette_Mode mode, uint64_t now_us);
// A reply the key decoder passed on; true when it settles the question.
bool Probe_Reply(Palette_Probe& probe, std::string_view reply);
// True when the deadline has now settled the question.
bool Probe_Time(Palette_Probe& probe, uint64_t now_us);
// The cursor's colour: the question, the colour in an answer to it
// ("12;rgb:0000/0000/0000"), and the setting that gives the cursor a colour.
constexpr std::string_view Cursor_Colour_Question = "\x1b]12;?\x1b\\";
std::optional<std::string> Cursor_Colour_Answer(std::string_view reply);
std::string Cursor_Colour_Setting(std::string_view colour);

// The bytes that give the terminal its own 16 colours again: the entries it
// gave, and its default (OSC 104) for those it did not.
std::string Palette_Restore(const Palette_Probe& probe);

}  // namespace frontends
