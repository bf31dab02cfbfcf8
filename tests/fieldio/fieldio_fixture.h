// A freshly booted machine with the screen services and the form engine
// initialised, and the keys, tones and screen cells the cases look at.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "fieldio/field_table.h"
#include "fieldio/input_loop.h"
#include "platform/machine.h"
#include "platform/speaker.h"
#include "screen/keyboard.h"
#include "screen/screen_writes.h"
#include "screen/window_stack.h"
#include "support/case_names.h"
#include "support/test_host.h"

namespace fieldio_test {

// One input event, as a person would give it.
struct Key {
    enum class Kind : uint8_t { Typed, Extended, Move, Click };
    Kind kind = Kind::Typed;
    int a = 0;  // character, key code, dx or button
    int b = 0;  // dy
};
using Keys = std::vector<Key>;

inline Key Typed(uint8_t ch) {
    return {Key::Kind::Typed, ch, 0};
}
// An extended key by the code the engine sees (one of the plus-128 keys).
inline Key Extended(uint8_t code) {
    return {Key::Kind::Extended, code, 0};
}
inline Key Move(int dx, int dy) {
    return {Key::Kind::Move, dx, dy};
}
inline Key Click(int button) {
    return {Key::Kind::Click, button, 0};
}

inline const Key Backspace = Typed(screen::Key_Backspace), Tab = Typed(screen::Key_Tab),
                 Enter = Typed(screen::Key_Enter), Esc = Typed(screen::Key_Esc);
inline const Key Shift_Tab = Extended(screen::Key_Shift_Tab), Alt_E = Extended(screen::Key_Alt_E),
                 Alt_D = Extended(screen::Key_Alt_D);
inline const Key F1 = Extended(screen::Key_F1), F2 = Extended(screen::Key_Function(2)),
                 F10 = Extended(screen::Key_F10);
inline const Key Home = Extended(screen::Key_Home), Up = Extended(screen::Key_Up),
                 Left = Extended(screen::Key_Left), Right = Extended(screen::Key_Right);
inline const Key End = Extended(screen::Key_End), Down = Extended(screen::Key_Down),
                 Ins = Extended(screen::Key_Ins), Del = Extended(screen::Key_Del);
inline const Key Ctrl_Left = Extended(screen::Key_Ctrl_Left), Ctrl_Right = Extended(screen::Key_Ctrl_Right);
inline const Key Mouse_Up = Move(0, -2), Mouse_Down = Move(0, 2), Mouse_Left = Move(-2, 0),
                 Mouse_Right = Move(2, 0);
inline const Key Left_Button = Click(0), Right_Button = Click(1);

inline Keys Text(std::string_view cp437) {
    Keys keys;
    for (char c : cp437)
        keys.push_back(Typed(static_cast<uint8_t>(c)));
    return keys;
}

inline Keys operator+(Keys first, const Keys& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

inline void Feed(const Keys& keys) {
    for (const Key& key : keys) {
        switch (key.kind) {
            case Key::Kind::Typed:
                test_support::Queue_Char(static_cast<uint8_t>(key.a));
                break;
            case Key::Kind::Extended:
                test_support::Queue_Extended(static_cast<uint8_t>(key.a - screen::Plus_128));
                break;
            case Key::Kind::Move:
                test_support::Queue_Mouse(key.a, key.b);
                break;
            case Key::Kind::Click:
                test_support::Queue_Click(key.a);
                break;
        }
    }
}

// Engine colours by default: active 15 on 1, inactive 1 on 7, messages 14 on 4.
constexpr uint8_t Active_Attr = 0x1F;
constexpr uint8_t Inactive_Attr = 0x71;
constexpr uint8_t Message_Attr = 0x4E;
constexpr uint8_t Pad = 250;

// `n` cells of a row from column `col`.
inline std::string Cells(int col, int row, int n) {
    return test_support::Row_Text(row).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(n));
}

// A table's notation for a drawn field: '_' stands for the pad character.
inline std::string Drawn(std::string_view shown) {
    std::string line(shown);
    for (char& c : line)
        if (c == '_') c = static_cast<char>(Pad);
    return line;
}

using test_support::Case_Name;
using test_support::PrintTo;

class Engine_Test : public ::testing::Test {
protected:
    void SetUp() override { Boot_Engine(); }

    void Boot_Engine(const platform::Machine_Config& config = {}) {
        test_support::Boot(config);
        screen::Screen_Init();
        screen::Keyboard_Init();
        screen::Window_Init();
        fieldio::Field_Engine_Init();
        tones_before_ = platform::Speaker_Timeline().size();
    }

    // The warning tones sounded since the case began.
    int Beeps() const {
        const auto& timeline = platform::Speaker_Timeline();
        int count = 0;
        for (std::size_t i = tones_before_; i < timeline.size(); ++i) {
            if (timeline[i].kind == platform::Speaker_Event::Kind::Sound && timeline[i].value == 750) ++count;
        }
        return count;
    }

    // Runs the loop over the fed keys; -1 when it returned.
    static int Run_Loop(uint8_t first, const Keys& keys) {
        Feed(keys);
        return test_support::Run_Until_Halt([first] { fieldio::Edit_Fields(first); });
    }

    std::size_t tones_before_ = 0;
};

}  // namespace fieldio_test
