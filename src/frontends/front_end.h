// The front ends a person or a test runs the emulated PC in, and the options
// that belong to the machine and to them (the system itself takes none).
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/machine.h"

namespace frontends {

// The exit statuses a front end gives besides the program's own codes.
// Refused before the program runs: a bad option, script or file, an output
// that cannot be written, no terminal or display to run in.
constexpr int Exit_Refused = 2;
// A hang-up signal (and a lost terminal or connection) and a terminate
// signal, as the shell reports them.
constexpr int Exit_Hang_Up = 128 + SIGHUP;
constexpr int Exit_Terminated = 128 + SIGTERM;

// --palette: find out whether the terminal's 16 colours can be set (auto),
// set them anyway (set), or always colour the cells directly (cells).
enum class Palette_Mode : uint8_t { Auto, Set, Cells };

struct Options {
    platform::Machine_Config machine;
    // headless
    std::optional<std::string> keys;        // --keys SCRIPT
    std::optional<std::string> keys_file;   // --keys-file FILE
    std::optional<std::string> snap_dir;    // --snap-dir DIR (default: the current directory)
    std::optional<std::string> trace_file;  // --trace FILE
    bool png = false;                       // --png: snap-N.png and final.png beside the JSON
    // terminal
    Palette_Mode palette = Palette_Mode::Auto;  // --palette auto|set|cells
    // any front end
    std::optional<std::string> audio_out;  // --audio-out FILE.wav
    // The window keeps the program's last screen until a key, as DOS left
    // it; the viewer, left with the reviewer's own key, closes at once.
    bool hold_last_screen = true;
    // every terminal front end: "cp437" or "utf-8" (default: utf-8 in a
    // terminal, cp437 for a caller unless the terminal type is UTF-8's)
    std::optional<std::string> charset;  // --charset
    // a caller's session
    std::optional<std::string> door_file;  // --door FILE: DOOR32.SYS or DOOR.SYS
    bool stdio = false;                    // --stdio: the connection is standard input and output
    bool telnet = false;                   // --telnet: it speaks telnet
    std::optional<std::string> log_file;   // --log FILE
    int stall_seconds = 60;                // --stall-timeout: a caller taking nothing this long is dropped
    int idle_seconds = 600;   // --idle-timeout: a caller typing nothing this long leaves (0: never)
    int minute_seconds = 60;  // the length of a drop file's minute (shorter in tests)
};

using Program = void (*)();

// Each switches the machine of `options` on (platform::Power_On), runs
// `program` on it and returns the exit status.
int Run_Headless(const Options& options, Program program);
int Run_Terminal(const Options& options, Program program);
int Run_Window(const Options& options, Program program);  // 2 with a message when not built
int Run_Session(const Options& options, Program program);
// A drop file of comm type 0: the caller sits at the board's own screen,
// which the terminal front end serves, not a session.
bool Local_Door(const Options& options);
bool Window_Built();

}  // namespace frontends
