// Reading a board's files: only regular files, each once, newest first,
// and only what the selection asks for.
#include "desk/application_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "desk_fixture.h"
#include "forms/form_catalogue.h"

namespace desk_test {
namespace {

// Reduces a list to bare file names in the list's own order, so one comparison covers both which
// files were taken and how they were sorted. The temporary directory, different on each run, drops
// out.
std::vector<std::string> Paths(const desk::Application_List& list) {
    std::vector<std::string> paths;
    for (const desk::Listed_Application& listed : list.applications)
        paths.push_back(fs::path(listed.path).filename().string());
    return paths;
}

using Reading = Board;

// The same files are read twice, once through their directory and once by name, and both readings
// must give one application and two refusals. Opening a FIFO that has no writer blocks, so a
// reader that opened the pipe would hang this test instead of failing it.
TEST_F(Reading, A_Link_And_A_Fifo_Are_Refused_In_One_Line_Each_And_Nothing_Waits) {
    // The target has 13 lines, as many as the good coder file, so the link has to be refused for
    // being a link and not for what it leads to.
    const fs::path outside = Put("outside.txt", Lines(13, "secret"));
    fs::create_symlink(outside, dir / "LINK-cod.zor");
    ASSERT_EQ(mkfifo((dir / "Pipe-cod.zor").c_str(), 0600), 0);
    Put("Good-cod.zor", Lines(13, "good"));

    for (const std::vector<std::string>& names :
         {std::vector<std::string>{dir.string()},
          std::vector<std::string>{(dir / "LINK-cod.zor").string(), (dir / "Pipe-cod.zor").string(),
                                   (dir / "Good-cod.zor").string()}}) {
        const desk::Application_List list = desk::Read_Applications(names);
        EXPECT_EQ(Paths(list), std::vector<std::string>{"Good-cod.zor"});
        // An ASSERT, because the two elements are indexed below.
        ASSERT_EQ(list.refused.size(), 2u);
        // The order in which a directory gives its entries is unspecified, so a copy is sorted
        // first; "LINK" comes before "Pipe" because L sorts before P.
        std::vector<std::string> refused = list.refused;
        std::sort(refused.begin(), refused.end());
        EXPECT_EQ(refused[0],
                  (dir / "LINK-cod.zor").string() + ": is a symbolic link, not an application file");
        EXPECT_EQ(refused[1], (dir / "Pipe-cod.zor").string() + ": is a FIFO, not a regular file");
    }
}

// Four names and a hard link all lead to one file. Comparing path strings would not be enough:
// "./Blue-cod.zor" is spelled differently, and Again-cod.zor is a different name for the same
// inode. Repeats are dropped silently, which is why the refusals stay empty.
TEST_F(Reading, The_Same_File_Named_Twice_Or_By_Another_Name_Is_Listed_Once) {
    const fs::path file = Put("Blue-cod.zor", Lines(13));
    fs::create_hard_link(file, dir / "Again-cod.zor");
    const desk::Application_List list = desk::Read_Applications(
        {file.string(), dir.string(), file.string(), (dir / "./Blue-cod.zor").string()});
    EXPECT_EQ(list.applications.size(), 1u);
    EXPECT_TRUE(list.refused.empty());
}

// The ages are 120, 1, 30 and 5 minutes, in an order that matches neither the writing nor the
// alphabet, so the expected 1, 5, 30, 120 can come from the file times alone. Each file has the
// line count its suffix calls for: 13 for -cod, 15 for -hq, 18 for -mem.
TEST_F(Reading, A_Form_And_A_Time_Pick_What_Is_Shown_Newest_First) {
    Put("Old-cod.zor", Lines(13), 120);
    Put("New-cod.zor", Lines(13), 1);
    Put("Mid-hq.zor", Lines(15), 30);
    Put("Late-mem.zor", Lines(18), 5);
    EXPECT_EQ(Paths(desk::Read_Applications({dir.string()})),
              (std::vector<std::string>{"New-cod.zor", "Late-mem.zor", "Mid-hq.zor", "Old-cod.zor"}));

    desk::Selection coder;
    coder.form = &forms::Coder_Definition;
    EXPECT_EQ(Paths(desk::Read_Applications({dir.string()}, coder)),
              (std::vector<std::string>{"New-cod.zor", "Old-cod.zor"}));

    // The limit lies 60 minutes back: the file of 30 minutes stays and the one of 120 goes.
    desk::Selection recent;
    recent.since = desk::Clock::now() - std::chrono::minutes(60);
    EXPECT_EQ(Paths(desk::Read_Applications({dir.string()}, recent)),
              (std::vector<std::string>{"New-cod.zor", "Late-mem.zor", "Mid-hq.zor"}));

    // Form and time must both hold. Two coder files exist and three files are recent, but
    // New-cod.zor alone is in both groups.
    recent.form = &forms::Coder_Definition;
    EXPECT_EQ(Paths(desk::Read_Applications({dir.string()}, recent)),
              std::vector<std::string>{"New-cod.zor"});
}

// Read_Arrivals changes the list in place and returns how many applications it added. The refused
// file stays in the directory, so the later readings come across it again; it must neither count
// as an arrival nor be refused a second time.
TEST_F(Reading, Arrivals_Add_Only_The_New_Files_At_The_Front) {
    Put("First-cod.zor", Lines(13), 10);
    // Three lines where a coder file has 13, so the first reading refuses it.
    Put("Bad-cod.zor", Lines(3), 10);
    desk::Application_List list = desk::Read_Applications({dir.string()});
    EXPECT_EQ(list.refused.size(), 1u);
    EXPECT_EQ(desk::Read_Arrivals(list, dir.string(), {}), 0u);
    // Put's default age is zero minutes, which makes this the newest file and puts it at the
    // front.
    Put("Second-mem.zor", Lines(18));
    EXPECT_EQ(desk::Read_Arrivals(list, dir.string(), {}), 1u);
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"Second-mem.zor", "First-cod.zor"}));
    EXPECT_EQ(list.refused.size(), 1u) << "a refused file is named once";
}

// A form answers to a short word or to its full title, and "COD" shows that capitals are taken
// too. A part of a title is not enough: "board" gives null although "headquarters board" is a
// form, and so does the empty word.
TEST(Kinds, A_Word_Names_A_Form) {
    struct Case {
        const char* word;
        const forms::Form_Definition* form;
    };
    for (const Case& c :
         {Case{"coder", &forms::Coder_Definition}, Case{"COD", &forms::Coder_Definition},
          Case{"courier", &forms::Courier_Definition}, Case{"member", &forms::Member_Definition},
          Case{"distro", &forms::Distro_Definition}, Case{"distribution site", &forms::Distro_Definition},
          Case{"hq", &forms::HQ_Board_Definition}, Case{"headquarters board", &forms::HQ_Board_Definition},
          Case{"board", nullptr}, Case{"", nullptr}}) {
        EXPECT_EQ(desk::Form_Of_Kind(c.word), c.form) << c.word;
    }
}

// A date alone means midnight on the local clock. The time may follow a T or a blank, and its
// seconds may be left out.
TEST(Times, A_Day_Or_A_Time_Is_Read_And_Anything_Else_Refused) {
    const auto day = desk::Parse_Local_Time("2027-01-03");
    // Has to hold before the dereference below.
    ASSERT_TRUE(day);
    EXPECT_EQ(desk::Short_Time(*day), "2027-01-03 00:00");
    const auto minute = desk::Parse_Local_Time("2027-01-03T21:40");
    ASSERT_TRUE(minute);
    EXPECT_EQ(desk::Short_Time(*minute), "2027-01-03 21:40");
    ASSERT_TRUE(desk::Parse_Local_Time("2027-01-03 21:40:07"));
    // Iso_Time ends in the machine's offset from UTC, which the test cannot know. The first 19
    // characters, ten of date, the T and eight of time, are the same in every zone.
    EXPECT_EQ(desk::Iso_Time(*desk::Parse_Local_Time("2027-01-03 21:40:07")).substr(0, 19),
              "2027-01-03T21:40:07");
    // The bad texts differ in kind. Month 13, 30 February and hour 25 have the right shape but do
    // not exist, and mktime would quietly turn the second into 2 March. "2027-01-03x" and the one
    // ending in "junk" begin with a good value, so the parser must use up the whole text.
    for (const char* bad : {"", "yesterday", "2027-13-01", "2027-02-30", "2027-01-03T25:00", "2027-01-03x",
                            "2027-01-03T21:40junk", "03/01/2027"})
        EXPECT_FALSE(desk::Parse_Local_Time(bad)) << bad;
    // The current time is not known here, so just the shape is checked, with the signed offset
    // such as +01:00 at its end.
    EXPECT_TRUE(std::regex_match(
        desk::Iso_Time(desk::Clock::now()),
        std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[-+][0-9]{2}:[0-9]{2}")));
    EXPECT_TRUE(std::regex_match(desk::Status_Time(*minute), std::regex("3 Jan 2027 21:40")));
}

}  // namespace
}  // namespace desk_test
