// tools/install-deps --list: the set for building and running, and the one
// the test suite needs on top of it, printed without installing anything.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/shell_command.h"

namespace {

// What one run of the script printed: packages has an entry for each line of output, error
// messages included, since stdout and stderr come joined; out keeps the text whole for failure
// messages.
struct Listing {
    int status = -1;
    std::vector<std::string> packages;
    std::string out;
};

// A closing newline adds no empty entry: "a\nb\n" gives two lines and empty output none, so the
// size can be checked as a line count.
std::vector<std::string> Lines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The script's path is quoted against spaces in the checkout's name; the arguments are not, so the
// shell splits "--list --tests" into two options.
Listing Install_Deps(const std::string& arguments) {
    const test_support::Command_Result run =
        test_support::Run_Command("'" APPGEN_SOURCE_DIR "/tools/install-deps' " + arguments);
    return {.status = run.status, .packages = Lines(run.out), .out = run.out};
}

// Compares whole lines, so "chromium-driver" does not pass for "chromium".
bool Has(const Listing& listing, const std::string& package) {
    return std::find(listing.packages.begin(), listing.packages.end(), package) != listing.packages.end();
}

TEST(Install_Deps, Lists_What_Building_And_Running_Need_And_No_Test_Tool) {
    const Listing listing = Install_Deps("--list");
    ASSERT_EQ(listing.status, 0) << listing.out;
    for (const char* package :
         {"cmake", "ninja-build", "g++", "pkg-config", "libcli11-dev", "nlohmann-json3-dev", "libncurses-dev",
          "libtelnet-dev", "libsdl2-dev", "libpng-dev"})
        EXPECT_TRUE(Has(listing, package)) << "no " << package << " in\n" << listing.out;
    for (const char* package : {"emscripten", "chromium", "chromium-driver", "python3-selenium",
                                "libgtest-dev", "xvfb", "valgrind"})
        EXPECT_FALSE(Has(listing, package)) << package << " is for the tests, yet listed in\n" << listing.out;
}

TEST(Install_Deps, Lists_The_Test_Suite_Needs_On_Top_With_Tests) {
    const Listing build = Install_Deps("--list");
    const Listing tests = Install_Deps("--list --tests");
    // The order of the two options must not change the list, nor the order of its lines.
    const Listing reversed = Install_Deps("--tests --list");
    ASSERT_EQ(tests.status, 0) << tests.out;
    EXPECT_EQ(tests.packages, reversed.packages);
    for (const std::string& package : build.packages)
        EXPECT_TRUE(Has(tests, package)) << package << " missing from the test set";
    for (const char* package :
         {"git", "libgtest-dev", "libgmock-dev", "libvterm-dev", "tmux", "xvfb", "clang", "clang-format",
          "valgrind", "dpkg-dev", "lintian", "desktop-file-utils", "bash-completion", "emscripten",
          "chromium", "chromium-driver", "python3-selenium"})
        EXPECT_TRUE(Has(tests, package)) << "no " << package << " in\n" << tests.out;
    // Sorting a copy puts equal names side by side, where adjacent_find sees them; reaching the
    // end means no duplicates.
    std::vector<std::string> sorted = tests.packages;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a package listed twice";
}

TEST(Install_Deps, Refuses_An_Unknown_Option) {
    const Listing listing = Install_Deps("--list --bogus");
    EXPECT_EQ(listing.status, 2);
    EXPECT_NE(listing.out.find("unknown option '--bogus'"), std::string::npos) << listing.out;
}

// Someone who is not root on a machine without sudo is told the one line to
// run as root, and nothing is tried. The PATH holds only a dpkg that finds
// nothing installed, so there is no sudo to reach.
TEST(Install_Deps, Without_Root_Or_Sudo_Says_What_To_Run_As_Root) {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char made[] = "/tmp/appgen-install-deps-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    const std::string path = made;
    // The temporary stream closes at the end of the statement, so the stub is fully written before
    // it is run.
    std::ofstream(path + "/dpkg") << "#!/bin/sh\nexit 1\n";
    ASSERT_EQ(chmod((path + "/dpkg").c_str(), 0755), 0);
    // mkdtemp makes the directory for its owner alone; the other user must be able to enter it.
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    // When the tests run as root, setpriv gives up that identity first; otherwise the prefix is
    // empty.
    const std::string as_user = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    // A copy, which that user can read wherever the checkout lies.
    std::filesystem::copy_file(APPGEN_SOURCE_DIR "/tools/install-deps", path + "/install-deps");
    ASSERT_EQ(chmod((path + "/install-deps").c_str(), 0755), 0);
    // Starts from /, which the other user can enter. setpriv stands before env, so it is still
    // found through the usual PATH, while bash needs its full path because the new PATH does not
    // hold it.
    const test_support::Command_Result run = test_support::Run_Command(
        "cd / && " + as_user + "env PATH='" + path + "' /bin/bash '" + path + "/install-deps'");
    const Listing listing{.status = run.status, .packages = Lines(run.out), .out = run.out};
    EXPECT_EQ(listing.status, 2) << listing.out;
    // stderr is counted too, so a message from an attempted install would make this fail.
    ASSERT_EQ(listing.packages.size(), 1u) << "not one line:\n" << listing.out;
    EXPECT_NE(
        listing.out.find("as root, run: apt-get update && apt-get install -y --no-install-recommends cmake "),
        std::string::npos)
        << listing.out;
    std::filesystem::remove_all(path);
}

}  // namespace
