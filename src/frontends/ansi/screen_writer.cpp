#include "frontends/ansi/screen_writer.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "data/cp437.h"

namespace frontends {

const char Size_Notice[] = "appgen needs an 80 x 24 terminal - please make the window larger";

namespace {

constexpr uint32_t Any_Colour = 0xFFFFFFFF;
constexpr std::string_view Sync_Begin = "\x1b[?2026h";
constexpr std::string_view Sync_End = "\x1b[?2026l";
// An update shorter than this goes to the terminal in one piece (the kernel
// passes up to 2 KiB of a write at once) and is drawn whole without the
// marks: a typed character or a move of a menu bar does not pay for them.
constexpr std::size_t Unsynchronized_Limit = 1024;
constexpr std::string_view Clear = "\x1b[0m\x1b[H\x1b[2J";
constexpr std::string_view Clear_Home = "\x1b[H\x1b[2J";
constexpr std::string_view Colours_Reset = "\x1b[0m";
constexpr std::string_view Cursor_Hide = "\x1b[?25l", Cursor_Show = "\x1b[?25h";
constexpr std::string_view Csi = "\x1b[";
// Rewriting a few unchanged cells is shorter than a cursor move.
constexpr int Longest_Rewrite = 3;

// Each code's glyph as UTF-8, built on first use.
const std::array<std::string, 256>& Utf8_Glyphs() {
    static const std::array<std::string, 256> glyphs = [] {
        std::array<std::string, 256> table;
        for (std::size_t c = 0; c < 256; ++c)
            data::Append_Utf8(table[c], data::Cp437_Unicode[c]);
        return table;
    }();
    return glyphs;
}

// Code page 437 on the wire: one byte a cell, except the bytes a BBS
// terminal acts on (bell, backspace, tab, line feed, carriage return, the
// end-of-file mark and Esc), which go as the nearest glyph that is drawn.
const std::array<std::string, 256>& Cp437_Glyphs() {
    static const std::array<std::string, 256> glyphs = [] {
        std::array<std::string, 256> table;
        for (std::size_t c = 0; c < 256; ++c)
            table[c] = std::string(1, static_cast<char>(c));
        table[0x00] = " ";
        table[0x07] = "\xF9";  // bullet: a small centred dot
        table[0x08] = "\xDB";  // inverse bullet: a full block
        table[0x09] = "o";     // circle
        table[0x0A] = "\xDB";  // inverse circle: a full block
        table[0x0D] = "\x0E";  // a note: two notes
        table[0x1A] = "\x10";  // right arrow: right pointer
        table[0x1B] = "\x11";  // left arrow: left pointer
        return table;
    }();
    return glyphs;
}

// DoorWay mode: every byte is its own glyph, the ones the terminal acts on
// (the form feed clears a CTerm screen) sent as NUL and the byte.
const std::array<std::string, 256>& Doorway_Glyphs() {
    static const std::array<std::string, 256> glyphs = [] {
        std::array<std::string, 256> table;
        for (std::size_t c = 0; c < 256; ++c)
            table[c] = std::string(1, static_cast<char>(c));
        table[0x00] = " ";
        for (const int acted_on : {0x07, 0x08, 0x09, 0x0A, 0x0C, 0x0D, 0x1A, 0x1B})
            table[static_cast<std::size_t>(acted_on)] = std::string{'\0', static_cast<char>(acted_on)};
        return table;
    }();
    return glyphs;
}

const std::array<std::string, 256>& Glyphs(const Terminal_Profile& profile) {
    if (profile.charset == Charset::Utf8) return Utf8_Glyphs();
    return profile.doorway ? Doorway_Glyphs() : Cp437_Glyphs();
}

const Narrow_Charset* Narrow_Of(const Terminal_Profile& profile) {
    return profile.charset == Charset::Narrow ? profile.narrow.get() : nullptr;
}

// A glyph, with the terminal's line-drawing set switched on or off for it
// as it needs; `line_drawing` is the set's state (-1 not known).
void Append_Glyph(std::string& out, const Terminal_Profile& profile, int& line_drawing, uint8_t code) {
    const Narrow_Charset* narrow = Narrow_Of(profile);
    if (narrow == nullptr) {
        out += Glyphs(profile)[code];
        return;
    }
    const Narrow_Glyph& glyph = narrow->glyphs[code];
    const int wanted = glyph.line_drawing ? 1 : 0;
    if (line_drawing != wanted && (wanted || !narrow->leave_line_drawing.empty()))
        out += wanted ? narrow->enter_line_drawing : narrow->leave_line_drawing;
    line_drawing = wanted;
    out += glyph.bytes;
}

// Back to the terminal's own characters, when the line-drawing set is on.
void Leave_Line_Drawing(std::string& out, const Terminal_Profile& profile, int& line_drawing) {
    const Narrow_Charset* narrow = Narrow_Of(profile);
    if (narrow != nullptr && line_drawing != 0) out += narrow->leave_line_drawing;
    line_drawing = 0;
}

// Clears the screen and, where the profile says so, sets its modes again
// (line wrap off, so the last cell of the bottom row never scrolls the page).
std::string Clear_Of(const Terminal_Profile& profile) {
    if (profile.wrap != Wrap_Rule::Off_With_Every_Clear) return std::string(Clear);
    return std::string(Colours_Reset) + Profile_Set_Bytes(profile) + std::string(Clear_Home);
}

bool Is_Blank(uint8_t c) {
    return c == 0x00 || c == 0x20 || c == 0xFF;
}

// The 16 text colours as the terminal gets them, worked out once a frame
// rather than twice a cell.
using Colour_Codes = std::array<uint32_t, 16>;

Colour_Codes Codes_Of(const Terminal_Profile& profile, const Screen_Frame& frame) {
    Colour_Codes codes{};
    for (std::size_t c = 0; c < codes.size(); ++c) {
        codes[c] = profile.palette ? Ansi_Index(static_cast<uint8_t>(c))
                                   : Colour_Code(profile.depth, frame.colours[c]);
    }
    return codes;
}

// How cell colours go out: palette mode uses the 16 indexed ones.
Colour_Depth Sgr_Depth(const Terminal_Profile& profile) {
    return profile.palette ? Colour_Depth::Colour_16 : profile.depth;
}

// OSC 4 for each entry that differs from what the terminal was given.
std::string Palette_Update(Screen_Writer& writer, const Screen_Frame& frame) {
    std::string out;
    for (uint8_t c = 0; c < 16; ++c) {
        const uint8_t entry = Ansi_Index(c);
        const platform::Rgb colour = frame.colours[c];
        const platform::Rgb shown = writer.entries[entry];
        if (writer.entries_set && shown.r == colour.r && shown.g == colour.g && shown.b == colour.b) continue;
        // One entry a message: some terminals take only the first of several.
        out += "\x1b]4";
        Append_Palette_Entry(out, entry, colour);
        out += "\x1b\\";
        writer.entries[entry] = colour;
    }
    writer.entries_set = true;
    if (out.empty()) return out;
    // The cursor's visibility, said again, changes nothing else.
    if (!writer.profile.quirks.Has(Quirk::Palette_Needs_Nudge)) return out;
    if (writer.cursor_visible < 0) writer.cursor_visible = 0;
    out += writer.cursor_visible ? Cursor_Show : Cursor_Hide;
    return out;
}

Cell_Look Look_Of(const Terminal_Profile& profile, const Screen_Frame& frame, const Colour_Codes& codes,
                  std::size_t cell) {
    const uint8_t character = frame.cells[cell * 2];
    const uint8_t attribute = frame.cells[cell * 2 + 1];
    const bool blinks = frame.blink_enabled && (attribute & 0x80);
    const uint8_t background = frame.blink_enabled ? (attribute >> 4 & 7) : attribute >> 4;
    Cell_Look look;
    look.glyph = blinks && !profile.sgr_blink && !frame.blink_shown ? uint8_t{0x20} : character;
    look.bg = codes[background];
    if (Is_Blank(look.glyph)) {
        look.fg = Any_Colour;
        return look;
    }
    look.fg = codes[attribute & 0x0F];
    look.blink = blinks && profile.sgr_blink;
    const Narrow_Charset* narrow = Narrow_Of(profile);
    if ((look.glyph == 0xDB || look.glyph == 0xB2) && narrow != nullptr &&
        !narrow->glyphs[look.glyph].exact) {
        // A full block is a blank in the foreground's colour, exact without
        // the glyph; the dark shade, mostly foreground, is drawn as one.
        look = {0x20, Any_Colour, look.fg, false};
    }
    return look;
}

void Append_Number(std::string& out, int value) {
    out += std::to_string(value);
}

// SGR state of a stream of cells, changed only as far as a cell needs.
struct Sgr_State {
    bool fg_set = false, bg_set = false, blink = false;
    uint32_t fg = 0, bg = 0;
};

bool Needs_Sgr(const Sgr_State& state, const Cell_Look& look) {
    const bool fg = look.fg != Any_Colour && (!state.fg_set || state.fg != look.fg);
    const bool bg = !state.bg_set || state.bg != look.bg;
    return fg || bg || look.blink != state.blink;
}

// SGR parameters, one after another.
struct Sgr_Parameters {
    std::string text;
    void Add(int value) {
        if (!text.empty()) text += ';';
        Append_Number(text, value);
    }
};

// The background in ANSI-BBS's 40-47.
void Add_Bbs_Background(Sgr_Parameters& parameters, Sgr_State& state, const Cell_Look& look) {
    if (state.bg_set && state.bg == look.bg) return;
    parameters.Add(40 + static_cast<int>(look.bg & 7));
    state.bg_set = true;
    state.bg = look.bg;
}

// ANSI-BBS: a colour index 0-15 is 30-37 (or 40-47) with bold for 8-15; bold
// and blink are only undone by SGR 0, which drops the colours as well.
void Append_Bbs_Sgr(std::string& out, Sgr_State& state, const Cell_Look& look) {
    const bool drop_bold = state.fg_set && state.fg >= 8 && look.fg != Any_Colour && look.fg < 8;
    Sgr_Parameters parameters;
    const auto add = [&](int value) { parameters.Add(value); };
    if (drop_bold || (state.blink && !look.blink)) {
        add(0);
        state = {};
    }
    if (look.fg != Any_Colour && (!state.fg_set || state.fg != look.fg)) {
        if (look.fg >= 8 && !(state.fg_set && state.fg >= 8)) add(1);
        add(30 + static_cast<int>(look.fg & 7));
        state.fg_set = true;
        state.fg = look.fg;
    }
    Add_Bbs_Background(parameters, state, look);
    if (look.blink && !state.blink) {
        add(5);
        state.blink = true;
    }
    out += Csi;
    out += parameters.text;
    out += 'm';
}

// The colours CTerm's SGR 0 leaves: light grey on black.
constexpr Sgr_State Cterm_Reset_Sgr = {true, true, false, 7, 0};

// CTerm's parameters from `state` to `look`: 90-97 set a bright foreground
// (bold with it), 22 undoes bold and 25 blink.
std::string Cterm_Sgr_Parameters(Sgr_State& state, const Cell_Look& look) {
    Sgr_Parameters parameters;
    const auto add = [&](int value) { parameters.Add(value); };
    if (look.fg != Any_Colour && (!state.fg_set || state.fg != look.fg)) {
        const int colour = static_cast<int>(look.fg & 7);
        if (look.fg >= 8) {
            add(90 + colour);
        } else {
            // 22 alone would do in CTerm, where 90-97 are bold and a colour;
            // other terminals take them as the colours 8-15.
            if (!state.fg_set || state.fg >= 8) add(22);
            add(30 + colour);
        }
        state.fg_set = true;
        state.fg = look.fg;
    }
    Add_Bbs_Background(parameters, state, look);
    if (look.blink != state.blink) {
        add(look.blink ? 5 : 25);
        state.blink = look.blink;
    }
    return parameters.text;
}

// The change from the state as it stands, or from SGR 0, whichever is shorter.
void Append_Cterm_Sgr(std::string& out, Sgr_State& state, const Cell_Look& look) {
    Sgr_State kept = state, reset = Cterm_Reset_Sgr;
    const std::string from_kept = Cterm_Sgr_Parameters(kept, look);
    const std::string after_reset = Cterm_Sgr_Parameters(reset, look);
    const std::string from_reset = after_reset.empty() ? "0" : "0;" + after_reset;
    const bool use_reset = from_reset.size() < from_kept.size();
    out += Csi;
    out += use_reset ? from_reset : from_kept;
    out += 'm';
    state = use_reset ? reset : kept;
}

// No colours: a code is 0 black, 1 dim, 2 bright (Colour_Code). A cell off
// black is in reverse video, a bright foreground bold; SGR 0 starts afresh.
void Append_Mono_Sgr(std::string& out, Sgr_State& state, const Cell_Look& look) {
    const bool was_bold = state.fg_set && state.fg == 2;
    const bool bold = look.fg == Any_Colour ? was_bold : look.fg == 2;
    const bool reverse = look.bg != 0;
    const bool same =
        state.bg_set && (state.bg != 0) == reverse && was_bold == bold && state.blink == look.blink;
    state.fg_set = true;
    state.fg = look.fg == Any_Colour ? (bold ? 2 : 1) : look.fg;
    state.bg_set = true;
    state.bg = look.bg;
    state.blink = look.blink;
    if (same) return;
    out += Csi;
    out += '0';
    if (bold) out += ";1";
    if (look.blink) out += ";5";
    if (reverse) out += ";7";
    out += 'm';
}

void Append_Sgr(std::string& out, const Terminal_Profile& profile, Sgr_State& state, const Cell_Look& look) {
    if (!Needs_Sgr(state, look)) return;
    const Colour_Depth depth = Sgr_Depth(profile);
    if (profile.sgr == Sgr_Dialect::Ansi_Bbs && profile.bright_sgr) {
        Append_Cterm_Sgr(out, state, look);
        return;
    }
    // Eight colours take a bright foreground as bold, as ANSI-BBS does.
    if (profile.sgr == Sgr_Dialect::Ansi_Bbs || depth == Colour_Depth::Colour_8) {
        Append_Bbs_Sgr(out, state, look);
        return;
    }
    if (depth == Colour_Depth::Mono) {
        Append_Mono_Sgr(out, state, look);
        return;
    }
    out += Csi;
    bool first = true;
    const auto separate = [&] {
        if (!first) out += ';';
        first = false;
    };
    if (look.fg != Any_Colour && (!state.fg_set || state.fg != look.fg)) {
        separate();
        Append_Sgr_Colour(out, depth, look.fg, false);
        state.fg_set = true;
        state.fg = look.fg;
    }
    if (!state.bg_set || state.bg != look.bg) {
        separate();
        Append_Sgr_Colour(out, depth, look.bg, true);
        state.bg_set = true;
        state.bg = look.bg;
    }
    if (look.blink != state.blink) {
        separate();
        out += look.blink ? "5" : "25";
        state.blink = look.blink;
    }
    out += 'm';
}

// CUP to a cell given in the terminal's rows.
void Append_Cup(std::string& out, int col, int row) {
    out += Csi;
    if (row != 1 || col != 1) Append_Number(out, row);
    if (col != 1) {
        out += ';';
        Append_Number(out, col);
    }
    out += 'H';
}

// CUP to a cell of the page, as far down the terminal as the page is shown.
void Append_Page_Cup(std::string& out, const Screen_Writer& writer, int col, int row) {
    Append_Cup(out, col, row - writer.top + 1);
}

Sgr_State Sgr_Of(const Screen_Writer& writer) {
    return {writer.fg_set, writer.bg_set, writer.blink, writer.fg, writer.bg};
}

void Keep_Sgr(Screen_Writer& writer, const Sgr_State& state) {
    writer.fg_set = state.fg_set;
    writer.bg_set = state.bg_set;
    writer.blink = state.blink;
    writer.fg = state.fg;
    writer.bg = state.bg;
}

void Forget_Terminal(Screen_Writer& writer) {
    writer.shown_valid = false;
    writer.fg_set = writer.bg_set = writer.blink = false;
    writer.at_col = writer.at_row = 0;
    writer.cursor_visible = writer.cursor_block = -1;
    writer.line_drawing = -1;
    writer.cursor_colour_set = false;
    writer.entries_set = false;
}

// Moves the terminal's cursor to a cell of the row, by rewriting a short
// run of cells the terminal already shows, a forward move, or CUP.
void Move_To(std::string& out, Screen_Writer& writer, Sgr_State& sgr,
             const std::array<Cell_Look, 2000>& looks, int col, int row) {
    if (writer.at_row == row && writer.at_col == col) return;
    if (writer.at_row == row && writer.at_col > 0 && writer.at_col < col) {
        const int gap = col - writer.at_col;
        const std::size_t first = static_cast<std::size_t>((row - 1) * Page_Cols + writer.at_col - 1);
        bool rewrite = gap <= Longest_Rewrite;
        for (int i = 0; rewrite && i < gap; ++i)
            rewrite = !Needs_Sgr(sgr, looks[first + i]);
        if (rewrite) {
            for (int i = 0; i < gap; ++i)
                Append_Glyph(out, writer.profile, writer.line_drawing, looks[first + i].glyph);
        } else {
            out += Csi;
            if (gap > 1) Append_Number(out, gap);
            out += 'C';
        }
    } else {
        Append_Page_Cup(out, writer, col, row);
    }
    writer.at_col = col;
    writer.at_row = row;
}

using Looks = std::array<Cell_Look, Page_Cols * Page_Rows>;

std::size_t Cell_Index(int col, int row) {
    return static_cast<std::size_t>((row - 1) * Page_Cols + col - 1);
}

void Append_Move(std::string& out, int count, char final) {
    out += Csi;
    if (count > 1) Append_Number(out, count);
    out += final;
}

// The glyphs of the cells from `from` up to `col` of the row, when they
// are shown as they are and need no colour change: rewriting them moves
// the cursor there.
std::optional<std::string> Rewrite(const Screen_Writer& writer, const Sgr_State& sgr, const Looks& looks,
                                   int from, int col, int row) {
    // Further than this a move is always shorter.
    constexpr int Longest_Cterm_Rewrite = 6;
    if (col - from > Longest_Cterm_Rewrite) return std::nullopt;
    std::string glyphs;
    for (int c = from; c < col; ++c) {
        const std::size_t i = Cell_Index(c, row);
        if (!(looks[i] == writer.shown[i]) || Needs_Sgr(sgr, looks[i])) return std::nullopt;
        glyphs += Glyphs(writer.profile)[looks[i].glyph];
    }
    return glyphs;
}

void Keep_Shorter(std::string& best, std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
}

// Along the row from column `from` to `col`: forward, back, to the column,
// or over cells rewritten.
std::string Along_Row(const Screen_Writer& writer, const Sgr_State& sgr, const Looks* looks, int from,
                      int col, int row) {
    if (from == col) return {};
    // A backspace for one column back.
    if (col == from - 1) return "\b";
    std::string best;
    Append_Move(best, std::abs(col - from), col > from ? 'C' : 'D');
    std::string absolute(Csi);
    if (col > 1) Append_Number(absolute, col);
    absolute += 'G';
    Keep_Shorter(best, absolute);
    if (looks != nullptr && col > from) {
        if (auto glyphs = Rewrite(writer, sgr, *looks, from, col, row)) Keep_Shorter(best, *glyphs);
    }
    return best;
}

// The ways to the row: down or up, line feeds (the row is never the last
// one scrolled), or to the row itself.
std::vector<std::string> To_Row(const Screen_Writer& writer, int row) {
    const int rows = row - writer.at_row;
    if (rows == 0) return {""};
    std::vector<std::string> ways(1);
    Append_Move(ways[0], std::abs(rows), rows > 0 ? 'B' : 'A');
    constexpr int Most_Line_Feeds = 4;
    if (rows > 0 && rows <= Most_Line_Feeds) ways.emplace_back(static_cast<std::size_t>(rows), '\n');
    std::string absolute(Csi);
    const int terminal_row = row - writer.top + 1;
    if (terminal_row > 1) Append_Number(absolute, terminal_row);
    absolute += 'd';
    ways.push_back(absolute);
    return ways;
}

// A CTerm terminal's cursor to the cell the shortest way, from where it is
// when that is known.
void Shortest_Move(std::string& out, Screen_Writer& writer, const Sgr_State& sgr, const Looks* looks, int col,
                   int row) {
    if (writer.at_row == row && writer.at_col == col) return;
    std::string best;
    Append_Page_Cup(best, writer, col, row);
    if (writer.at_col > 0 && writer.at_row > 0) {
        for (const std::string& vertical : To_Row(writer, row)) {
            Keep_Shorter(best, vertical + Along_Row(writer, sgr, looks, writer.at_col, col, row));
            if (col < writer.at_col)
                Keep_Shorter(best, vertical + '\r' + Along_Row(writer, sgr, looks, 1, col, row));
        }
    }
    out += best;
    writer.at_col = col;
    writer.at_row = row;
}

// After the clear: blank cells on black, the colours of SGR 0, the cursor
// at the top.
void Cleared(Screen_Writer& writer, Sgr_State& sgr) {
    const Cell_Look blank{' ', Any_Colour, 0, false};
    writer.shown.fill(blank);
    writer.shown_valid = true;
    writer.at_col = 1;
    writer.at_row = writer.top;
    sgr = Cterm_Reset_Sgr;
}

// Cells of one look after `col` up to the last of them that changed.
int Same_Run(const Screen_Writer& writer, const Looks& looks, int col, int row) {
    const Cell_Look& look = looks[Cell_Index(col, row)];
    int last = col;
    for (int c = col + 1; c <= Page_Cols && looks[Cell_Index(c, row)] == look; ++c) {
        if (!(writer.shown[Cell_Index(c, row)] == look)) last = c;
    }
    return last - col;
}

// A CTerm terminal: what the clear leaves is not drawn again, the cursor
// goes the shortest way, and a run of one glyph is written once and
// repeated.
std::string Cterm_Cells_Update(Screen_Writer& writer, const Looks& looks) {
    std::string out;
    Sgr_State sgr = Sgr_Of(writer);
    if (!writer.shown_valid) {
        out += Clear_Of(writer.profile);
        Forget_Terminal(writer);
        Cleared(writer, sgr);
    }
    for (int row = writer.top; row <= Page_Rows; ++row) {
        for (int col = 1; col <= Page_Cols;) {
            const std::size_t i = Cell_Index(col, row);
            if (looks[i] == writer.shown[i]) {
                ++col;
                continue;
            }
            Shortest_Move(out, writer, sgr, &looks, col, row);
            Append_Sgr(out, writer.profile, sgr, looks[i]);
            const std::string& glyph = Glyphs(writer.profile)[looks[i].glyph];
            out += glyph;
            const int more = Same_Run(writer, looks, col, row);
            std::string repeat(Csi);
            if (more > 1) Append_Number(repeat, more);
            repeat += 'b';
            // A glyph sent after a NUL is not one the terminal repeats.
            if (writer.profile.repeat && more > 0 && glyph.size() == 1 &&
                repeat.size() < static_cast<std::size_t>(more)) {
                out += repeat;
            } else {
                for (int k = 0; k < more; ++k)
                    out += glyph;
            }
            for (int c = col; c <= col + more; ++c)
                writer.shown[Cell_Index(c, row)] = looks[i];
            col += more + 1;
            // With line wrap off the cursor stays on the last column.
            writer.at_col = std::min(col, static_cast<int>(Page_Cols));
            writer.at_row = row;
        }
    }
    Keep_Sgr(writer, sgr);
    return out;
}

std::string Cells_Update(Screen_Writer& writer, const std::array<Cell_Look, 2000>& looks) {
    if (writer.profile.cterm_cursor) return Cterm_Cells_Update(writer, looks);
    std::string out;
    const bool full = !writer.shown_valid;
    if (full) {
        out += Clear_Of(writer.profile);
        Forget_Terminal(writer);
        writer.at_col = 1;
        writer.at_row = writer.top;
    }
    Sgr_State sgr = Sgr_Of(writer);
    for (int row = writer.top; row <= Page_Rows; ++row) {
        for (int col = 1; col <= Page_Cols; ++col) {
            const std::size_t i = static_cast<std::size_t>((row - 1) * Page_Cols + col - 1);
            if (!full && looks[i] == writer.shown[i]) continue;
            Move_To(out, writer, sgr, looks, col, row);
            Append_Sgr(out, writer.profile, sgr, looks[i]);
            Append_Glyph(out, writer.profile, writer.line_drawing, looks[i].glyph);
            writer.shown[i] = looks[i];
            // With line wrap off the cursor stays on the last column; some
            // terminals differ, so it is placed afresh from there.
            writer.at_col = col < Page_Cols ? col + 1 : 0;
            if (writer.at_col == 0) writer.at_row = 0;
        }
    }
    Keep_Sgr(writer, sgr);
    writer.shown_valid = true;
    return out;
}

// OSC 12: the cursor in the foreground colour of the cell it stands on, as
// the PC draws it.
void Append_Cursor_Colour(std::string& out, Screen_Writer& writer, const Screen_Frame& frame) {
    const platform::Cursor_State& cursor = frame.cursor;
    const std::size_t cell = static_cast<std::size_t>((cursor.row - 1) * Page_Cols + cursor.col - 1);
    const platform::Rgb colour = frame.colours[frame.cells[cell * 2 + 1] & 0x0F];
    if (writer.cursor_colour_set && writer.cursor_colour == colour) return;
    out += "\x1b]12;";
    Append_Rgb_Name(out, colour);
    out += "\x1b\\";
    writer.cursor_colour_set = true;
    writer.cursor_colour = colour;
}

// DECTCEM for visibility, DECSCUSR 2 (steady block) or 4 (steady underline).
std::string Cursor_Update(Screen_Writer& writer, const Screen_Frame& frame, const Looks& looks) {
    const platform::Cursor_State& cursor = frame.cursor;
    std::string out;
    const bool visible = !cursor.hidden && cursor.col >= 1 && cursor.col <= Page_Cols &&
                         cursor.row >= writer.top && cursor.row <= Page_Rows;
    if (!visible) {
        if (writer.cursor_visible != 0) out += Cursor_Hide;
        writer.cursor_visible = 0;
        return out;
    }
    if (writer.profile.cterm_cursor) {
        Shortest_Move(out, writer, Sgr_Of(writer), &looks, cursor.col, cursor.row);
    } else if (writer.at_col != cursor.col || writer.at_row != cursor.row) {
        Append_Page_Cup(out, writer, cursor.col, cursor.row);
        writer.at_col = cursor.col;
        writer.at_row = cursor.row;
    }
    const int block = (cursor.start & 0x1F) <= 2 ? 1 : 0;
    if (writer.cursor_block != block && Changes_Cursor_Shape(writer.profile))
        out += block ? "\x1b[2 q" : "\x1b[4 q";
    writer.cursor_block = block;
    if (writer.profile.cursor_colour) Append_Cursor_Colour(out, writer, frame);
    if (writer.cursor_visible != 1) out += Cursor_Show;
    writer.cursor_visible = 1;
    return out;
}

std::string Framed(const Terminal_Profile& profile, std::string body) {
    if (body.size() < Unsynchronized_Limit || !profile.synchronized) return body;
    std::string out;
    out.reserve(body.size() + Sync_Begin.size() + Sync_End.size());
    out += Sync_Begin;
    out += body;
    out += Sync_End;
    return out;
}

// The notice's words on as many lines of `width` as they need; a word wider
// than a line is cut there.
std::vector<std::string_view> Notice_Lines(std::size_t width) {
    std::vector<std::string_view> lines;
    std::string_view rest(Size_Notice);
    while (!rest.empty() && width > 0) {
        std::size_t end = rest.size();
        if (end > width) {
            const std::size_t space = rest.rfind(' ', width);
            end = space == std::string_view::npos || space == 0 ? width : space;
        }
        lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end);
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
    }
    return lines;
}

std::string Notice(Screen_Writer& writer) {
    if (writer.notice_shown) return {};
    Forget_Terminal(writer);
    std::string body(Clear_Of(writer.profile));
    Leave_Line_Drawing(body, writer.profile, writer.line_drawing);
    body += Cursor_Hide;
    const std::vector<std::string_view> lines =
        Notice_Lines(static_cast<std::size_t>(std::max(writer.cols, 0)));
    for (std::size_t line = 0; line < lines.size() && static_cast<int>(line) < writer.rows; ++line) {
        if (line > 0) Append_Cup(body, 1, static_cast<int>(line) + 1);
        body += lines[line];
    }
    writer.notice_shown = true;
    writer.cursor_visible = 0;
    return Framed(writer.profile, body);
}

}  // namespace

void Writer_Reset(Screen_Writer& writer, const Terminal_Profile& profile, int cols, int rows) {
    writer = Screen_Writer{};
    writer.profile = profile;
    Writer_Resize(writer, cols, rows);
}

void Writer_Use_Profile(Screen_Writer& writer, const Terminal_Profile& profile) {
    writer.profile = profile;
    Writer_Invalidate(writer);
}

void Writer_Resize(Screen_Writer& writer, int cols, int rows) {
    writer.cols = cols;
    writer.rows = rows;
    writer.top = rows >= Page_Rows ? 1 : Page_Rows - Fitted_Rows + 1;
    writer.notice_shown = false;
    Forget_Terminal(writer);
}

void Writer_Invalidate(Screen_Writer& writer) {
    writer.notice_shown = false;
    Forget_Terminal(writer);
}

bool Page_Hidden(const Screen_Writer& writer) {
    return writer.cols < Page_Cols || writer.rows < Fitted_Rows;
}

Screen_Frame Current_Frame(bool blink_shown) {
    Screen_Frame frame;
    frame.cells = platform::Visible_Page();
    for (uint8_t c = 0; c < 16; ++c)
        frame.colours[c] = platform::Text_Colour(c);
    frame.blink_enabled = platform::Blink_Enabled();
    frame.blink_shown = blink_shown;
    frame.cursor = platform::Cursor();
    return frame;
}

std::string Write_Frame(Screen_Writer& writer, const Screen_Frame& frame) {
    if (Page_Hidden(writer)) return Notice(writer);
    writer.notice_shown = false;
    const Colour_Codes codes = Codes_Of(writer.profile, frame);
    std::array<Cell_Look, 2000> looks;
    for (std::size_t i = 0; i < looks.size(); ++i)
        looks[i] = Look_Of(writer.profile, frame, codes, i);
    std::string body = Cells_Update(writer, looks);
    if (writer.profile.palette) body.insert(0, Palette_Update(writer, frame));
    // A BBS terminal draws a short update as fast as it arrives: only a long
    // one is worth hiding the cursor for.
    const bool seen_running =
        writer.profile.cursor_hide == Cursor_Hide_Rule::Every_Update || body.size() >= Unsynchronized_Limit;
    if (!body.empty() && !writer.profile.synchronized && writer.cursor_visible != 0 && seen_running) {
        // Without synchronized output the cursor would be seen running over the screen.
        body.insert(0, Cursor_Hide);
        writer.cursor_visible = 0;
    }
    body += Cursor_Update(writer, frame, looks);
    return Framed(writer.profile, body);
}

bool Frame_Blinks(const Screen_Frame& frame) {
    if (!frame.blink_enabled) return false;
    for (std::size_t i = 0; i < frame.cells.size(); i += 2) {
        if ((frame.cells[i + 1] & 0x80) && !Is_Blank(frame.cells[i])) return true;
    }
    return false;
}

bool Frame_Due(const Frame_Memo& memo, bool blink_shown, bool draws_blink) {
    return memo.redraw || platform::Page_Write_Count() != memo.page_writes ||
           platform::Dac_Write_Count() != memo.dac_writes || !(platform::Cursor() == memo.cursor) ||
           (draws_blink && memo.has_blink && blink_shown != memo.blink_shown);
}

Frame_Memo Memo_Of(const Screen_Frame& frame) {
    return {.redraw = false,
            .page_writes = platform::Page_Write_Count(),
            .dac_writes = platform::Dac_Write_Count(),
            .cursor = frame.cursor,
            .blink_shown = frame.blink_shown,
            .has_blink = Frame_Blinks(frame)};
}

std::string Final_Page(const Terminal_Profile& profile, const Screen_Frame& frame, int cols) {
    // Left for good in the normal screen: blinking text stays visible.
    Terminal_Profile still = profile;
    still.sgr_blink = false;
    still.palette = false;
    Screen_Frame shown = frame;
    shown.blink_shown = true;
    const Colour_Codes codes = Codes_Of(still, shown);
    const int width = std::clamp(cols, 0, Page_Cols);
    const int last_row = std::clamp(static_cast<int>(frame.cursor.row), 1, Page_Rows);

    std::string out(Colours_Reset);
    int line_drawing = -1;
    for (int row = 1; row <= last_row; ++row) {
        const bool cursor_row = row == last_row;
        const int end = cursor_row ? std::min(width, std::max(0, frame.cursor.col - 1)) : width;
        Sgr_State sgr;
        for (int col = 0; col < end; ++col) {
            const Cell_Look look =
                Look_Of(still, shown, codes, static_cast<std::size_t>((row - 1) * Page_Cols + col));
            Append_Sgr(out, still, sgr, look);
            Append_Glyph(out, still, line_drawing, look.glyph);
        }
        Leave_Line_Drawing(out, still, line_drawing);
        out += Colours_Reset;
        if (!cursor_row) out += "\r\n";
    }
    return out;
}

}  // namespace frontends
