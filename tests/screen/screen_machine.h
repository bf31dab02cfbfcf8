// A freshly booted machine with the screen modules initialised, and helpers
// to compare whole text pages.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/machine.h"
#include "platform/video_memory.h"
#include "screen/keyboard.h"
#include "screen/screen_writes.h"
#include "screen/window_stack.h"
#include "support/case_names.h"
#include "support/test_host.h"

namespace screen_test {

inline void Boot_Screen(const platform::Machine_Config& config = {}) {
    test_support::Boot(config);
    screen::Screen_Init();
    screen::Keyboard_Init();
    screen::Window_Init();
}

inline platform::Machine_Config Config_With(platform::Adapter adapter, bool mouse = true) {
    platform::Machine_Config config;
    config.adapter = adapter;
    config.mouse = mouse;
    return config;
}

// Every cell of the visible page set to a character and attribute that
// depend on its position, so that a misplaced copy shows.
inline void Fill_Pattern(uint8_t salt) {
    for (uint32_t cell = 0; cell < 2000; ++cell) {
        platform::Poke(screen::Video_Base, cell * 2, static_cast<uint8_t>('!' + (cell + salt) % 90));
        platform::Poke(screen::Video_Base, cell * 2 + 1, static_cast<uint8_t>((cell / 80 + salt) % 127 + 1));
    }
}

inline platform::Text_Page Page() {
    return platform::Visible_Page();
}

// The cells where two pages differ, as "(col,row)" for a failure message.
inline std::string Differences(const platform::Text_Page& expected, const platform::Text_Page& actual) {
    std::string out;
    int shown = 0;
    for (int cell = 0; cell < 2000; ++cell) {
        if (expected[cell * 2] == actual[cell * 2] && expected[cell * 2 + 1] == actual[cell * 2 + 1])
            continue;
        if (shown++ < 12)
            out += "(" + std::to_string(cell % 80 + 1) + "," + std::to_string(cell / 80 + 1) + ") ";
    }
    if (shown > 12) out += "... " + std::to_string(shown) + " cells in all";
    return out;
}

using test_support::Case_Name;
using test_support::PrintTo;

}  // namespace screen_test
