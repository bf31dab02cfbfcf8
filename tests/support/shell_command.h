// A shell command run to its end, for tests that drive the tools around the
// program (cmake --install, cpack, dpkg-deb, lintian, install-deps).
#pragma once

#include <string>

namespace test_support {

struct Command_Result {
    int status = -1;  // the exit status; -1 when it did not exit by itself
    std::string out;  // stdout and stderr together
};

// Runs `command` with /bin/sh and collects what it prints.
Command_Result Run_Command(const std::string& command);

}  // namespace test_support
