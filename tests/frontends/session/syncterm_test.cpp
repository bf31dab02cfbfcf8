// SyncTERM's side of a session: its answers to the queries read from the
// decoder's reports, the CTerm revision that decides the tones, and the font
// sequences.
#include "frontends/session/syncterm.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/ansi/key_decoder.h"
#include "frontends/shared/pc_keys.h"

namespace frontends {
namespace {

// Two answers with a typed key between them must come out as three events in that order. A report
// event keeps its text complete, because Is_Cterm_Attributes and Free_Font_Slot parse it
// afterwards.
TEST(Bbs_Reports, Cterm_Answers_Reach_The_Session_Whole) {
    Key_Decoder decoder;
    decoder.profile = Caller_Profile({.charset = Charset::Utf8});
    std::vector<Input_Event> events;
    const std::string answers =
        "\x1b[=67;84;101;114;109;1;330c"
        "a"
        "\x1b[=1;46;99;0;0;0;0n";
    // One byte per call, so a sequence can only be recognised from what the decoder carries over
    // between calls.
    for (const char c : answers)
        Decode(decoder, std::string_view(&c, 1), events);
    // An assertion that stops the test, since the lines below index events up to 2.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, Input_Event::Kind::Report);
    EXPECT_TRUE(Is_Cterm_Attributes(events[0].report));
    EXPECT_EQ(events[1].key, Typed('a'));
    EXPECT_EQ(Free_Font_Slot(events[2].report), 46);
}

// The answer must arrive as one report and not as typed keys; telling terminals apart is left to
// Is_Cterm_Attributes.
TEST(Bbs_Reports, A_Vt_Device_Attributes_Answer_Is_A_Report_Too) {
    Key_Decoder decoder;
    decoder.profile = Caller_Profile({});
    std::vector<Input_Event> events;
    Decode(decoder, "\x1b[?1;2c", events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Input_Event::Kind::Report);
    EXPECT_FALSE(Is_Cterm_Attributes(events[0].report));
}

TEST(Bbs_Reports, Other_Answers_Are_Not_Cterm) {
    EXPECT_FALSE(Is_Cterm_Attributes("\x1b[?1;2c"));
    EXPECT_FALSE(Is_Cterm_Attributes("\x1b[=1;46;99;0;0;0;0n"));
    // The slot is the second parameter. A number is not enough: 43 is returned, while 12 and the
    // unreadable x both give nullopt.
    EXPECT_EQ(Free_Font_Slot("\x1b[=1;43;99n"), 43);
    EXPECT_EQ(Free_Font_Slot("\x1b[=1;12;99n"), std::nullopt);  // a built-in slot
    EXPECT_EQ(Free_Font_Slot("\x1b[=1;x;99n"), std::nullopt);
}

// CTerm's revision in its device attributes: the audio APCs from 1.329 on,
// the bell before and for every other terminal.
TEST(Bbs_Reports, Cterm_Revision_Decides_The_Tones) {
    struct Case {
        std::string_view report;
        std::optional<Cterm_Revision> revision;
        bool tones;
    };
    // The major number counts first: 2 without a minor reads as {2, 0} and has tones, though 0 is
    // below 329. A missing or malformed revision gives nullopt.
    for (const Case& c : {Case{"\x1b[=67;84;101;114;109;1;332c", Cterm_Revision{1, 332}, true},
                          Case{"\x1b[=67;84;101;114;109;1;329c", Cterm_Revision{1, 329}, true},
                          Case{"\x1b[=67;84;101;114;109;1;328c", Cterm_Revision{1, 328}, false},
                          Case{"\x1b[=67;84;101;114;109;2c", Cterm_Revision{2, 0}, true},
                          Case{"\x1b[=67;84;101;114;109c", std::nullopt, false},
                          Case{"\x1b[=67;84;101;114;109;1;x9c", std::nullopt, false},
                          Case{"\x1b[?1;0c", std::nullopt, false}}) {
        // substr(1) drops the escape character, so a failure message doesn't send a live sequence
        // to the terminal.
        EXPECT_EQ(Cterm_Revision_Of(c.report), c.revision) << c.report.substr(1);
        // An unreadable revision goes in as a default Cterm_Revision, which must leave the tones
        // off.
        const Caller_Facts facts{.cterm = Is_Cterm_Attributes(c.report),
                                 .cterm_revision = Cterm_Revision_Of(c.report).value_or(Cterm_Revision{})};
        EXPECT_EQ(Caller_Profile(facts).audio_apc, c.tones) << c.report.substr(1);
    }
}

TEST(Syncterm_Sequences, Font_Load_And_Select_Forms) {
    Font_Bytes font{};
    // The bytes FF 00 00 encode in base64 as "/wAA", so the first group shows that the data starts
    // right after the slot's colon.
    font[0] = 0xFF;
    const std::string load = Font_Load(46, font);
    EXPECT_TRUE(load.starts_with("\x1bPCTerm:Font:46:/wAA")) << load.substr(0, 30);
    EXPECT_TRUE(load.ends_with("AA==\x1b\\"));
    // 4096 bytes are 1365 groups of three and one byte over, hence the "==" padding and 4 * 1366 =
    // 5464 characters; the last 2 are the closing escape and backslash.
    EXPECT_EQ(load.size(), std::string("\x1bPCTerm:Font:46:").size() + 4 * ((4096 + 2) / 3) + 2);
    // The space belongs to the sequence: without it, a final D moves the cursor left.
    EXPECT_EQ(Font_Select(46), "\x1b[0;46 D");
}

}  // namespace
}  // namespace frontends
