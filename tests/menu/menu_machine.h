// A switched-on machine for menu tests: the screen, keyboard and window
// modules initialised, input described as data, and a copy of the page taken
// while the menu waits for its first key.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "menu/popup_menu.h"
#include "platform/bios_video.h"
#include "platform/machine.h"
#include "screen/keyboard.h"
#include "screen/screen_writes.h"
#include "screen/window_stack.h"
#include "support/case_names.h"
#include "support/test_host.h"

namespace menu_test {

inline void Start_Machine(platform::Adapter adapter = platform::Adapter::Vga) {
    platform::Machine_Config config;
    config.adapter = adapter;
    test_support::Boot(config);
    screen::Screen_Init();
    screen::Keyboard_Init();
    screen::Window_Init();
}

// One item of input as the test host delivers it.
struct Input {
    enum class Kind { Key, Mouse, Click } kind = Kind::Key;
    int a = 0;  // character, dx or button
    int b = 0;  // scan code or dy
};

inline Input Key(uint8_t character, uint8_t scan = 0) {
    return {Input::Kind::Key, character, scan};
}
inline Input Extended(uint8_t scan) {
    return Key(0, scan);
}
inline Input Mouse(int dx, int dy) {
    return {Input::Kind::Mouse, dx, dy};
}
inline Input Click(int button) {
    return {Input::Kind::Click, button, 0};
}

// Character and BIOS scan code, as the keyboard stores them.
inline const Input Enter = Key(screen::Key_Enter, 28);
inline const Input Esc = Key(screen::Key_Esc, 1);
inline const Input Space = Key(screen::Key_Space, 57);
inline const Input Up = Extended(72);
inline const Input Down = Extended(80);
inline const Input Left = Extended(75);
inline const Input Right = Extended(77);
inline const Input Home = Extended(71);
inline const Input End = Extended(79);
inline const Input PgUp = Extended(73);
inline const Input PgDn = Extended(81);
inline Input F(int n) {
    return Extended(static_cast<uint8_t>(58 + n));
}
// Past the thresholds the menu sets: two rows, three columns.
inline const Input Mouse_Up = Mouse(0, -2);
inline const Input Mouse_Down = Mouse(0, 2);
inline const Input Mouse_Left = Mouse(-3, 0);
inline const Input Mouse_Right = Mouse(3, 0);
inline const Input Left_Button = Click(0);
inline const Input Right_Button = Click(1);

inline void Queue(const std::vector<Input>& inputs) {
    for (const Input& input : inputs) {
        switch (input.kind) {
            case Input::Kind::Key:
                test_support::Queue_Key(static_cast<uint8_t>(input.a), static_cast<uint8_t>(input.b));
                break;
            case Input::Kind::Mouse:
                test_support::Queue_Mouse(input.a, input.b);
                break;
            case Input::Kind::Click:
                test_support::Queue_Click(input.a);
                break;
        }
    }
}

// The visible page, cell by cell.
struct Page {
    std::array<uint8_t, 2000> chars{};
    std::array<uint8_t, 2000> attrs{};
    uint8_t Char(int col, int row) const { return chars[static_cast<std::size_t>((row - 1) * 80 + col - 1)]; }
    uint8_t Attr(int col, int row) const { return attrs[static_cast<std::size_t>((row - 1) * 80 + col - 1)]; }
    bool operator==(const Page&) const = default;
};

inline Page Read_Page() {
    Page page;
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            const auto i = static_cast<std::size_t>((row - 1) * 80 + col - 1);
            page.chars[i] = test_support::Cell_Char(col, row);
            page.attrs[i] = test_support::Cell_Attr(col, row);
        }
    }
    return page;
}

// Every cell a different character and colour, so that any cell the menu
// touches shows.
inline void Fill_Pattern() {
    for (int row = 1; row <= 25; ++row) {
        std::string text;
        for (int col = 1; col <= 80; ++col)
            text += static_cast<char>('!' + (row * 7 + col) % 90);
        screen::Put_Attr_Text(1, static_cast<uint8_t>(row), static_cast<uint8_t>(0x20 + row % 8), text);
    }
}

// What the screen and cursor looked like when the menu read its first key.
struct Seen {
    bool taken = false;
    Page page;
    platform::Cursor_State cursor;
};
inline Seen First_Seen;

inline void Snapshot_Hook(uint8_t&, int16_t, int16_t&) {
    if (First_Seen.taken) return;
    First_Seen.taken = true;
    First_Seen.page = Read_Page();
    First_Seen.cursor = platform::Cursor();
}

// "Item 1" and so on, dotted out to `length` characters.
inline std::string Item(int i, int length) {
    std::string text = "Item " + std::to_string(i);
    text.resize(static_cast<std::size_t>(std::max(length, static_cast<int>(text.size()))), '.');
    return text;
}

inline menu::Menu_Record Items_Menu(int count, int length) {
    menu::Menu_Record record;
    menu::Init_Menu(record);
    for (int i = 1; i <= count && i <= 30; ++i)
        record.Entries[static_cast<std::size_t>(i)] = Item(i, length);
    record.Count = static_cast<int16_t>(count);
    return record;
}

struct Outcome {
    int halt = 0;
    int16_t entry = 0;
    int16_t code = -1;
};

// Runs the menu with `inputs` queued; halt is -1 when it returned.
inline Outcome Run_With(const menu::Menu_Record& record, bool save, int16_t start,
                        const std::vector<Input>& inputs) {
    Queue(inputs);
    Outcome outcome;
    outcome.entry = start;
    outcome.halt =
        test_support::Run_Until_Halt([&] { menu::Run_Menu(record, save, outcome.entry, outcome.code); });
    return outcome;
}

class Menu_Machine : public ::testing::Test {
protected:
    void SetUp() override {
        Start_Machine();
        First_Seen = {};
    }
};

}  // namespace menu_test
