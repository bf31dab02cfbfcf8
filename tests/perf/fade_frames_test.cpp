// The exit fade-out as the terminal sees it: one frame for each of the
// palette's steps, written by the terminal front end as its writer makes them.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <set>
#include <string>
#include <vector>

#include "budgets.h"
#include "frame_recorder.h"

namespace perf {
namespace {

// The frames after Alt-X up to the first one of the credits screen.
std::vector<std::string> Fade_Out_Frames(const Recorded_Run& run) {
    std::vector<std::string> frames;
    for (const Recorded_Frame& frame : run.frames) {
        if (frame.after_key != 1) continue;
        if (frame.credits_shown) break;
        frames.push_back(frame.bytes);
    }
    return frames;
}

TEST(Fade_Out, A_True_Colour_Terminal_Sees_A_Distinct_Frame_For_Nearly_Every_Step) {
    const Recorded_Run run = Record_Run(Xterm_256_Options(true), Keys({"Alt-X"}));
    ASSERT_EQ(run.exit_code, 0);
    const std::vector<std::string> frames = Fade_Out_Frames(run);
    const std::set<std::string> distinct(frames.begin(), frames.end());
    EXPECT_GE(distinct.size(), Fade_Out_Distinct_Frames)
        << frames.size() << " frames of which " << distinct.size() << " distinct";
}

std::string Read_Until_Exit(int master, pid_t pid) {
    std::string out;
    bool sent = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        pollfd fd = {master, POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0) continue;
        char buffer[65536];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // the program has gone
        out.append(buffer, static_cast<std::size_t>(n));
        // Once the menu shows, the program waits for a key there.
        if (!sent && out.find("ZyPHeR") != std::string::npos) {
            sent = write(master, "\x1bx", 2) == 2;
        }
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    return out;
}

TEST(Fade_Out, The_Terminal_Front_End_Writes_Each_Step_As_Its_Own_Frame) {
    int master = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    ASSERT_GE(pid, 0) << "no pseudo-terminal";
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("COLORTERM", "truecolor", 1);
        execl(APPGEN_BINARY, APPGEN_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string written = Read_Until_Exit(master, pid);
    close(master);
    ASSERT_NE(written.find("ZyPHeR"), std::string::npos) << "the main menu never appeared";

    // In process, the writer made these frames from Alt-X to the end; the
    // terminal must get them one by one, then the terminal put back.
    const Recorded_Run run = Record_Run(Xterm_256_Options(true), Keys({"Alt-X"}));
    std::string expected;
    for (const Recorded_Frame& frame : run.frames) {
        if (frame.after_key == 1) expected += frame.bytes;
    }
    ASSERT_GE(Fade_Out_Frames(run).size(), Fade_Out_Distinct_Frames);
    const std::size_t at = written.find(expected + "\x1b[?2004l");
    EXPECT_NE(at, std::string::npos) << "the terminal got " << written.size()
                                     << " bytes, not the writer's frames of the fade (" << expected.size()
                                     << " bytes) followed by the terminal's restore";
}

}  // namespace
}  // namespace perf
