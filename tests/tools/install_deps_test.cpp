// tools/install-deps --list: the set for building and running, and the one
// the test suite needs on top of it, printed without installing anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/shell_command.h"

namespace {

// What one run printed, whole and as lines. The status is -1 until a run has given one, and out is
// kept for the failure messages.
struct Listing {
    int status = -1;
    std::vector<std::string> packages;
    std::string out;
};

Listing Install_Deps(const std::string& arguments) {
    // Single quotes let the source directory hold blanks, while the arguments stay outside them so
    // that the shell splits "--list --tests" into two. APPGEN_SOURCE_DIR has to be a string
    // literal to join its neighbours.
    const test_support::Command_Result run =
        test_support::Run_Command("'" APPGEN_SOURCE_DIR "/tools/install-deps' " + arguments);
    Listing listing{.status = run.status, .packages = {}, .out = run.out};
    std::istringstream lines(listing.out);
    // Every line of output counts as a package, an error message too, so the status has to be
    // looked at before the list means anything.
    for (std::string line; std::getline(lines, line);)
        listing.packages.push_back(line);
    return listing;
}

bool Has(const Listing& listing, const std::string& package) {
    return std::find(listing.packages.begin(), listing.packages.end(), package) != listing.packages.end();
}

TEST(Install_Deps, Lists_What_Building_And_Running_Need_And_No_Test_Tool) {
    const Listing listing = Install_Deps("--list");
    // A run that failed and listed nothing would pass all the checks for absent packages below, so
    // the test stops here.
    ASSERT_EQ(listing.status, 0) << listing.out;
    for (const char* package :
         {"cmake", "ninja-build", "g++", "pkg-config", "libcli11-dev", "nlohmann-json3-dev", "libncurses-dev",
          "libtelnet-dev", "libsdl2-dev", "libpng-dev"})
        EXPECT_TRUE(Has(listing, package)) << "no " << package << " in\n" << listing.out;
    // A test tool that slips into the basic set would be installed for everyone who only wants to
    // build.
    for (const char* package : {"emscripten", "chromium", "chromium-driver", "python3-selenium",
                                "libgtest-dev", "xvfb", "valgrind"})
        EXPECT_FALSE(Has(listing, package)) << package << " is for the tests, yet listed in\n" << listing.out;
}

TEST(Install_Deps, Lists_The_Test_Suite_Needs_On_Top_With_Tests) {
    const Listing build = Install_Deps("--list");
    const Listing tests = Install_Deps("--list --tests");
    const Listing reversed = Install_Deps("--tests --list");
    ASSERT_EQ(tests.status, 0) << tests.out;
    // The vectors are compared in order, so swapping the options may change neither the packages
    // nor their sequence.
    EXPECT_EQ(tests.packages, reversed.packages);
    // The test set has to contain the whole build set, so that one call with --tests is enough.
    for (const std::string& package : build.packages)
        EXPECT_TRUE(Has(tests, package)) << package << " missing from the test set";
    for (const char* package :
         {"libgtest-dev", "libgmock-dev", "libvterm-dev", "tmux", "xvfb", "clang", "clang-format", "valgrind",
          "dpkg-dev", "lintian", "desktop-file-utils", "bash-completion", "emscripten", "chromium",
          "chromium-driver", "python3-selenium"})
        EXPECT_TRUE(Has(tests, package)) << "no " << package << " in\n" << tests.out;
    std::vector<std::string> sorted = tests.packages;
    // adjacent_find sees only equal neighbours. Sorting brings tmux, xvfb, tmux to tmux, tmux,
    // xvfb, where the repeat shows; it is done on a copy.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a package listed twice";
}

TEST(Install_Deps, Refuses_An_Unknown_Option) {
    // With --list in front, a tool that ignored the unknown option would still only print and not
    // install.
    const Listing listing = Install_Deps("--list --bogus");
    EXPECT_EQ(listing.status, 2);
    EXPECT_NE(listing.out.find("unknown option '--bogus'"), std::string::npos) << listing.out;
}

}  // namespace
