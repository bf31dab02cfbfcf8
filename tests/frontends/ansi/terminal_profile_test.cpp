// What is known of a terminal in, its profile out.
#include "frontends/ansi/terminal_profile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/case_names.h"

namespace frontends {
namespace {

using test_support::Case_Name;
using test_support::PrintTo;

// The parts of a profile that vary from one terminal to another.
struct Profile_Shape {
    // Zero is the default for each member, so a table row names just what it expects to be set: a
    // flag left out of a row is expected false, not ignored.
    Colour_Depth depth = {};
    Charset charset = {};
    Terminal_Family family = {};
    bool sgr_blink = false, synchronized = false, cursor_shape = false, palette = false;
};

// Copies out the members that Expect_Shape compares. Others, such as sgr, wrap and cursor_hide,
// are checked by the tests themselves. A member added to Profile_Shape must be copied here and
// compared below, or its rows prove nothing.
Profile_Shape Shape_Of(const Terminal_Profile& profile) {
    return {.depth = profile.depth,
            .charset = profile.charset,
            .family = profile.family,
            .sgr_blink = profile.sgr_blink,
            .synchronized = profile.synchronized,
            .cursor_shape = profile.cursor_shape,
            .palette = profile.palette};
}

void Expect_Shape(const Terminal_Profile& profile, const Profile_Shape& want, const char* name) {
    const Profile_Shape got = Shape_Of(profile);
    EXPECT_EQ(got.depth, want.depth) << name;
    EXPECT_EQ(got.charset, want.charset) << name;
    EXPECT_EQ(got.family, want.family) << name;
    EXPECT_EQ(got.sgr_blink, want.sgr_blink) << name;
    EXPECT_EQ(got.synchronized, want.synchronized) << name;
    EXPECT_EQ(got.cursor_shape, want.cursor_shape) << name;
    EXPECT_EQ(got.palette, want.palette) << name;
}

struct Local_Case {
    const char* name;
    Local_Facts facts;
    Profile_Shape profile;
};

constexpr auto True = Colour_Depth::True_Colour;
constexpr auto C256 = Colour_Depth::Colour_256;
constexpr auto C16 = Colour_Depth::Colour_16;
constexpr auto C8 = Colour_Depth::Colour_8;
constexpr auto Mono = Colour_Depth::Mono;
constexpr auto Utf8 = Charset::Utf8;
constexpr auto Cp437 = Charset::Cp437;
constexpr auto Xterm = Terminal_Family::Xterm;

// Neighbouring rows often differ in one fact. A colorterm of truecolor or 24bit lifts the depth to
// True, as 16777216 colours with rgb_flag does. Missing colours mean Mono when terminfo is true,
// as for vt100, but C16 when there is no entry, as for xterm-unknown. Blink works alike: tmux has
// an entry without it and expects no sgr_blink, while the unknown xterm expects it. A
// palette_settable terminal still gets no palette at Mono.
const Local_Case Local_Cases[] = {
    {"Xterm_Truecolor",
     {.term = "xterm-256color", .colorterm = "truecolor", .terminfo = true, .colours = 256, .blink = true},
     {.depth = True,
      .charset = Utf8,
      .family = Xterm,
      .sgr_blink = true,
      .synchronized = true,
      .cursor_shape = true}},
    {"Xterm_256",
     {.term = "xterm-256color", .terminfo = true, .colours = 256, .blink = true},
     {.depth = C256,
      .charset = Utf8,
      .family = Xterm,
      .sgr_blink = true,
      .synchronized = true,
      .cursor_shape = true}},
    {"Direct_Colour_By_Terminfo",
     {.term = "xterm-direct", .terminfo = true, .rgb_flag = true, .colours = 16777216, .blink = true},
     {.depth = True,
      .charset = Utf8,
      .family = Xterm,
      .sgr_blink = true,
      .synchronized = true,
      .cursor_shape = true}},
    {"Tmux_Without_Blink",
     {.term = "tmux-256color", .terminfo = true, .colours = 256},
     {.depth = C256, .charset = Utf8, .family = Xterm, .synchronized = true, .cursor_shape = true}},
    {"Linux_Console",
     {.term = "linux", .terminfo = true, .colours = 8, .blink = true},
     {.depth = C8, .charset = Utf8, .family = Terminal_Family::Linux_Console, .sgr_blink = true}},
    {"Eight_Colours",
     {.term = "ansi", .terminfo = true, .colours = 8, .blink = true},
     {.depth = C8, .charset = Utf8, .family = Xterm, .sgr_blink = true, .cursor_shape = true}},
    {"Sixteen_Colours",
     {.term = "xterm-16color", .terminfo = true, .colours = 16, .blink = true},
     {.depth = C16,
      .charset = Utf8,
      .family = Xterm,
      .sgr_blink = true,
      .synchronized = true,
      .cursor_shape = true}},
    {"No_Colours",
     {.term = "vt100", .terminfo = true, .blink = true},
     {.depth = Mono, .charset = Utf8, .family = Xterm, .sgr_blink = true, .cursor_shape = true}},
    {"No_Colours_Has_No_Palette_To_Set",
     {.term = "vt100", .terminfo = true, .blink = true, .palette_settable = true},
     {.depth = Mono, .charset = Utf8, .family = Xterm, .sgr_blink = true, .cursor_shape = true}},
    {"Rxvt",
     {.term = "rxvt-unicode-256color", .terminfo = true, .colours = 256, .blink = true},
     {.depth = C256,
      .charset = Utf8,
      .family = Terminal_Family::Rxvt,
      .sgr_blink = true,
      .synchronized = true,
      .cursor_shape = true}},
    {"No_Terminfo_Entry",
     {.term = "xterm-unknown"},
     {.depth = C16,
      .charset = Utf8,
      .family = Xterm,
      .sgr_blink = true,
      .synchronized = true,
      .cursor_shape = true}},
    {"No_Terminfo_But_Colorterm",
     {.term = "xterm-unknown", .colorterm = "24bit"},
     {.depth = True,
      .charset = Utf8,
      .family = Xterm,
      .sgr_blink = true,
      .synchronized = true,
      .cursor_shape = true}},
    {"Cp437_On_The_Command_Line",
     {.term = "xterm-256color", .terminfo = true, .colours = 256, .blink = true, .charset = Charset::Cp437},
     {.depth = C256,
      .charset = Cp437,
      .family = Xterm,
      .sgr_blink = true,
      .synchronized = true,
      .cursor_shape = true}},
    {"Colours_Settable",
     {.term = "xterm-256color", .terminfo = true, .colours = 256, .blink = true, .palette_settable = true},
     {.depth = C256,
      .charset = Utf8,
      .family = Xterm,
      .sgr_blink = true,
      .synchronized = true,
      .cursor_shape = true,
      .palette = true}},
};

class Local_Profiles : public ::testing::TestWithParam<Local_Case> {};

TEST_P(Local_Profiles, Follow_The_Terminals_Facts) {
    const Local_Case& c = GetParam();
    const Terminal_Profile profile = Local_Profile(c.facts);
    Expect_Shape(profile, c.profile, c.name);
    // Every local terminal speaks xterm's SGR with its modes set on entry.
    EXPECT_EQ(profile.sgr, Sgr_Dialect::Xterm);
    // Wrap and cursor hiding do not hang on the facts of a local terminal, so they are checked
    // against one value for every row instead of being columns in the table.
    EXPECT_EQ(profile.wrap, Wrap_Rule::Off_On_Entry);
    EXPECT_EQ(profile.cursor_hide, Cursor_Hide_Rule::Every_Update);
}

INSTANTIATE_TEST_SUITE_P(Table, Local_Profiles, ::testing::ValuesIn(Local_Cases), Case_Name());

struct Caller_Case {
    const char* name;
    Caller_Facts facts;
    Profile_Shape profile;
};

constexpr auto Bbs = Terminal_Family::Bbs;

// In every row the depth stays C16 and the family Bbs, even for a type of XTerm-256color. The type
// moves the charset: xterm types, in upper or lower case, give Utf8, while syncterm, ANSI, linux
// and no type at all give Cp437. A charset in the facts wins both ways, Cp437 over xterm and Utf8
// over ansi. The one row with cterm set is also the one that expects a palette.
const Caller_Case Caller_Cases[] = {
    {"Nothing_Known", {}, {.depth = C16, .charset = Cp437, .family = Bbs, .sgr_blink = true}},
    {"Syncterm",
     {.terminal_type = "syncterm", .cterm = true},
     {.depth = C16, .charset = Cp437, .family = Bbs, .sgr_blink = true, .palette = true}},
    {"Ansi_Bbs_Type",
     {.terminal_type = "ANSI"},
     {.depth = C16, .charset = Cp437, .family = Bbs, .sgr_blink = true}},
    {"Xterm_Type_Any_Case",
     {.terminal_type = "XTerm-256color"},
     {.depth = C16, .charset = Utf8, .family = Bbs, .sgr_blink = true}},
    {"Kitty_Type",
     {.terminal_type = "xterm-kitty"},
     {.depth = C16, .charset = Utf8, .family = Bbs, .sgr_blink = true}},
    {"Linux_Console_Type",
     {.terminal_type = "linux"},
     {.depth = C16, .charset = Cp437, .family = Bbs, .sgr_blink = true}},
    {"Charset_Given_Beats_The_Type",
     {.charset = Charset::Cp437, .terminal_type = "xterm"},
     {.depth = C16, .charset = Cp437, .family = Bbs, .sgr_blink = true}},
    {"Utf8_Given_For_A_Bbs_Type",
     {.charset = Charset::Utf8, .terminal_type = "ansi"},
     {.depth = C16, .charset = Utf8, .family = Bbs, .sgr_blink = true}},
};

class Caller_Profiles : public ::testing::TestWithParam<Caller_Case> {};

TEST_P(Caller_Profiles, Follow_The_Callers_Facts) {
    const Caller_Case& c = GetParam();
    const Terminal_Profile profile = Caller_Profile(c.facts);
    Expect_Shape(profile, c.profile, c.name);
    EXPECT_EQ(profile.sgr, Sgr_Dialect::Ansi_Bbs);
    EXPECT_EQ(profile.wrap, Wrap_Rule::Off_With_Every_Clear);
    EXPECT_EQ(profile.cursor_hide, Cursor_Hide_Rule::Long_Updates);
}

INSTANTIATE_TEST_SUITE_P(Table, Caller_Profiles, ::testing::ValuesIn(Caller_Cases), Case_Name());

// Setting and resetting must pair up: a mode the program changed and did not undo would stay with
// the user's shell after exit.
TEST(Profile_Modes, What_A_Profile_Sets_Its_Reset_Undoes_Last_First) {
    // Stands for a terminal that has answered: Alt's mode can be set, the cursor had style 2 and
    // it did not blink. The reset bytes must give back just these.
    const Local_Facts answered{
        .term = "xterm", .meta_settable = true, .cursor_style = "2", .cursor_blinks = false};
    for (const Terminal_Profile& profile : {Local_Profile({.term = "xterm"}), Local_Profile(answered),
                                            Local_Profile({.term = "linux"}), Caller_Profile({})}) {
        // Alt is set to send Esc only where the terminal said it did not.
        EXPECT_EQ(Profile_Set_Bytes(profile), profile.meta_escape ? "\x1b[?7l\x1b[?1036h" : "\x1b[?7l");
        // The l undoes the h sent on entry. It must be absent when nothing was set, or leaving
        // would turn off a mode the terminal had on by itself.
        EXPECT_EQ(Profile_Reset_Bytes(profile).find("\x1b[?1036l") != std::string::npos, profile.meta_escape);
        const std::string reset = Profile_Reset_Bytes(profile);
        // Wrapping was turned off first, so ?7h comes last, right after ?25h shows the cursor.
        EXPECT_TRUE(reset.ends_with("\x1b[?25h\x1b[?7h")) << testing::PrintToString(reset);
        EXPECT_TRUE(reset.starts_with("\x1b[0m")) << "the colours go back first";
        EXPECT_EQ(reset.find(" q") != std::string::npos, Changes_Cursor_Shape(profile));
        // Style 0 asks for the terminal's default, which may not be what the user had. None of
        // these four profiles was given a 0 as its answer, so it must not turn up.
        EXPECT_EQ(reset.find("\x1b[0 q"), std::string::npos) << "no cursor style that was not answered";
    }
    EXPECT_NE(Profile_Reset_Bytes(Local_Profile(answered)).find("\x1b[2 q\x1b[?12l"), std::string::npos);
}

TEST(Profile_Facts, A_Later_Answer_Makes_A_New_Profile_That_Differs_Only_There) {
    Caller_Facts facts;
    const Terminal_Profile before = Caller_Profile(facts);
    facts.cterm = true;
    Terminal_Profile after = Caller_Profile(facts);
    EXPECT_NE(after, before);
    // These and del_is_delete are all that cterm may turn on. With them cleared the two must be
    // equal, so the test fails if cterm starts to move another member; one that is meant to move
    // must be added here.
    after.palette = after.doorway = after.cterm_cursor = after.repeat = after.bright_sgr = false;
    after.del_is_delete = false;
    EXPECT_EQ(after, before);
}

TEST(Profile_Facts, The_Locale_Charset_And_Cursor_Colour_Answer_Reach_The_Profile) {
    Local_Facts facts{.term = "xterm", .terminfo = true, .colours = 8};
    const Terminal_Profile plain = Local_Profile(facts);
    EXPECT_EQ(plain.charset, Charset::Utf8);
    EXPECT_FALSE(plain.cursor_colour);
    EXPECT_FALSE(plain.meta_escape) << "Alt's mode is left alone until the terminal says";
    EXPECT_FALSE(Changes_Cursor_Shape(plain)) << "the cursor's shape is left alone until the terminal says";

    facts.locale_charset = std::make_shared<const Narrow_Charset>();
    EXPECT_EQ(Local_Profile(facts).charset, Charset::Narrow);
    // shared_ptr equality compares addresses, so the profile must share the very object in the
    // facts, not hold an equal copy.
    EXPECT_EQ(Local_Profile(facts).narrow, facts.locale_charset);
    facts.charset = Charset::Cp437;  // --charset wins over the locale
    EXPECT_EQ(Local_Profile(facts).charset, Charset::Cp437);
    // The locale's charset is still in the facts here, yet the profile must leave narrow null once
    // another charset has won.
    EXPECT_EQ(Local_Profile(facts).narrow, nullptr);

    facts.cursor_answered = true;
    EXPECT_TRUE(Local_Profile(facts).cursor_colour);
}

// Each terminal's answers about the modes the program changes (as they
// were seen), and what the program then changes and puts back.
struct Mode_Answer_Case {
    const char* name;
    // Fed in order. The leading Esc is not part of them, and the DCS ones stop before their
    // terminator.
    std::vector<std::string> replies;
    bool meta_escape;
    std::string cursor_back;
};

class Mode_Answers : public ::testing::TestWithParam<Mode_Answer_Case> {};

TEST_P(Mode_Answers, Change_Only_What_Was_Answered_And_Put_It_Back_As_Answered) {
    const Mode_Answer_Case& c = GetParam();
    Local_Facts facts{.term = "xterm-256color"};
    for (const std::string& reply : c.replies)
        Take_Mode_Answer(facts, reply);
    const Terminal_Profile profile = Local_Profile(facts);
    EXPECT_EQ(profile.meta_escape, c.meta_escape);
    EXPECT_EQ(profile.cursor_back, c.cursor_back);
    // The program may change the shape exactly when it knows how to put it back.
    EXPECT_EQ(Changes_Cursor_Shape(profile), !c.cursor_back.empty());
}

// In a mode reply 1 means set, 2 reset, 0 unknown and 4 permanently reset. Mode 1036 is taken over
// at 2 alone: at 1 Alt sends Esc already. For mode 12, 1 puts back ?12h, 2 puts back ?12l, and 0
// or 4 add nothing, as for Mlterm and Vte. Rxvt_Unicode answers mode 12 but gives no style, so its
// cursor stays untouched. The last row guards the parsing: 22 must not pass for 2, nor a status
// reply ending in m for a cursor style.
INSTANTIATE_TEST_SUITE_P(
    Terminals, Mode_Answers,
    ::testing::Values(
        Mode_Answer_Case{"Xterm", {"[?1036;2$y", "[?12;2$y", "P1$r2 q"}, true, "\x1b[2 q\x1b[?12l"},
        Mode_Answer_Case{"Xterm_Blinking", {"[?1036;2$y", "[?12;1$y", "P1$r1 q"}, true, "\x1b[1 q\x1b[?12h"},
        Mode_Answer_Case{"Mlterm", {"[?1036;2$y", "[?12;0$y", "P1$r2 q"}, true, "\x1b[2 q"},
        Mode_Answer_Case{"Vte", {"[?1036;1$y", "[?12;4$y", "P1$r0 q"}, false, "\x1b[0 q"},
        Mode_Answer_Case{"Kitty", {"[?1036;0$y", "[?12;0$y", "P1$r1 q"}, false, "\x1b[1 q"},
        Mode_Answer_Case{"Rxvt_Unicode", {"[?1036;0$y", "[?12;2$y"}, false, ""},
        Mode_Answer_Case{"Zutty", {"P0$r"}, false, ""}, Mode_Answer_Case{"Answers_Nothing", {}, false, ""},
        Mode_Answer_Case{
            "Other_Replies", {"4;1;rgb:0/0/0", "[?1049;2$y", "P1$r0m", "[?1036;22$y"}, false, ""}),
    Case_Name());

// The return value tells whether the facts changed, so a caller need build a new profile only on
// true.
TEST(Mode_Answers, Say_When_They_Change_The_Facts) {
    Local_Facts facts{.term = "xterm"};
    EXPECT_TRUE(Take_Mode_Answer(facts, "[?1036;2$y"));
    EXPECT_FALSE(Take_Mode_Answer(facts, "[?1036;2$y")) << "the same answer again";
    EXPECT_TRUE(Take_Mode_Answer(facts, "P1$r2 q"));
    EXPECT_FALSE(Take_Mode_Answer(facts, "4;1;rgb:0/0/0"));
    // These console types do not get Alt's mode set even when the facts call it settable;
    // linux-16color shows that more than the exact name linux counts.
    for (const char* console : {"linux", "linux-16color", "cons25"}) {
        Local_Facts answered{.term = console, .meta_settable = true};
        EXPECT_FALSE(Local_Profile(answered).meta_escape) << console;
    }
}

// Other names give nullopt rather than a default, so the caller can tell an unknown name from a
// known one; the empty string counts as unknown.
TEST(Charset_Named, Knows_The_Two_Names_Only) {
    EXPECT_EQ(Charset_Named("utf-8"), Charset::Utf8);
    EXPECT_EQ(Charset_Named("cp437"), Charset::Cp437);
    EXPECT_EQ(Charset_Named("latin1"), std::nullopt);
    EXPECT_EQ(Charset_Named(""), std::nullopt);
}

}  // namespace
}  // namespace frontends
