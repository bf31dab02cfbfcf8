/*
 * Asks the terminal for its 16 palette colours, decides from the answers whether the palette may
 * be changed, and builds the sequences that put colours back. Probe_Start resets the Palette_Probe
 * and returns the questions; Probe_Reply and Probe_Time then feed it until Settle fixes the
 * decision, after which both ignore further calls. The colours collected on the way are what
 * Palette_Restore writes back. The cursor colour has its own pair of functions and keeps no state
 * here.
 */
#include "frontends/terminal/terminal_palette.h"

#include <optional>

namespace frontends {

namespace {

constexpr std::string_view Osc = "\x1b]";
constexpr std::string_view St = "\x1b\\";

bool Is_Hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "rgb:" and three groups of 1 to 4 hex digits, as X11 names a colour.
bool Is_Rgb_Colour(std::string_view colour) {
    if (!colour.starts_with("rgb:")) return false;
    colour.remove_prefix(4);
    for (int group = 0; group < 3; ++group) {
        std::size_t digits = 0;
        while (digits < colour.size() && Is_Hex(colour[digits]))
            ++digits;
        if (digits < 1 || digits > 4) return false;
        colour.remove_prefix(digits);
        // A slash must follow the first two groups, and nothing may follow the third:
        // "rgb:ff/80/0" passes, "rgb:ff/80" does not.
        if (group < 2) {
            if (colour.empty() || colour[0] != '/') return false;
            colour.remove_prefix(1);
        }
    }
    return colour.empty();
}

// The colour is a view into the reply, so it must be copied before the reply goes away.
struct Entry_Answer {
    int index = 0;
    std::string_view colour;
};

// "4;N;rgb:..." for an entry 0-15; nothing when the reply is another kind;
// an index of -1 when it is an entry's answer that does not parse.
std::optional<Entry_Answer> Parse_Answer(std::string_view reply) {
    if (!reply.starts_with("4;")) return std::nullopt;
    reply.remove_prefix(2);
    Entry_Answer answer{-1, {}};
    const std::size_t semicolon = reply.find(';');
    const std::string_view number = reply.substr(0, semicolon);
    // At most two digits are accepted, which keeps the index below 100 and free of overflow before
    // the range check.
    if (semicolon == std::string_view::npos || number.empty() || number.size() > 2) return answer;
    int index = 0;
    for (const char c : number) {
        if (c < '0' || c > '9') return answer;
        index = index * 10 + (c - '0');
    }
    const std::string_view colour = reply.substr(semicolon + 1);
    if (index > 15 || !Is_Rgb_Colour(colour)) return answer;
    return Entry_Answer{index, colour};
}

// Set uses the palette whatever was answered. Auto needs at least one good answer and no bad one,
// so a partly answered probe can still succeed at the deadline.
void Settle(Palette_Probe& probe) {
    probe.asking = false;
    probe.use_palette = probe.mode == Palette_Mode::Set ||
                        (probe.mode == Palette_Mode::Auto && probe.answers > 0 && !probe.refused);
}

}  // namespace

// Starting again discards earlier answers. In Cells mode nothing is asked, so asking stays false
// and the probe never settles.
std::string Probe_Start(Palette_Probe& probe, Palette_Mode mode, uint64_t now_us) {
    probe = Palette_Probe{};
    probe.mode = mode;
    if (mode == Palette_Mode::Cells) return {};
    probe.asking = true;
    probe.deadline_us = now_us + Palette_Answer_Us;
    std::string question;
    for (int entry = 0; entry < 16; ++entry) {
        question += Osc;
        question += "4;" + std::to_string(entry) + ";?";
        question += St;
    }
    return question;
}

// True only for the reply that ends the probe. A malformed answer ends it at once in Auto, while
// in Set the remaining colours are still collected for the restore.
bool Probe_Reply(Palette_Probe& probe, std::string_view reply) {
    if (!probe.asking) return false;
    const std::optional<Entry_Answer> answer = Parse_Answer(reply);
    if (!answer) return false;
    if (answer->index < 0) {
        probe.refused = true;
        if (probe.mode == Palette_Mode::Auto) Settle(probe);
        return !probe.asking;
    }
    std::string& own = probe.own[static_cast<std::size_t>(answer->index)];
    // A repeated answer for an entry replaces its colour but is not counted again, so 16 means
    // every entry has answered.
    if (own.empty()) ++probe.answers;
    own = answer->colour;
    if (probe.answers == 16) Settle(probe);
    return !probe.asking;
}

// Ends the probe at the deadline itself or later, and returns true just once because Settle clears
// asking.
bool Probe_Time(Palette_Probe& probe, uint64_t now_us) {
    if (!probe.asking || now_us < probe.deadline_us) return false;
    Settle(probe);
    return true;
}

std::optional<std::string> Cursor_Colour_Answer(std::string_view reply) {
    if (!reply.starts_with("12;")) return std::nullopt;
    reply.remove_prefix(3);
    if (!Is_Rgb_Colour(reply)) return std::nullopt;
    return std::string(reply);
}

std::string Cursor_Colour_Setting(std::string_view colour) {
    return std::string(Osc) + "12;" + std::string(colour) + std::string(St);
}

std::string Palette_Restore(const Palette_Probe& probe) {
    std::string given, defaults;
    for (std::size_t entry = 0; entry < probe.own.size(); ++entry) {
        // Known colours are set again and the others reset to the terminal's defaults. With entry
        // 0 known as rgb:0/0/0 and entry 1 unknown, given starts ";0;rgb:0/0/0" and defaults ";1";
        // the leading semicolons join them to the command numbers 4 and 104.
        std::string& part = probe.own[entry].empty() ? defaults : given;
        part += ';' + std::to_string(entry);
        if (!probe.own[entry].empty()) part += ';' + probe.own[entry];
    }
    std::string out;
    // With no colour known, 104 without a list resets the whole palette.
    if (given.empty()) return std::string(Osc) + "104" + std::string(St);
    out += Osc;
    out += '4';
    out += given;
    out += St;
    if (!defaults.empty()) {
        out += Osc;
        out += "104";
        out += defaults;
        out += St;
    }
    return out;
}

}  // namespace frontends
