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

}  // namespace test_support
