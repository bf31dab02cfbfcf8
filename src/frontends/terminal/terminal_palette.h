// The terminal's 16 indexed colours: asking the terminal for them at the
// start (an OSC 4 query an entry), deciding from its answers whether the
// front end sets them to the PC's colours, checking that a setting takes
// (one entry set and read back: some terminals answer for their colours and
// ignore every setting), and the bytes that put the terminal's own back.
// Every setting and every putting back is one entry a message, the form
// every terminal takes (some take only the first entry of a longer one, or
// none of a long one). Pure: the caller sends, reads and keeps the time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/front_end.h"
#include "platform/vga_palette.h"

namespace frontends {

// How long the answers may take; until then the cells are coloured directly.
constexpr uint64_t Palette_Answer_Us = 300'000;

struct Palette_Probe {
    Palette_Mode mode = Palette_Mode::Auto;
    bool asking = false;       // a question is out and not yet settled
    bool use_palette = false;  // once settled: palette mode
    bool refused = false;      // an answer did not parse
    uint64_t deadline_us = 0;
    // Each entry (ANSI order) as the terminal gave it, "rgb:ffff/0000/0000";
    // empty when it did not say.
    std::array<std::string, 16> own{};
    int answers = 0;
    // The PC's 16 colours in ANSI order, for the check.
    std::array<platform::Rgb, 16> pc{};
    // The check: entry `checked` set to `check_colour` and asked back.
    int checked = -1;
    platform::Rgb check_colour{};
    bool touched = false;  // an entry was set, so the end puts it back
    std::string to_send;   // what the caller writes to the terminal next
};

// The question for the start, or nothing for --palette cells (then settled
// at once, without the palette). `pc_colours` are the PC's 16 text colours
// (1 blue, 4 red, ...), as the check sets one of them.
std::string Probe_Start(Palette_Probe& probe, Palette_Mode mode, uint64_t now_us,
                        const std::array<platform::Rgb, 16>& pc_colours);
// A reply the key decoder passed on; true when it settles the question.
bool Probe_Reply(Palette_Probe& probe, std::string_view reply);
// True when the deadline has now settled the question.
bool Probe_Time(Palette_Probe& probe, uint64_t now_us);
// What the probe has for the terminal now (the check, or putting back an
// entry a terminal did not take as set), taken once.
std::string Probe_Take_Bytes(Palette_Probe& probe);

// The cursor's colour: the question, the colour in an answer to it
// ("12;rgb:0000/0000/0000"), and the setting that gives the cursor a colour.
constexpr std::string_view Cursor_Colour_Question = "\x1b]12;?\x1b\\";
std::optional<std::string> Cursor_Colour_Answer(std::string_view reply);
std::string Cursor_Colour_Setting(std::string_view colour);

// The bytes that give the terminal its own colours again, for every entry
// the front end set: the entry as it gave it, or its default (OSC 104)
// where it did not say; nothing when no entry was set.
std::string Palette_Restore(const Palette_Probe& probe);

}  // namespace frontends
