// A caller's saves on a board, against the built program: the name a file
// was saved under on the prompt row, a second save replacing the caller's
// own file and no one else's, a few files a caller at most, every refused
// save in the log with its reason, and temporary files a killed save left
// cleared at the start.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bbs_client.h"
#include "e2e/appgen_run.h"
#include "platform/files.h"
#include "support/case_names.h"
#include "support/files.h"

namespace session_test {
namespace {

namespace fs = std::filesystem;
using test_support::Case_Name;
using test_support::PrintTo;

std::string Saved_Form(const std::string& handle, const std::string& group) {
    const e2e::Run headless =
        e2e::Run_Script("Enter \"" + handle + "\" Tab \"" + group + "\" F10 Wait:500 Alt-X");
    return headless.File(handle.substr(0, 4) + "-cod.zor");
}

std::vector<std::string> Names_In(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Another caller's SHAD-cod.zor is there: SHADOW's first save takes
// SHAD~2-cod.zor, and is told so on the prompt row; the second replaces it.
TEST(Session_Saves, Second_Save_Replaces_The_Callers_Own_File_Only) {
    const std::string first = Saved_Form("SHADOW", "ONE");
    const std::string second = Saved_Form("SHADOW", "TWO");
    const fs::path dir = Fresh_Dir("own-file");
    std::ofstream(dir / "SHAD-cod.zor") << "another caller's\r\n";
    Session_Process process = Start_Session(dir, {"--stdio", "--telnet", "--log", "log.txt"});
    Bbs_Client client(process.fd, {});
    client.Read_Until_Quiet(First_Quiet_Ms);
    Type(client, "Enter \"SHADOW\" Tab \"ONE\" F10");
    EXPECT_NE(client.Screen().Row_Text(24).find("Your application is saved as SHAD~2-cod.zor"),
              std::string::npos)
        << client.Screen().Row_Text(24);
    EXPECT_EQ(test_support::Read_File(dir / "SHAD~2-cod.zor"), first);
    Type(client, "Enter \"SHADOW\" Tab \"TWO\" F10 Alt-X");
    EXPECT_EQ(Wait_Exit(process, 5'000), 0);
    EXPECT_EQ(test_support::Read_File(dir / "SHAD-cod.zor"), "another caller's\r\n");
    EXPECT_EQ(test_support::Read_File(dir / "SHAD~2-cod.zor"), second);
    EXPECT_EQ(Names_In(dir),
              (std::vector<std::string>{"SHAD-cod.zor", "SHAD~2-cod.zor", "log.txt", "stderr.txt"}));
}

// Past its few files a caller's save is refused with the program's own
// line, and the log says why.
TEST(Session_Saves, Caller_Makes_Only_A_Few_Files) {
    const fs::path dir = Fresh_Dir("cap");
    Session_Process process = Start_Session(dir, {"--stdio", "--telnet", "--log", "log.txt"});
    Bbs_Client client(process.fd, {});
    client.Read_Until_Quiet(First_Quiet_Ms);
    for (int i = 1; i <= platform::Board_File_Limit; ++i)
        Type(client, "Enter \"ZZZ" + std::to_string(i) + "\" F10");
    Type(client, "Enter \"MORE\" F10");
    EXPECT_NE(client.Screen().Row_Text(24).find("Can't save MORE-cod.zor: access denied (DOS error 5)"),
              std::string::npos)
        << client.Screen().Row_Text(24);
    Type(client, "Esc Esc Alt-X");
    EXPECT_EQ(Wait_Exit(process, 5'000), 0);
    EXPECT_FALSE(fs::exists(dir / "MORE-cod.zor"));
    EXPECT_EQ(Names_In(dir).size(), static_cast<std::size_t>(platform::Board_File_Limit) + 2);
    const std::string log = test_support::Read_File(dir / "log.txt");
    EXPECT_NE(log.find("] refused MORE-cod.zor: this caller has made 5 files, the most one may\n"),
              std::string::npos)
        << log;
}

// Whether this machine lets a test mount a file system of its own (in a
// user namespace of its own).
constexpr const char* Unshare = "/usr/bin/unshare";
bool Can_Mount() {
    static const bool can =
        fs::exists(Unshare) &&
        std::system((std::string(Unshare) + " --map-root-user --mount true >/dev/null 2>&1").c_str()) == 0;
    return can;
}

// A refused save, each cause: the caller sees the program's line, the log
// names the file and the reason.
struct Refusal_Case {
    const char* name;
    std::string reason;
};

class Session_Refusals : public ::testing::TestWithParam<Refusal_Case> {};

TEST_P(Session_Refusals, Refused_Save_Is_Logged_With_Its_Reason) {
    const std::string cause = GetParam().name;
    const fs::path dir = Fresh_Dir("refused-" + cause);
    const fs::path save = dir / "save";
    fs::create_directory(save);
    std::vector<std::string> wrapper;
    if (cause == "Disk_Full" || cause == "Read_Only") {
        if (!Can_Mount()) GTEST_SKIP() << "no mount namespace for a test here";
        // The mount or nothing: a failed one must not fill the real disk.
        const std::string at = "'" + save.string() + "'";
        const std::string mount = cause == "Disk_Full" ? "mount -t tmpfs -o size=8k tmpfs " + at +
                                                             " || exit 97; head -c 65536 /dev/zero > " + at +
                                                             "/fill 2>/dev/null"
                                                       : "mount -t tmpfs -o ro tmpfs " + at + " || exit 97";
        wrapper = {Unshare, "--map-root-user", "--mount", "/bin/sh", "-c", mount + "; exec \"$@\"", "sh"};
    } else if (cause == "All_Names_Taken") {
        std::ofstream(save / "SHAD-cod.zor") << "";
        for (int number = 2; number <= 9'999; ++number)
            std::ofstream(save / ("SHAD~" + std::to_string(number) + "-cod.zor")) << "";
    }
    const fs::path log_path = dir / "log.txt";
    Session_Process process =
        Start_Session(dir, {"--stdio", "--telnet", "--save-dir", save.string(), "--log", log_path.string()},
                      -1, 0, false, wrapper);
    Bbs_Client client(process.fd, {});
    client.Read_Until_Quiet(First_Quiet_Ms);
    Type(client, "Enter \"SHADOW\"");
    if (cause == "Directory_Missing") fs::remove(save);
    Type(client, "F10");
    EXPECT_NE(client.Screen().Row_Text(24).find("Can't save SHAD-cod.zor"), std::string::npos)
        << client.Screen().Row_Text(24);
    Type(client, "Esc Esc Alt-X");
    EXPECT_EQ(Wait_Exit(process, 5'000), 0) << test_support::Read_File(process.err);
    const std::string log = test_support::Read_File(log_path);
    EXPECT_NE(log.find("] refused SHAD-cod.zor: " + GetParam().reason + "\n"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Causes, Session_Refusals,
                         ::testing::Values(Refusal_Case{"Disk_Full", "disk full"},
                                           Refusal_Case{"Read_Only", "read-only"},
                                           Refusal_Case{"Directory_Missing", "directory missing"},
                                           Refusal_Case{"All_Names_Taken", "all names of SHAD taken"}),
                         Case_Name{});

// A door starting in its save directory removes the temporary files a
// killed save left there long ago; a fresh one, perhaps another session's
// save under way, stays.
TEST(Session_Saves, Stale_Temporary_Files_Go_At_The_Start_And_Fresh_Ones_Stay) {
    const fs::path dir = Fresh_Dir("stale");
    const fs::path save = dir / "save";
    fs::create_directory(save);
    std::ofstream(save / ".D000-cod.zor.tmp-ZNC3Fm") << "half";
    fs::last_write_time(save / ".D000-cod.zor.tmp-ZNC3Fm",
                        fs::file_time_type::clock::now() - std::chrono::hours(48));
    std::ofstream(save / ".SHAD-cod.zor.tmp-Q9w8E7") << "under way";
    Session_Process process = Start_Session(dir, {"--stdio", "--telnet", "--save-dir", save.string()});
    Bbs_Client client(process.fd, {});
    client.Read_Until_Quiet(First_Quiet_Ms);
    EXPECT_EQ(Names_In(save), std::vector<std::string>{".SHAD-cod.zor.tmp-Q9w8E7"});
    client.Hang_Up();
    EXPECT_EQ(Wait_Exit(process, 5'000), 128 + SIGHUP);
}

}  // namespace
}  // namespace session_test
