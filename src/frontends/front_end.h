// The front ends a person or a test runs the emulated PC in, and the options
// that belong to the machine and to them (the system itself takes none).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/machine.h"

namespace frontends {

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
};

using Program = void (*)();

// Each switches the machine of `options` on (platform::Power_On), runs
// `program` on it and returns the exit status.
int Run_Headless(const Options& options, Program program);
int Run_Terminal(const Options& options, Program program);
int Run_Window(const Options& options, Program program);  // 2 with a message when not built
bool Window_Built();

}  // namespace frontends
