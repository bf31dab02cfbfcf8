/*
 * Checks the ring of waiting keys and the way Ctrl-Break ends a run. Keys come in by two routes:
 * Keyboard_Push puts them straight into the ring, while the Queue_ calls leave them with the test
 * host, which delivers them when a reader waits. Run_Until_Halt reports how the run ended: 124
 * when no input can come any more, 255 for a break, and -1 when the code returned normally.
 */
#include "platform/keyboard_buffer.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/halt.h"
#include "support/test_host.h"

namespace {

using namespace platform;
using test_support::Run_Until_Halt;

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override { test_support::Boot(); }
};

TEST_F(Keyboard, Extended_Key_Reads_As_Zero_Then_Its_Scan_Code) {
    Keyboard_Push(0, 0x3B);  // F1
    Keyboard_Push('a', 0x1E);
    // Character 0 marks an extended key, so one push is read in two steps and the scan code stays
    // pending in between.
    EXPECT_EQ(Read_Key(), 0);
    EXPECT_TRUE(Key_Pressed()) << "the scan code still counts as a waiting key";
    EXPECT_EQ(Read_Key(), 0x3B);
    EXPECT_EQ(Read_Key(), 'a');
    EXPECT_FALSE(Key_Pressed());
}

TEST_F(Keyboard, Typed_Character_Keeps_No_Scan_Code_Pending) {
    // E0h is not 0, so it comes back as a plain character with no second read.
    Keyboard_Push(0xE0, 0x00);  // a character typed with Alt and the keypad
    EXPECT_EQ(Read_Key(), 0xE0);
    EXPECT_FALSE(Key_Pressed());
}

TEST_F(Keyboard, Full_Buffer_Drops_The_Seventeenth_Key) {
    for (int i = 0; i < Keyboard_Slots; ++i) {
        ASSERT_TRUE(Keyboard_Push(static_cast<uint8_t>('A' + i), 0)) << "key " << i + 1;
    }
    EXPECT_FALSE(Keyboard_Push('!', 0));
    EXPECT_EQ(Keyboard_Count(), Keyboard_Slots);
    for (int i = 0; i < Keyboard_Slots; ++i)
        EXPECT_EQ(Read_Key(), 'A' + i) << "key " << i + 1;
    EXPECT_FALSE(Key_Pressed()) << "the dropped key must not appear";
}

TEST_F(Keyboard, Ring_Keeps_Order_Across_Its_Wrap) {
    // Thirty keys pass through sixteen slots, so the positions run past the end of the ring. Each
    // round empties it again, so no push is dropped, and the last character, 'a' + 29, is still
    // below 127.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 10; ++i)
            Keyboard_Push(static_cast<uint8_t>('a' + round * 10 + i), 1);
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(Read_Key(), 'a' + round * 10 + i) << "round " << round;
    }
}

TEST_F(Keyboard, Key_Pressed_Never_Removes_The_Key) {
    Keyboard_Push('k', 0x25);
    EXPECT_TRUE(Key_Pressed());
    EXPECT_TRUE(Key_Pressed());
    EXPECT_EQ(Keyboard_Count(), 1);
}

TEST_F(Keyboard, Read_Key_Waits_For_The_Host_To_Deliver) {
    test_support::Queue_Mouse(1, 0);  // input that is not a key: the reader waits on
    test_support::Queue_Char('q');
    EXPECT_EQ(Read_Key(), 'q');
    // Both inputs are gone: the mouse event was taken on the way to the key.
    EXPECT_EQ(test_support::Queued(), 0u);
}

TEST_F(Keyboard, Read_Key_Ends_The_Run_When_Input_Is_Used_Up) {
    EXPECT_EQ(Run_Until_Halt([] { Read_Key(); }), 124);
}

TEST(Keyboard_Without_Host, Waiting_Ends_The_Run) {
    Power_On({});
    Attach_Host(nullptr);
    EXPECT_EQ(Run_Until_Halt([] { Read_Key(); }), 124);
    // Boots again so that the null host does not outlast this test.
    test_support::Boot();
}

TEST_F(Keyboard, Ctrl_Break_Empties_The_Buffer_Writes_Caret_C_And_Exits_255) {
    Goto_XY(5, 10);
    Keyboard_Push('x', 0x2D);
    Keyboard_Push('y', 0x15);
    // This only leaves a request; the run ends at the next call that checks for it, here
    // Key_Pressed.
    Ctrl_Break();
    EXPECT_EQ(Run_Until_Halt([] { Key_Pressed(); }), 255);
    EXPECT_EQ(Keyboard_Count(), 0);
    // Columns count from 1, so column 5 is index 4 of the row text.
    EXPECT_EQ(test_support::Row_Text(10).substr(4, 3), "^C ");
    EXPECT_EQ(test_support::Cell_Attr(5, 10), 0x07);
    EXPECT_EQ(Where_X(), 1) << "the line break returns to column 1";
    EXPECT_EQ(Where_Y(), 11);
    EXPECT_EQ(Run_Until_Halt([] { Check_Break(); }), -1) << "the break is acted on once";
}

TEST_F(Keyboard, Ctrl_Break_From_The_Host_Stops_A_Waiting_Reader) {
    test_support::Queue_Char('a');
    test_support::Queue_Ctrl_Break();
    test_support::Queue_Char('b');
    int read = 0;
    EXPECT_EQ(Run_Until_Halt([&] {
                  for (;;)
                      read = Read_Key();
              }),
              255);
    EXPECT_EQ(read, 'a');
    EXPECT_EQ(test_support::Queued(), 1u) << "nothing after the break is delivered";
}

TEST_F(Keyboard, Ctrl_Break_Is_Acted_On_In_A_Delay) {
    Ctrl_Break();
    EXPECT_EQ(Run_Until_Halt([] { Delay(10); }), 255);
}

TEST_F(Keyboard, Ctrl_Break_On_The_Bottom_Row_Scrolls) {
    Goto_XY(1, 25);
    Ctrl_Break();
    EXPECT_EQ(Run_Until_Halt([] { Wait_For_Input(); }), 255);
    // The line break on row 25 moves the page up by one, so the text ends on row 24 while the
    // cursor stays at the bottom.
    EXPECT_EQ(test_support::Row_Text(24).substr(0, 2), "^C");
    EXPECT_EQ(Where_Y(), 25);
}

}  // namespace
