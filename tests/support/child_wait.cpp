/*
 * Polls a child process every two milliseconds until it ends or its time runs out, then turns its
 * wait status into one number.
 */
#include "support/child_wait.h"

#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <thread>

namespace test_support {

std::optional<int> Wait_Child(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be caught or ignored; this blocking wait then collects the child, so
            // no zombie is left.
            waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace test_support
