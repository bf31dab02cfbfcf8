// The telnet side of a session against the bytes a client sends, whole and
// cut at every point: options interleaved with data, IAC IAC as 255,
// subnegotiations split across reads, and the three forms of Enter.
#include "frontends/session/telnet_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_names.h"

namespace frontends {
namespace {

using test_support::Case_Name;
using test_support::PrintTo;

constexpr char IAC = '\xff', SB = '\xfa', SE = '\xf0', WILL = '\xfb', WONT = '\xfc', DO = '\xfd';
constexpr char BINARY = 0, ECHO_ = 1, SGA = 3, TTYPE = 24, NAWS = 31;

std::string Bytes(std::initializer_list<char> bytes) {
    return std::string(bytes);
}

// A link fed `input` in pieces of `cut` bytes (0: all at once).
struct Fed {
    std::string data, wire;
    int cols = 0, rows = 0;
    std::string type;
    bool settled = false;
};

Fed Feed(std::string_view input, std::size_t cut) {
    Telnet_Link link;
    Fed fed;
    std::string opening;
    link.Open(opening);
    if (cut == 0) cut = input.size() + 1;
    for (std::size_t at = 0; at < input.size(); at += cut)
        link.Receive(input.substr(at, cut), fed.data, fed.wire);
    fed.cols = link.Cols();
    fed.rows = link.Rows();
    fed.type = link.Terminal_Type();
    fed.settled = link.Settled();
    return fed;
}

TEST(Telnet_Link, Opening_Offers_Echo_Sga_Binary_And_Asks_Size_And_Type) {
    Telnet_Link link;
    std::string wire;
    link.Open(wire);
    EXPECT_EQ(wire, Bytes({IAC, WILL, ECHO_, IAC, WILL, SGA, IAC, WILL, BINARY, IAC, DO, BINARY, IAC, DO,
                           NAWS, IAC, DO, TTYPE}));
}

TEST(Telnet_Link, Will_Ttype_Is_Answered_With_Send) {
    Telnet_Link link;
    std::string opening, data, wire;
    link.Open(opening);
    link.Receive(Bytes({IAC, WILL, TTYPE}), data, wire);
    EXPECT_EQ(wire, Bytes({IAC, SB, TTYPE, 1, IAC, SE}));
    EXPECT_TRUE(data.empty());
}

TEST(Telnet_Link, Send_Escapes_255) {
    Telnet_Link link;
    std::string wire;
    link.Send(
        "a\xff"
        "b",
        wire);
    EXPECT_EQ(wire,
              "a\xff\xff"
              "b");
}

struct Input_Case {
    const char* name = "";
    std::string input{};
    std::string data{};
    int cols = 0, rows = 0;
    std::string type{};
    bool settled = false;
};

class Telnet_Input : public ::testing::TestWithParam<Input_Case> {};

TEST_P(Telnet_Input, Same_However_The_Reads_Fall) {
    const Input_Case& c = GetParam();
    for (std::size_t cut = 0; cut <= 3; ++cut) {
        const Fed fed = Feed(c.input, cut);
        EXPECT_EQ(fed.data, c.data) << "reads of " << cut;
        EXPECT_EQ(fed.cols, c.cols) << "reads of " << cut;
        EXPECT_EQ(fed.rows, c.rows) << "reads of " << cut;
        EXPECT_EQ(fed.type, c.type) << "reads of " << cut;
        EXPECT_EQ(fed.settled, c.settled) << "reads of " << cut;
    }
    // Two reads cut at every point.
    for (std::size_t at = 1; at < c.input.size(); ++at) {
        Telnet_Link link;
        std::string opening, data, wire;
        link.Open(opening);
        link.Receive(std::string_view(c.input).substr(0, at), data, wire);
        link.Receive(std::string_view(c.input).substr(at), data, wire);
        EXPECT_EQ(data, c.data) << "cut at " << at;
        EXPECT_EQ(link.Cols(), c.cols) << "cut at " << at;
    }
}

const std::string Naws_80_24 = Bytes({IAC, SB, NAWS, 0, 80, 0, 24, IAC, SE});
const std::string Ttype_Ansi = Bytes({IAC, SB, TTYPE, 0, 'A', 'N', 'S', 'I', IAC, SE});

INSTANTIATE_TEST_SUITE_P(
    Table, Telnet_Input,
    ::testing::Values(Input_Case{.name = "Plain_Data", .input = "hello", .data = "hello"},
                      Input_Case{.name = "Iac_Iac_Is_255",
                                 .input = Bytes({'a', IAC, IAC, 'b'}),
                                 .data = "a\xff"
                                         "b"},
                      Input_Case{.name = "Options_Interleaved_With_Data",
                                 .input = "ab" + Bytes({IAC, WILL, NAWS}) + "c" + Naws_80_24 + "d" +
                                          Bytes({IAC, WILL, TTYPE}) + "e" + Ttype_Ansi + "f",
                                 .data = "abcdef",
                                 .cols = 80,
                                 .rows = 24,
                                 .type = "ANSI",
                                 .settled = true},
                      Input_Case{
                          .name = "Size_With_255_Escaped",
                          .input = Bytes({IAC, WILL, NAWS, IAC, SB, NAWS, 0, IAC, IAC, 0, 25, IAC, SE}),
                          .cols = 255,
                          .rows = 25},
                      Input_Case{.name = "Later_Size_Replaces",
                                 .input = Bytes({IAC, WILL, NAWS}) + Naws_80_24 +
                                          Bytes({IAC, SB, NAWS, 0, 100, 0, 40, IAC, SE}),
                                 .cols = 100,
                                 .rows = 40},
                      // libtelnet reports no refusal of a request; the session's wait for the
                      // answers ends on its own then.
                      Input_Case{.name = "Refusals_Leave_Size_Unknown",
                                 .input = Bytes({IAC, WONT, NAWS, IAC, WONT, TTYPE})},
                      Input_Case{.name = "Cr_Lf_Cr_Nul_And_Lone_Cr_Are_One_Enter",
                                 .input = Bytes({'a', '\r', '\n', 'b', '\r', 0, 'c', '\r', 'd', '\r'}),
                                 .data = "a\rb\rc\rd\r"},
                      Input_Case{.name = "Lf_Alone_Stays", .input = "a\nb", .data = "a\nb"}),
    Case_Name{});

// A subnegotiation past any sane length is dropped whole, up to its IAC SE,
// however the reads fall: none of it reaches the program as keys, and what
// follows it is data again.
TEST(Telnet_Link, Overlong_Subnegotiation_Is_Dropped_Whole) {
    const std::string tail = std::string(20'000, 'A') + Bytes({IAC, IAC}) + "\rHACKED";
    const std::string input =
        Bytes({IAC, WILL, TTYPE, IAC, SB, TTYPE, 0}) + tail + Bytes({IAC, SE}) + "ok" + Ttype_Ansi;
    for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{4096}}) {
        const Fed fed = Feed(input, cut);
        EXPECT_EQ(fed.data, "ok") << "reads of " << cut;
        EXPECT_EQ(fed.type, "ANSI") << "reads of " << cut;
    }
    // At the limit it is still taken.
    const std::string name(Telnet_Link::Subnegotiation_Limit - 6, 'x');  // IAC SB TTYPE IS, IAC SE
    const Fed fed = Feed(Bytes({IAC, WILL, TTYPE, IAC, SB, TTYPE, 0}) + name + Bytes({IAC, SE}) + "ok", 0);
    EXPECT_EQ(fed.data, "ok");
    EXPECT_EQ(fed.type, name);
}

TEST(Line_Ends, Cr_At_End_Of_One_Read_Swallows_Lf_Of_Next) {
    bool after_cr = false;
    std::string data;
    Take_Line_Ends(after_cr, "x\r", data);
    Take_Line_Ends(after_cr, "\ny", data);
    EXPECT_EQ(data, "x\ry");
}

// In DoorWay mode SyncTERM sends Enter as a lone CR and the cursor keys as
// NUL and the scan code: Enter then Up is CR, NUL, 48h.
TEST(Line_Ends, Nul_That_Starts_A_Key_Is_Kept_After_Cr) {
    bool after_cr = false;
    std::string data;
    Take_Line_Ends(after_cr, "\r", data, true);
    Take_Line_Ends(after_cr, std::string("\0\x48\r\n", 4), data, true);
    EXPECT_EQ(data, std::string("\r\0\x48\r", 4));
    data.clear();
    Take_Line_Ends(after_cr, std::string("\r\0", 2), data);
    EXPECT_EQ(data, "\r") << "elsewhere CR NUL is one CR";
}

}  // namespace
}  // namespace frontends
