/*
 * Runs a command in a forked child and turns its end into one int, and gives callers scratch
 * directories and whole-file reads to set up and inspect such runs.
 */
#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/child_wait.h"
#include "support/exec_args.h"

namespace reliability {

namespace fs = std::filesystem;

int Run_In(const fs::path& dir, const std::string& command, const std::vector<std::string>& args,
           int time_limit_s) {
    // Everything the child needs is made before the fork.
    std::vector<std::string> words = {command};
    words.insert(words.end(), args.begin(), args.end());
    const std::vector<char*> argv = test_support::Exec_Args(words);
    const std::string dir_name = dir.string();

    const pid_t child = fork();
    // A failed fork gives the same -1 as a run that overstays its limit, so callers can't tell the
    // two apart.
    if (child < 0) return Timed_Out;
    if (child == 0) {
        // _exit skips the exit handlers and stdio buffers copied from the parent. Status 126 means
        // the directory could not be entered, 127 that the exec failed.
        if (chdir(dir_name.c_str()) != 0) _exit(126);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return test_support::Wait_Child(child, std::chrono::seconds(time_limit_s)).value_or(Timed_Out);
}

int Run_Appgen_In(const fs::path& dir, const std::vector<std::string>& args, int time_limit_s) {
    return Run_In(dir, APPGEN_BINARY, args, time_limit_s);
}

Temp_Dir::Temp_Dir(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp writes the name over the X's in place. On failure path stays empty, and the
    // destructor then removes nothing.
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
}

Temp_Dir::~Temp_Dir() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
}

// Through read() rather than a stream buffer: a /proc file of a process that
// ends meanwhile fails its read with ESRCH, which a stream buffer throws.
std::string Read_All(const fs::path& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    // End of file (0) and an error (-1) both end the loop, keeping what was read so far.
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return text;
}

}  // namespace reliability
