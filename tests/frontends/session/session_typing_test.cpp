// What a caller types, against the built program: a flood never holds the
// way out or F10 back, the idle limit ends through the credits with typing
// still queued, Ctrl-D and Ctrl-E are Alt-D and Alt-E, and Ctrl-C's end is
// logged in words.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bbs_client.h"
#include "e2e/appgen_run.h"
#include "support/case_names.h"
#include "support/files.h"

namespace session_test {
namespace {

namespace fs = std::filesystem;
using test_support::Case_Name;
using test_support::PrintTo;

#if defined(__SANITIZE_ADDRESS__)
constexpr auto Way_Out_Limit = std::chrono::seconds(6);
#else
constexpr auto Way_Out_Limit = std::chrono::seconds(3);
#endif

// 10 KB typed into a field, far past its width, each refused character
// with its tone: Ctrl-X still brings the credits at once.
TEST(Session_Typing, Ctrl_X_After_A_Flood_Leaves_At_Once) {
    const e2e::Run headless = e2e::Run_Script("Alt-X");
    Session_Process process = Start_Session(Fresh_Dir("flood-ctrl-x"), {"--stdio", "--telnet"});
    Bbs_Client client(process.fd, {});
    client.Read_Until_Quiet(First_Quiet_Ms);
    Type(client, "Enter");
    client.Send(std::string(10'000, 'a'));
    client.Send(Wire_Keys("Ctrl-X").front());
    const auto start = std::chrono::steady_clock::now();
    client.Read_Until_Quiet(2'000, 30'000);
    EXPECT_TRUE(client.Closed());
    EXPECT_LT(std::chrono::steady_clock::now() - start, Way_Out_Limit);
    EXPECT_EQ(client.Screen().Differences(headless.Final()), "");
    EXPECT_EQ(Wait_Exit(process, 5'000), 0);
}

// 200 characters into the handle, then F10: the typing beyond what the
// program takes in a few seconds is dropped, F10 is not.
TEST(Session_Typing, F10_After_200_Characters_Saves_Within_Seconds) {
    const fs::path dir = Fresh_Dir("flood-f10");
    Session_Process process = Start_Session(dir, {"--stdio", "--telnet"});
    Bbs_Client client(process.fd, {});
    client.Read_Until_Quiet(First_Quiet_Ms);
    Type(client, "Enter");
    client.Send(std::string(200, 'a'));
    client.Send(Wire_Keys("F10").front());
    const auto start = std::chrono::steady_clock::now();
    while (!fs::exists(dir / "aaaa-cod.zor") &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        client.Read_Until_Quiet(100, 100);
    EXPECT_TRUE(fs::exists(dir / "aaaa-cod.zor")) << "not saved within 10 s";
    EXPECT_TRUE(test_support::Read_File(dir / "aaaa-cod.zor").starts_with("aaaaaaaaaa"));
    client.Hang_Up();
    EXPECT_EQ(Wait_Exit(process, 5'000), 128 + SIGHUP);
}

// The idle limit counts from the caller's last key, and ends through the
// credits with status 0 though typing was still queued.
TEST(Session_Typing, Idle_Limit_After_A_Flood_Ends_Through_The_Credits) {
    const e2e::Run headless = e2e::Run_Script("Alt-X");
    const fs::path dir = Fresh_Dir("flood-idle");
    Session_Process process =
        Start_Session(dir, {"--stdio", "--telnet", "--idle-timeout", "4", "--log", "log.txt"});
    Bbs_Client client(process.fd, {});
    client.Read_Until_Quiet(First_Quiet_Ms);
    Type(client, "Enter");
    client.Send(std::string(10'000, 'a'));
    const auto last_key = std::chrono::steady_clock::now();
    client.Read_Until_Quiet(20'000, 20'000);
    EXPECT_TRUE(client.Closed());
    EXPECT_GE(std::chrono::steady_clock::now() - last_key, std::chrono::seconds(4));
    EXPECT_EQ(client.Screen().Differences(headless.Final()), "");
    EXPECT_EQ(Wait_Exit(process, 5'000), 0);
    const std::string log = test_support::Read_File(dir / "log.txt");
    EXPECT_NE(log.find("] the caller typed nothing too long\n"), std::string::npos) << log;
    EXPECT_NE(log.find("] end: the program ended with status 0\n"), std::string::npos) << log;
}

// Ctrl-D and Ctrl-E do what Alt-D and Alt-E do, in a field and where the
// program takes any key.
struct Stand_In_Case {
    const char* name;
    std::string caller_keys;
    std::string alt_keys;
};

class Session_Stand_Ins : public ::testing::TestWithParam<Stand_In_Case> {};

TEST_P(Session_Stand_Ins, Ctrl_Key_Does_What_Its_Alt_Key_Does) {
    const e2e::Run headless = e2e::Run_Script(GetParam().alt_keys + " Snap");
    ASSERT_EQ(headless.status, 124) << headless.err;
    Session_Process process = Start_Session(Fresh_Dir(GetParam().name), {"--stdio", "--telnet"});
    Bbs_Client client(process.fd, {});
    client.Read_Until_Quiet(First_Quiet_Ms);
    Type(client, GetParam().caller_keys);
    EXPECT_EQ(client.Screen().Differences(headless.Snap(1)), "");
    client.Hang_Up();
    EXPECT_EQ(Wait_Exit(process, 5'000), 128 + SIGHUP);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Session_Stand_Ins,
    ::testing::Values(
        Stand_In_Case{"Ctrl_D_Clears_The_Field", "Enter \"SHADOW\" Ctrl-D", "Enter \"SHADOW\" Alt-D"},
        Stand_In_Case{"Ctrl_E_Asks_To_Erase_All", "Enter \"SHADOW\" Tab \"ZOR\" Ctrl-E",
                      "Enter \"SHADOW\" Tab \"ZOR\" Alt-E"},
        Stand_In_Case{"Ctrl_E_Then_Y_Erases_All", "Enter \"SHADOW\" Tab \"ZOR\" Ctrl-E \"y\"",
                      "Enter \"SHADOW\" Tab \"ZOR\" Alt-E \"y\""},
        Stand_In_Case{"Ctrl_D_Closes_The_Help", "Enter \"SHADOW\" F1 Ctrl-D", "Enter \"SHADOW\" F1 Alt-D"}),
    Case_Name{});

TEST(Session_Typing, Ctrl_C_Ends_As_Ctrl_Break_And_Says_So_In_The_Log) {
    const fs::path dir = Fresh_Dir("ctrl-c");
    Session_Process process = Start_Session(dir, {"--stdio", "--telnet", "--log", "log.txt"});
    Bbs_Client client(process.fd, {});
    client.Read_Until_Quiet(First_Quiet_Ms);
    Type(client, "Enter Ctrl-C");
    EXPECT_EQ(Wait_Exit(process, 5'000), 255);
    const std::string log = test_support::Read_File(dir / "log.txt");
    EXPECT_NE(log.find("] end: the caller pressed Ctrl-C (Ctrl-Break)\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace session_test
