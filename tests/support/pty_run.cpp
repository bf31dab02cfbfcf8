/*
 * Starts a program on its own pseudo-terminal and gathers its output through the master side.
 */
#include "support/pty_run.h"

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>

namespace test_support {

Pty_Child Spawn_In_Pty(const std::string& program,
                       const std::vector<std::pair<std::string, std::string>>& environment,
                       void (*in_child)()) {
    Pty_Child child;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    // forkpty returns 0 in the child, which goes on to exec, and the child's pid in the parent; on
    // failure the -1 goes to the caller in pid.
    child.pid = forkpty(&child.master, nullptr, nullptr, &size);
    if (child.pid == 0) {
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        if (in_child != nullptr) in_child();
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails; _exit skips the exit handlers inherited from the test
        // process.
        _exit(127);
    }
    return child;
}

void Read_Pty(int master, std::string& out, std::chrono::milliseconds limit,
              const std::function<bool(const std::string&)>& go_on) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until && (!go_on || go_on(out))) {
        pollfd fd = {master, POLLIN, 0};
        // Waiting 100 ms at most lets the loop check the limit and go_on again while the program
        // is silent.
        if (poll(&fd, 1, 100) <= 0) continue;
        char buffer[65536];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) return;  // the program has gone
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace test_support
