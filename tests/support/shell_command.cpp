/*
 * Runs a command through popen and reads the pipe to its end before pclose collects the status, so
 * long output cannot block the command on a full pipe.
 */
#include "support/shell_command.h"

#include <sys/wait.h>

#include <cstdio>

namespace test_support {

Command_Result Run_Command(const std::string& command) {
    Command_Result result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.out.append(buffer, got);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace test_support
