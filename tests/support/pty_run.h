// The built program on a pseudo-terminal of its own, for runs that read
// every byte it writes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct Pty_Child {
    pid_t pid = -1;   // -1: no pseudo-terminal
    int master = -1;  // the terminal's side
};

// Starts `program` without arguments on an 80 x 25 pseudo-terminal, with
// `environment` set in it; `in_child`, when given, runs in the child first.
Pty_Child Spawn_In_Pty(const std::string& program,
                       const std::vector<std::pair<std::string, std::string>>& environment,
                       void (*in_child)() = nullptr);

// Reads what the program writes into `out` until it closes the terminal,
// `limit` has passed, or `go_on` (given what came so far) says to stop.
void Read_Pty(int master, std::string& out, std::chrono::milliseconds limit,
              const std::function<bool(const std::string&)>& go_on = nullptr);

}  // namespace test_support
