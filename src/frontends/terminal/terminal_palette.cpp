#include "frontends/terminal/terminal_palette.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "frontends/ansi/terminal_colours.h"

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

// One component of an X11 colour, 1 to 4 hex digits, as 8 bits.
int Component(std::string_view digits) {
    const unsigned long value = std::strtoul(std::string(digits).c_str(), nullptr, 16);
    const unsigned long most = (1ul << (4 * digits.size())) - 1;
    return static_cast<int>((value * 255 + most / 2) / most);
}

// The colour of an answer already checked by Is_Rgb_Colour.
platform::Rgb Rgb_Of(std::string_view colour) {
    colour.remove_prefix(4);
    std::array<int, 3> rgb{};
    for (int& component : rgb) {
        const std::size_t slash = colour.find('/');
        component = Component(colour.substr(0, slash));
        colour.remove_prefix(slash == std::string_view::npos ? colour.size() : slash + 1);
    }
    return {static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]), static_cast<uint8_t>(rgb[2])};
}

// How far apart two colours are: their largest difference in a component.
int Distance(platform::Rgb a, platform::Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// Terminals keep a colour at 16 bits a component and may round it.
constexpr int Same_Colour = 2;

std::string Entry_Setting(int entry, platform::Rgb colour) {
    std::string out(Osc);
    out += '4';
    Append_Palette_Entry(out, static_cast<uint8_t>(entry), colour);
    out += St;
    return out;
}

std::string Entry_Question(int entry) {
    return std::string(Osc) + "4;" + std::to_string(entry) + ";?" + std::string(St);
}

// The entry whose setting shows best whether it took: the one where the
// PC's colour is farthest from the terminal's own. Where they are all
// alike, a colour unlike the terminal's is set (the screen sets the PC's
// next).
void Start_Check(Palette_Probe& probe) {
    int farthest = -1;
    for (std::size_t entry = 0; entry < probe.own.size(); ++entry) {
        if (probe.own[entry].empty()) continue;
        const int distance = Distance(probe.pc[entry], Rgb_Of(probe.own[entry]));
        if (farthest < 0 || distance > Distance(probe.pc[static_cast<std::size_t>(farthest)],
                                                Rgb_Of(probe.own[static_cast<std::size_t>(farthest)]))) {
            farthest = static_cast<int>(entry);
        }
    }
    const auto at = static_cast<std::size_t>(farthest);
    probe.checked = farthest;
    probe.check_colour = probe.pc[at];
    const platform::Rgb own = Rgb_Of(probe.own[at]);
    if (Distance(probe.check_colour, own) <= 4 * Same_Colour) {
        probe.check_colour = {static_cast<uint8_t>(own.r ^ 0x80), static_cast<uint8_t>(own.g ^ 0x80),
                              static_cast<uint8_t>(own.b ^ 0x80)};
    }
    probe.touched = true;
    probe.to_send += Entry_Setting(farthest, probe.check_colour) + Entry_Question(farthest);
    probe.deadline_us += Palette_Answer_Us;
}

void Settle(Palette_Probe& probe, bool use_palette) {
    probe.asking = false;
    probe.use_palette = use_palette;
    // A terminal that did not take the setting gets its entry back at once.
    if (!use_palette && probe.touched) probe.to_send += Palette_Restore(probe);
}

// The answers are in (or the time for them is up): palette mode where they
// say so and a setting takes.
void Answers_In(Palette_Probe& probe) {
    if (probe.mode == Palette_Mode::Set) return Settle(probe, true);
    if (probe.answers == 0 || probe.refused) return Settle(probe, false);
    Start_Check(probe);
}

}  // namespace

std::string Probe_Start(Palette_Probe& probe, Palette_Mode mode, uint64_t now_us,
                        const std::array<platform::Rgb, 16>& pc_colours) {
    probe = Palette_Probe{};
    probe.mode = mode;
    for (uint8_t c = 0; c < 16; ++c)
        probe.pc[Ansi_Index(c)] = pc_colours[c];
    if (mode == Palette_Mode::Cells) return {};
    probe.asking = true;
    probe.deadline_us = now_us + Palette_Answer_Us;
    std::string question;
    for (int entry = 0; entry < 16; ++entry)
        question += Entry_Question(entry);
    return question;
}

bool Probe_Reply(Palette_Probe& probe, std::string_view reply) {
    if (!probe.asking) return false;
    const std::optional<Entry_Answer> answer = Parse_Answer(reply);
    if (!answer) return false;
    if (probe.checked >= 0) {
        // The check's answer: the colour set, or the terminal's own still.
        if (answer->index != probe.checked) return false;
        Settle(probe, Distance(Rgb_Of(answer->colour), probe.check_colour) <= Same_Colour);
        return true;
    }
    if (answer->index < 0) {
        probe.refused = true;
        if (probe.mode == Palette_Mode::Auto) Settle(probe, false);
        return !probe.asking;
    }
    std::string& own = probe.own[static_cast<std::size_t>(answer->index)];
    if (own.empty()) ++probe.answers;
    own = answer->colour;
    if (probe.answers == 16) Answers_In(probe);
    return !probe.asking;
}

bool Probe_Time(Palette_Probe& probe, uint64_t now_us) {
    if (!probe.asking || now_us < probe.deadline_us) return false;
    // No answer to the check either: the setting is taken as not taken.
    if (probe.checked >= 0) {
        Settle(probe, false);
        return true;
    }
    Answers_In(probe);
    return !probe.asking;
}

std::string Probe_Take_Bytes(Palette_Probe& probe) {
    std::string bytes;
    bytes.swap(probe.to_send);
    return bytes;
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
    if (!probe.use_palette && !probe.touched) return {};
    // Nothing known of the terminal's own: every entry to its default.
    if (probe.answers == 0) return std::string(Osc) + "104" + std::string(St);
    std::string out;
    for (std::size_t entry = 0; entry < probe.own.size(); ++entry) {
        if (!probe.use_palette && static_cast<int>(entry) != probe.checked) continue;
        out += Osc;
        if (probe.own[entry].empty())
            out += "104;" + std::to_string(entry);
        else
            out += "4;" + std::to_string(entry) + ";" + probe.own[entry];
        out += St;
    }
    return out;
}

}  // namespace frontends
