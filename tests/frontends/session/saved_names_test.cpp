// Callers whose handles would make hidden files or options: what the door
// saves is seen by ls and a glob, and read back by the viewer from one.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "bbs_client.h"
#include "support/files.h"
#include "support/shell_command.h"

namespace session_test {
namespace {

namespace fs = std::filesystem;

TEST(Saved_Names, Dots_A_Dash_And_No_Handle_Save_Where_Ls_And_A_Glob_See_Them) {
    const fs::path dir = Fresh_Dir("names");
    for (const std::string handle : {"..", "-rf", ""}) {
        Session_Process process = Start_Session(dir, {"--stdio", "--telnet"});
        Bbs_Client client(process.fd, {});
        client.Read_Until_Quiet(First_Quiet_Ms);
        Type(client, handle.empty() ? "Enter F10 Alt-X" : "Enter \"" + handle + "\" F10 Alt-X");
        EXPECT_EQ(Wait_Exit(process, 5'000), 0) << handle;
    }
    const test_support::Command_Result listed =
        test_support::Run_Command("cd '" + dir.string() + "' && ls *.zor");
    EXPECT_EQ(listed.out, "_-cod.zor\n_-rf-cod.zor\n_..-cod.zor\n");

    const test_support::Command_Result viewed =
        test_support::Run_Command("cd '" + dir.string() + "' && " APPGEN_BINARY " --view *.zor --json");
    EXPECT_EQ(viewed.status, 0) << viewed.out;
    std::set<std::string> handles;
    std::istringstream lines(viewed.out);
    for (std::string line; std::getline(lines, line);)
        handles.insert(nlohmann::json::parse(line)["fields"][0]["answer"].get<std::string>());
    EXPECT_EQ(handles, (std::set<std::string>{"..", "-rf", ""}));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace session_test
