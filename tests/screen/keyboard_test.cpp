/*
 * Checks how key presses, mouse travel and mouse buttons are folded into the one-byte codes that
 * Get_Key returns, with Last_Key_Extended telling typed characters from the rest. Each test boots
 * a fresh machine first, then feeds input through the host's queue or, where two things must
 * arrive in the same polling pass, from Idle_Hook. Get_Key blocks until it has a code to give, so
 * tests of ignored input queue an ordinary character behind it or run inside Run_Until_Halt. That
 * helper gives the exit status if the program ended, and -1 if the callback returned.
 */
#include "screen/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/keyboard_buffer.h"
#include "platform/mouse_driver.h"
#include "screen_machine.h"

namespace {

using screen_test::PrintTo;

using screen_test::Boot_Screen;
using screen_test::Config_With;

// A key as the keyboard delivers it and what Get_Key must make of it. A character of 0 marks an
// extended key, which is then known by its scan code alone.
struct Key_Case {
    const char* name;
    uint8_t character, scan;
    uint8_t code;
    bool extended;
};

class Get_Key_Codes : public testing::TestWithParam<Key_Case> {};

// Both results are needed to know the key: a typed character 200 comes back as 200 with the flag
// false, while extended keys set the flag.
TEST_P(Get_Key_Codes, Folds_The_Key_Into_One_Byte) {
    const Key_Case& c = GetParam();
    Boot_Screen();
    test_support::Queue_Key(c.character, c.scan);
    EXPECT_EQ(screen::Get_Key(), c.code);
    EXPECT_EQ(screen::Last_Key_Extended, c.extended);
}

// Many rows sit at the ends of accepted scan ranges, such as 16 and 25, 30 and 38, 44 and 50, 59
// and 68. Their outer neighbours are in the list of dropped codes in the next test, so widening or
// narrowing a range by one shows in one of the two.
INSTANTIATE_TEST_SUITE_P(
    Keys, Get_Key_Codes,
    testing::Values(
        Key_Case{"Letter_A", 'A', 0x1E, 65, false}, Key_Case{"Enter", 13, 0x1C, screen::Key_Enter, false},
        Key_Case{"Typed_200_Is_Not_Up", 200, 0, 200, false}, Key_Case{"Ctrl_A", 1, 0x1E, 1, false},
        Key_Case{"Shift_Tab", 0, 15, screen::Key_Shift_Tab, true},
        Key_Case{"Alt_Q", 0, 16, screen::Key_Alt_Q, true}, Key_Case{"Alt_P", 0, 25, screen::Key_Alt_P, true},
        Key_Case{"Alt_A", 0, 30, screen::Key_Alt_A, true}, Key_Case{"Alt_L", 0, 38, screen::Key_Alt_L, true},
        Key_Case{"Alt_Z", 0, 44, screen::Key_Alt_Z, true}, Key_Case{"Alt_X", 0, 45, screen::Key_Alt_X, true},
        Key_Case{"Alt_M", 0, 50, screen::Key_Alt_M, true}, Key_Case{"F1", 0, 59, screen::Key_F1, true},
        Key_Case{"F10", 0, 68, screen::Key_F10, true}, Key_Case{"Home", 0, 71, screen::Key_Home, true},
        Key_Case{"Up", 0, 72, screen::Key_Up, true}, Key_Case{"PgUp", 0, 73, screen::Key_PgUp, true},
        Key_Case{"Left", 0, 75, screen::Key_Left, true}, Key_Case{"Right", 0, 77, screen::Key_Right, true},
        Key_Case{"End", 0, 79, screen::Key_End, true}, Key_Case{"Del", 0, 83, screen::Key_Del, true},
        Key_Case{"Ctrl_Left", 0, 115, screen::Key_Ctrl_Left, true},
        Key_Case{"Alt_8", 0, 127, screen::Key_Alt_Digit(8), true},
        Key_Case{"Alt_9", 0, 128, screen::Key_Alt_9, true},
        Key_Case{"Alt_0", 0, 129, screen::Key_Alt_0, true},
        Key_Case{"Ctrl_PgUp", 0, 132, screen::Key_Ctrl_PgUp, true},
        Key_Case{"Scan_140", 0, 140, screen::Key_Alt_E, true}),
    screen_test::Case_Name());

TEST(Get_Key, Extended_Keys_Outside_The_Table_Are_Dropped) {
    // Codes just outside the accepted ranges, such as 26 after 25 and 141 after 140, and the gaps
    // 74, 76 and 78 between the cursor keys.
    const uint8_t dropped[] = {1, 3, 14, 26, 29, 39, 43, 51, 58, 69, 70, 74, 76, 78, 141, 200, 255};
    for (uint8_t scan : dropped) {
        Boot_Screen();
        test_support::Queue_Extended(scan);
        // Gives Get_Key something to return once it has dropped the extended key; without it the
        // wait would end the program.
        test_support::Queue_Char('z');
        EXPECT_EQ(screen::Get_Key(), 'z') << "scan code " << int(scan);
        EXPECT_FALSE(screen::Last_Key_Extended) << "scan code " << int(scan);
        EXPECT_EQ(test_support::Queued(), 0u);
    }
}

TEST(Get_Key, Ctrl_2_Is_Ignored_And_Waiting_Goes_On) {
    Boot_Screen();
    test_support::Queue_Key(0, 3);
    // Status 124 is the host's end when the input is used up, so getting it shows that Get_Key
    // neither returned a code nor stopped waiting.
    EXPECT_EQ(test_support::Run_Until_Halt([] { screen::Get_Key(); }), 124) << "nothing else to read";
}

TEST(Get_Key, Hook_Changes_The_Code_And_Last_Key_Extended_Stays) {
    Boot_Screen();
    // The hook gets the code by reference and may replace it. The flag still describes the key
    // that was pressed, so F1 turned into Esc leaves Last_Key_Extended true.
    screen::Set_Key_Hook([](uint8_t& key) {
        if (key == screen::Key_F1) key = screen::Key_Esc;
    });
    test_support::Queue_Extended(59);
    test_support::Queue_Char('a');
    EXPECT_EQ(screen::Get_Key(), screen::Key_Esc);
    EXPECT_TRUE(screen::Last_Key_Extended);
    EXPECT_EQ(screen::Get_Key(), 'a');
}

TEST(Set_Key_Hook, Null_Stands_For_The_Do_Nothing_Hook) {
    Boot_Screen();
    // Installed first so that a null call which merely left the old hook in place would be
    // noticed: both keys would then come back changed.
    screen::Set_Key_Hook([](uint8_t& key) { key = screen::Key_None; });
    screen::Set_Key_Hook(nullptr);
    test_support::Queue_Char('q');
    test_support::Queue_Extended(59);  // F1
    uint8_t typed = 0, extended = 0;
    // A result of -1 means that both reads returned and nothing ended the program.
    EXPECT_EQ(test_support::Run_Until_Halt([&] {
                  typed = screen::Get_Key();
                  extended = screen::Get_Key();
              }),
              -1);
    EXPECT_EQ(typed, 'q');
    EXPECT_EQ(extended, screen::Key_F1);
}

TEST(Key_Defaults, Drops_An_Installed_Hook) {
    Boot_Screen();
    // This hook would turn the 'q' below into 0, so reading 'q' unchanged proves that it is gone.
    screen::Set_Key_Hook([](uint8_t& key) { key = 0; });
    screen::Key_Defaults();
    test_support::Queue_Char('q');
    EXPECT_EQ(screen::Get_Key(), 'q');
}

// One mouse movement and the code it must give. Only the horizontal threshold varies; the vertical
// one stays at the 1 set by booting.
struct Move_Case {
    const char* name;
    int dx, dy;
    int threshold_x;
    int code;  // -1: nothing, the key queued after the move comes instead
};

class Mouse_Moves : public testing::TestWithParam<Move_Case> {};

TEST_P(Mouse_Moves, Report_Only_Travel_Past_The_Thresholds) {
    const Move_Case& c = GetParam();
    Boot_Screen();
    ASSERT_TRUE(screen::Mouse_Present);
    // Has to follow Boot_Screen, which sets the threshold back to 1.
    screen::Mouse_Threshold_X = c.threshold_x;
    test_support::Queue_Mouse(c.dx, c.dy);
    // Serves both outcomes: it is the answer when the move is too small, and the proof that a
    // reported move is not given twice.
    test_support::Queue_Char('k');
    const uint8_t code = screen::Get_Key();
    if (c.code < 0) {
        EXPECT_EQ(code, 'k');
        EXPECT_FALSE(screen::Last_Key_Extended);
    } else {
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(screen::Last_Key_Extended);
        EXPECT_EQ(screen::Get_Key(), 'k') << "the pointer is parked again, so the move is not repeated";
    }
}

// Travel must be greater than the threshold, not equal to it: with a threshold of 2, two to the
// right give nothing and three give Key_Mouse_Right. When both axes pass, the vertical one wins
// even if it is shorter, so 3 right and 2 down give Key_Mouse_Down.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, Mouse_Moves,
    testing::Values(Move_Case{"One_Up_Nothing", 0, -1, 1, -1}, Move_Case{"One_Down_Nothing", 0, 1, 1, -1},
                    Move_Case{"One_Left_Nothing", -1, 0, 1, -1}, Move_Case{"One_Right_Nothing", 1, 0, 1, -1},
                    Move_Case{"One_Diagonal_Nothing", 1, 1, 1, -1},
                    Move_Case{"Two_Up", 0, -2, 1, screen::Key_Mouse_Up},
                    Move_Case{"Two_Down", 0, 2, 1, screen::Key_Mouse_Down},
                    Move_Case{"Two_Left", -2, 0, 1, screen::Key_Mouse_Left},
                    Move_Case{"Two_Right", 2, 0, 1, screen::Key_Mouse_Right},
                    Move_Case{"Down_Wins_Over_Right", 3, 2, 1, screen::Key_Mouse_Down},
                    Move_Case{"Up_Wins_Over_Left", -3, -2, 1, screen::Key_Mouse_Up},
                    Move_Case{"Two_Right_Below_Threshold_2", 2, 0, 2, -1},
                    Move_Case{"Three_Right_Past_Threshold_2", 3, 0, 2, screen::Key_Mouse_Right},
                    Move_Case{"Three_Left_Past_Threshold_2", -3, 0, 2, screen::Key_Mouse_Left}),
    screen_test::Case_Name());

TEST(Get_Key, Buttons_Give_Their_Codes_After_A_Pause) {
    const struct {
        int button;
        uint8_t code;
    } cases[] = {{0, screen::Key_Left_Button}, {1, screen::Key_Right_Button}};
    for (const auto& c : cases) {
        Boot_Screen();
        test_support::Queue_Click(c.button);
        // Taken after the click is queued, so the difference covers only the time spent inside
        // Get_Key.
        const uint64_t start = platform::Now_Us();
        EXPECT_EQ(screen::Get_Key(), c.code) << "button " << c.button;
        EXPECT_TRUE(screen::Last_Key_Extended);
        EXPECT_GE(platform::Now_Us() - start, 200000u) << "200 ms pause after a press";
    }
}

TEST(Get_Key, Both_Buttons_Together_Give_Nothing) {
    // Static because the hook is a lambda without captures. It is set back by hand so that a
    // repeated run in the same process starts afresh.
    static bool pressed;
    pressed = false;
    Boot_Screen();
    // Both buttons go down within one call of the hook, so no read of the mouse can fall between
    // them and see a single button.
    screen::Idle_Hook = [] {
        if (pressed) return;
        pressed = true;
        platform::Mouse_Button(0, true);
        platform::Mouse_Button(1, true);
    };
    test_support::Queue_Char('k');
    EXPECT_EQ(screen::Get_Key(), 'k');
}

TEST(Get_Key, Mouse_Move_Comes_Before_A_Key_Waiting_In_The_Same_Pass) {
    static bool done;
    done = false;
    Boot_Screen();
    // Key and movement are both pending before Get_Key looks at either, which makes the order of
    // its checks visible. Taking the move must not use up the key.
    screen::Idle_Hook = [] {
        if (done) return;
        done = true;
        platform::Keyboard_Push('k', 0x25);
        platform::Mouse_Motion(0, 16);
    };
    EXPECT_EQ(screen::Get_Key(), screen::Key_Mouse_Down);
    EXPECT_EQ(platform::Keyboard_Count(), 1) << "the key stays in the buffer";
    EXPECT_EQ(screen::Get_Key(), 'k');
    EXPECT_FALSE(screen::Last_Key_Extended);
}

TEST(Get_Key, Hook_Sees_Mouse_Codes_Too) {
    // Collects what the hook is given, in order; two reads must add exactly two codes.
    static std::vector<uint8_t> seen;
    seen.clear();
    Boot_Screen();
    screen::Set_Key_Hook([](uint8_t& key) { seen.push_back(key); });
    test_support::Queue_Mouse(0, -2);
    test_support::Queue_Click(0);
    screen::Get_Key();
    screen::Get_Key();
    EXPECT_EQ(seen, (std::vector<uint8_t>{screen::Key_Mouse_Up, screen::Key_Left_Button}));
}

TEST(Get_Key, Each_Polling_Pass_Waits_For_Something_New) {
    static int passes;
    passes = 0;
    Boot_Screen();
    screen::Idle_Hook = [] { ++passes; };
    // The two moves lie on different axes, so neither axis passes its threshold of 1 even if they
    // added up. Each costs one pass and the key a third.
    test_support::Queue_Mouse(1, 0);
    test_support::Queue_Mouse(0, 1);
    test_support::Queue_Char('k');
    EXPECT_EQ(screen::Get_Key(), 'k');
    EXPECT_EQ(passes, 3) << "one pass for each thing the host delivered, none spinning";
}

TEST(Get_Key, Without_A_Mouse_Reads_The_Keyboard_Only) {
    Boot_Screen(Config_With(platform::Adapter::Vga, false));
    EXPECT_FALSE(screen::Mouse_Present);
    // Both would give a code if a mouse were present; here they must be passed over without
    // holding up the key.
    test_support::Queue_Mouse(0, 5);
    test_support::Queue_Click(0);
    test_support::Queue_Char('k');
    EXPECT_EQ(screen::Get_Key(), 'k');
}

TEST(Get_Key, Ctrl_Break_Ends_The_Program_With_255) {
    Boot_Screen();
    test_support::Queue_Ctrl_Break();
    EXPECT_EQ(test_support::Run_Until_Halt([] { screen::Get_Key(); }), 255);
}

// Booting sets the thresholds; Detect_Mouse is then called again and must agree with
// Mouse_Present, with a mouse and without.
TEST(Keyboard_Init, Mouse_Thresholds_One_When_A_Mouse_Is_Present) {
    Boot_Screen();
    EXPECT_TRUE(screen::Detect_Mouse());
    EXPECT_TRUE(screen::Mouse_Present);
    EXPECT_EQ(screen::Mouse_Threshold_X, 1);
    EXPECT_EQ(screen::Mouse_Threshold_Y, 1);

    Boot_Screen(Config_With(platform::Adapter::Vga, false));
    EXPECT_FALSE(screen::Detect_Mouse());
    EXPECT_FALSE(screen::Mouse_Present);
}

TEST(Mouse_Position, Set_Then_Read_Gives_The_Same_Cell) {
    Boot_Screen();
    // Columns and rows count from 1. The cells include all four corners, where an error of one in
    // either conversion would leave the page.
    const std::pair<int, int> cells[] = {{1, 1}, {80, 25}, {40, 13}, {17, 9}, {80, 1}, {1, 25}};
    for (const auto& [column, row] : cells) {
        screen::Set_Mouse_Pos(column, row);
        // 9 is no possible button state, so reading 0 shows that the value was really written.
        uint8_t buttons = 9;
        int read_column = 0, read_row = 0;
        screen::Read_Mouse(buttons, read_column, read_row);
        EXPECT_EQ(read_column, column);
        EXPECT_EQ(read_row, row);
        EXPECT_EQ(buttons, 0);
    }
}

// Button 0 adds 1 and button 1 adds 2: the second alone reads 2, both read 3, and letting go of
// button 1 leaves 1. Presses are kept apart from this state, so button 1 still reports its press
// after release, and button 0 reports only one although it is still held.
TEST(Mouse_Buttons, Read_As_0_To_3_And_Presses_Counted_Once) {
    Boot_Screen();
    uint8_t buttons = 9;
    int column = 0, row = 0;
    platform::Mouse_Button(1, true);
    screen::Read_Mouse(buttons, column, row);
    EXPECT_EQ(buttons, 2);
    platform::Mouse_Button(0, true);
    screen::Read_Mouse(buttons, column, row);
    EXPECT_EQ(buttons, 3);
    platform::Mouse_Button(1, false);
    screen::Read_Mouse(buttons, column, row);
    EXPECT_EQ(buttons, 1);
    EXPECT_TRUE(screen::Button_Presses(0));
    EXPECT_FALSE(screen::Button_Presses(0)) << "the call clears the count";
    EXPECT_TRUE(screen::Button_Presses(1));
    EXPECT_FALSE(screen::Button_Presses(1));
}

}  // namespace
