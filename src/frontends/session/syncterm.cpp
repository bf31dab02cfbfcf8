/*
 * Reads a CTerm terminal's reports and builds the escape strings that give it the PC's font,
 * palette reset and tones. The report readers return nothing for a report that does not fit.
 * Syncterm_Update and Syncterm_Sound change the caller's state as they build their strings, so
 * what they return has to be sent, and in order, or the state no longer matches the terminal.
 */
#include "frontends/session/syncterm.h"

#include <algorithm>
#include <charconv>

#include "frontends/shared/snapshot.h"
#include "platform/char_generator.h"
#include "platform/speaker.h"

namespace frontends {

const std::string_view Device_Attributes_Query = "\x1b[c";
const std::string_view Font_State_Query = "\x1b[=1n";
const std::string_view Palette_Reset = "\x1b]104\x1b\\";

namespace {

constexpr std::string_view Cterm_Prefix = "\x1b[=67;84;101;114;109";
constexpr std::string_view Font_State_Prefix = "\x1b[=1;";
// Below this slot CTerm keeps its built-in fonts; a load there is ignored.
constexpr int Lowest_Loadable_Slot = 43;
constexpr int Highest_Slot = 255;

// Three bytes become four digits. A font's 4096 bytes make 1365 full groups and one left-over
// byte, 5464 characters in all.
void Append_Base64(std::string& out, const uint8_t* bytes, std::size_t size) {
    constexpr std::string_view Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < size; i += 3) {
        const std::size_t n = std::min<std::size_t>(3, size - i);
        uint32_t group = uint32_t{bytes[i]} << 16;
        if (n > 1) group |= uint32_t{bytes[i + 1]} << 8;
        if (n > 2) group |= bytes[i + 2];
        // n bytes fill n + 1 digits and the rest is padding: the single byte 0x41 gives QQ==.
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= n ? Digits[group >> (18 - 6 * k) & 0x3F] : '=';
    }
}

}  // namespace

bool Is_Cterm_Attributes(std::string_view report) {
    return report.starts_with(Cterm_Prefix) && report.ends_with('c');
}

// After the prefix, ";1;329" gives major 1 and minor 329. Without a second number, minor keeps its
// default.
std::optional<Cterm_Revision> Cterm_Revision_Of(std::string_view report) {
    if (!Is_Cterm_Attributes(report)) return std::nullopt;
    report.remove_prefix(Cterm_Prefix.size());
    report.remove_suffix(1);
    Cterm_Revision revision;
    const char* end = report.data() + report.size();
    // The prefix ends in a number, so the semicolon shows that the number stops there and is not
    // the start of a longer one.
    if (report.empty() || report.front() != ';') return std::nullopt;
    auto [at, error] = std::from_chars(report.data() + 1, end, revision.major);
    if (error != std::errc{}) return std::nullopt;
    if (at != end) {
        if (*at != ';') return std::nullopt;
        const auto minor = std::from_chars(at + 1, end, revision.minor);
        if (minor.ec != std::errc{}) return std::nullopt;
    }
    return revision;
}

std::optional<int> Free_Font_Slot(std::string_view report) {
    if (!report.starts_with(Font_State_Prefix) || !report.ends_with('n')) return std::nullopt;
    report.remove_prefix(Font_State_Prefix.size());
    int slot = 0;
    const auto [end, error] = std::from_chars(report.data(), report.data() + report.size(), slot);
    if (error != std::errc{} || slot < Lowest_Loadable_Slot || slot > Highest_Slot) return std::nullopt;
    // The closing n was left on, so the digits must be followed by it or by a semicolon: "43;1n"
    // gives slot 43.
    if (end == report.data() + report.size() || (*end != ';' && *end != 'n')) return std::nullopt;
    return slot;
}

// Character c starts at byte c * 16, so 65 starts at 1040.
Font_Bytes Shown_Font() {
    Font_Bytes font{};
    for (std::size_t c = 0; c < 256; ++c) {
        const auto glyph = platform::Glyph_Shown(static_cast<uint8_t>(c));
        std::copy(glyph.begin(), glyph.end(), font.begin() + static_cast<std::ptrdiff_t>(c * 16));
    }
    return font;
}

std::string Font_Load(int slot, const Font_Bytes& font) {
    std::string out = "\x1bPCTerm:Font:" + std::to_string(slot) + ":";
    Append_Base64(out, font.data(), font.size());
    out += "\x1b\\";
    return out;
}

std::string Font_Select(int slot) {
    return "\x1b[0;" + std::to_string(slot) + " D";
}

// Returns only what changed: the first call with a font of the program's own loads and selects it,
// and the next, with nothing changed, returns an empty string. Going back to the standard font
// selects slot 0 but keeps the record of the load, so a later return to the same font needs only
// the selection.
std::string Syncterm_Update(Syncterm& state) {
    std::string out;
    if (!state.cterm) return out;
    int wanted = 0;
    if (state.slot && Font_Name() != "standard") {
        const Font_Bytes font = Shown_Font();
        // The flag is needed because `loaded` starts as zeros, which an all-blank font would
        // equal.
        if (!state.font_loaded || font != state.loaded) {
            out += Font_Load(*state.slot, font);
            state.loaded = font;
            state.font_loaded = true;
        }
        wanted = *state.slot;
    }
    if (wanted != state.selected) {
        out += Font_Select(wanted);
        state.selected = wanted;
    }
    return out;
}

std::string Syncterm_Restore(const Syncterm& state) {
    if (!state.cterm) return {};
    std::string out(Palette_Reset);
    if (state.selected != 0) out += Font_Select(0);
    return out;
}

// Checks neither `cterm` nor the revision, so the caller must know that the terminal plays the
// APCs.
std::string Syncterm_Sound(Syncterm& state, uint64_t until_us) {
    std::string out;
    std::vector<Speaker_Tone> tones;
    Read_Tones(state.tones, platform::Speaker_Timeline(), until_us, tones);
    for (const Speaker_Tone& tone : tones)
        out += Tone_Apc(tone);
    return out;
}

bool Syncterm_Sounding(const Syncterm& state) {
    return state.tones.toggling;
}

}  // namespace frontends
