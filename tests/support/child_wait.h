// Waiting for a program a test started, with a limit.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>

namespace test_support {

// Waits up to `limit` for the child to end: its status as the shell gives
// it (the exit code, or 128 + the signal that ended it; -1 when it cannot be
// waited for), or none when it was still running and was killed then.
std::optional<int> Wait_Child(pid_t pid, std::chrono::milliseconds limit);

// The time a child takes to end from the moment this is made, less the time
// it (its first thread) spent ready to run but waiting for a processor:
// what a busy machine adds and the program cannot help. Its time asleep
// counts.
class Time_To_End {
public:
    explicit Time_To_End(pid_t pid);
    // Waits up to `limit` for the child to end, leaving it for Wait_Child
    // to collect: its time, or none when it still runs.
    std::optional<std::chrono::nanoseconds> Wait(std::chrono::milliseconds limit) const;

private:
    pid_t pid_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::nanoseconds waited_start_;
};

}  // namespace test_support
