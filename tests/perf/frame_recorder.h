// The program on the emulated PC with the text terminal's screen writer
// presenting a frame at each wait for input and at each delay, as the host
// loop does (leaving out its long busy waits and the blink's turns), and the
// bytes it writes kept key by key. One key is delivered at each wait; when
// they are used up the run stops (124).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "frontends/ansi/screen_writer.h"
#include "frontends/shared/pc_keys.h"

namespace perf {

struct Recorded_Frame {
    std::string bytes;
    frontends::Screen_Frame screen;  // what the frame brought the terminal to
    std::size_t after_key = 0;       // how many keys had been delivered
    bool credits_shown = false;      // the page was the exit screen
};

struct Recorded_Run {
    std::vector<Recorded_Frame> frames;  // every non-empty frame, in order
    int exit_code = -1;

    // All the bytes written between delivering key `n` (1, 2, ...) and the
    // next one; n = 0 is what came before the first key.
    std::string After_Key(std::size_t n) const;
};

// What the terminal front end finds out about an xterm-256color terminal,
// from terminfo as it does: 256 colours, or with COLORTERM=truecolor 24-bit.
frontends::Terminal_Profile Xterm_256_Options(bool truecolor = false);

// A script of keys by the key script's names ("Down", "Enter", "Alt-X") and
// "text" for each character typed.
std::vector<frontends::Pc_Key> Keys(const std::vector<std::string>& names);

Recorded_Run Record_Run(const frontends::Terminal_Profile& options,
                        const std::vector<frontends::Pc_Key>& keys);

}  // namespace perf
