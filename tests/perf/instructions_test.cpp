// The program's own work for a keystroke in a form, counted in instructions
// by callgrind, so that the figure does not depend on the machine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "budgets.h"
#include "support/files.h"

#if defined(__SANITIZE_ADDRESS__)
#define APPGEN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define APPGEN_SANITIZED 1
#endif
#endif

namespace perf {
namespace {

namespace fs = std::filesystem;

// A character and a Backspace, this many times.
constexpr int Typing_Pairs = 500;

// The instructions of a headless run of `script`, or -1 when callgrind
// gave none.
long long Instructions(const fs::path& dir, const std::string& script) {
    std::ofstream(dir / "keys") << script;
    const std::string command =
        "cd '" + dir.string() +
        "' && valgrind --tool=callgrind --callgrind-out-file=" + (dir / "callgrind.out").string() + " " +
        APPGEN_BINARY + " --headless --keys-file keys --snap-dir . >/dev/null 2>valgrind.txt";
    std::system(command.c_str());
    std::smatch found;
    const std::string log = test_support::Read_File(dir / "valgrind.txt");
    if (!std::regex_search(log, found, std::regex("Collected : ([0-9]+)"))) return -1;
    return std::stoll(found[1]);
}

TEST(Instructions, A_Keystroke_In_A_Form_Stays_Within_The_Budget) {
#ifdef APPGEN_SANITIZED
    GTEST_SKIP() << "valgrind cannot run a sanitized build";
#endif
#ifndef NDEBUG
    GTEST_SKIP() << "the budget is for an optimised build";
#endif
    if (std::system("valgrind --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "valgrind is not installed";
    const fs::path dir = fs::temp_directory_path() / ("appgen-perf-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // Opening the form alone, and then typing: the difference is the keys'.
    const long long opened = Instructions(dir, "Enter");
    std::string script = "Enter";
    for (int i = 0; i < Typing_Pairs; ++i)
        script += " \"a\" Backspace";
    const long long typed = Instructions(dir, script);
    fs::remove_all(dir);
    ASSERT_GT(opened, 0) << "callgrind gave no count";
    ASSERT_GT(typed, opened);
    const double per_key = static_cast<double>(typed - opened) / (2.0 * Typing_Pairs);
    EXPECT_LE(per_key, Instructions_Per_Key_Budget) << "a keystroke cost " << per_key << " instructions";
}

}  // namespace
}  // namespace perf
