/*
 * Turns the facts gathered about a terminal into one Terminal_Profile, and turns that profile into
 * the escape bytes sent on entry and at the end. Local_Profile and Caller_Profile are the two
 * builders, resting on tests that classify a terminal by simple matches on its name.
 * Take_Mode_Answer puts a reply into Local_Facts only, so a profile must be built again from them
 * before the answer counts. Both the setting and the undoing bytes come from the one table of
 * Profile_Modes, which keeps them paired. No state is held between calls.
 */
#include "frontends/ansi/terminal_profile.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace frontends {

namespace {

// The state in a DECRPM answer about private mode `mode` ("[?12;2$y"): 1
// set, 2 reset, 3 and 4 fixed, 0 not known.
std::optional<int> Mode_State(std::string_view reply, std::string_view mode) {
    // The semicolon in the prefix keeps mode 12 from matching a longer number such as 125. The
    // size check leaves room for exactly one digit: "[?12;" is 5 long, so "[?12;2$y" passes at 8.
    const std::string prefix = "[?" + std::string(mode) + ";";
    if (!reply.starts_with(prefix) || !reply.ends_with("$y") || reply.size() != prefix.size() + 3)
        return std::nullopt;
    const char state = reply[prefix.size()];
    if (state < '0' || state > '4') return std::nullopt;
    return state - '0';
}

// The style in a DECRQSS answer about the cursor ("P1$r2 q" is 2).
std::optional<std::string> Cursor_Style(std::string_view reply) {
    constexpr std::string_view prefix = "P1$r";
    if (!reply.starts_with(prefix) || !reply.ends_with(" q")) return std::nullopt;
    // The subtraction cannot wrap: the prefix and " q" share no characters, so a reply that passed
    // both tests has at least 6. "P1$r2 q" has 7, which leaves a style of length 1.
    const std::string_view style = reply.substr(prefix.size(), reply.size() - prefix.size() - 2);
    // Local_Profile puts this text into an escape sequence as it stands, so nothing but a single
    // digit from 0 to 6 gets through.
    if (style.size() != 1 || style[0] < '0' || style[0] > '6') return std::nullopt;
    return std::string(style);
}

}  // namespace

std::optional<Charset> Charset_Named(std::string_view name) {
    if (name == "utf-8") return Charset::Utf8;
    if (name == "cp437") return Charset::Cp437;
    return std::nullopt;
}

Terminal_Family Family_Of(std::string_view term) {
    // "linux-16color" belongs here but "linuxvt" does not; Console_Like takes both. A name that
    // matches neither test, the empty one included, counts as xterm's family.
    if (term == "linux" || term.starts_with("linux-")) return Terminal_Family::Linux_Console;
    if (term.starts_with("rxvt") || term.starts_with("urxvt")) return Terminal_Family::Rxvt;
    return Terminal_Family::Xterm;
}

Colour_Depth Depth_Of(std::string_view term, std::string_view colorterm, bool rgb_flag,
                      std::optional<int> colours) {
    if (colorterm == "truecolor" || colorterm == "24bit" || rgb_flag) return Colour_Depth::True_Colour;
    // The name can raise a low count: "xterm-256color" gives 256 colours even where the count is
    // 8.
    if (colours.value_or(0) >= 256 || term.find("256col") != std::string_view::npos)
        return Colour_Depth::Colour_256;
    // A count between the steps falls to the lower one: 88 gives 16 colours. A count of -1 is
    // still a count and ends as Mono.
    if (!colours || *colours >= 16) return Colour_Depth::Colour_16;
    if (*colours >= 8) return Colour_Depth::Colour_8;
    return Colour_Depth::Mono;
}

bool Console_Like(std::string_view term) {
    return term.empty() || term == "dumb" || term.starts_with("linux") || term.starts_with("vt") ||
           term.starts_with("cons") || term.starts_with("ansi");
}

bool Console_Parser(std::string_view term) {
    return Family_Of(term) == Terminal_Family::Linux_Console || term.starts_with("cons");
}

bool Utf8_Terminal_Type(std::string_view type) {
    std::string lower(type);
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char from 80h up may have.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    constexpr std::array<std::string_view, 10> utf8_names = {
        "xterm", "screen", "tmux", "rxvt-unicode", "alacritty", "kitty", "foot", "vte", "konsole", "wezterm"};
    // Prefixes are enough: "XTERM-256color" matches, while plain "rxvt" does not, as the list has
    // only "rxvt-unicode". An empty type matches nothing.
    return std::any_of(utf8_names.begin(), utf8_names.end(),
                       [&](std::string_view name) { return lower.starts_with(name); });
}

Terminal_Profile Local_Profile(const Local_Facts& facts) {
    Terminal_Profile profile;
    profile.family = Family_Of(facts.term);
    profile.synchronized = !Console_Like(facts.term);
    profile.cursor_shape = profile.family != Terminal_Family::Linux_Console;
    // The cursor's style is changed only where the terminal said what it had.
    if (profile.cursor_shape && !facts.cursor_style.empty()) {
        // The blink comes after the style because DECSCUSR's number carries a blink of its own,
        // which would override mode 12 if sent last.
        profile.cursor_back = "\x1b[" + facts.cursor_style + " q";
        if (facts.cursor_blinks) profile.cursor_back += *facts.cursor_blinks ? "\x1b[?12h" : "\x1b[?12l";
    }
    // Without a terminfo entry only the environment speaks for the terminal;
    // an entry without a count of colours has none (-1).
    const bool counted = facts.terminfo && facts.colours >= -1;
    // Colours of -1 with an entry mean Mono, but a lower value is passed on as no count and gives
    // 16, as does a missing entry. The depth must be settled before the palette is decided below.
    profile.depth = Depth_Of(facts.term, facts.colorterm, facts.terminfo && facts.rgb_flag,
                             counted ? std::optional(facts.colours) : std::nullopt);
    profile.sgr_blink = !facts.terminfo || facts.blink;
    // The command line's charset wins over the locale's.
    profile.charset = facts.charset.value_or(facts.locale_charset ? Charset::Narrow : Charset::Utf8);
    // The glyph table is kept only when it is used, so a --charset of utf-8 in a narrow locale
    // leaves `narrow` null.
    if (profile.charset == Charset::Narrow) profile.narrow = facts.locale_charset;
    // Nothing to set in a terminal without colours.
    profile.palette = facts.palette_settable && profile.depth != Colour_Depth::Mono;
    profile.cursor_colour = facts.cursor_answered;
    profile.meta_escape = facts.meta_settable && !Console_Parser(facts.term);
    return profile;
}

Terminal_Profile Caller_Profile(const Caller_Facts& facts) {
    Terminal_Profile profile;
    profile.depth = Colour_Depth::Colour_16;
    profile.synchronized = false;
    profile.cursor_shape = false;
    // SyncTERM's 16 colours are set to the PC's, as the palette mode does.
    profile.palette = facts.cterm;
    // An empty terminal type gives code page 437, so the profile is usable before the type is
    // known and can be built again afterwards.
    profile.charset =
        facts.charset.value_or(Utf8_Terminal_Type(facts.terminal_type) ? Charset::Utf8 : Charset::Cp437);
    profile.family = Terminal_Family::Bbs;
    profile.sgr = Sgr_Dialect::Ansi_Bbs;
    profile.wrap = Wrap_Rule::Off_With_Every_Clear;
    profile.cursor_hide = Cursor_Hide_Rule::Long_Updates;
    profile.doorway = profile.cterm_cursor = profile.repeat = profile.bright_sgr = facts.cterm;
    profile.del_is_delete = facts.cterm;
    // Revisions compare by major, then by minor as a whole number: 1.330 passes and 1.33 does not.
    profile.audio_apc = facts.cterm && facts.cterm_revision >= Audio_Apc_Revision;
    return profile;
}

// The entries are views, and the cursor's reset points into `profile.cursor_back` itself. The
// table must not outlive the profile it was made from, nor be used after that string changes.
std::vector<Terminal_Mode> Profile_Modes(const Terminal_Profile& profile) {
    std::vector<Terminal_Mode> table = {
        {"\x1b[?7l", "\x1b[?7h", "a glyph in the last column does not scroll the page"},
        {"", "\x1b[?25h", "the writer hides the cursor where the PC hides it"},
    };
    if (profile.doorway)
        table.push_back({"\x1b[=255h", "\x1b[=255l", "a control code's cell shows its own glyph"});
    if (profile.meta_escape)
        table.push_back(
            {"\x1b[?1036h", "\x1b[?1036l", "Alt with a key sends Esc and the key: Alt-X arrives as Alt-X"});
    if (profile.charset == Charset::Narrow && profile.narrow && !profile.narrow->leave_line_drawing.empty()) {
        table.push_back({profile.narrow->enable_line_drawing, profile.narrow->leave_line_drawing,
                         "the writer draws box lines in the terminal's line-drawing set"});
    }
    if (Changes_Cursor_Shape(profile))
        table.push_back({"", profile.cursor_back, "the writer gives the cursor the PC's shape"});
    // Being last in the table, this is the first thing undone, so the colours are plain before the
    // other modes go back.
    table.push_back({"", "\x1b[0m", "the writer sets the colours of every cell"});
    return table;
}

bool Changes_Cursor_Shape(const Terminal_Profile& profile) {
    return profile.cursor_shape && !profile.cursor_back.empty();
}

bool Take_Mode_Answer(Local_Facts& facts, std::string_view reply) {
    const Local_Facts before = facts;
    // Any state but 2 clears the flag, even one set by an earlier answer, so the mode is touched
    // only while the latest answer says it was reset.
    if (const std::optional<int> state = Mode_State(reply, "1036")) facts.meta_settable = *state == 2;
    // States 0, 3 and 4 leave the blink as it was known before.
    if (const std::optional<int> state = Mode_State(reply, "12"); state && (*state == 1 || *state == 2))
        facts.cursor_blinks = *state == 1;
    if (const std::optional<std::string> style = Cursor_Style(reply)) facts.cursor_style = *style;
    // Comparing with the copy makes a repeated answer return false, so a caller can skip building
    // the same profile again.
    return facts.meta_settable != before.meta_settable || facts.cursor_blinks != before.cursor_blinks ||
           facts.cursor_style != before.cursor_style;
}

std::string Modes_Set_Bytes(const std::vector<Terminal_Mode>& modes) {
    std::string bytes;
    for (const Terminal_Mode& mode : modes)
        bytes += mode.set;
    return bytes;
}

// For a CTerm caller in UTF-8 or code page 437 the order is SGR 0, DoorWay off, cursor shown, wrap
// on: the table read from its end.
std::string Modes_Reset_Bytes(const std::vector<Terminal_Mode>& modes) {
    std::string bytes;
    for (auto mode = modes.rbegin(); mode != modes.rend(); ++mode)
        bytes += mode->reset;
    return bytes;
}

std::string Profile_Set_Bytes(const Terminal_Profile& profile) {
    return Modes_Set_Bytes(Profile_Modes(profile));
}

std::string Profile_Reset_Bytes(const Terminal_Profile& profile) {
    return Modes_Reset_Bytes(Profile_Modes(profile));
}

}  // namespace frontends
