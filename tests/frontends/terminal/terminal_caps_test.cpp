/*
 * Checks how a terminal's name, environment and terminfo facts become the choices the program
 * draws with: family, colour depth, character set, and whether the terminal is refused. Most tests
 * walk a table of cases and call one function for each. The colour tests follow the path of a
 * cell's colour, from an RGB value to the nearest palette entry to the SGR parameters written for
 * the depth. One test goes through the real terminfo database and changes TERM and COLORTERM for
 * the whole process while it runs.
 */
#include "frontends/terminal/terminal_caps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "frontends/ansi/terminal_colours.h"

namespace frontends {
namespace {

TEST(Terminal_Family, Comes_From_The_Name) {
    struct Case {
        const char* term;
        Terminal_Family family;
    };
    const Case cases[] = {
        {"xterm", Terminal_Family::Xterm},
        {"xterm-256color", Terminal_Family::Xterm},
        {"tmux-256color", Terminal_Family::Xterm},
        {"screen", Terminal_Family::Xterm},
        {"screen.xterm-256color", Terminal_Family::Xterm},
        {"linux", Terminal_Family::Linux_Console},
        {"rxvt", Terminal_Family::Rxvt},
        {"rxvt-unicode-256color", Terminal_Family::Rxvt},
        {"", Terminal_Family::Xterm},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Family_Of(c.term), c.family) << "TERM=" << c.term;
}

TEST(Colour_Depth, Follows_Colorterm_Then_Terminfo_Then_The_Name) {
    struct Case {
        const char* term;
        const char* colorterm;
        bool rgb;
        std::optional<int> colours;
        Colour_Depth depth;
    };
    // The columns are in order of weight. "truecolor" wins over a count of 256, while "yes" says
    // nothing and leaves the count of 8. A count of -1 is an entry that names no colours: then
    // "256color" in the name still gives 256, and vt100 is mono.
    const Case cases[] = {
        {"xterm-256color", "truecolor", false, 256, Colour_Depth::True_Colour},
        {"xterm", "24bit", false, 8, Colour_Depth::True_Colour},
        {"xterm-direct", "", true, 16777216, Colour_Depth::True_Colour},
        {"xterm-256color", "", false, 256, Colour_Depth::Colour_256},
        {"screen-256color", "", false, -1, Colour_Depth::Colour_256},
        {"xterm-16color", "", false, 16, Colour_Depth::Colour_16},
        {"xterm", "", false, 8, Colour_Depth::Colour_8},
        {"linux", "", false, 8, Colour_Depth::Colour_8},
        {"xterm", "yes", false, 8, Colour_Depth::Colour_8},
        {"vt100", "", false, -1, Colour_Depth::Mono},
        {"xterm-unknown", "", false, std::nullopt, Colour_Depth::Colour_16},  // no terminfo entry
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Depth_Of(c.term, c.colorterm, c.rgb, c.colours), c.depth)
            << "TERM=" << c.term << " COLORTERM=" << c.colorterm << " RGB=" << c.rgb
            << " colors=" << c.colours.value_or(0);
    }
}

// The terminfo entries of Debian's ncurses-base, each as the program reads
// it: the colours it draws with.
TEST(Terminfo_Entries, Give_The_Colour_Depth_Their_Count_Of_Colours_Says) {
    struct Case {
        const char* term;
        Colour_Depth depth;
    };
    const Case cases[] = {
        {"vt100", Colour_Depth::Mono},
        {"vt220", Colour_Depth::Mono},
        {"ansi", Colour_Depth::Colour_8},
        {"xterm", Colour_Depth::Colour_8},
        {"linux", Colour_Depth::Colour_8},
        {"screen", Colour_Depth::Colour_8},
        {"xterm-256color", Colour_Depth::Colour_256},
        {"tmux-256color", Colour_Depth::Colour_256},
    };
    const char* saved = std::getenv("TERM");
    // The value is copied, because the setenv calls below may invalidate the pointer from getenv.
    const std::string saved_term = saved ? saved : "";
    // COLORTERM comes before the count of colours and would hide what the entries say.
    unsetenv("COLORTERM");
    for (const Case& c : cases) {
        setenv("TERM", c.term, 1);
        // With -1 there is no terminal to ask, so the result rests on the environment and the
        // terminfo entry.
        const Terminal_Caps caps = Probe_Terminal(-1);
        if (!caps.facts.terminfo) {
            ADD_FAILURE() << "no terminfo entry for " << c.term << " (ncurses-base)";
            // A missing entry fails its own case only; the others are still checked.
            continue;
        }
        EXPECT_EQ(Local_Profile(caps.facts).depth, c.depth) << c.term << " colors#" << caps.facts.colours;
    }
    // The environment belongs to the whole process, so later tests would otherwise see the last
    // case's name.
    setenv("TERM", saved_term.c_str(), 1);
}

TEST(Locale_Codeset, Latin_1_Gets_Its_Own_Characters_And_Ascii_Gets_Ascii_Only) {
    EXPECT_TRUE(Is_Utf8_Codeset("UTF-8"));
    EXPECT_TRUE(Is_Utf8_Codeset("utf8"));
    EXPECT_FALSE(Is_Utf8_Codeset("ISO-8859-1"));
    EXPECT_FALSE(Is_Utf8_Codeset("ANSI_X3.4-1968"));

    // The first string lists pairs of a line-drawing character and the byte that draws it; the
    // next two switch that character set on and off.
    const Line_Drawing_Caps xterm = {"``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", "\x1b(0", "\x1b(B",
                                     ""};
    const Narrow_Charset latin = Codeset_Charset("ISO-8859-1", xterm);
    // The glyphs are indexed by the PC's code: e acute is 0x82 there and 0xE9 in Latin-1.
    EXPECT_EQ(latin.glyphs[0x82].bytes, "\xe9") << "e acute is Latin-1's own";
    EXPECT_EQ(latin.glyphs[0xAB].bytes, "\xbd") << "one half";
    // 0xC4 is the PC's horizontal line. Latin-1 has no such character, so it has to come from the
    // terminal's line-drawing set.
    EXPECT_TRUE(latin.glyphs[0xC4].line_drawing);
    EXPECT_TRUE(latin.single_byte);
    // The typed table goes the other way and starts at 0x80, so byte 0xE9 is found at index 0x69.
    // A byte without a PC character gives -1.
    EXPECT_EQ(latin.typed[0xE9 - 0x80], 0x82) << "a typed e acute";
    EXPECT_EQ(latin.typed[0xF8 - 0x80], -1) << "o slash: the PC has none";

    const Narrow_Charset ascii = Codeset_Charset("ANSI_X3.4-1968", {});
    for (std::size_t code = 0; code < 256; ++code) {
        // An ASSERT, because the next line reads the first byte. One byte per glyph also keeps
        // each cell one column wide.
        ASSERT_EQ(ascii.glyphs[code].bytes.size(), 1u) << code;
        // The cast is needed where char is signed: a byte of 0x80 or more would be negative and
        // pass the comparison.
        EXPECT_LT(static_cast<uint8_t>(ascii.glyphs[code].bytes[0]), 0x7F) << code;
    }
    EXPECT_FALSE(ascii.single_byte);
}

TEST(Colour_Match, The_PCs_Own_Colours_Land_On_Their_Nearest_Palette_Entries) {
    struct Case {
        platform::Rgb rgb;
        uint8_t ansi;   // the 16 colours in ANSI order
        uint8_t xterm;  // the 256-colour palette
    };
    // The 256-colour matches stay out of entries 0 to 15, so black is 16. In the colour cube
    // AA,55,00 is nearest to levels 3, 1 and 0: 16 + 3*36 + 1*6 + 0 = 130. Light grey, 170, is
    // nearer to the grey ramp's 168, entry 248, than to the cube's 175.
    const Case cases[] = {
        {{0x00, 0x00, 0x00}, 0, 16},   {{0x00, 0x00, 0xAA}, 4, 19},   {{0x00, 0xAA, 0x00}, 2, 34},
        {{0x00, 0xAA, 0xAA}, 6, 37},   {{0xAA, 0x00, 0x00}, 1, 124},  {{0xAA, 0x00, 0xAA}, 5, 127},
        {{0xAA, 0x55, 0x00}, 3, 130},  {{0xAA, 0xAA, 0xAA}, 7, 248},  {{0x55, 0x55, 0x55}, 8, 240},
        {{0x55, 0x55, 0xFF}, 12, 63},  {{0x55, 0xFF, 0x55}, 10, 83},  {{0x55, 0xFF, 0xFF}, 14, 87},
        {{0xFF, 0x55, 0x55}, 9, 203},  {{0xFF, 0x55, 0xFF}, 13, 207}, {{0xFF, 0xFF, 0x55}, 11, 227},
        {{0xFF, 0xFF, 0xFF}, 15, 231},
    };
    for (const Case& c : cases) {
        // The plus sign turns each byte into an int, so the message shows a number and not a
        // character.
        EXPECT_EQ(Nearest_16(c.rgb), c.ansi) << "rgb " << +c.rgb.r << "," << +c.rgb.g << "," << +c.rgb.b;
        EXPECT_EQ(Nearest_256(c.rgb), c.xterm) << "rgb " << +c.rgb.r << "," << +c.rgb.g << "," << +c.rgb.b;
    }
}

TEST(Colour_Match, A_Fade_Step_Lands_On_A_Darker_Entry_Not_On_The_Same_One) {
    // Light grey one sixth of the way down to black: the 256-colour and
    // 16-colour forms must both show a change.
    const platform::Rgb dimmed = {0x8D, 0x8D, 0x8D};
    // 0x8D is 141, nearest to the ramp's grey of 138, while full light grey matches 168.
    EXPECT_NE(Nearest_256(dimmed), Nearest_256({0xAA, 0xAA, 0xAA}));
    // The grey ramp starts at 8 in entry 232, so this is an exact match.
    EXPECT_EQ(Nearest_256({0x08, 0x08, 0x08}), 232) << "near-black is the darkest grey";
    EXPECT_EQ(Nearest_16({0x10, 0x10, 0x10}), 0);
}

TEST(Colour_Sgr, Each_Depth_Writes_Its_Own_Form) {
    struct Case {
        Colour_Depth depth;
        platform::Rgb rgb;
        bool background;
        const char* sgr;
    };
    // In the 16-colour form entries 0 to 7 count from 30, or 40 for a background, and 8 to 15 from
    // 90 or 100. Entry 14 is 90 + 6 = 96, and entry 11 as a background is 100 + 3 = 103.
    const Case cases[] = {
        {Colour_Depth::True_Colour, {0xAA, 0x55, 0x00}, false, "38;2;170;85;0"},
        {Colour_Depth::True_Colour, {0, 0, 0xAA}, true, "48;2;0;0;170"},
        {Colour_Depth::Colour_256, {0xAA, 0x55, 0x00}, false, "38;5;130"},
        {Colour_Depth::Colour_256, {0xFF, 0xFF, 0xFF}, true, "48;5;231"},
        {Colour_Depth::Colour_16, {0xAA, 0x55, 0x00}, false, "33"},
        {Colour_Depth::Colour_16, {0x55, 0xFF, 0xFF}, false, "96"},
        {Colour_Depth::Colour_16, {0, 0, 0xAA}, true, "44"},
        {Colour_Depth::Colour_16, {0xFF, 0xFF, 0x55}, true, "103"},
    };
    for (const Case& c : cases) {
        std::string out;
        // The code means something different at each depth, so both calls must be given the same
        // one.
        Append_Sgr_Colour(out, c.depth, Colour_Code(c.depth, c.rgb), c.background);
        EXPECT_EQ(out, c.sgr);
    }
}

TEST(Terminal_Refusal, Only_A_Terminal_That_Cannot_Place_Its_Cursor_Is_Refused) {
    struct Case {
        const char* term;
        bool terminfo_found, cursor_addressing, refused;
    };
    // Without a terminfo entry the name decides: "dumb" is refused, an unknown name is not. With
    // an entry, the lack of cursor addressing is what counts.
    const Case cases[] = {
        {"dumb", true, false, true},
        {"dumb", false, false, true},  // no terminfo database at all
        {"emacs", true, false, true},  // an entry without cup
        {"xterm-256color", true, true, false},
        {"linux", true, true, false},
        {"some-new-terminal", false, false, false},  // unknown: taken as xterm-like
    };
    for (const Case& c : cases) {
        const std::string refusal = Refusal_Of(c.term, c.terminfo_found, c.cursor_addressing);
        EXPECT_EQ(!refusal.empty(), c.refused) << "TERM=" << c.term;
        // An accepted terminal gives an empty text, so there is no wording to check.
        if (!c.refused) continue;
        // The refusal has to name the terminal and offer both other ways to run.
        EXPECT_NE(refusal.find(std::string("TERM=") + c.term), std::string::npos) << refusal;
        EXPECT_NE(refusal.find("--window"), std::string::npos) << refusal;
        EXPECT_NE(refusal.find("--headless"), std::string::npos) << refusal;
        EXPECT_EQ(refusal.find('\n'), std::string::npos) << "one line";
    }
}

// The check goes by name, and vt100 and dumb count as consoles along with linux.
TEST(Console_Like, Consoles_Get_No_Synchronized_Output_Marks) {
    EXPECT_TRUE(Console_Like("linux"));
    EXPECT_TRUE(Console_Like("vt100"));
    EXPECT_TRUE(Console_Like("dumb"));
    EXPECT_FALSE(Console_Like("xterm-256color"));
    EXPECT_FALSE(Console_Like("tmux-256color"));
    EXPECT_FALSE(Console_Like("rxvt-unicode"));
}

}  // namespace
}  // namespace frontends
