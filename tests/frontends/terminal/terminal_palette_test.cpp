/*
 * Checks how the palette probe decides whether the terminal's own sixteen colours may be set. The
 * main test hands a Palette_Probe canned replies, passes the bytes it then wants sent to a
 * simulated terminal, and feeds that terminal's answers back until the probe settles or its
 * deadline passes. Time is a number the tests pass in, so nothing here sleeps. The other tests
 * cover the check on a single entry, the mode that asks nothing, and the strings that put the
 * colours back.
 */
#include "frontends/terminal/terminal_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "frontends/ansi/terminal_colours.h"
#include "support/case_names.h"

namespace frontends {
namespace {

using test_support::Case_Name;
using test_support::PrintTo;

// The body of an answer as Probe_Reply takes it, without the escape introducer and terminator:
// entry 3 with "red" gives "4;3;red".
std::string Entry_Reply(int entry, const std::string& colour) {
    return "4;" + std::to_string(entry) + ";" + colour;
}

// The PC's 16 colours as the VGA has them at the start.
std::array<platform::Rgb, 16> Vga_Colours() {
    std::array<platform::Rgb, 16> colours{};
    // Bit 4 selects red, 2 green and 1 blue, and bit 8 raises both levels: colour 4 is AA 00 00
    // and colour 12 is FF 55 55. Colour 6 would come out as AA AA 00, so its green is lowered
    // afterwards.
    for (uint8_t c = 0; c < 16; ++c) {
        const uint8_t low = c & 8 ? 0x55 : 0x00, high = c & 8 ? 0xFF : 0xAA;
        colours[c] = {c & 4 ? high : low, c & 2 ? high : low, c & 1 ? high : low};
        if (c == 6) colours[c].g = 0x55;  // brown
    }
    return colours;
}

// A terminal's side of the check: the entries the probe's bytes set (kept
// or not) and the answers to the questions among them.
struct Check_Terminal {
    bool takes = true;
    bool answers = true;
    std::array<std::string, 16> colours{};
    // Works through the messages in byte order, so a question that follows a set of the same entry
    // is answered with the new colour, if the terminal takes it.
    std::vector<std::string> Replies_To(const std::string& bytes) {
        std::vector<std::string> replies;
        for (std::size_t at = bytes.find("\x1b]4;"); at != std::string::npos;
             at = bytes.find("\x1b]4;", at + 1)) {
            const std::size_t end = bytes.find("\x1b\\", at);
            // The introducer is four bytes long, hence at + 4. A question about entry 3 leaves the
            // body "3;?", which splits at the semicolon into 3 and "?".
            const std::string body = bytes.substr(at + 4, end - at - 4);
            const std::size_t semicolon = body.find(';');
            const int entry = std::stoi(body.substr(0, semicolon));
            const std::string value = body.substr(semicolon + 1);
            if (value == "?" && answers) replies.push_back(Entry_Reply(entry, colours[entry]));
            if (value != "?" && takes) colours[entry] = value;
        }
        return replies;
    }
};

struct Probe_Case {
    const char* name;
    Palette_Mode mode;
    std::vector<std::string> replies;
    Check_Terminal terminal;
    int settled_by_reply;  // the reply (from 1) that settles it; 0: the deadline does
    bool use_palette;
};

class Probe : public ::testing::TestWithParam<Probe_Case> {};

TEST_P(Probe, Settles_On_The_Answers_And_The_Check_Or_At_The_Deadline) {
    const Probe_Case& c = GetParam();
    // A copy, because the check may change colours and the end of the test compares with the
    // untouched ones in c.terminal.
    Check_Terminal terminal = c.terminal;
    Palette_Probe probe;
    const std::string question = Probe_Start(probe, c.mode, 1'000, Vga_Colours());
    ASSERT_FALSE(question.empty());
    for (int entry = 0; entry < 16; ++entry) {
        EXPECT_NE(question.find("\x1b]4;" + std::to_string(entry) + ";?\x1b\\"), std::string::npos)
            << "entry " << entry << " is not asked for";
    }
    int settled_by = 0;
    // Also a copy, since the terminal's answers are appended while the loop runs; the loop goes by
    // index because push_back may move the elements. After sixteen canned replies the answer to
    // the check is number 17.
    std::vector<std::string> replies = c.replies;
    uint64_t now = 1'000;
    const auto settled = [&](bool now_settled, std::size_t i) {
        if (!now_settled) return;
        EXPECT_EQ(settled_by, 0) << "settled twice";
        settled_by = static_cast<int>(i) + 1;
    };
    for (std::size_t i = 0; i < replies.size(); ++i) {
        settled(Probe_Reply(probe, replies[i]), i);
        for (const std::string& more : terminal.Replies_To(Probe_Take_Bytes(probe)))
            replies.push_back(more);
    }
    if (settled_by == 0) {
        // The deadline, and the check's own after it.
        for (int turn = 0; turn < 3 && probe.asking; ++turn) {
            // The probe began at 1'000, so the first turn lands exactly on the deadline and now -
            // 1 just before it. Later turns let the time run out for a check that the first
            // deadline started.
            now += Palette_Answer_Us;
            EXPECT_FALSE(Probe_Time(probe, now - 1) && turn == 0) << "settled before the deadline";
            const bool now_settled = Probe_Time(probe, now);
            for (const std::string& more : terminal.Replies_To(Probe_Take_Bytes(probe))) {
                if (Probe_Reply(probe, more)) settled_by = -1;
            }
            if (now_settled) settled_by = -1;
        }
        // Settling in this phase is noted as -1 and becomes 0, the value the cases use for the
        // deadline. Whether the probe settled at all is told by asking, below.
        settled_by = std::max(settled_by, 0);
    }
    EXPECT_EQ(settled_by, c.settled_by_reply);
    EXPECT_FALSE(probe.asking);
    EXPECT_EQ(probe.use_palette, c.use_palette);
    EXPECT_FALSE(Probe_Reply(probe, Entry_Reply(0, "rgb:0/0/0"))) << "a late answer counts";
    // A terminal that did not take the setting has every entry as it was.
    if (!probe.use_palette) {
        // Called for its effect on the colours, with the replies dropped: a terminal that took the
        // check's colour but stayed silent must get its own back from these bytes.
        terminal.Replies_To(Probe_Take_Bytes(probe));
        for (int entry = 0; entry < 16; ++entry)
            EXPECT_EQ(terminal.colours[entry], c.terminal.colours[entry]) << "entry " << entry;
    }
}

Check_Terminal Xterm_Like(bool takes = true, bool answers = true) {
    Check_Terminal terminal{takes, answers};
    for (int entry = 0; entry < 16; ++entry)
        terminal.colours[entry] = "rgb:" + std::to_string(entry % 10) + "0/00/ffff";
    return terminal;
}

std::vector<std::string> All_Sixteen_Of(const Check_Terminal& terminal) {
    std::vector<std::string> replies;
    for (int entry = 0; entry < 16; ++entry)
        replies.push_back(Entry_Reply(entry, terminal.colours[entry]));
    return replies;
}

// A reply number of 17 is the answer to the check after the sixteen colours. A bad answer about an
// entry settles an Auto probe at once without the palette, while Set carries on to the deadline
// and uses it anyway.
const Probe_Case Probe_Cases[] = {
    {"All_Sixteen_Answered_And_The_Setting_Takes", Palette_Mode::Auto, All_Sixteen_Of(Xterm_Like()),
     Xterm_Like(), 17, true},
    {"All_Sixteen_Answered_But_The_Setting_Is_Ignored", Palette_Mode::Auto, All_Sixteen_Of(Xterm_Like(false)),
     Xterm_Like(false), 17, false},
    {"All_Sixteen_Answered_But_Not_The_Check", Palette_Mode::Auto, All_Sixteen_Of(Xterm_Like(true, false)),
     Xterm_Like(true, false), 0, false},
    {"No_Answer", Palette_Mode::Auto, {}, Xterm_Like(true, false), 0, false},
    {"Some_Answered_By_The_Deadline",
     Palette_Mode::Auto,
     {Entry_Reply(0, "rgb:0000/0000/0000")},
     Xterm_Like(),
     0,
     true},
    {"An_Answer_That_Does_Not_Parse",
     Palette_Mode::Auto,
     {Entry_Reply(0, "rgb:00/00"), Entry_Reply(1, "rgb:1/1/1")},
     Xterm_Like(),
     1,
     false},
    {"An_Entry_Not_Asked_For", Palette_Mode::Auto, {Entry_Reply(16, "rgb:00/00/00")}, Xterm_Like(), 1, false},
    {"Two_Entries_In_One_Answer",
     Palette_Mode::Auto,
     {"4;1;rgb:ff/00/00;2;rgb:00/ff/00"},
     Xterm_Like(),
     1,
     false},
    {"A_Name_Not_A_Value", Palette_Mode::Auto, {Entry_Reply(1, "red")}, Xterm_Like(), 1, false},
    {"Other_Replies_Are_Not_Answers",
     Palette_Mode::Auto,
     {"11;rgb:0000/0000/0000", "10;?"},
     Xterm_Like(),
     0,
     false},
    {"Set_Without_An_Answer", Palette_Mode::Set, {}, Xterm_Like(), 0, true},
    {"Set_Despite_A_Bad_Answer", Palette_Mode::Set, {Entry_Reply(3, "rgb:zz/00/00")}, Xterm_Like(), 0, true},
};
INSTANTIATE_TEST_SUITE_P(Palette, Probe, ::testing::ValuesIn(Probe_Cases), Case_Name());

TEST(Probe_Check, Sets_One_Entry_To_A_Colour_Unlike_The_Terminals_Own_And_Asks_It_Back) {
    // A terminal whose own colours are the PC's already: the check still
    // tells a setting that takes from one that is ignored.
    Check_Terminal terminal;
    std::string own;
    for (uint8_t c = 0; c < 16; ++c) {
        std::string name;
        Append_Rgb_Name(name, Vga_Colours()[c]);
        // The terminal numbers its entries in its own order, so the colour goes in under the index
        // Ansi_Index gives, not under c.
        terminal.colours[Ansi_Index(c)] = name;
    }
    for (const bool takes : {true, false}) {
        terminal.takes = takes;
        const Check_Terminal before = terminal;
        Palette_Probe probe;
        Probe_Start(probe, Palette_Mode::Auto, 0, Vga_Colours());
        for (const std::string& reply : All_Sixteen_Of(terminal))
            Probe_Reply(probe, reply);
        const std::string check = Probe_Take_Bytes(probe);
        EXPECT_EQ(std::count(check.begin(), check.end(), '?'), 1) << "one entry asked back: " << check;
        for (const std::string& reply : terminal.Replies_To(check))
            Probe_Reply(probe, reply);
        EXPECT_FALSE(probe.asking);
        EXPECT_EQ(probe.use_palette, takes);
        terminal.Replies_To(Probe_Take_Bytes(probe));
        if (!takes) {
            EXPECT_EQ(terminal.colours, before.colours);
        }
        terminal = before;
    }
}

TEST(Probe_Cells, Asks_Nothing_And_Keeps_The_Cells_Coloured) {
    Palette_Probe probe;
    EXPECT_EQ(Probe_Start(probe, Palette_Mode::Cells, 0, Vga_Colours()), "");
    EXPECT_FALSE(probe.asking);
    EXPECT_FALSE(probe.use_palette);
    EXPECT_FALSE(Probe_Reply(probe, Entry_Reply(0, "rgb:0/0/0")));
    EXPECT_FALSE(Probe_Time(probe, Palette_Answer_Us * 2));
    EXPECT_FALSE(probe.use_palette);
    EXPECT_EQ(Palette_Restore(probe), "") << "nothing set, nothing to put back";
}

// Starting the same probe a second time must work like a fresh one. The answers come in as 6, then
// 0, yet the restore string runs in entry order and repeats the colour text as received, so
// "rgb:1/2/3" is not widened.
TEST(Restore, Gives_Back_Each_Entry_In_A_Message_Of_Its_Own_As_The_Terminal_Gave_It_Or_Its_Default) {
    Palette_Probe probe;
    Probe_Start(probe, Palette_Mode::Set, 0, Vga_Colours());
    Probe_Time(probe, Palette_Answer_Us);
    EXPECT_EQ(Palette_Restore(probe), "\x1b]104\x1b\\") << "nothing known: all entries to their default";
    Probe_Start(probe, Palette_Mode::Set, 0, Vga_Colours());
    Probe_Reply(probe, Entry_Reply(6, "rgb:0000/cdcd/cdcd"));
    Probe_Reply(probe, Entry_Reply(0, "rgb:1/2/3"));
    Probe_Time(probe, Palette_Answer_Us);
    std::string expected = "\x1b]4;0;rgb:1/2/3\x1b\\";
    for (int entry = 1; entry < 16; ++entry) {
        expected +=
            entry == 6 ? std::string("\x1b]4;6;rgb:0000/cdcd/cdcd") : "\x1b]104;" + std::to_string(entry);
        expected += "\x1b\\";
    }
    EXPECT_EQ(Palette_Restore(probe), expected);
}

}  // namespace
}  // namespace frontends
