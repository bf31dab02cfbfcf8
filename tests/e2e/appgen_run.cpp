/*
 * Forks a program inside a fresh temporary directory, waits for it within a time limit, and
 * gathers what it left into a Run. Run_Script only puts its fixed arguments in front and hands
 * over to Run_Appgen, which lays out the directory, starts the child and reads stdout and stderr
 * back from files. Snapshots, trace and other files are read later, on demand, by the Run's own
 * methods, so the directory has to outlive the call; the shared cleanup pointer sees to that. A
 * program that cannot be run, a failed fork or unreadable JSON becomes a test failure, and the
 * caller still gets a value back.
 */
#include "e2e/appgen_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/child_wait.h"
#include "support/exec_args.h"
#include "support/files.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

// A run's directories go with the last copy of its Run, unless
// APPGEN_KEEP_RUNS is set to look at them afterwards.
struct Temp_Dir {
    fs::path path;
    Temp_Dir() = default;
    // Not copyable: two owners of one path would both remove the tree.
    Temp_Dir(const Temp_Dir&) = delete;
    Temp_Dir& operator=(const Temp_Dir&) = delete;
    ~Temp_Dir() {
        // The error_code overload keeps remove_all from throwing out of the destructor. The path
        // stays empty when mkdtemp failed, and then there is nothing to remove.
        std::error_code error;
        if (!path.empty() && std::getenv("APPGEN_KEEP_RUNS") == nullptr) fs::remove_all(path, error);
    }
};

// The parent directory has to exist already; binary mode keeps "\r\n" in a test's file as it is.
void Write_All(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The value of `--name VALUE` or `--name=VALUE` among the arguments.
std::optional<std::string> Option_Value(const std::vector<std::string>& args, const std::string& name) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The first match wins. A name that is the last argument has no value and falls through.
        if (args[i] == name && i + 1 < args.size()) return args[i + 1];
        // The "=" is part of the match, so a longer option name with the same beginning is not
        // taken. For "--snap-dir=out" the name has 10 characters and substr(11) gives "out".
        if (args[i].starts_with(name + "=")) return args[i].substr(name.size() + 1);
    }
    return std::nullopt;
}

// Everything the child needs, made before fork: after it only system calls run.
struct Child_Plan {
    std::string dir, in, out, err, binary;
    std::vector<std::string> words;  // the binary, then its arguments
    std::vector<char*> argv;
};

// Ends in the new program or in _exit: 126 when the directory or a stream cannot be set up, 127
// when execv fails. _exit skips the exit handlers and stdio buffers copied from the test process,
// which would otherwise run and flush twice.
[[noreturn]] void Exec_Child(const Child_Plan& plan) {
    if (chdir(plan.dir.c_str()) != 0) _exit(126);
    const int in = open(plan.in.c_str(), O_RDONLY);
    // Output goes to files, not pipes, so the parent can wait without draining anything.
    const int out = open(plan.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(plan.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(plan.binary.c_str(), plan.argv.data());
    _exit(127);
}

// Waits for the child up to the limit; kills it after that.
int Wait_For_Child(pid_t child, int time_limit_s, bool& timed_out) {
    const std::optional<int> status = test_support::Wait_Child(child, std::chrono::seconds(time_limit_s));
    timed_out = !status;
    // No status means the limit passed. The result is then 128 + 9 = 137, the same form as any
    // death by signal; timed_out tells the two apart.
    return status.value_or(128 + SIGKILL);
}

Json Read_Json(const fs::path& path) {
    if (!fs::exists(path)) {
        ADD_FAILURE() << "no " << path;
        return Json{};
    }
    // The last argument turns exceptions off: broken text gives a discarded value, which is
    // reported and replaced by null.
    Json record = Json::parse(test_support::Read_File(path), nullptr, false);
    if (record.is_discarded()) {
        ADD_FAILURE() << path << " is not JSON";
        return Json{};
    }
    return record;
}

// Columns and rows count from 1; which is 0 for the character and 1 for the attribute. The cells
// string has two hex digits a byte and two bytes a cell, so column 3, row 2, attribute starts at
// ((80 + 2) * 2 + 1) * 2 = 330.
std::optional<uint8_t> Page_Byte(const Json& snap, int col, int row, int which) {
    if (!snap.contains("cells") || col < 1 || col > 80 || row < 1 || row > 25) return std::nullopt;
    const std::string& cells = snap["cells"].get_ref<const std::string&>();
    const std::size_t at = static_cast<std::size_t>(((row - 1) * 80 + (col - 1)) * 2 + which) * 2;
    if (at + 2 > cells.size()) return std::nullopt;
    return static_cast<uint8_t>(std::stoi(cells.substr(at, 2), nullptr, 16));
}

}  // namespace

Json Run::Snap(int n) const {
    return Read_Json(snap_dir / ("snap-" + std::to_string(n) + ".json"));
}

Json Run::Final() const {
    return Read_Json(snap_dir / "final.json");
}

std::vector<Json> Run::Trace() const {
    std::vector<Json> lines;
    // The path is empty when the run had no --trace.
    if (trace.empty() || !fs::exists(trace)) {
        ADD_FAILURE() << "no trace file " << trace;
        return lines;
    }
    std::ifstream file(trace);
    for (std::string line; std::getline(file, line);) {
        Json record = Json::parse(line, nullptr, false);
        if (record.is_discarded()) {
            ADD_FAILURE() << "a trace line is not JSON: " << line;
            // A broken line fails the test, but the lines after it are still returned.
            continue;
        }
        lines.push_back(std::move(record));
    }
    return lines;
}

std::vector<Json> Run::Events(const std::string& ev) const {
    std::vector<Json> events;
    // Parses the file again on each call. The vector is a temporary of this loop, so its lines can
    // be moved out.
    for (Json& line : Trace()) {
        if (line.value("ev", "") == ev) events.push_back(std::move(line));
    }
    return events;
}

std::string Run::File(const std::string& name) const {
    return test_support::Read_File(dir / name);
}

bool Run::Has_File(const std::string& name) const {
    return fs::exists(dir / name);
}

Run Run_Appgen(const std::vector<std::string>& args, const Run_Options& options) {
    Run run;
    const std::string binary = options.binary.empty() ? APPGEN_BINARY : options.binary;
    // Checked before the fork, where errno can still be reported; in the child it would show only
    // as status 127.
    if (access(binary.c_str(), X_OK) != 0) {
        ADD_FAILURE() << "cannot run " << binary << ": " << std::strerror(errno);
        return run;
    }
    auto temp = std::make_shared<Temp_Dir>();
    // mkdtemp replaces the X characters in place, so the string must be writable and holds the
    // real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "appgen-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary directory: " << std::strerror(errno);
        return run;
    }
    temp->path = pattern;
    // A shared_ptr<void> still destroys its object as a Temp_Dir. Set this early, it also cleans
    // up after the returns below.
    run.cleanup = temp;
    const fs::path base = temp->path;
    run.dir = base / "run";
    fs::create_directory(run.dir);
    // Without text to feed, standard input is /dev/null and the run leaves
    // nothing beside its directory but what it wrote.
    if (!options.stdin_text.empty()) Write_All(base / "stdin", options.stdin_text);
    for (const auto& [name, content] : options.files)
        Write_All(run.dir / name, content);
    if (options.prepare) {
        fs::create_directory(base / "outside");
        options.prepare(run.dir, base / "outside");
    }

    // The child resolves relative values from run.dir, and so does this. An absolute value such as
    // "/proc/1" replaces the left side of the / operator.
    run.snap_dir = run.dir / Option_Value(args, "--snap-dir").value_or(".");
    if (const auto trace = Option_Value(args, "--trace")) run.trace = run.dir / *trace;

    Child_Plan plan{.dir = run.dir.string(),
                    .in = options.stdin_text.empty() ? std::string("/dev/null") : (base / "stdin").string(),
                    .out = (base / "stdout").string(),
                    .err = (base / "stderr").string(),
                    .binary = binary,
                    .words = {binary},
                    .argv = {}};
    plan.words.insert(plan.words.end(), args.begin(), args.end());
    // Built from words, so words must be complete by now.
    plan.argv = test_support::Exec_Args(plan.words);

    const pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << "cannot fork: " << std::strerror(errno);
        return run;
    }
    if (child == 0) Exec_Child(plan);
    // The output files are complete only once the child has ended, so the wait comes before the
    // reads.
    run.status = Wait_For_Child(child, options.time_limit_s, run.timed_out);
    run.out = test_support::Read_File(base / "stdout");
    run.err = test_support::Read_File(base / "stderr");
    return run;
}

Run Run_Script(const std::string& keys, const std::vector<std::string>& extra, const Run_Options& options) {
    std::vector<std::string> args = {"--headless", "--keys", keys, "--trace", "trace.jsonl"};
    // The extra arguments come last, and Option_Value takes the first match, so Run::trace is
    // trace.jsonl.
    args.insert(args.end(), extra.begin(), extra.end());
    return Run_Appgen(args, options);
}

std::string Row(const Json& snap, int row) {
    // A null snapshot or a row outside the page gives an empty string. Row 1 is element 0 of the
    // array.
    if (!snap.contains("text") || row < 1 || row > static_cast<int>(snap["text"].size())) return {};
    return snap["text"][static_cast<std::size_t>(row - 1)].get<std::string>();
}

uint8_t Cell_Char(const Json& snap, int col, int row) {
    // 0 also stands for a cell that could not be read.
    return Page_Byte(snap, col, row, 0).value_or(0);
}

uint8_t Cell_Attr(const Json& snap, int col, int row) {
    return Page_Byte(snap, col, row, 1).value_or(0);
}

}  // namespace e2e
