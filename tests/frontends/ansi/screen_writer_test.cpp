// The writer's bytes are played into libvterm, a real terminal emulator, and
// what it then shows is compared cell by cell with the PC's page.
#include "frontends/ansi/screen_writer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/cp437.h"
#include "support/case_names.h"

namespace frontends {
namespace {

using test_support::Case_Name;
using test_support::PrintTo;

// The 16 text colours of a VGA after a mode set.
constexpr std::array<platform::Rgb, 16> Vga_Colours = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// Owns one libvterm instance and reads back what it shows. Feed plays bytes in, Cell, Cursor and
// Drawn look at the result, and the static callbacks record cursor properties and palette settings
// in the public fields, which the tests read directly.
class Virtual_Terminal {
public:
    // The constructor takes columns first, while vterm_new takes rows first, so the arguments are
    // swapped here.
    Virtual_Terminal(int cols, int rows) : vt_(vterm_new(rows, cols)) {
        vterm_set_utf8(vt_, 1);
        // As xterm and the consoles show bold text in 30-37.
        vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 1);
        screen_ = vterm_obtain_screen(vt_);
        // libvterm keeps the pointers to both callback tables and passes `this` back as the user
        // argument. The tables are therefore members that live as long as vt_, not locals of the
        // constructor.
        callbacks_.settermprop = &Virtual_Terminal::Set_Property;
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        fallbacks_.osc = &Virtual_Terminal::Osc;
        // OSC strings that libvterm does not handle itself end up in Osc. Without this hook the
        // palette settings would be dropped, and every palette case would be drawn in the
        // terminal's default colours.
        vterm_screen_set_unrecognised_fallbacks(screen_, &fallbacks_, this);
        // libvterm wants a reset before the screen is used. The 1 asks for a hard reset, which
        // also clears the cells.
        vterm_screen_reset(screen_, 1);
    }
    ~Virtual_Terminal() { vterm_free(vt_); }
    // A copy would free vt_ a second time, and its callbacks would still write into the first
    // object.
    Virtual_Terminal(const Virtual_Terminal&) = delete;
    Virtual_Terminal& operator=(const Virtual_Terminal&) = delete;

    void Feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
    // A terminal of 8-bit characters (ISO 8859-1), not UTF-8.
    void Latin_1() {
        // The mode is changed before the reset because the reset chooses the default character
        // sets by it. The reset also clears the screen, so call this before the first Feed.
        vterm_set_utf8(vt_, 0);
        vterm_screen_reset(screen_, 1);
    }

    // Column and row from 1.
    VTermScreenCell Cell(int col, int row) const {
        // libvterm counts from 0 and its VTermPos holds the row first: Cell(5, 3) reads
        // VTermPos{2, 4}. A cell that was never written comes back with chars[0] equal to 0, not a
        // space.
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
        return cell;
    }
    // Unlike Cell, this returns libvterm's own position counted from 0, so tests compare it with
    // the frame's column and row less 1.
    VTermPos Cursor() const {
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return pos;
    }
    // A colour as the terminal draws it, through its palette.
    platform::Rgb Drawn(VTermColor colour) const {
        // The conversion rewrites the colour in place, which is why it is taken by value: the
        // caller can still ask whether the original was an index. An index is looked up in the
        // current palette, including entries that Osc has set.
        vterm_screen_convert_color_to_rgb(screen_, &colour);
        return {colour.rgb.red, colour.rgb.green, colour.rgb.blue};
    }
    // Set_Property updates these three whenever a property changes. The starting values are those
    // of a fresh terminal: a visible, blinking block.
    bool cursor_visible = true;
    int cursor_shape = VTERM_PROP_CURSORSHAPE_BLOCK;
    bool cursor_blink = true;
    int palette_sets = 0;  // OSC 4 strings taken
    int entries_set = 0;   // entries they set

private:
    // OSC 4 as xterm takes it: pairs of an entry and rgb:rr/gg/bb.
    static int Osc(const char* command, std::size_t length, void* user) {
        auto* self = static_cast<Virtual_Terminal*>(user);
        const std::string text(command, length);
        // Returning 0 tells libvterm the string was not handled. OSC 12, the cursor's colour,
        // takes this way out, so the tests for it look at the writer's bytes instead of at this
        // class.
        if (!text.starts_with("4;")) return 0;
        // Counted before the pairs are parsed, so a string whose values do not parse counts too. A
        // test that expects 0 here thus rules out OSC 4 altogether.
        ++self->palette_sets;
        std::size_t at = 2;
        // Each turn reads one pair, and %n gives its length; %n is not part of sscanf's count,
        // hence the 4. For "4;6;rgb:00/80/80" `at` starts at 2, the pair uses 14 characters, and
        // `at` becomes 17 to skip a separator. That is past the 16 characters of the string, so
        // the loop ends.
        while (at < text.size()) {
            unsigned entry = 0, r = 0, g = 0, b = 0;
            int used = 0;
            if (std::sscanf(text.c_str() + at, "%u;rgb:%2x/%2x/%2x%n", &entry, &r, &g, &b, &used) != 4)
                return 0;
            VTermColor colour;
            vterm_color_rgb(&colour, static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                            static_cast<uint8_t>(b));
            vterm_state_set_palette_color(vterm_obtain_state(self->vt_), static_cast<int>(entry), &colour);
            ++self->entries_set;
            at += static_cast<std::size_t>(used) + 1;
        }
        return 1;
    }
    static int Set_Property(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<Virtual_Terminal*>(user);
        // VTermValue is a union, so the property decides which member may be read: boolean for
        // visibility and blink, number for the shape.
        if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible = value->boolean;
        if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape = value->number;
        if (prop == VTERM_PROP_CURSORBLINK) self->cursor_blink = value->boolean;
        return 1;
    }
    // Owned and freed in the destructor. screen_ is only borrowed: it belongs to vt_ and goes away
    // with it.
    VTerm* vt_;
    VTermScreen* screen_;
    VTermScreenCallbacks callbacks_{};
    VTermParserCallbacks fallbacks_{};
};

// The code page 437 characters that draw no dots. Their foreground and blink cannot be seen, so
// Expect_Shows leaves both unchecked for them.
bool Is_Blank(uint8_t c) {
    return c == 0x00 || c == 0x20 || c == 0xFF;
}

// For failure messages only. VTermColor is a union whose type flag says whether the index or the
// three components are valid, so the flag is tested before either is read.
std::string Colour_Text(const VTermColor& c) {
    char text[48];
    if (VTERM_COLOR_IS_INDEXED(&c))
        std::snprintf(text, sizeof text, "index %d", c.indexed.idx);
    else
        std::snprintf(text, sizeof text, "rgb %d,%d,%d", c.rgb.red, c.rgb.green, c.rgb.blue);
    return text;
}

// What the terminal must hold for the PC colour `rgb` with these options:
// in palette mode one of the 16 entries, drawn as exactly that colour.
bool Colour_Matches(const Virtual_Terminal& terminal, const VTermColor& shown,
                    const Terminal_Profile& options, platform::Rgb rgb, bool background = false) {
    // Palette mode is decided before the depth, so the depth in such a profile plays no part here.
    // Drawn resolves the index through the palette, which makes this check both the cell's index
    // and the OSC 4 value behind it.
    if (options.palette) {
        const platform::Rgb drawn = terminal.Drawn(shown);
        return VTERM_COLOR_IS_INDEXED(&shown) && shown.indexed.idx < 16 && drawn.r == rgb.r &&
               drawn.g == rgb.g && drawn.b == rgb.b;
    }
    switch (options.depth) {
        // The default colours are turned down even where their components happen to equal `rgb`: a
        // cell left in the terminal's own colours has not been given the PC's.
        case Colour_Depth::True_Colour:
            return VTERM_COLOR_IS_RGB(&shown) && !VTERM_COLOR_IS_DEFAULT_FG(&shown) &&
                   !VTERM_COLOR_IS_DEFAULT_BG(&shown) && shown.rgb.red == rgb.r && shown.rgb.green == rgb.g &&
                   shown.rgb.blue == rgb.b;
        // Here and at 16 colours the cell is compared with the result of the Nearest functions.
        // What is tested is that their entry reaches the terminal, not that it is the closest one.
        case Colour_Depth::Colour_256:
            return VTERM_COLOR_IS_INDEXED(&shown) && shown.indexed.idx == Nearest_256(rgb);
        case Colour_Depth::Colour_16:
            return VTERM_COLOR_IS_INDEXED(&shown) && shown.indexed.idx == Nearest_16(rgb);
        // Backgrounds have only entries 0 to 7, so a nearest entry of 12 must show as 12 & 7 = 4.
        // As a foreground the same colour is entry 4 plus bold, and the bold setting in
        // Virtual_Terminal's constructor turns that back into 12.
        case Colour_Depth::Colour_8:
            // A bright foreground is bold, which the terminal shows bright.
            return VTERM_COLOR_IS_INDEXED(&shown) &&
                   shown.indexed.idx == (background ? Nearest_16(rgb) & 7 : Nearest_16(rgb));
        // Without colours there is nothing to compare, so Expect_Shows cannot be used with a Mono
        // profile. The Writer_Mono test looks at reverse and bold instead.
        case Colour_Depth::Mono:
            return false;
    }
    return false;
}

// Every cell of the page from row `top` as the terminal shows it from its
// first row: glyph, colours, blink. Returns the number of cells that differ
// (their first few are reported).
int Expect_Shows(const Virtual_Terminal& terminal, const Screen_Frame& frame, const Terminal_Profile& options,
                 const std::string& context, int top = 1) {
    int wrong = 0;
    // `top` is 2 where the terminal is one row short: page row 2 is then read from terminal row 1,
    // and page row 1 is not looked at.
    for (int row = top; row <= Page_Rows; ++row) {
        for (int col = 1; col <= Page_Cols; ++col) {
            // Cells lie row by row as pairs of character and attribute. Column 3 of row 2 is cell
            // 80 + 2 = 82, with its character in byte 164 and its attribute in byte 165.
            const std::size_t i = static_cast<std::size_t>((row - 1) * Page_Cols + col - 1);
            const uint8_t character = frame.cells[i * 2];
            const uint8_t attribute = frame.cells[i * 2 + 1];
            const bool blinks = (attribute & 0x80) != 0;
            // Where the terminal's own blink is not used, the writer draws the blink itself: in
            // the dark phase the cell must hold a space on its usual background. Bit 7 is read as
            // blink without a look at blink_enabled, so pass only frames that have it on.
            const bool hidden = blinks && !options.sgr_blink && !frame.blink_shown;
            const uint8_t glyph = hidden ? uint8_t{0x20} : character;
            const VTermScreenCell cell = terminal.Cell(col, row - top + 1);
            uint32_t expected = data::Cp437_Unicode[glyph];
            // A cell that libvterm holds as empty looks the same as a space, so 0 is accepted for
            // one.
            uint32_t shown = cell.chars[0] == 0 ? 0x20 : cell.chars[0];
            std::string problem;
            if (shown != expected || cell.width != 1) problem += " glyph";
            // The shift binds tighter than the mask, so attribute 0x9F gives 9 & 7 = 1: bit 7 is
            // blink and never part of the background. Blanks are checked as well, since their
            // background is all that is seen of them.
            if (!Colour_Matches(terminal, cell.bg, options, frame.colours[attribute >> 4 & 7], true))
                problem += " background";
            if (!Is_Blank(glyph)) {
                if (!Colour_Matches(terminal, cell.fg, options, frame.colours[attribute & 0x0F]))
                    problem += " foreground";
                // Compared in both directions: a cell that blinks by drawing must not carry the
                // terminal's blink attribute as well.
                if (static_cast<bool>(cell.attrs.blink) != (blinks && options.sgr_blink)) problem += " blink";
            }
            if (problem.empty()) continue;
            // Only five cells are described, so a page that is wrong throughout does not flood the
            // log, but the count goes on. ADD_FAILURE does not stop the test; callers compare the
            // result with 0 and decide that themselves.
            if (++wrong <= 5) {
                ADD_FAILURE() << context << ": cell " << col << "," << row << " (char " << +character
                              << " attr " << +attribute << ") wrong:" << problem << "; shows U+" << std::hex
                              << shown << " want U+" << expected << std::dec << ", fg "
                              << Colour_Text(cell.fg) << ", bg " << Colour_Text(cell.bg);
            }
        }
    }
    return wrong;
}

// The writer's output may hold only glyphs (no C0 or C1 control, no DEL),
// its own CSI sequences, each ending in one of the finals it uses, and
// OSC 4 settings of entries to rgb: values.
void Expect_No_Stray_Controls(std::string_view out, const std::string& context) {
    // Walks the bytes one unit at a time: an OSC 4 string, a CSI sequence or one UTF-8 character.
    // The ASSERT macros return from this function only, so after a failure the calling test still
    // runs on.
    std::size_t i = 0;
    while (i < out.size()) {
        const auto byte = static_cast<uint8_t>(out[i]);
        // Must come before the general Esc case, which accepts nothing but '[' after the Esc.
        // Other OSC strings, the cursor colour among them, therefore fail here, so this check does
        // not suit a profile with cursor_colour set.
        if (byte == 0x1B && out.substr(i).starts_with("\x1b]4;")) {
            const std::size_t end = out.find("\x1b\\", i);
            ASSERT_NE(end, std::string_view::npos) << context << ": unfinished OSC at byte " << i;
            // The body starts after the four bytes of the opening and stops before the two-byte
            // terminator. Hex digits are allowed in lower case only.
            const std::string_view body = out.substr(i + 4, end - i - 4);
            ASSERT_EQ(body.find_first_not_of("0123456789abcdef;rgb:/"), std::string_view::npos)
                << context << ": OSC 4 with " << body;
            i = end + 2;
            continue;
        }
        if (byte == 0x1B) {
            ASSERT_LT(i + 1, out.size()) << context << ": Esc at the end";
            ASSERT_EQ(out[i + 1], '[') << context << ": Esc not starting a CSI at byte " << i;
            std::size_t j = i + 2;
            // The range 0x20 to 0x3F covers both parameter and intermediate bytes. That takes the
            // '?' of "\x1b[?25h" and the space of "\x1b[2 q" along, and leaves j on the final
            // byte.
            while (j < out.size() && static_cast<uint8_t>(out[j]) >= 0x20 &&
                   static_cast<uint8_t>(out[j]) <= 0x3F)
                ++j;
            ASSERT_LT(j, out.size()) << context << ": unfinished CSI";
            ASSERT_NE(std::string_view("mHCJhlq").find(out[j]), std::string_view::npos)
                << context << ": unexpected CSI final '" << out[j] << "' at byte " << j;
            i = j + 1;
            continue;
        }
        // Characters are decoded before they are judged, since a single byte tells too little:
        // 0x94 is a proper part of E2 94 80, the line U+2500, while the control U+0094 arrives as
        // C2 94.
        char32_t u = 0;
        std::size_t length = 1;
        if (byte < 0x80) {
            u = byte;
        } else if ((byte & 0xE0) == 0xC0) {
            u = byte & 0x1F;
            length = 2;
        } else if ((byte & 0xF0) == 0xE0) {
            u = byte & 0x0F;
            length = 3;
        } else if ((byte & 0xF8) == 0xF0) {
            u = byte & 0x07;
            length = 4;
        } else {
            FAIL() << context << ": byte " << +byte << " is not UTF-8 at " << i;
        }
        ASSERT_LE(i + length, out.size()) << context << ": cut UTF-8";
        // Each further byte adds six bits. For E2 94 80, u goes from 0x2 to 0x94 to 0x2500.
        for (std::size_t k = 1; k < length; ++k)
            u = u << 6 | (static_cast<uint8_t>(out[i + k]) & 0x3F);
        ASSERT_FALSE(u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F))
            << context << ": control character U+" << std::hex << static_cast<uint32_t>(u) << " at byte "
            << std::dec << i;
        i += length;
    }
}

// The common starting page: spaces in light grey on black, the mode's own colours, and a visible
// underline cursor in the top left corner. The blink members keep the defaults of Screen_Frame.
Screen_Frame Blank_Frame() {
    Screen_Frame frame;
    for (std::size_t i = 0; i < frame.cells.size(); i += 2) {
        frame.cells[i] = 0x20;
        frame.cells[i + 1] = 0x07;
    }
    frame.colours = Vga_Colours;
    frame.cursor = {1, 1, 6, 7, false};
    return frame;
}

// Column and row count from 1 and are not checked, so a column of 81 would land in the next row,
// and a row past the last one outside the array.
void Put(Screen_Frame& frame, int col, int row, uint8_t character, uint8_t attribute) {
    const std::size_t i = static_cast<std::size_t>((row - 1) * Page_Cols + col - 1) * 2;
    frame.cells[i] = character;
    frame.cells[i + 1] = attribute;
}

// One profile to run the tests with. The name goes into the failure messages, so that a loop over
// all cases still tells which one failed.
struct Writer_Case {
    const char* name;
    Terminal_Profile options;
};

// The values are given by position, so reordering the members of Terminal_Profile would change
// what a row tests without a compile error. There is no Mono row, as Colour_Matches accepts no
// colour for it.
const Writer_Case Writer_Cases[] = {
    {"True_Colour", {Colour_Depth::True_Colour, true, true, true}},
    {"Colours_256", {Colour_Depth::Colour_256, true, true, true}},
    {"Colours_16", {Colour_Depth::Colour_16, true, true, true}},
    {"Colours_8", {Colour_Depth::Colour_8, true, true, true}},
    {"Colours_8_Drawn_Blink_No_Sync", {Colour_Depth::Colour_8, false, false, true}},
    {"True_Colour_Drawn_Blink_No_Sync", {Colour_Depth::True_Colour, false, false, true}},
    {"Colours_256_Drawn_Blink", {Colour_Depth::Colour_256, false, true, true}},
    {"Palette", {Colour_Depth::Colour_256, true, true, true, true}},
    {"Palette_Drawn_Blink_No_Sync", {Colour_Depth::True_Colour, false, false, true, true}},
};

// Holds no state: each test builds its own writer and terminal, so the cases do not influence one
// another.
class Writer_Pages : public ::testing::TestWithParam<Writer_Case> {};

// One writer and one terminal serve all 33 pages, so from the second page on this also tests the
// writer's updates over old contents. Stray controls are looked for before the bytes are fed,
// while the offset in the message still points into one page's output.
TEST_P(Writer_Pages, Every_Character_With_Every_Attribute_Shows_As_Its_Glyph_In_Its_Colours) {
    const Terminal_Profile& options = GetParam().options;
    Screen_Writer writer;
    Writer_Reset(writer, options, 80, 25);
    Virtual_Terminal terminal(80, 25);
    Screen_Frame frame = Blank_Frame();
    // 65536 combinations, 2000 a page, each page written over the last.
    for (int first = 0, page = 0; first < 65536; first += 2000, ++page) {
        for (int k = 0; k < 2000; ++k) {
            // The low byte is the character and the high byte the attribute. The last page starts
            // at 64000 and would run to 65999, so the remainder wraps its tail round to 0 to 463
            // and keeps the page full.
            const int n = (first + k) % 65536;
            frame.cells[static_cast<std::size_t>(k) * 2] = static_cast<uint8_t>(n & 0xFF);
            frame.cells[static_cast<std::size_t>(k) * 2 + 1] = static_cast<uint8_t>(n >> 8);
        }
        // Alternate pages have the blinking cells dark, so the cases that draw their own blink are
        // seen in both phases.
        frame.blink_shown = page % 2 == 0;
        const std::string out = Write_Frame(writer, frame);
        const std::string context = std::string(GetParam().name) + ", page " + std::to_string(page);
        Expect_No_Stray_Controls(out, context);
        terminal.Feed(out);
        ASSERT_EQ(Expect_Shows(terminal, frame, options, context), 0) << context;
    }
}

// Applies random changes to one page and compares the whole of it after each step. An error in the
// writer's record of what the terminal holds then shows at the step that caused it, or at a later
// one that builds on it.
TEST_P(Writer_Pages, Changes_Frame_After_Frame_Leave_The_Terminal_Equal_To_The_Page) {
    const Terminal_Profile& options = GetParam().options;
    Screen_Writer writer;
    // Larger than the page on purpose: the page must sit in the top left corner, and the end of a
    // page row is not the end of a terminal row.
    Writer_Reset(writer, options, 100, 30);
    Virtual_Terminal terminal(100, 30);
    Screen_Frame frame = Blank_Frame();
    // The seed is fixed, and the standard defines the engine's sequence exactly. Taking a
    // remainder below keeps the picks the same with every library, which the standard
    // distributions do not promise, so a failing step can be run again.
    std::mt19937 random(1234);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 300; ++step) {
        // One step in four, on average, makes up to 399 runs and rewrites much of the page; the
        // others make 0 to 5. With 0, the step may change only colours, blink phase or cursor.
        const int changes = pick(4) == 0 ? pick(400) : pick(6);
        for (int c = 0; c < changes; ++c) {
            // Runs along a row, so short gaps and long ones both occur.
            const int row = pick(25) + 1, col = pick(80) + 1, length = pick(12) + 1;
            const uint8_t attribute = static_cast<uint8_t>(pick(256));
            // The second condition cuts a run at column 80; Put would otherwise carry it into the
            // next row.
            for (int k = 0; k < length && col + k <= 80; ++k) {
                Put(frame, col + k, row, static_cast<uint8_t>(pick(3) == 0 ? 0x20 : pick(256)), attribute);
            }
        }
        if (pick(10) == 0) {  // a fade step: every colour a little darker
            for (platform::Rgb& rgb : frame.colours) {
                // Integer division rounds down, so 0xAA (170) becomes 148 and even a 1 becomes 0.
                rgb = {static_cast<uint8_t>(rgb.r * 7 / 8), static_cast<uint8_t>(rgb.g * 7 / 8),
                       static_cast<uint8_t>(rgb.b * 7 / 8)};
            }
        }
        // Comes after the fade, so in a step that draws both the full colours win. Without it the
        // page would soon fade to black, and wrong colours could no longer be told apart.
        if (pick(15) == 0) frame.colours = Vga_Colours;
        if (pick(3) == 0) frame.blink_shown = !frame.blink_shown;
        frame.cursor = {static_cast<uint8_t>(pick(80) + 1), static_cast<uint8_t>(pick(25) + 1),
                        static_cast<uint8_t>(pick(2) == 0 ? 0 : 6), 7, pick(4) == 0};
        terminal.Feed(Write_Frame(writer, frame));
        const std::string context = std::string(GetParam().name) + ", step " + std::to_string(step);
        ASSERT_EQ(Expect_Shows(terminal, frame, options, context), 0) << context;
        // A hidden cursor may be left anywhere, so its position is not compared.
        if (!frame.cursor.hidden) {
            EXPECT_EQ(terminal.Cursor().col, frame.cursor.col - 1) << context;
            EXPECT_EQ(terminal.Cursor().row, frame.cursor.row - 1) << context;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, Writer_Pages, ::testing::ValuesIn(Writer_Cases), Case_Name());

TEST(Writer_Deltas, One_Changed_Cell_Costs_A_Handful_Of_Bytes_And_No_Change_Nothing) {
    for (const Writer_Case& c : Writer_Cases) {
        Screen_Writer writer;
        Writer_Reset(writer, c.options, 80, 25);
        Screen_Frame frame = Blank_Frame();
        for (int row = 1; row <= 25; ++row) {
            for (int col = 1; col <= 80; ++col)
                Put(frame, col, row, static_cast<uint8_t>('A' + col % 26), 0x1E);
        }
        frame.cursor = {10, 5, 6, 7, false};
        // Each cell needs at least its own glyph byte, so a full page of 2000 cells must come to
        // more than 2000 bytes with its sequences.
        const std::string first = Write_Frame(writer, frame);
        EXPECT_GT(first.size(), 2000u) << c.name;
        // Empty means empty: not even a cursor or synchronising sequence may go out for an
        // unchanged page.
        EXPECT_EQ(Write_Frame(writer, frame), "") << c.name << ": an unchanged page wrote something";

        // Column 41 held 'A' + 15, a 'P', so this is a real change. The 40 bytes must cover going
        // to the cell, its colours and glyph, and going back to the cursor at 10,5.
        Put(frame, 41, 13, '#', 0x1E);
        const std::string one = Write_Frame(writer, frame);
        EXPECT_FALSE(one.empty()) << c.name;
        EXPECT_LT(one.size(), 40u) << c.name << ": one changed cell cost " << one.size() << " bytes";

        frame.cursor.col = 11;
        const std::string moved = Write_Frame(writer, frame);
        EXPECT_LT(moved.size(), 30u) << c.name << ": a cursor move cost " << moved.size() << " bytes";
    }
}

// No cell byte changes between the two frames, only colour 4. The writer must therefore compare
// the colours a cell is drawn in and not just its character and attribute.
TEST(Writer_Deltas, A_Palette_Change_Redraws_The_Cells_Of_That_Colour_Only) {
    Screen_Writer writer;
    Writer_Reset(writer, {Colour_Depth::True_Colour, true, true, true}, 80, 25);
    Virtual_Terminal terminal(80, 25);
    Screen_Frame frame = Blank_Frame();
    for (int col = 1; col <= 80; ++col)
        Put(frame, col, 3, 'x', 0x04);  // red on black, one row
    terminal.Feed(Write_Frame(writer, frame));
    frame.colours[4] = {0x80, 0x00, 0x00};
    const std::string out = Write_Frame(writer, frame);
    terminal.Feed(out);
    EXPECT_EQ(Expect_Shows(terminal, frame, writer.profile, "after the red changed"), 0);
    // Eighty glyphs and a few sequences fit in 200 bytes; redrawing all 2000 cells could not.
    EXPECT_LT(out.size(), 200u) << "only row 3 uses red";
}

// --- Palette mode: the terminal's 16 entries carry the PC's colours --------

TEST(Writer_Palette, A_Palette_Write_Sends_Only_The_Entries_That_Changed) {
    Terminal_Profile options;
    options.depth = Colour_Depth::Colour_256;
    options.palette = true;
    Screen_Writer writer;
    Writer_Reset(writer, options, 80, 25);
    Virtual_Terminal terminal(80, 25);
    Screen_Frame frame = Blank_Frame();
    for (int col = 1; col <= 80; ++col) {
        // Attributes 1 to 80 along the first row, so that every one of the 16 colours is in use
        // somewhere in it.
        Put(frame, col, 1, 'x', static_cast<uint8_t>(col % 128));
        Put(frame, col, 25, ' ', 0x30);  // the status row: cyan
    }
    terminal.Feed(Write_Frame(writer, frame));
    EXPECT_EQ(terminal.entries_set, 16) << "the first frame sets every entry";
    ASSERT_EQ(Expect_Shows(terminal, frame, options, "first frame"), 0);

    // The PC has blue in bit 0 and red in bit 2, ANSI the reverse, so PC colour 3 (binary 011) is
    // entry 6 (110). The expected text below holds no cell at all: the entry's new value recolours
    // what is already on the screen.
    frame.colours[3] = {0x00, 0x80, 0x80};
    // Cyan is ANSI entry 6; the cursor's visibility said again makes xterm redraw.
    EXPECT_EQ(Write_Frame(writer, frame), "\x1b]4;6;rgb:00/80/80\x1b\\\x1b[?25h");
    // The change to cyan was compared as text and not fed to the terminal. The fade step below
    // alters that entry again, so the terminal catches up there.
    EXPECT_EQ(Write_Frame(writer, frame), "") << "nothing changed";

    for (platform::Rgb& rgb : frame.colours) {  // a fade step
        rgb = {static_cast<uint8_t>(rgb.r * 7 / 8), static_cast<uint8_t>(rgb.g * 7 / 8),
               static_cast<uint8_t>(rgb.b * 7 / 8)};
    }
    frame.colours[0] = {};  // black stays black
    const std::string step = Write_Frame(writer, frame);
    terminal.Feed(step);
    // rfind with position 0 looks only at the start of the string, so this is a test for a prefix.
    EXPECT_EQ(step.rfind("\x1b]4;", 0), 0u) << "a fade step is palette settings";
    // The last terminator takes two bytes and the cursor sequence "\x1b[?25h" six, so it must
    // begin exactly 8 bytes before the end. A cell drawn after the palette would move it.
    EXPECT_EQ(step.rfind("\x1b\\"), step.size() - 8) << "and no cell";
    EXPECT_EQ(step.find(";0;rgb:"), std::string::npos) << "an unchanged entry is not sent";
    // Each entry in a message of its own, as every terminal takes it.
    for (std::size_t at = 0; (at = step.find("\x1b]4;", at)) != std::string::npos; at += 4) {
        const std::size_t end = step.find("\x1b\\", at);
        const std::string setting = step.substr(at, end - at);
        // A single setting has two semicolons, one after the 4 and one after the entry. A second
        // pair in the same string would add more.
        EXPECT_EQ(std::count(setting.begin(), setting.end(), ';'), 2) << testing::PrintToString(setting);
    }
    // The longest setting is 4 bytes of opening, 2 digits, a semicolon, "rgb:" and 8 for the
    // value, then 2 to end it: 21. The 6 are the cursor sequence.
    EXPECT_LE(step.size(), 15u * 21 + 6) << "fifteen entries of at most 21 bytes";
    ASSERT_EQ(Expect_Shows(terminal, frame, options, "after the fade step"), 0);

    // After a suspend the terminal has its own colours again.
    Writer_Invalidate(writer);
    // The count runs on through the test: 16 from the first frame and 15 from the fade step make
    // 31 here, and it must reach 47.
    const int before = terminal.entries_set;
    terminal.Feed(Write_Frame(writer, frame));
    EXPECT_EQ(terminal.entries_set - before, 16) << "all entries are set again";
    EXPECT_EQ(Expect_Shows(terminal, frame, options, "after a suspend"), 0);
}

// The page left on the screen has to keep its look once the 16 entries mean the terminal's own
// colours again. Final_Page must therefore ignore palette mode and use the colours of the depth.
TEST(Writer_Palette, The_Final_Page_Keeps_Direct_Colours_For_The_Terminal_Own_Palette) {
    Screen_Frame frame = Blank_Frame();
    for (int col = 1; col <= 80; ++col)
        Put(frame, col, 1, 'C', 0x3E);
    frame.cursor = {1, 2, 6, 7, false};
    for (const Colour_Depth depth : {Colour_Depth::True_Colour, Colour_Depth::Colour_256}) {
        Terminal_Profile options;
        options.depth = depth;
        options.palette = true;
        Virtual_Terminal terminal(80, 5);
        terminal.Feed(Final_Page(options, frame, 80));
        // The same profile without palette mode makes Colour_Matches apply the rules of the depth.
        // Attribute 0x3E is yellow, colour 14, on cyan, colour 3.
        Terminal_Profile direct = options;
        direct.palette = false;
        for (int col = 1; col <= 80; ++col) {
            ASSERT_TRUE(Colour_Matches(terminal, terminal.Cell(col, 1).bg, direct, Vga_Colours[3], true))
                << col;
            ASSERT_TRUE(Colour_Matches(terminal, terminal.Cell(col, 1).fg, direct, Vga_Colours[14])) << col;
        }
        EXPECT_EQ(terminal.palette_sets, 0);
    }
}

// `shape` is compared only where `visible` is true, so its 0 in the hidden case has no meaning.
struct Cursor_Case {
    platform::Cursor_State cursor;
    bool visible;
    int shape;
};

TEST(Writer_Cursor, Is_Placed_Shaped_And_Hidden_As_The_BIOS_Cursor) {
    const Cursor_Case cases[] = {
        {{1, 1, 6, 7, false}, true, VTERM_PROP_CURSORSHAPE_UNDERLINE},
        {{80, 25, 0, 7, false}, true, VTERM_PROP_CURSORSHAPE_BLOCK},
        {{40, 13, 2, 7, false}, true, VTERM_PROP_CURSORSHAPE_BLOCK},
        {{40, 13, 5, 6, false}, true, VTERM_PROP_CURSORSHAPE_UNDERLINE},
        {{12, 7, 0x26, 7, true}, false, 0},
        {{20, 9, 6, 7, false}, true, VTERM_PROP_CURSORSHAPE_UNDERLINE},
    };
    // The terminal said what its own cursor is, so the writer may change it.
    Terminal_Profile profile;
    profile.cursor_back = "\x1b[2 q";
    Screen_Writer writer;
    Writer_Reset(writer, profile, 80, 25);
    Virtual_Terminal terminal(80, 25);
    Screen_Frame frame = Blank_Frame();
    for (const Cursor_Case& c : cases) {
        frame.cursor = c.cursor;
        terminal.Feed(Write_Frame(writer, frame));
        EXPECT_EQ(terminal.cursor_visible, c.visible) << "cursor " << +c.cursor.col << "," << +c.cursor.row;
        if (!c.visible) continue;
        EXPECT_EQ(terminal.cursor_shape, c.shape) << "start line " << +c.cursor.start;
        // Virtual_Terminal starts with a blinking cursor, so false here shows that the writer
        // asked for a steady one.
        EXPECT_FALSE(terminal.cursor_blink) << "a steady shape";
        EXPECT_EQ(terminal.Cursor().col, c.cursor.col - 1);
        EXPECT_EQ(terminal.Cursor().row, c.cursor.row - 1);
    }
}

TEST(Writer_Cursor, Keeps_The_Terminals_Own_Shape_Where_It_Did_Not_Say_What_That_Is) {
    Screen_Writer writer;
    Writer_Reset(writer, {}, 80, 25);
    Screen_Frame frame = Blank_Frame();
    for (const int start : {6, 0}) {
        frame.cursor = {10, 10, static_cast<uint8_t>(start), 7, false};
        const std::string out = Write_Frame(writer, frame);
        EXPECT_EQ(out.find(" q"), std::string::npos) << testing::PrintToString(out);
    }
}

// Covers the three kinds of cell: a blinking glyph, a steady one and a blinking blank. The phase
// goes on, off and on again, so the glyph must also come back after it was hidden.
TEST(Writer_Blink, Drawn_Blink_Hides_And_Shows_Only_The_Blinking_Cells) {
    Screen_Writer writer;
    Writer_Reset(writer, {Colour_Depth::True_Colour, false, true, true}, 80, 25);
    Virtual_Terminal terminal(80, 25);
    Screen_Frame frame = Blank_Frame();
    EXPECT_FALSE(Frame_Blinks(frame));
    Put(frame, 5, 5, 'B', 0x8F);
    Put(frame, 6, 5, 'S', 0x0F);
    Put(frame, 7, 5, ' ', 0x9F);  // a blinking blank shows nothing to blink
    EXPECT_TRUE(Frame_Blinks(frame));
    for (const bool shown : {true, false, true}) {
        frame.blink_shown = shown;
        terminal.Feed(Write_Frame(writer, frame));
        // The dark phase must put a real space in the cell. An erased cell would read as 0 and
        // fail here.
        EXPECT_EQ(terminal.Cell(5, 5).chars[0], shown ? uint32_t{'B'} : uint32_t{' '});
        EXPECT_EQ(terminal.Cell(6, 5).chars[0], uint32_t{'S'});
        EXPECT_FALSE(terminal.Cell(5, 5).attrs.blink) << "the terminal's own blink is not used";
    }
    // The frame has the blink bit set in one cell, but only on a blank, so nothing on the page
    // changes between the phases.
    Screen_Frame only_blank = Blank_Frame();
    Put(only_blank, 7, 5, ' ', 0x9F);
    EXPECT_FALSE(Frame_Blinks(only_blank));
    only_blank.blink_enabled = false;
    Put(only_blank, 8, 5, 'x', 0x9F);
    EXPECT_FALSE(Frame_Blinks(only_blank)) << "bit 7 brightens the background when blink is off";
}

// Empty cells count as spaces, and spaces at the end are cut, so a row compares equal however the
// writer cleared its rest. Characters are narrowed to char, which suits only ASCII text such as
// the notice.
std::string Row_Text(const Virtual_Terminal& terminal, int row, int cols) {
    std::string text;
    for (int col = 1; col <= cols; ++col) {
        const uint32_t c = terminal.Cell(col, row).chars[0];
        text += static_cast<char>(c ? c : ' ');
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// A terminal too small for the page and the notice it must show. Rows beyond `lines` must be
// blank, and lines that do not fit in `rows` are simply left off.
struct Notice_Case {
    const char* name;
    int cols, rows;
    std::vector<std::string> lines;  // what the terminal shows from its first row
};

// At 60 columns the text up to "window" takes 57, and " larger" would make it 64, so that word
// wraps. At 5 columns "appgen" is cut after five letters, and "needs" does not fit beside the "n"
// that is left.
const Notice_Case Notice_Cases[] = {
    {"One_Row_Short_Of_80_By_24", 80, 23, {Size_Notice}},
    {"Sixty_Columns", 60, 20, {"appgen needs an 80 x 24 terminal - please make the window", "larger"}},
    {"Thirty_Columns", 30, 10, {"appgen needs an 80 x 24", "terminal - please make the", "window larger"}},
    {"A_Word_Wider_Than_The_Terminal", 5, 3, {"appge", "n", "needs"}},
    {"More_Lines_Than_Rows", 20, 2, {"appgen needs an 80 x", "24 terminal - please"}},
};

class Writer_Notice : public ::testing::TestWithParam<Notice_Case> {};

TEST_P(Writer_Notice, Wraps_Its_Words_To_The_Terminal_And_Gives_Way_To_The_Page) {
    const Notice_Case& c = GetParam();
    Screen_Writer writer;
    Writer_Reset(writer, {}, c.cols, c.rows);
    EXPECT_TRUE(Page_Hidden(writer));
    Screen_Frame frame = Blank_Frame();
    // A mark on the page's first cell: if any of the page came through beside the notice, row 1
    // would not compare equal.
    Put(frame, 1, 1, 'Z', 0x0E);
    Virtual_Terminal small(c.cols, c.rows);
    const std::string notice = Write_Frame(writer, frame);
    Expect_No_Stray_Controls(notice, c.name);
    small.Feed(notice);
    for (int row = 1; row <= c.rows; ++row) {
        const std::size_t line = static_cast<std::size_t>(row - 1);
        EXPECT_EQ(Row_Text(small, row, c.cols), line < c.lines.size() ? c.lines[line] : "")
            << c.name << ", row " << row;
    }
    EXPECT_FALSE(small.cursor_visible);
    EXPECT_EQ(Write_Frame(writer, frame), "") << "the notice is written once";

    // The frame is unchanged, but the size now fits. The new terminal starts blank, so the
    // comparison passes only if the writer sends the whole page and not just differences.
    Writer_Resize(writer, 80, 25);
    EXPECT_FALSE(Page_Hidden(writer));
    Virtual_Terminal large(80, 25);
    large.Feed(Write_Frame(writer, frame));
    EXPECT_EQ(Expect_Shows(large, frame, writer.profile, "after growing"), 0);
}

INSTANTIATE_TEST_SUITE_P(Writer_Size, Writer_Notice, ::testing::ValuesIn(Notice_Cases), Case_Name());

// A page with a different character on every row, so a row out of place shows.
Screen_Frame Numbered_Frame() {
    // Rows run from 'A' to 'Y' on blue, with foregrounds 0 to 6 taking turns. A page shown one row
    // off therefore differs in each row.
    Screen_Frame frame = Blank_Frame();
    for (int row = 1; row <= Page_Rows; ++row) {
        for (int col = 1; col <= Page_Cols; ++col)
            Put(frame, col, row, static_cast<uint8_t>('A' + row - 1), static_cast<uint8_t>(0x10 + row % 7));
    }
    return frame;
}

// Page row r stands on terminal row r - 1, so the cursor on page row 25 is at 24, or 23 counted
// from 0. Page row 1 has no place, and neither changes in it nor a cursor on it may reach the
// terminal.
TEST(Writer_Size, On_80_By_24_The_Page_Shows_From_Its_Second_Row_With_The_Cursor_In_Place) {
    for (const Writer_Case& c : Writer_Cases) {
        Screen_Writer writer;
        Writer_Reset(writer, c.options, 80, 24);
        EXPECT_FALSE(Page_Hidden(writer));
        Virtual_Terminal terminal(80, 24);
        Screen_Frame frame = Numbered_Frame();
        frame.cursor = {12, 25, 6, 7, false};
        terminal.Feed(Write_Frame(writer, frame));
        EXPECT_EQ(Expect_Shows(terminal, frame, c.options, c.name, 2), 0) << c.name;
        EXPECT_TRUE(terminal.cursor_visible) << c.name;
        EXPECT_EQ(terminal.Cursor().row, 23) << c.name << ": the status row is the terminal's last";
        EXPECT_EQ(terminal.Cursor().col, 11) << c.name;

        // Changes on every row, the first included, and the cursor moved up.
        for (int row = 1; row <= Page_Rows; ++row)
            Put(frame, row * 3, row, '#', 0x4F);
        // Page row 2 is the first one shown, so this cursor must land at 0 in libvterm's count.
        frame.cursor = {70, 2, 0, 7, false};
        terminal.Feed(Write_Frame(writer, frame));
        EXPECT_EQ(Expect_Shows(terminal, frame, c.options, std::string(c.name) + " after changes", 2), 0);
        EXPECT_EQ(terminal.Cursor().row, 0) << c.name;
        EXPECT_EQ(terminal.Cursor().col, 69) << c.name;

        // On the row that is not shown the cursor is not shown either.
        frame.cursor = {5, 1, 6, 7, false};
        terminal.Feed(Write_Frame(writer, frame));
        EXPECT_FALSE(terminal.cursor_visible) << c.name;
    }
}

// The page stays the same throughout and only the size changes. Each size gets a fresh, blank
// terminal, so the writer passes only if every resize makes it send the page again in full, moved
// by the right number of rows.
TEST(Writer_Size, Growing_To_25_Rows_Shows_The_Whole_Page_And_Shrinking_Back_Hides_Its_Top_Row) {
    Screen_Writer writer;
    Writer_Reset(writer, {}, 80, 24);
    Screen_Frame frame = Numbered_Frame();
    frame.cursor = {1, 25, 6, 7, false};
    Virtual_Terminal fitted(80, 24);
    fitted.Feed(Write_Frame(writer, frame));
    EXPECT_EQ(Expect_Shows(fitted, frame, writer.profile, "80 x 24", 2), 0);

    Writer_Resize(writer, 80, 25);
    Virtual_Terminal whole(80, 25);
    whole.Feed(Write_Frame(writer, frame));
    EXPECT_EQ(Expect_Shows(whole, frame, writer.profile, "80 x 25"), 0);
    EXPECT_EQ(whole.Cursor().row, 24);

    Writer_Resize(writer, 80, 24);
    Virtual_Terminal again(80, 24);
    again.Feed(Write_Frame(writer, frame));
    EXPECT_EQ(Expect_Shows(again, frame, writer.profile, "back to 80 x 24", 2), 0);
    EXPECT_EQ(again.Cursor().row, 23);
}

// Rows 1 and 2 are left whole, row 3 as far as the cursor, and row 4 not at all. The terminal has
// 10 rows, so nothing scrolls and each row can be read where it was written.
TEST(Final_Page, Leaves_The_Rows_Above_The_Cursor_And_Puts_The_Prompt_Where_It_Stood) {
    Screen_Frame frame = Blank_Frame();
    for (int col = 1; col <= 80; ++col)
        Put(frame, col, 1, static_cast<uint8_t>(0xB0 + col % 3), 0x1B);
    Put(frame, 3, 2, 'C', 0x0F);
    Put(frame, 4, 2, 'r', 0x8E);  // blinking: left visible for good
    Put(frame, 1, 3, '^', 0x07);
    Put(frame, 2, 3, 'C', 0x07);
    Put(frame, 1, 4, 'X', 0x0C);  // below the cursor: not left
    frame.cursor = {5, 3, 6, 7, false};
    const Terminal_Profile options;
    const std::string out = Final_Page(options, frame, 80);
    Virtual_Terminal terminal(80, 10);
    terminal.Feed(out);
    for (int col = 1; col <= 80; ++col) {
        EXPECT_EQ(terminal.Cell(col, 1).chars[0], data::Cp437_Unicode[static_cast<uint8_t>(0xB0 + col % 3)])
            << col;
        EXPECT_TRUE(Colour_Matches(terminal, terminal.Cell(col, 1).bg, options, Vga_Colours[1], true)) << col;
    }
    EXPECT_EQ(terminal.Cell(3, 2).chars[0], uint32_t{'C'});
    EXPECT_EQ(terminal.Cell(4, 2).chars[0], uint32_t{'r'});
    EXPECT_FALSE(terminal.Cell(4, 2).attrs.blink);
    // Every cell left carries its own colours, blanks on black to the end of
    // the row and up to the prompt included: a light terminal shows the page
    // as the PC did.
    for (const auto& [col, row] : {std::pair{10, 2}, {80, 2}, {3, 3}, {4, 3}}) {
        const VTermScreenCell cell = terminal.Cell(col, row);
        EXPECT_TRUE(Colour_Matches(terminal, cell.bg, options, Vga_Colours[0], true))
            << col << "," << row << " has " << Colour_Text(cell.bg);
    }
    EXPECT_EQ(terminal.Cell(2, 3).chars[0], uint32_t{'C'});
    // 0 means the cell was never written; a space would already be too much.
    EXPECT_EQ(terminal.Cell(1, 4).chars[0], 0u) << "the rows below the cursor are not left";
    EXPECT_EQ(terminal.Cursor().row, 2);
    EXPECT_EQ(terminal.Cursor().col, 4) << "the prompt comes back at the cursor's column";
    // Colour_Matches turns down default colours, so the black cells above must have been written
    // with an explicit background. Here the opposite is wanted: the cell under the prompt has the
    // terminal's own.
    const VTermScreenCell at_prompt = terminal.Cell(5, 3);
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&at_prompt.bg)) << "the colours are reset for the prompt";
}

// The third argument of Final_Page is the terminal's width, and rows are cut to it. A full row
// leaves the cursor waiting at the right edge, and the line break after it must take it down one
// row, not two.
TEST(Final_Page, A_Cursor_On_The_First_Row_Leaves_Nothing_And_A_Narrow_Terminal_Gets_Cut_Rows) {
    Screen_Frame frame = Blank_Frame();
    for (int col = 1; col <= 80; ++col)
        Put(frame, col, 1, 'a', 0x07);
    frame.cursor = {1, 1, 6, 7, false};
    Virtual_Terminal top(80, 5);
    top.Feed(Final_Page({}, frame, 80));
    EXPECT_EQ(top.Cell(1, 1).chars[0], 0u);
    EXPECT_EQ(top.Cursor().row, 0);
    EXPECT_EQ(top.Cursor().col, 0);
    frame.cursor = {1, 2, 6, 7, false};
    Virtual_Terminal narrow(40, 5);
    narrow.Feed(Final_Page({}, frame, 40));
    EXPECT_EQ(narrow.Cursor().row, 1) << "a row as wide as the terminal does not wrap into two";
    EXPECT_EQ(narrow.Cursor().col, 0);
}

// Every SGR parameter list of the output, "0;1;7".
std::vector<std::string> Sgr_Lists(std::string_view out) {
    // The digits and semicolons after each "\x1b[" are skipped, and the list counts only if an 'm'
    // follows. A sequence like "\x1b[?25h" stops at the '?' and is passed over; "\x1b[m" gives an
    // empty string.
    std::vector<std::string> lists;
    for (std::size_t at = out.find("\x1b["); at != std::string_view::npos; at = out.find("\x1b[", at + 2)) {
        const std::size_t end = out.find_first_not_of("0123456789;", at + 2);
        if (end != std::string_view::npos && out[end] == 'm')
            lists.emplace_back(out.substr(at + 2, end - at - 2));
    }
    return lists;
}

// Reverse stands for any background but black, and bold for the foregrounds 8 to 15. The terminal
// shows both attributes, and the bytes are then searched for colours, since a colour sent along
// would not show in the attributes.
TEST(Writer_Mono, Without_Colours_Cells_Off_Black_Are_Reversed_And_Bright_Text_Is_Bold) {
    Terminal_Profile options;
    options.depth = Colour_Depth::Mono;
    Screen_Writer writer;
    Writer_Reset(writer, options, 80, 25);
    Screen_Frame frame = Blank_Frame();
    struct Cell_Case {
        int col;
        uint8_t character, attribute;
        bool reverse, bold;
    };
    const Cell_Case cases[] = {
        {1, 'A', 0x07, false, false},  // light grey on black: plain
        {2, 'B', 0x0F, false, true},   // white on black: bold
        {3, 'C', 0x1F, true, true},    // the menu bar, white on blue
        {4, ' ', 0x1F, true, false},   // a blank of the bar
        {5, 'D', 0x3B, true, true},    // the status row, light cyan on cyan
        {6, 0xB3, 0x30, true, false},  // black on cyan
        {7, 'E', 0x08, false, true},   // dark grey on black
        {8, 'F', 0x70, true, false},   // a field, black on light grey
    };
    for (const Cell_Case& c : cases)
        Put(frame, c.col, 1, c.character, c.attribute);
    const std::string out = Write_Frame(writer, frame);
    Virtual_Terminal terminal(80, 25);
    terminal.Feed(out);
    for (const Cell_Case& c : cases) {
        const VTermScreenCell cell = terminal.Cell(c.col, 1);
        EXPECT_EQ(static_cast<bool>(cell.attrs.reverse), c.reverse) << "column " << c.col;
        // Bold on a blank cannot be seen, so the writer is free to send it or not.
        if (c.character != ' ') {
            EXPECT_EQ(static_cast<bool>(cell.attrs.bold), c.bold) << "column " << c.col;
        }
    }
    for (const std::string& list : Sgr_Lists(out)) {
        // Steps from parameter to parameter: for "0;1;7" `at` is 0, 2 and 4, and atoi stops at
        // each semicolon. The break at the end of the body is what ends the loop: adding 1 to npos
        // gives 0, which would start the list over.
        for (std::size_t at = 0; at <= list.size(); at = list.find(';', at) + 1) {
            const int value = std::atoi(list.c_str() + at);
            EXPECT_FALSE((value >= 30 && value <= 49) || (value >= 90 && value <= 107))
                << "a colour in SGR " << list;
            if (list.find(';', at) == std::string::npos) break;
        }
    }
}

// The colour belongs to the cell, so moving the cursor can change it. It is sent when it differs
// from the last one sent, not on every move, and not for a hidden cursor. Attribute 0x1E gives
// colour 14, ff/ff/55.
TEST(Writer_Cursor, Takes_The_Foreground_Of_The_Cell_It_Stands_On_Where_The_Terminal_Takes_Colours) {
    Terminal_Profile options;
    options.cursor_colour = true;
    Screen_Writer writer;
    Writer_Reset(writer, options, 80, 25);
    Screen_Frame frame = Blank_Frame();
    Put(frame, 10, 5, 0xFA, 0x1E);  // a field: yellow on blue
    Put(frame, 11, 5, 0xFA, 0x1E);
    Put(frame, 12, 5, 0xFA, 0x1F);  // white on blue
    frame.cursor = {10, 5, 6, 7, false};
    EXPECT_NE(Write_Frame(writer, frame).find("\x1b]12;rgb:ff/ff/55\x1b\\"), std::string::npos);
    frame.cursor.col = 11;
    EXPECT_EQ(Write_Frame(writer, frame).find("\x1b]12;"), std::string::npos) << "the same colour again";
    frame.cursor.col = 12;
    EXPECT_NE(Write_Frame(writer, frame).find("\x1b]12;rgb:ff/ff/ff\x1b\\"), std::string::npos);
    frame.cursor.hidden = true;
    frame.cursor.col = 10;
    EXPECT_EQ(Write_Frame(writer, frame).find("\x1b]12;"), std::string::npos) << "a hidden cursor";
    frame.cursor.hidden = false;
    Writer_Invalidate(writer);  // after a suspend the terminal has its own colour back
    EXPECT_NE(Write_Frame(writer, frame).find("\x1b]12;rgb:ff/ff/55\x1b\\"), std::string::npos);

    // The default profile has cursor_colour off, and the reset also makes the writer forget the
    // page, so a full page is searched here.
    Writer_Reset(writer, Terminal_Profile{}, 80, 25);
    EXPECT_EQ(Write_Frame(writer, frame).find("\x1b]12;"), std::string::npos) << "not asked for";
}

// Latin-1 as a locale would convert: the characters up to U+00FF.
std::string Latin_1(char32_t u) {
    // An empty string means that the character cannot be converted. ASCII gives one too, so the
    // plain 'A' expected below has to come from Make_Narrow_Charset itself. From U+00A0 up the
    // byte equals the code.
    if (u < 0xA0 || u > 0xFF) return {};
    return std::string(1, static_cast<char>(u));
}

// Pairs in the form of terminfo's acsc: the first character names a VT100 line-drawing glyph, the
// second is the byte that draws it. Here each name stands for itself.
constexpr std::string_view Xterm_Acsc = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

TEST(Narrow_Charset, Takes_The_Locale_Own_Then_The_Line_Drawing_Set_Then_The_Nearest_Ascii) {
    // "\x1b(0" switches to the line-drawing set and "\x1b(B" back to ASCII. In between, the letter
    // q draws a horizontal line, so a glyph's bytes mean nothing without its line_drawing flag.
    const Narrow_Charset latin = Make_Narrow_Charset(Latin_1, {Xterm_Acsc, "\x1b(0", "\x1b(B", ""});
    struct Case {
        uint8_t code;
        const char* bytes;
        bool line_drawing, exact;
    };
    const Case cases[] = {
        {'A', "A", false, true},     {0x82, "\xe9", false, true},  // é
        {0x9C, "\xa3", false, true},                               // £
        {0xC4, "q", true, false},    {0xCD, "q", true, false},     // ─ and ═ as one line
        {0xC9, "l", true, false},    {0xBC, "j", true, false},    {0xCE, "n", true, false},
        {0xB3, "x", true, false},    {0xB1, ":", false, false},  // ▒: its ASCII stand-in
        {0xDC, "_", false, false},   {0x10, ">", false, false},   {0xFF, " ", false, true},
    };
    for (const Case& c : cases) {
        const Narrow_Glyph& glyph = latin.glyphs[c.code];
        EXPECT_EQ(glyph.bytes, c.bytes) << "code " << +c.code;
        EXPECT_EQ(glyph.line_drawing, c.line_drawing) << "code " << +c.code;
        EXPECT_EQ(glyph.exact, c.exact) << "code " << +c.code;
    }
    // Without a line-drawing set (and in ASCII) every glyph is one ASCII byte.
    const Narrow_Charset ascii = Make_Narrow_Charset([](char32_t) { return std::string(); }, {});
    for (std::size_t code = 0; code < 256; ++code) {
        const Narrow_Glyph& glyph = ascii.glyphs[code];
        ASSERT_EQ(glyph.bytes.size(), 1u) << code;
        EXPECT_TRUE(glyph.bytes[0] >= 0x20 && glyph.bytes[0] < 0x7F) << code;
        EXPECT_FALSE(glyph.line_drawing);
    }
    EXPECT_EQ(ascii.glyphs[0xC4].bytes, "-");
    EXPECT_EQ(ascii.glyphs[0xBA].bytes, "|");
    EXPECT_EQ(ascii.glyphs[0xC5].bytes, "+");
}

TEST(Narrow_Charset, A_Page_In_Latin_1_Sends_No_Utf_8_And_Draws_Its_Boxes_In_The_Line_Drawing_Set) {
    Terminal_Profile options;
    options.charset = Charset::Narrow;
    options.narrow = std::make_shared<const Narrow_Charset>(
        Make_Narrow_Charset(Latin_1, {Xterm_Acsc, "\x1b(0", "\x1b(B", ""}));
    Screen_Writer writer;
    Writer_Reset(writer, options, 80, 25);
    Screen_Frame frame = Blank_Frame();
    for (int n = 0; n < 2000; ++n)
        frame.cells[static_cast<std::size_t>(n) * 2] = static_cast<uint8_t>(n & 0xFF);
    // Both outputs go through the same search. The order in which the two calls run does not
    // matter, because Final_Page is not given the writer.
    const std::string out = Write_Frame(writer, frame) + Final_Page(options, frame, 80);
    // Bytes from A0h up are Latin-1 characters; UTF-8 would need C1 bytes
    // (80h-9Fh) for the boxes and blocks, U+2500 to U+25FF.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto byte = static_cast<uint8_t>(out[i]);
        ASSERT_FALSE(byte >= 0x80 && byte < 0xA0) << "a C1 or UTF-8 continuation byte at " << i;
    }
    // The byte E2 alone is a fair Latin-1 character, â, so only the pairs that open the UTF-8 of
    // the boxes and blocks are looked for.
    EXPECT_EQ(out.find("\xe2\x94"), std::string::npos);
    EXPECT_EQ(out.find("\xe2\x96"), std::string::npos);
    // As an 8-bit terminal shows it: DEC line drawing for the boxes.
    Virtual_Terminal terminal(80, 25);
    terminal.Latin_1();
    terminal.Feed(Write_Frame(writer, frame));
    // The writer has already sent this page above and holds it as written, so the new terminal
    // needs the invalidation to get the page in full.
    Writer_Invalidate(writer);
    terminal.Feed(Write_Frame(writer, frame));
    const auto shown = [&](uint8_t code) {
        // Code 0xC4 is 196, which stands in column 196 % 80 + 1 = 37 of row 196 / 80 + 1 = 3.
        const int n = code;  // the first row holds codes 0-79, the second 80-159...
        return terminal.Cell(n % 80 + 1, n / 80 + 1).chars[0];
    };
    EXPECT_EQ(shown(0xC4), U'\u2500');
    EXPECT_EQ(shown(0xCD), U'\u2500');
    EXPECT_EQ(shown(0xDA), U'\u250C');
    EXPECT_EQ(shown('A'), U'A');
    EXPECT_EQ(shown(0xB0), U'.');
    // The full block is a blank in the foreground's colour.
    const VTermScreenCell block = terminal.Cell(0xDB % 80 + 1, 0xDB / 80 + 1);
    EXPECT_TRUE(block.chars[0] == 0 || block.chars[0] == U' ');
    // Every cell has attribute 0x07, so the block's foreground is colour 7, and that must now be
    // the cell's background.
    EXPECT_TRUE(Colour_Matches(terminal, block.bg, options, Vga_Colours[7], true)) << Colour_Text(block.bg);
    // The page left at the end goes back to the terminal's own characters.
    const std::string last = Final_Page(options, frame, 80);
    // If the set were not switched back, letters typed at the prompt afterwards would come out as
    // line pieces.
    EXPECT_TRUE(last.ends_with("\x1b(B\x1b[0m") || last.rfind("\x1b(B") > last.rfind("\x1b(0"))
        << "ends in line drawing";
}

}  // namespace
}  // namespace frontends
