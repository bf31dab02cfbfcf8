// Signals sent to the program running in a real terminal (a detached tmux
// pane of 80 x 25, the program started by a plain script, no job-control
// shell): it waits without using the processor, ends within a second of a
// signal that ends it, stops and continues with the terminal put back in
// between, and lives through the window shrinking and growing in a form.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "case_names.h"
#include "program_run.h"
#include "support/tmux_pane.h"

namespace {

using reliability::PrintTo;
using test_support::Coder_Prompt;
using test_support::Menu_Text;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* Small_Notice = "needs an 80 x 24 terminal";
// Processor time, in clock ticks, that two seconds of waiting may take: a
// loop that polls without blocking takes all two hundred.
constexpr long Idle_Ticks_Allowed = 20;
constexpr auto Idle_Span = 2s;

// Fields of /proc/PID/stat after the command name: state, then (from 1) the
// rest; empty when the process is gone.
std::vector<std::string> Stat_Fields(pid_t pid) {
    const std::string stat = reliability::Read_All("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    std::vector<std::string> fields;
    if (close == std::string::npos) return fields;
    std::istringstream rest(stat.substr(close + 2));
    for (std::string field; rest >> field;)
        fields.push_back(field);
    return fields;
}

char Process_State(pid_t pid) {
    const std::vector<std::string> fields = Stat_Fields(pid);
    return fields.empty() ? 'X' : fields[0][0];
}

bool Process_Gone(pid_t pid) {
    const char state = Process_State(pid);
    return state == 'X' || state == 'Z';
}

// User and system time so far, in clock ticks.
long Cpu_Ticks(pid_t pid) {
    const std::vector<std::string> fields = Stat_Fields(pid);
    if (fields.size() < 13) return 0;
    return std::stol(fields[11]) + std::stol(fields[12]);
}

long Ticks_While_Idle(pid_t pid) {
    const long before = Cpu_Ticks(pid);
    std::this_thread::sleep_for(Idle_Span);
    return Cpu_Ticks(pid) - before;
}

// Processes still running the program from this run's directory.
int Programs_Left(const fs::path& dir) {
    int left = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        std::error_code ignored;
        if (fs::read_symlink(entry.path() / "exe", ignored) == fs::path(APPGEN_BINARY) &&
            fs::read_symlink(entry.path() / "cwd", ignored) == fs::canonical(dir, ignored)) {
            ++left;
        }
    }
    return left;
}

// The pane runs the script itself (no job-control shell) unless asked.
test_support::Pane_Options Pane_With(bool job_control) {
    test_support::Pane_Options options;
    options.shell = job_control;
    return options;
}

class Pane : public test_support::Tmux_Pane {
public:
    explicit Pane(bool job_control = false) : Tmux_Pane(APPGEN_BINARY, Pane_With(job_control)) {}
};

struct Ending_Signal {
    const char* name;
    int signal;
    int status;
};

const Ending_Signal Ending_Signals[] = {
    {"Sigint", SIGINT, 255},
    {"Sigterm", SIGTERM, 128 + SIGTERM},
    {"Sighup", SIGHUP, 128 + SIGHUP},
};

class Signal_At_The_Menu : public ::testing::TestWithParam<Ending_Signal> {};

TEST_P(Signal_At_The_Menu, Idle_Program_Ends_Within_A_Second_And_Leaves_Nothing_Running) {
    const Ending_Signal& s = GetParam();
    Pane pane;
    START_AT_THE_MENU(pane);
    const pid_t pid = pane.Pid();
    ASSERT_GT(pid, 0);
    EXPECT_LE(Ticks_While_Idle(pid), Idle_Ticks_Allowed) << "the waiting program uses the processor";

    ASSERT_EQ(kill(pid, s.signal), 0);
    EXPECT_TRUE(test_support::Tmux_Pane::Wait_For([&] { return Process_Gone(pid); }, 1s))
        << s.name << ": still running after a second";
    ASSERT_TRUE(pane.Wait_File("stty.after", 5s)) << pane.Screen_Text();
    EXPECT_EQ(pane.Status(), s.status);
    EXPECT_EQ(pane.Settings("stty.after"), pane.Settings("stty.before")) << "the terminal was not put back";
    EXPECT_EQ(Programs_Left(pane.Dir()), 0) << "a process of the program is left";
}

INSTANTIATE_TEST_SUITE_P(Signals, Signal_At_The_Menu, ::testing::ValuesIn(Ending_Signals),
                         reliability::Case_Name());

TEST(Stop_Signal, Under_A_Job_Control_Shell_Stops_With_The_Terminal_Back_Until_Fg) {
    Pane pane(true);
    START_AT_THE_MENU(pane);
    const pid_t pid = pane.Pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTSTP), 0);
    ASSERT_TRUE(test_support::Tmux_Pane::Wait_For([&] { return Process_State(pid) == 'T'; }, 1s))
        << "not stopped after a second";
    EXPECT_EQ(pane.Settings_Now(), pane.Settings("stty.before"))
        << "the terminal is not put back while stopped";
    EXPECT_TRUE(pane.Wait_For([&] { return !pane.Shows(Menu_Text); }, 1s)) << "the program's screen stayed:\n"
                                                                           << pane.Screen_Text();

    // Continued behind the shell's back, the job is in the background: the
    // terminal stays the shell's.
    ASSERT_EQ(kill(pid, SIGCONT), 0);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(pane.Settings_Now(), pane.Settings("stty.before")) << "a background job took the terminal";
    EXPECT_FALSE(pane.Shows(Menu_Text)) << "a background job drew over the shell:\n" << pane.Screen_Text();

    pane.Text("fg");
    pane.Keys("Enter");
    ASSERT_TRUE(pane.Wait_Shows(Menu_Text, 5s)) << "no redraw after fg:\n" << pane.Screen_Text();
    EXPECT_LE(Ticks_While_Idle(pid), Idle_Ticks_Allowed) << "the continued program uses the processor";
    pane.Keys("M-x");
    ASSERT_TRUE(pane.Wait_File("stty.after")) << pane.Screen_Text();
    EXPECT_EQ(pane.Status(), 0);
    EXPECT_EQ(pane.Settings("stty.after"), pane.Settings("stty.before"));
}

TEST(Stop_Signal, Without_Job_Control_Cannot_Stop_And_Carries_On_With_Its_Screen) {
    Pane pane;
    START_AT_THE_MENU(pane);
    const pid_t pid = pane.Pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTSTP), 0);
    std::this_thread::sleep_for(500ms);
    EXPECT_NE(Process_State(pid), 'T') << "stopped where no one can continue it";
    EXPECT_TRUE(pane.Wait_Shows(Menu_Text, 1s)) << pane.Screen_Text();
    EXPECT_NE(pane.Settings_Now(), pane.Settings("stty.before")) << "the terminal was not set up again";
    EXPECT_LE(Ticks_While_Idle(pid), Idle_Ticks_Allowed) << "the program uses the processor";
    pane.Keys("M-x");
    ASSERT_TRUE(pane.Wait_File("stty.after")) << pane.Screen_Text();
    EXPECT_EQ(pane.Status(), 0);
    EXPECT_EQ(pane.Settings("stty.after"), pane.Settings("stty.before"));
}

TEST(Window_Size, Shrinking_And_Growing_In_A_Form_Keeps_The_Answer_And_Waits_Idle) {
    Pane pane;
    START_AT_THE_MENU(pane);
    const pid_t pid = pane.Pid();
    ASSERT_GT(pid, 0);
    pane.Keys("Enter");
    ASSERT_TRUE(pane.Wait_Shows(Coder_Prompt)) << pane.Screen_Text();
    pane.Text("Blue Fox");
    ASSERT_TRUE(pane.Wait_Shows("Blue Fox")) << pane.Screen_Text();

    pane.Tmux("resize-window -t appgen -x 60 -y 20");
    ASSERT_TRUE(pane.Wait_Shows(Small_Notice, 5s)) << pane.Screen_Text();
    EXPECT_LE(Ticks_While_Idle(pid), Idle_Ticks_Allowed)
        << "the program uses the processor behind the notice";
    // A burst of changes, as a window being dragged gives.
    for (int i = 0; i < 20; ++i) {
        pane.Tmux("resize-window -t appgen -x " + std::to_string(70 + i % 20) + " -y " +
                  std::to_string(20 + i % 8));
    }
    pane.Tmux("resize-window -t appgen -x 80 -y 25");
    ASSERT_TRUE(pane.Wait_Shows(Coder_Prompt, 5s)) << "the form did not come back:\n" << pane.Screen_Text();
    EXPECT_TRUE(pane.Shows("Blue Fox")) << "the answer was lost:\n" << pane.Screen_Text();

    pane.Keys("F10");
    ASSERT_TRUE(pane.Wait_Shows(Menu_Text)) << pane.Screen_Text();
    pane.Keys("M-x");
    ASSERT_TRUE(pane.Wait_File("stty.after")) << pane.Screen_Text();
    EXPECT_EQ(pane.Status(), 0);
    EXPECT_EQ(pane.Settings("stty.after"), pane.Settings("stty.before"));
    EXPECT_EQ(reliability::Read_All(pane.Dir() / "Blue-cod.zor").substr(0, 10), "Blue Fox\r\n");
}

}  // namespace
