// Starting the built program (or a tool in front of it, such as valgrind)
// in a directory of the test's, and waiting for it with a time limit.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace reliability {

constexpr int Timed_Out = -1;

// Runs `command` (looked up on PATH) with `args` in `dir`, its input and
// output on /dev/null; the exit status (128 + N when killed by signal N), or
// Timed_Out after `time_limit_s` seconds.
int Run_In(const std::filesystem::path& dir, const std::string& command, const std::vector<std::string>& args,
           int time_limit_s);

// The built program with `args`.
int Run_Appgen_In(const std::filesystem::path& dir, const std::vector<std::string>& args,
                  int time_limit_s = 60);

// A fresh directory, removed by the destructor.
struct Temp_Dir {
    std::filesystem::path path;
    explicit Temp_Dir(const std::string& prefix);
    ~Temp_Dir();
    Temp_Dir(const Temp_Dir&) = delete;
    Temp_Dir& operator=(const Temp_Dir&) = delete;
};

std::string Read_All(const std::filesystem::path& path);

}  // namespace reliability
