// The exit status of each front end that runs in real time when a signal
// ends it: a terminate signal and a hang-up end the program with the
// shell's 128 + the signal's number, an interrupt is the PC's Ctrl-Break
// (255), and each front end exits by itself, after putting its host back,
// rather than dying of the signal. (A headless run is over in virtual time
// before a signal could come; a signal ends it as it ends any command.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "frontends/window/xvfb_display.h"
#include "support/case_names.h"
#include "support/pty_run.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

enum class Front_End { Terminal, Window, Session };

struct Signal_Case {
    const char* name;
    Front_End front_end;
    int signal_number;
    int status;
};

const Signal_Case Signal_Cases[] = {
    {"Terminal_Term", Front_End::Terminal, SIGTERM, 143}, {"Terminal_Hup", Front_End::Terminal, SIGHUP, 129},
    {"Terminal_Int", Front_End::Terminal, SIGINT, 255},   {"Window_Term", Front_End::Window, SIGTERM, 143},
    {"Window_Hup", Front_End::Window, SIGHUP, 129},       {"Window_Int", Front_End::Window, SIGINT, 255},
    {"Session_Term", Front_End::Session, SIGTERM, 143},   {"Session_Hup", Front_End::Session, SIGHUP, 129},
    {"Session_Int", Front_End::Session, SIGINT, 255},
};

// Reads what comes on `fd` until `text` has come or the time is up.
bool Read_Until(int fd, const std::string& text, std::chrono::milliseconds limit) {
    std::string out;
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        pollfd in = {fd, POLLIN, 0};
        if (poll(&in, 1, 100) <= 0) continue;
        char buffer[65536];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        out.append(buffer, static_cast<std::size_t>(n));
        if (out.find(text) != std::string::npos) return true;
    }
    return false;
}

// Waits until the file at `path` has something in it or the time is up.
bool Wait_For_Bytes(const fs::path& path, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::error_code error;
        if (fs::file_size(path, error) > 0 && !error) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(20ms);
    }
}

// The front end at its main menu: its pid, and the descriptor its screen
// comes on (-1 for the window).
struct Running {
    pid_t pid = -1;
    int screen = -1;
};

Running Start_Session() {
    int to_program[2], from_program[2];
    if (pipe(to_program) != 0 || pipe(from_program) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(to_program[0], STDIN_FILENO);
        dup2(from_program[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        setsid();
        execl(APPGEN_BINARY, APPGEN_BINARY, "--stdio", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(to_program[0]);
    close(from_program[1]);
    // Kept open, as a caller's connection is, while the program runs.
    static std::vector<int> callers;
    callers.push_back(to_program[1]);
    return {pid, from_program[0]};
}

// The window plays its sound into `device`, a file SDL writes as it plays.
Running Start_Window(const std::string& display, const fs::path& device) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", device.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        // The X libraries keep memory to the end of the process.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl(APPGEN_BINARY, APPGEN_BINARY, "--window", static_cast<char*>(nullptr));
        _exit(127);
    }
    return {pid, -1};
}

// The status as the shell reports it, and whether the program exited by
// itself; -1 when it had to be killed.
int Wait_Status(pid_t pid, bool& exited) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(20ms);
    }
    exited = WIFEXITED(status);
    return exited ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class Exit_Status : public ::testing::TestWithParam<Signal_Case> {};

TEST_P(Exit_Status, Of_A_Signal_Is_The_Same_In_Every_Front_End) {
    const Signal_Case& c = GetParam();
    window_test::Xvfb_Display display;
    fs::path device;
    Running running;
    switch (c.front_end) {
        case Front_End::Terminal: {
            const auto child = test_support::Spawn_In_Pty(APPGEN_BINARY, {{"TERM", "xterm-256color"}});
            running = {child.pid, child.master};
            break;
        }
        case Front_End::Window: {
#ifndef APPGEN_SDL_MODULE_BUILT
            GTEST_SKIP() << "the window is not built (no SDL2)";
#endif
            std::string why_not;
            if (!display.Start(why_not)) GTEST_SKIP() << why_not;
            std::string pattern = (fs::temp_directory_path() / "appgen-exit-XXXXXX").string();
            ASSERT_NE(mkdtemp(pattern.data()), nullptr);
            device = fs::path(pattern) / "device.raw";
            running = Start_Window(display.Name(), device);
            break;
        }
        case Front_End::Session:
            running = Start_Session();
            break;
    }
    ASSERT_GT(running.pid, 0);
    if (running.screen >= 0) {
        EXPECT_TRUE(Read_Until(running.screen, "ZyPHeR", 15s)) << c.name << ": the menu never came";
    } else {
        // The window's sound device plays once SDL runs, which is after the
        // window has taken its signals.
        EXPECT_TRUE(Wait_For_Bytes(device, 15s)) << c.name << ": the window's sound never started";
    }
    kill(running.pid, c.signal_number);
    bool exited = false;
    const int status = Wait_Status(running.pid, exited);
    if (running.screen >= 0) close(running.screen);
    if (!device.empty()) fs::remove_all(device.parent_path());
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_TRUE(exited) << c.name << " died of the signal instead of ending";
}

INSTANTIATE_TEST_SUITE_P(Table, Exit_Status, ::testing::ValuesIn(Signal_Cases), test_support::Case_Name());

}  // namespace
