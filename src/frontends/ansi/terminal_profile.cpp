#include "frontends/ansi/terminal_profile.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace frontends {

std::optional<Charset> Charset_Named(std::string_view name) {
    if (name == "utf-8") return Charset::Utf8;
    if (name == "cp437") return Charset::Cp437;
    return std::nullopt;
}

Terminal_Family Family_Of(std::string_view term) {
    if (term == "linux" || term.starts_with("linux-")) return Terminal_Family::Linux_Console;
    if (term.starts_with("rxvt") || term.starts_with("urxvt")) return Terminal_Family::Rxvt;
    return Terminal_Family::Xterm;
}

Colour_Depth Depth_Of(std::string_view term, std::string_view colorterm, bool rgb_flag, int colours) {
    if (colorterm == "truecolor" || colorterm == "24bit" || rgb_flag) return Colour_Depth::True_Colour;
    if (colours >= 256 || term.find("256col") != std::string_view::npos) return Colour_Depth::Colour_256;
    return Colour_Depth::Colour_16;
}

bool Console_Like(std::string_view term) {
    return term.empty() || term == "dumb" || term.starts_with("linux") || term.starts_with("vt") ||
           term.starts_with("cons") || term.starts_with("ansi");
}

bool Utf8_Terminal_Type(std::string_view type) {
    std::string lower(type);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    constexpr std::array<std::string_view, 10> utf8_names = {
        "xterm", "screen", "tmux", "rxvt-unicode", "alacritty", "kitty", "foot", "vte", "konsole", "wezterm"};
    return std::any_of(utf8_names.begin(), utf8_names.end(),
                       [&](std::string_view name) { return lower.starts_with(name); });
}

Terminal_Profile Local_Profile(const Local_Facts& facts) {
    Terminal_Profile profile;
    profile.family = Family_Of(facts.term);
    profile.synchronized = !Console_Like(facts.term);
    profile.cursor_shape = profile.family != Terminal_Family::Linux_Console;
    // Without a terminfo entry only the environment speaks for the terminal.
    profile.depth = facts.terminfo ? Depth_Of(facts.term, facts.colorterm, facts.rgb_flag, facts.colours)
                                   : Depth_Of(facts.term, facts.colorterm, false, 0);
    profile.sgr_blink = !facts.terminfo || facts.blink;
    profile.charset = facts.charset.value_or(Charset::Utf8);
    profile.palette = facts.palette_settable;
    return profile;
}

Terminal_Profile Caller_Profile(const Caller_Facts& facts) {
    Terminal_Profile profile;
    profile.depth = Colour_Depth::Colour_16;
    profile.synchronized = false;
    profile.cursor_shape = false;
    // SyncTERM's 16 colours are set to the PC's, as the palette mode does.
    profile.palette = facts.cterm;
    profile.charset =
        facts.charset.value_or(Utf8_Terminal_Type(facts.terminal_type) ? Charset::Utf8 : Charset::Cp437);
    profile.family = Terminal_Family::Bbs;
    profile.sgr = Sgr_Dialect::Ansi_Bbs;
    profile.wrap = Wrap_Rule::Off_With_Every_Clear;
    profile.cursor_hide = Cursor_Hide_Rule::Long_Updates;
    profile.doorway = profile.cterm_cursor = profile.repeat = profile.bright_sgr = facts.cterm;
    profile.audio_apc = facts.cterm && facts.cterm_revision >= Audio_Apc_Revision;
    return profile;
}

std::vector<Terminal_Mode> Profile_Modes(const Terminal_Profile& profile) {
    std::vector<Terminal_Mode> table = {
        {"\x1b[?7l", "\x1b[?7h", "a glyph in the last column does not scroll the page"},
        {"", "\x1b[?25h", "the writer hides the cursor where the PC hides it"},
    };
    if (profile.doorway)
        table.push_back({"\x1b[=255h", "\x1b[=255l", "a control code's cell shows its own glyph"});
    if (profile.cursor_shape) table.push_back({"", "\x1b[0 q", "the writer gives the cursor the PC's shape"});
    table.push_back({"", "\x1b[0m", "the writer sets the colours of every cell"});
    return table;
}

std::string Profile_Set_Bytes(const Terminal_Profile& profile) {
    std::string bytes;
    for (const Terminal_Mode& mode : Profile_Modes(profile))
        bytes += mode.set;
    return bytes;
}

std::string Profile_Reset_Bytes(const Terminal_Profile& profile) {
    const std::vector<Terminal_Mode> table = Profile_Modes(profile);
    std::string bytes;
    for (auto mode = table.rbegin(); mode != table.rend(); ++mode)
        bytes += mode->reset;
    return bytes;
}

}  // namespace frontends
