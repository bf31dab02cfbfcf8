// The exit fade-out as the terminal sees it: one frame for each of the
// palette's steps, written by the terminal front end as its writer makes them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <set>
#include <string>
#include <vector>

#include "budgets.h"
#include "frame_recorder.h"
#include "support/pty_run.h"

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
    test_support::Read_Pty(master, out, std::chrono::seconds(30), [&](const std::string& so_far) {
        // Once the menu shows, the program waits for a key there.
        if (!sent && so_far.find("ZyPHeR") != std::string::npos) sent = write(master, "\x1bx", 2) == 2;
        return true;
    });
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    return out;
}

TEST(Fade_Out, The_Terminal_Front_End_Writes_Each_Step_As_Its_Own_Frame) {
    const auto [pid, master] =
        test_support::Spawn_In_Pty(APPGEN_BINARY, {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}});
    ASSERT_GE(pid, 0) << "no pseudo-terminal";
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
