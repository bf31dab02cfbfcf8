// Drop files as boards write them, and the faults a session must refuse
// with the file, the line and what is wrong.
#include "frontends/session/drop_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/case_names.h"

namespace frontends {
namespace {

using test_support::Case_Name;
using test_support::PrintTo;

// The fault cases below address these lines by number, counted from 1: the comm type is 1, the
// handle 2, the minutes 9 and the node 11. A line put in or taken out here shifts all of them.
constexpr std::string_view Door32 =
    "2\r\n5\r\n38400\r\nMystic BBS 1.12\r\n17\r\nJohn Smith\r\nSHADOW\r\n20\r\n45\r\n1\r\n3\r\n";

std::string Door_Sys(int lines) {
    std::string text;
    for (int line = 1; line <= lines; ++line) {
        switch (line) {
            case 1:
                text += "COM0:";
                break;
            case 4:
                text += "2";
                break;
            case 10:
                text += "John Smith";
                break;
            case 19:
                text += "30";
                break;
            case 21:
                text += "24";
                break;
            case 36:
                text += "SHADOW";
                break;
            default:
                // A filler that is no number: a parser that took the node, minutes or page length
                // from the wrong line would meet it and fail.
                text += "Y";
                break;
        }
        text += "\r\n";
    }
    return text;
}

TEST(Drop_File, Door32_Gives_Caller_Connection_And_Time) {
    Drop_File drop;
    Drop_Fault fault;
    ASSERT_TRUE(Parse_Door32(Door32, drop, fault)) << fault.line << ": " << fault.what;
    EXPECT_EQ(drop.comm, Comm_Type::Telnet);
    // Nothing has opened a descriptor 5 for this test. The parser only takes the number; whether
    // it is an open socket is asked when Read_Drop_File reads the file.
    EXPECT_EQ(drop.handle, 5);
    EXPECT_EQ(drop.baud, 38400);
    EXPECT_EQ(drop.bbs_name, "Mystic BBS 1.12");
    EXPECT_EQ(drop.real_name, "John Smith");
    EXPECT_EQ(drop.alias, "SHADOW");
    EXPECT_EQ(drop.minutes_left, 45);
    EXPECT_EQ(drop.emulation, 1);
    EXPECT_EQ(drop.node, 3);
}

TEST(Drop_File, Door_Sys_Of_52_Lines_Gives_Alias_And_Page_Length) {
    Drop_File drop;
    Drop_Fault fault;
    ASSERT_TRUE(Parse_Door_Sys(Door_Sys(52), drop, fault)) << fault.line << ": " << fault.what;
    EXPECT_EQ(drop.comm, Comm_Type::Local);
    // A local caller has no connection to hand over, and -1 says so.
    EXPECT_EQ(drop.handle, -1);
    EXPECT_EQ(drop.alias, "SHADOW");
    EXPECT_EQ(drop.node, 2);
    EXPECT_EQ(drop.minutes_left, 30);
    EXPECT_EQ(drop.page_length, 24);
}

TEST(Drop_File, Door_Sys_Of_31_Lines_Takes_Real_Name_As_Alias) {
    Drop_File drop;
    Drop_Fault fault;
    ASSERT_TRUE(Parse_Door_Sys(Door_Sys(31), drop, fault));
    EXPECT_EQ(drop.alias, "John Smith");
}

TEST(Drop_File, Name_Picks_Format_In_Any_Case) {
    EXPECT_TRUE(Is_Door_Sys("/bbs/node1/DOOR.SYS"));
    EXPECT_TRUE(Is_Door_Sys("door.sys"));
    // The name must match as a whole, not just begin with "door" and end in ".sys"; otherwise a
    // DOOR32.SYS would go to the wrong parser.
    EXPECT_FALSE(Is_Door_Sys("/bbs/node1/door32.sys"));
    EXPECT_FALSE(Is_Door_Sys("DOOR32.SYS"));
}

// One broken text and the fault it must give. door_sys picks the parser, and line counts from 1
// and is the line the fault must name.
struct Fault_Case {
    const char* name;
    std::string text;
    bool door_sys;
    int line;
    const char* words;  // part of the message
};

// Copies the text with one line exchanged; the others keep their bytes, line ends included. Every
// line of the text must end in an LF, since the walk steps from one to the next. A line number
// past the end changes nothing.
std::string Replace_Line(std::string_view text, int line, std::string_view with) {
    std::string out;
    int at = 1;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // In "2\r\n5\r\n" the second line has start 3 and end 5, so current is the 3 bytes "5\r\n"
        // and the next start is 6, the size, where the loop ends.
        const std::string_view current = text.substr(start, end - start + 1);
        out += at == line ? std::string(with) + "\r\n" : std::string(current);
        start = end + 1;
        ++at;
    }
    return out;
}

// Cuts just after the LF of the last line wanted: two lines of "2\r\n5\r\n" move at from 0 to 3 to
// 6. The text must have at least that many lines, because a failed find gives npos, and npos + 1
// wraps to 0.
std::string First_Lines(std::string_view text, int lines) {
    std::size_t at = 0;
    for (int i = 0; i < lines; ++i)
        at = text.find('\n', at) + 1;
    return std::string(text.substr(0, at));
}

class Drop_File_Faults : public ::testing::TestWithParam<Fault_Case> {};

TEST_P(Drop_File_Faults, Name_Line_And_Fault) {
    const Fault_Case& c = GetParam();
    Drop_File drop;
    Drop_Fault fault;
    // The parser is called directly, so these cases depend on no file name and no open socket.
    const bool read = c.door_sys ? Parse_Door_Sys(c.text, drop, fault) : Parse_Door32(c.text, drop, fault);
    ASSERT_FALSE(read);
    EXPECT_EQ(fault.line, c.line);
    EXPECT_NE(fault.what.find(c.words), std::string::npos) << fault.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Drop_File_Faults,
    ::testing::Values(
        Fault_Case{"Empty", "", false, 1, "missing"},
        Fault_Case{"Door32_Ends_Early", First_Lines(Door32, 8), false, 9, "missing (the file has 8 lines)"},
        Fault_Case{"Door_Sys_Ends_Before_A_Skipped_Line", First_Lines(Door_Sys(52), 12), true, 13,
                   "missing (the file has 12 lines)"},
        Fault_Case{"Serial_Comm_Type", Replace_Line(Door32, 1, "1"), false, 1, "serial"},
        Fault_Case{"Unknown_Comm_Type", Replace_Line(Door32, 1, "7"), false, 1, "comm type"},
        Fault_Case{"Handle_Not_A_Number", Replace_Line(Door32, 2, "sock5"), false, 2,
                   "\"sock5\" is not a number"},
        Fault_Case{"Negative_Handle", Replace_Line(Door32, 2, "-1"), false, 2, "comm handle"},
        Fault_Case{"Minutes_Not_A_Number", Replace_Line(Door32, 9, "lots"), false, 9, "minutes left"},
        Fault_Case{"Node_With_Junk", Replace_Line(Door32, 11, "3x"), false, 11, "node"},
        Fault_Case{"Door_Sys_Ends_Early", First_Lines(Door_Sys(52), 20), true, 21, "missing"},
        Fault_Case{"Door_Sys_Bad_Port", Replace_Line(Door_Sys(52), 1, "LPT1:"), true, 1, "COM0:"},
        Fault_Case{"Door_Sys_Bad_Minutes", Replace_Line(Door_Sys(52), 19, "-5"), true, 19, "minutes left"}),
    Case_Name{});

// Through the file: the message names the file, and a DOOR32.SYS handle
// must be an open socket.
class Drop_File_On_Disk : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // directory, which TearDown removes whole.
        dir_ = std::filesystem::temp_directory_path() / ("drop-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Write(const std::string& name, std::string_view text) {
        const std::filesystem::path path = dir_ / name;
        // The unnamed stream closes at the end of this statement, so the bytes are on disk before
        // anyone reads the path. Binary mode keeps the CR LF pairs as given.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    std::filesystem::path dir_;
};

TEST_F(Drop_File_On_Disk, Socket_Handle_Is_Checked) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    Drop_File drop;
    std::string message;
    // The handle is a descriptor of this very process, so a real socket has to be made first and
    // its number written into the file.
    const std::string good = Write("door32.sys", Replace_Line(Door32, 2, std::to_string(pair[0])));
    EXPECT_TRUE(Read_Drop_File(good, drop, message)) << message;
    EXPECT_EQ(drop.handle, pair[0]);
    close(pair[0]);
    close(pair[1]);
    EXPECT_FALSE(Read_Drop_File(good, drop, message));
    EXPECT_EQ(message,
              good + " line 2: the comm handle " + std::to_string(pair[0]) + " is not an open socket");

    // Descriptor 0 is standard input. Being open is not enough: the handle must also be a socket.
    const std::string not_socket = Write("DOOR32.SYS", Replace_Line(Door32, 2, "0"));
    EXPECT_FALSE(Read_Drop_File(not_socket, drop, message));
    EXPECT_NE(message.find("line 2"), std::string::npos) << message;
}

TEST_F(Drop_File_On_Disk, Missing_File_And_Fault_Name_The_File) {
    Drop_File drop;
    std::string message;
    EXPECT_FALSE(Read_Drop_File((dir_ / "none.sys").string(), drop, message));
    // With no text there is no line to blame, so the message has the path alone, without a line
    // number.
    EXPECT_EQ(message, (dir_ / "none.sys").string() + ": cannot be read");
    const std::string bad = Write("door32.sys", Replace_Line(Door32, 1, "1"));
    EXPECT_FALSE(Read_Drop_File(bad, drop, message));
    // A parser's fault reaches the caller as path, line and words. Only the beginning is compared
    // here; the table above checks the wording.
    EXPECT_TRUE(message.starts_with(bad + " line 1: comm type 1")) << message;
}

}  // namespace
}  // namespace frontends
