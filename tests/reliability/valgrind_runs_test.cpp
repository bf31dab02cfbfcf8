// Whole scripted sessions of the built program under valgrind's memcheck:
// no invalid read or write, no use of uninitialised memory, no leak, on
// every way through the program and out of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "case_names.h"
#include "program_run.h"

namespace {

using reliability::PrintTo;
namespace fs = std::filesystem;

// Counts for one session, since the test body passes it to Run_In once per parameter.
constexpr int Time_Limit_S = 180;
// memcheck's status when it found errors; none of the program's own.
constexpr int Memcheck_Errors = 99;

// One scripted run and the exit status it must end with. A row that leaves out the last field gets
// no planted directory.
struct Session {
    const char* name;
    std::vector<std::string> options;  // after --headless
    const char* keys;
    int status;
    bool plant_directory = false;  // Blue-cod.zor taken by a directory
};

// The statuses differ by the way out: 0 for an ordinary end, 124 when the script runs out inside a
// form, 255 for Ctrl-Break, 10 when the heap is too small. No row may expect 99, or memcheck's
// errors could not be told from the program's own end.
const Session Sessions[] = {
    {"Coder_Saved_Then_Alt_X", {}, "\"c\" \"Blue Fox\" Tab \"keep me\" F10 Alt-X", 0},
    {"Every_Form_With_Help_Erase_Clear_And_Insert",
     {},
     "Home Enter F1 Space \"abc\" Alt-E \"Y\" \"de\" Alt-D Ins \"fg\" Ins Left Home Del End Backspace Esc "
     "Home Down Enter \"Courier\" Down Down Up Shift-Tab Ctrl-Right Ctrl-Left F10 "
     "Home Down Down Enter \"Member\" Tab \"Bremen\" F10 "
     "Home Down Down Down Down Enter \"Distro\" Enter Enter F10 "
     "Home Down Down Down Down Down Enter \"HQ Board\" Alt-E \"n\" F10 "
     "Home Down Down Down Down Down Down Enter",
     0},
    {"Mouse_Keypad_Codes_And_Ctrl_Break",
     {},
     "Mouse:0,3 Mouse:0,-3 Click:Left \"m\" Mouse:4,0 Mouse:-4,0 Click:Both Char:196 Char:1 Char:200 "
     "Scan:133 Scan:0 Click:Right Snap Ctrl-Break",
     255},
    {"Failed_Save_Reported_Then_Esc", {}, "\"c\" \"Blue Fox\" F10 Snap Space Esc Alt-X", 0, true},
    {"Script_Used_Up_Inside_A_Form", {}, "\"c\" \"half an answer\"", 124},
    {"Ega_Adapter_Without_Mouse", {"--adapter", "ega", "--no-mouse"}, "\"c\" \"x\" F1 Esc Esc \"p\"", 0},
    {"No_Ega_Or_Vga_Ends_On_The_Fatal_Screen", {"--adapter", "cga"}, "", 0},
    {"Heap_Too_Small_For_A_Form", {"--heap", "3000"}, "\"c\" Space", 10},
    {"Timed_Keys_During_The_Fades", {}, "Wait:10 Space Wait:300 Snap Wait:5000 Esc \"v\"", 0},
};

bool Valgrind_Installed() {
    // The shell returns a nonzero status when it cannot find the command, so only 0 counts as
    // installed.
    return std::system("valgrind --version >/dev/null 2>&1") == 0;
}

class Under_Valgrind : public ::testing::TestWithParam<Session> {
protected:
    // A skip or a failed assertion here returns at once, and GoogleTest then leaves out the test
    // body, so no session starts without valgrind or a directory.
    void SetUp() override {
#ifdef APPGEN_SANITIZED
        GTEST_SKIP() << "the program is built with the sanitizers, which valgrind cannot run";
#endif
        if (!Valgrind_Installed()) GTEST_SKIP() << "valgrind is not installed";
        ASSERT_FALSE(run_dir.path.empty());
    }
    reliability::Temp_Dir run_dir{"appgen-valgrind"};
};

TEST_P(Under_Valgrind, Session_Runs_Clean_And_Ends_As_It_Should) {
    const Session& s = GetParam();
    const fs::path& dir = run_dir.path;
    // Must come before the run: while a directory holds this name, no file can be written under it
    // and the save fails.
    if (s.plant_directory) fs::create_directory(dir / "Blue-cod.zor");
    // Order matters: options before the binary go to valgrind, those after it to the program. With
    // the full leak check, definite and possible leaks count as errors too and so end in 99. The
    // relative names land in the session's directory.
    std::vector<std::string> args = {"--error-exitcode=" + std::to_string(Memcheck_Errors),
                                     "--leak-check=full",
                                     "--track-origins=yes",
                                     "--log-file=valgrind.log",
                                     APPGEN_BINARY,
                                     "--headless",
                                     "--keys",
                                     s.keys,
                                     "--trace",
                                     "trace.jsonl",
                                     "--snap-dir",
                                     "."};
    args.insert(args.end(), s.options.begin(), s.options.end());

    const int status = reliability::Run_In(dir, "valgrind", args, Time_Limit_S);
    const std::string log = reliability::Read_All(dir / "valgrind.log");
    // The fatal checks go first, because after a timeout or memcheck errors the status no longer
    // tells how the program itself ended.
    ASSERT_NE(status, reliability::Timed_Out) << "still running after " << Time_Limit_S << " s";
    ASSERT_NE(status, Memcheck_Errors) << "memcheck found errors:\n" << log;
    EXPECT_EQ(status, s.status) << log;
    EXPECT_NE(log.find("ERROR SUMMARY: 0 errors"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(dir / "final.json")) << "no final snapshot";
}

INSTANTIATE_TEST_SUITE_P(Sessions, Under_Valgrind, ::testing::ValuesIn(Sessions), reliability::Case_Name());

}  // namespace
