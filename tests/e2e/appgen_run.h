// Runs the built appgen program in a fresh temporary directory and reads
// back what it left: exit status, stderr, snapshots, trace and files.
//
//   const e2e::Run run = e2e::Run_Appgen({"--headless", "--keys", "Down Enter Snap"});
//   EXPECT_EQ(run.status, 124);
//   EXPECT_EQ(e2e::Row(run.Snap(1), 1), ...);
//
// The program's working directory is run.dir; without --snap-dir the
// snapshots land there, and Run_Script adds "--trace trace.jsonl".
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace e2e {

using Json = nlohmann::json;

struct Run {
    int status = -1;                 // the exit status; 128 + N when killed by signal N
    bool timed_out = false;          // killed after the time limit
    std::string out;                 // stdout
    std::string err;                 // stderr
    std::filesystem::path dir;       // the working directory of the run
    std::filesystem::path snap_dir;  // where snap-N.json and final.json are
    std::filesystem::path trace;     // the --trace file, when one was given

    // snap-N.json, final.json and the trace's lines; a missing or broken
    // file adds a test failure and gives null.
    Json Snap(int n) const;
    Json Final() const;
    std::vector<Json> Trace() const;
    // The trace lines of one kind ("delay", "glyph_load", ...).
    std::vector<Json> Events(const std::string& ev) const;
    // The bytes of a file in the working directory; empty when it is missing.
    std::string File(const std::string& name) const;
    bool Has_File(const std::string& name) const;

    std::shared_ptr<void> cleanup;  // removes the run's directories with the last copy
};

struct Run_Options {
    std::string binary;      // the program to run; empty for the built appgen
    std::string stdin_text;  // fed to the program's standard input
    int time_limit_s = 60;
    // Files put in the working directory before the run: name, content.
    std::vector<std::pair<std::string, std::string>> files;
    // Called before the start with the working directory and, beside it, an
    // empty directory "outside" (made only for this) for what the program
    // must never touch: links, directories, files planted there.
    std::function<void(const std::filesystem::path& dir, const std::filesystem::path& outside)> prepare;
};

// Runs APPGEN_BINARY (or options.binary) with exactly these arguments.
Run Run_Appgen(const std::vector<std::string>& args, const Run_Options& options = {});
// A headless run of a key script with a trace: --headless --keys SCRIPT
// --trace trace.jsonl, then the extra arguments.
Run Run_Script(const std::string& keys, const std::vector<std::string>& extra = {},
               const Run_Options& options = {});

// From a snapshot: row 1-25 as UTF-8 text, and one cell's bytes.
std::string Row(const Json& snap, int row);
uint8_t Cell_Char(const Json& snap, int col, int row);
uint8_t Cell_Attr(const Json& snap, int col, int row);

}  // namespace e2e
