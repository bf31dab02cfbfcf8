/*
 * Polls a child process every two milliseconds until it ends or a limit passes. Wait_Child
 * collects the child, whereas Time_To_End only looks at it, so Time_To_End::Wait has to come
 * before Wait_Child. The time spent queued for a processor is read from /proc at construction and
 * again at the end, and its growth is taken off the elapsed time.
 */
#include "support/child_wait.h"

#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <sstream>
#include <string>
#include <thread>

#include "support/files.h"

namespace test_support {

namespace {

// How long the process has waited for a processor, from the scheduler's
// counts (/proc/PID/schedstat: time run, time waited, slices).
std::chrono::nanoseconds Run_Delay(pid_t pid) {
    std::istringstream counts(Read_File("/proc/" + std::to_string(pid) + "/schedstat"));
    long long ran = 0, waited = 0;
    // An empty read leaves waited at 0.
    counts >> ran >> waited;
    return std::chrono::nanoseconds(waited);
}

}  // namespace

std::optional<int> Wait_Child(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child, so that no zombie stays.
            waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

Time_To_End::Time_To_End(pid_t pid)
    : pid_(pid), start_(std::chrono::steady_clock::now()), waited_start_(Run_Delay(pid)) {}

std::optional<std::chrono::nanoseconds> Time_To_End::Wait(std::chrono::milliseconds limit) const {
    const auto deadline = start_ + limit;
    for (;;) {
        // With WNOHANG, waitid also returns 0 while the child still runs; the zeroed si_pid tells
        // the two apart.
        siginfo_t info{};
        // Ended but not collected: its counts stay readable.
        const int done = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
        const auto now = std::chrono::steady_clock::now();
        // 900 ms elapsed with the delay grown from 5 to 205 ms gives 700 ms.
        if (done == 0 && info.si_pid == pid_) return now - start_ - (Run_Delay(pid_) - waited_start_);
        if (done < 0 && errno != EINTR) return std::nullopt;
        if (now > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace test_support
