/*
 * Runs an X server as a child process and learns its display number through a pipe. Start finds
 * Xvfb on the PATH, forks, and waits until the server has written its number to the descriptor
 * named by -displayfd, which also tells that it is up. The destructor stops and reaps the child,
 * even when Start gave up waiting for it.
 */
#include "xvfb_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string_view>

namespace window_test {

namespace {

constexpr int Start_Timeout_Ms = 15'000;

std::string Find_Program(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

}  // namespace

Xvfb_Display::~Xvfb_Display() {
    // Never started, or fork failed: kill with -1 would signal every process it may.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
}

bool Xvfb_Display::Start(std::string& why_not) {
    const std::string xvfb = Find_Program("Xvfb");
    if (xvfb.empty()) {
        why_not = "Xvfb is not installed";
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        why_not = "no pipe for Xvfb";
        return false;
    }
    pid_ = fork();
    if (pid_ == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
              "tcp", "-noreset", static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit leaves out the exit handlers and output buffers
        // copied from the test process.
        _exit(127);
    }
    // With this copy of the write end open, read would not see the end of the pipe if Xvfb died.
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        why_not = "cannot start Xvfb";
        return false;
    }
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    // The number may come in pieces, so reading goes on to the newline. The timeout holds for each
    // wait, not for the whole loop.
    while (number.find('\n') == std::string::npos && poll(&ready, 1, Start_Timeout_Ms) > 0) {
        char buffer[32];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        why_not = "Xvfb did not come up";
        return false;
    }
    number.resize(number.find('\n'));
    name_ = ":" + number;
    return true;
}

}  // namespace window_test
