// What a caller's terminal says, in, and what the session does with it,
// out: the charset, the palette mode, the size, the queries it calls for,
// and when the first frame may go.
#include "frontends/session/caller_terminal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/case_names.h"

namespace frontends {
namespace {

using test_support::Case_Name;
using test_support::PrintTo;

// The plain answer to the opening query ESC [ c. With telnet settled, it alone is enough to settle
// a terminal early, and it draws no further query.
const std::string Vt_Attributes = "\x1b[?1;0c";
// The answer that turns the palette mode on and makes the terminal ask one more query, ESC [ = 1
// n, through `replies`.
const std::string Cterm_Attributes = "\x1b[=67;84;101;114;109;1;330c";
// The answer to that second query. A caller that sent the attributes above settles early only once
// this has come too.
const std::string Font_State = "\x1b[=1;46;99;0;0;0;0n";

// The defaults are a plain ANSI caller over telnet at 80 x 25 that answers the attributes query,
// so a case names only what differs from that, in its facts and in what is expected.
struct Terminal_Case {
    const char* name = "";
    std::optional<Charset> given = {};
    bool telnet = true;
    // Counts only where no size came through telnet: 24 here gives 24 rows on a raw socket, but 25
    // when NAWS said 25. With neither given, the screen is 80 x 25.
    int page_length = 0;
    std::string type = "ANSI";  // told through TTYPE (telnet)
    int naws_cols = 80, naws_rows = 25;
    std::vector<std::string> reports = {Vt_Attributes};
    // out
    bool settled_early = true;  // settled before the wait is over
    Charset charset = Charset::Cp437;
    // Also the value expected of the CTerm extras: both follow from the attributes answer, not
    // from the type told through telnet.
    bool palette = false;
    // Unlike the palette, this holds for a SyncTERM type even when no report ever came.
    bool keeps_alt_x = false;
    int cols = 80, rows = 25;
    std::string replies = {};
};

class Caller_Terminals : public ::testing::TestWithParam<Terminal_Case> {};

TEST_P(Caller_Terminals, Facts_In_Options_Out) {
    const Terminal_Case& c = GetParam();
    Caller_Terminal terminal(c.given, c.telnet, c.page_length);
    EXPECT_EQ(Caller_Terminal::Opening_Queries(), "\x1b[c");
    if (c.telnet) terminal.Take_Telnet(true, c.type, c.naws_cols, c.naws_rows);
    std::string replies;
    for (const std::string& report : c.reports)
        terminal.Take_Report(report, replies);
    EXPECT_EQ(replies, c.replies);
    // At 1'000 us the wait is still running, so true here means the facts were complete, not that
    // time ran out.
    EXPECT_EQ(terminal.Settle(1'000), c.settled_early);
    EXPECT_TRUE(terminal.Settle(Caller_Terminal::Settle_Us));
    EXPECT_FALSE(terminal.Settle_Due());
    // Read after settling on purpose: before it, the type told through telnet does not yet count
    // towards the charset.
    const Terminal_Profile profile = terminal.Profile();
    EXPECT_EQ(profile.charset, c.charset);
    EXPECT_EQ(profile.family, Terminal_Family::Bbs);
    EXPECT_EQ(profile.palette, c.palette);
    EXPECT_EQ(terminal.Cols(), c.cols);
    EXPECT_EQ(terminal.Rows(), c.rows);
    EXPECT_EQ(terminal.Syncterm_Extras().cterm, c.palette);
    EXPECT_EQ(terminal.Keeps_Alt_X(), c.keeps_alt_x);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, Caller_Terminals,
    ::testing::Values(
        Terminal_Case{.name = "Ansi_Bbs"},
        Terminal_Case{.name = "Xterm_Gets_Utf8",
                      .type = "XTERM-256color",
                      .naws_cols = 132,
                      .naws_rows = 43,
                      .charset = Charset::Utf8,
                      .cols = 132,
                      .rows = 43},
        Terminal_Case{.name = "Charset_Given_Wins", .given = Charset::Cp437, .type = "xterm"},
        Terminal_Case{.name = "Syncterm",
                      .type = "syncterm",
                      .naws_rows = 24,
                      .reports = {Cterm_Attributes, Font_State},
                      .palette = true,
                      .keeps_alt_x = true,
                      .rows = 24,
                      .replies = "\x1b[=1n"},
        Terminal_Case{.name = "Syncterm_Without_Its_Font_State",
                      .type = "syncterm",
                      .reports = {Cterm_Attributes},
                      .settled_early = false,
                      .palette = true,
                      .keeps_alt_x = true,
                      .replies = "\x1b[=1n"},
        Terminal_Case{.name = "Silent_Terminal_Waits",
                      .type = "",
                      .naws_cols = 0,
                      .naws_rows = 0,
                      .reports = {},
                      .settled_early = false},
        Terminal_Case{.name = "Syncterm_Over_Telnet_Without_Answers",
                      .type = "SyncTERM",
                      .reports = {},
                      .settled_early = false,
                      .keeps_alt_x = true},
        Terminal_Case{.name = "Raw_Socket_Drop_File_Rows", .telnet = false, .page_length = 24, .rows = 24},
        Terminal_Case{.name = "Naws_Over_Drop_File", .page_length = 24}),
    Case_Name{});

TEST(Caller_Terminal, Telnet_Unsettled_Holds_The_First_Frame) {
    Caller_Terminal terminal({}, true, 0);
    std::string replies;
    terminal.Take_Report(Vt_Attributes, replies);
    // The attributes are already answered, so the unfinished telnet negotiation is the only thing
    // holding the first frame back.
    terminal.Take_Telnet(false, "", 0, 0);
    EXPECT_FALSE(terminal.Settle(1'000));
    // The wait counts from 0, the start time given, so the due moment equals the whole wait.
    EXPECT_EQ(terminal.Settle_Due(), Caller_Terminal::Settle_Us);
    terminal.Take_Telnet(true, "ansi", 0, 0);
    EXPECT_TRUE(terminal.Settle(2'000));
}

// A profile is made anew from the facts as they stand: the type counts
// from the settling on, CTerm's answer at once, a size never.
TEST(Caller_Terminal, Profile_Follows_The_Facts) {
    Caller_Terminal terminal({}, true, 0);
    const Terminal_Profile first = terminal.Profile();
    terminal.Take_Telnet(true, "xterm", 80, 24);
    // The xterm type is known by now but the terminal has not settled, so the profile must not
    // change yet.
    EXPECT_EQ(terminal.Profile(), first);
    std::string replies;
    terminal.Take_Report(Cterm_Attributes, replies);
    EXPECT_TRUE(terminal.Profile().palette);
    EXPECT_EQ(terminal.Profile().charset, Charset::Cp437);
    terminal.Settle(Caller_Terminal::Settle_Us);
    EXPECT_EQ(terminal.Profile().charset, Charset::Utf8);
}

// A caller's Ctrl-X, Ctrl-D and Ctrl-E are Alt-X, Alt-D and Alt-E; no other
// character stands in for a key.
TEST(Caller_Keys, Ctrl_X_D_E_Stand_In_For_Their_Alt_Keys) {
    // A control character is its letter's low five bits: 'x' is 0x78, and 0x78 & 0x1F is 0x18.
    EXPECT_EQ(Alt_Stand_In(0x18), Alt_Key('x'));
    EXPECT_EQ(Alt_Stand_In(0x04), Alt_Key('d'));
    EXPECT_EQ(Alt_Stand_In(0x05), Alt_Key('e'));
    // The letters are written as int so that every element of the braced list has one type, which
    // the loop needs to deduce it.
    for (const int other : {0x00, 0x03, 0x1B, int{'x'}, int{'d'}, 0xAD})
        EXPECT_EQ(Alt_Stand_In(static_cast<uint8_t>(other)), std::nullopt) << other;
}

}  // namespace
}  // namespace frontends
