/*
 * Drives a Palette_Probe by hand, with no terminal: Probe_Start returns the question to send,
 * Probe_Reply takes answer texts one by one, and Probe_Time is handed the clock in microseconds.
 * The probe carries all state between these calls, so it must be started before it is fed. The
 * table runs each mode against a list of replies and checks what settles the probe and whether the
 * palette is used. The last tests cover the mode that asks nothing and the string Palette_Restore
 * builds from the answers kept.
 */
#include "frontends/terminal/terminal_palette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_names.h"

namespace frontends {
namespace {

using test_support::Case_Name;
using test_support::PrintTo;

std::string Entry_Reply(int entry, const std::string& colour) {
    return "4;" + std::to_string(entry) + ";" + colour;
}

// The remainder keeps the first component at two digits: entry 15 gives 15 % 10 = 5 and so
// "4;15;rgb:50/00/ffff", the text the Restore test looks for at the end.
std::vector<std::string> All_Sixteen() {
    std::vector<std::string> replies;
    for (int entry = 0; entry < 16; ++entry)
        replies.push_back(Entry_Reply(entry, "rgb:" + std::to_string(entry % 10) + "0/00/ffff"));
    return replies;
}

struct Probe_Case {
    const char* name;
    Palette_Mode mode;
    std::vector<std::string> replies;
    int settled_by_reply;  // the reply (from 1) that settles it; 0: the deadline does
    bool use_palette;
};

class Probe : public ::testing::TestWithParam<Probe_Case> {};

TEST_P(Probe, Settles_On_The_Answers_Or_At_The_Deadline) {
    const Probe_Case& c = GetParam();
    Palette_Probe probe;
    const std::string question = Probe_Start(probe, c.mode, 1'000);
    ASSERT_FALSE(question.empty());
    for (int entry = 0; entry < 16; ++entry) {
        EXPECT_NE(question.find("\x1b]4;" + std::to_string(entry) + ";?\x1b\\"), std::string::npos)
            << "entry " << entry << " is not asked for";
    }
    int settled_by = 0;
    for (std::size_t i = 0; i < c.replies.size(); ++i) {
        // True marks the one reply that settles the probe, and the rest are still fed in to show
        // that none settles it again.
        if (Probe_Reply(probe, c.replies[i])) {
            EXPECT_EQ(settled_by, 0) << "settled twice";
            settled_by = static_cast<int>(i) + 1;
        }
    }
    EXPECT_EQ(settled_by, c.settled_by_reply);
    // The start was at 1'000, so the deadline is that plus Palette_Answer_Us, and one microsecond
    // less must not count.
    EXPECT_FALSE(Probe_Time(probe, 1'000 + Palette_Answer_Us - 1)) << "settled before the deadline";
    // At the deadline itself Probe_Time returns true only if no reply has settled the probe
    // before.
    EXPECT_EQ(Probe_Time(probe, 1'000 + Palette_Answer_Us), settled_by == 0);
    EXPECT_FALSE(probe.asking);
    EXPECT_EQ(probe.use_palette, c.use_palette);
    EXPECT_FALSE(Probe_Reply(probe, Entry_Reply(0, "rgb:0/0/0"))) << "a late answer counts";
}

const Probe_Case Probe_Cases[] = {
    {"All_Sixteen_Answered", Palette_Mode::Auto, All_Sixteen(), 16, true},
    {"No_Answer", Palette_Mode::Auto, {}, 0, false},
    {"Some_Answered_By_The_Deadline", Palette_Mode::Auto, {Entry_Reply(0, "rgb:0000/0000/0000")}, 0, true},
    {"An_Answer_That_Does_Not_Parse",
     Palette_Mode::Auto,
     {Entry_Reply(0, "rgb:00/00"), Entry_Reply(1, "rgb:1/1/1")},
     1,
     false},
    {"An_Entry_Not_Asked_For", Palette_Mode::Auto, {Entry_Reply(16, "rgb:00/00/00")}, 1, false},
    {"Two_Entries_In_One_Answer", Palette_Mode::Auto, {"4;1;rgb:ff/00/00;2;rgb:00/ff/00"}, 1, false},
    {"A_Name_Not_A_Value", Palette_Mode::Auto, {Entry_Reply(1, "red")}, 1, false},
    {"Other_Replies_Are_Not_Answers", Palette_Mode::Auto, {"11;rgb:0000/0000/0000", "10;?"}, 0, false},
    {"Set_Without_An_Answer", Palette_Mode::Set, {}, 0, true},
    {"Set_Despite_A_Bad_Answer", Palette_Mode::Set, {Entry_Reply(3, "rgb:zz/00/00")}, 0, true},
};
INSTANTIATE_TEST_SUITE_P(Palette, Probe, ::testing::ValuesIn(Probe_Cases), Case_Name());

TEST(Probe_Cells, Asks_Nothing_And_Keeps_The_Cells_Coloured) {
    Palette_Probe probe;
    EXPECT_EQ(Probe_Start(probe, Palette_Mode::Cells, 0), "");
    EXPECT_FALSE(probe.asking);
    EXPECT_FALSE(probe.use_palette);
    EXPECT_FALSE(Probe_Reply(probe, Entry_Reply(0, "rgb:0/0/0")));
    // Even long past the deadline there is nothing to settle, as no question was asked.
    EXPECT_FALSE(Probe_Time(probe, Palette_Answer_Us * 2));
    EXPECT_FALSE(probe.use_palette);
}

TEST(Restore, Gives_Back_Each_Entry_As_The_Terminal_Gave_It_And_The_Default_For_The_Rest) {
    Palette_Probe probe;
    Probe_Start(probe, Palette_Mode::Set, 0);
    EXPECT_EQ(Palette_Restore(probe), "\x1b]104\x1b\\") << "nothing known: all entries to their default";
    // Entry 6 is answered before entry 0, yet the restore string lists them in rising order and
    // repeats each colour exactly as it was written.
    Probe_Reply(probe, Entry_Reply(6, "rgb:0000/cdcd/cdcd"));
    Probe_Reply(probe, Entry_Reply(0, "rgb:1/2/3"));
    EXPECT_EQ(Palette_Restore(probe),
              "\x1b]4;0;rgb:1/2/3;6;rgb:0000/cdcd/cdcd\x1b\\"
              "\x1b]104;1;2;3;4;5;7;8;9;10;11;12;13;14;15\x1b\\");
    for (const std::string& reply : All_Sixteen())
        Probe_Reply(probe, reply);
    const std::string all = Palette_Restore(probe);
    EXPECT_EQ(all.find("104"), std::string::npos) << "every entry is known";
    EXPECT_NE(all.find(";15;rgb:50/00/ffff\x1b\\"), std::string::npos) << all;
}

}  // namespace
}  // namespace frontends
