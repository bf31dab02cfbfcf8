/*
 * Talks to the mouse driver as a program would, with a function number in ax: 0 resets, 3 reads
 * position and buttons, 4 sets the position and 5 reads the press count of one button.
 * Mouse_Motion and Mouse_Button play the hardware side and change the state those functions
 * report. Positions run from 0 to 639 and 0 to 199, with 8 units to a text cell.
 */
#include "platform/mouse_driver.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "support/test_host.h"

namespace {

using namespace platform;

// Mouse_Service answers in the registers it was given, so the returned copy holds the results.
// Registers the driver leaves alone keep the values passed in.
Registers Call(uint16_t function, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Registers regs{.ax = function, .bx = bx, .cx = cx, .dx = dx};
    Mouse_Service(regs);
    return regs;
}

class Mouse_Driver : public ::testing::Test {
protected:
    void SetUp() override { test_support::Boot(); }
};

TEST_F(Mouse_Driver, Reset_Reports_A_Two_Button_Mouse_At_The_Centre) {
    // Moves off the centre first, so that the reset has something to undo.
    Mouse_Motion(100, 30);
    const Registers reset = Call(0);
    EXPECT_EQ(reset.ax, 0xFFFF);
    EXPECT_EQ(reset.bx, 2);
    const Registers at = Call(3);
    EXPECT_EQ(at.cx, 320);
    EXPECT_EQ(at.dx, 100);
    // CFh is the IRET opcode; a vector pointing at it would mean that no driver is installed.
    EXPECT_NE(Mouse_Handler_First_Byte(), 0xCF);
}

TEST_F(Mouse_Driver, Set_Position_Round_Trips_Every_Cell) {
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            // Uses the last unit of each cell: column 80 gives 639, and 639 / 8 + 1 is 80 again.
            Call(4, 0, static_cast<uint16_t>(column * 8 - 1), static_cast<uint16_t>(row * 8 - 1));
            const Registers at = Call(3);
            ASSERT_EQ(at.cx / 8 + 1, column) << "cell " << column << "," << row;
            ASSERT_EQ(at.dx / 8 + 1, row) << "cell " << column << "," << row;
        }
    }
}

struct Clamp_Case {
    int dx, dy;
    uint16_t x, y;
};

TEST_F(Mouse_Driver, Motion_Is_Clamped_To_The_Screen) {
    // The last case lands exactly on the edge, 320 + 319 = 639 and 100 + 99 = 199, so it needs no
    // clamping.
    for (const Clamp_Case c : {Clamp_Case{-1000, -1000, 0, 0}, Clamp_Case{1000, 1000, 639, 199},
                               Clamp_Case{8, -8, 328, 92}, Clamp_Case{319, 99, 639, 199}}) {
        // Back to 320,100, so that each motion is measured from the centre and not from the case
        // before.
        Call(0);
        Mouse_Motion(c.dx, c.dy);
        const Registers at = Call(3);
        EXPECT_EQ(at.cx, c.x) << "motion " << c.dx << "," << c.dy;
        EXPECT_EQ(at.dx, c.y) << "motion " << c.dx << "," << c.dy;
    }
}

TEST_F(Mouse_Driver, Set_Position_Outside_The_Screen_Is_Clamped) {
    Call(4, 0, 0xFFFF, 5000);  // -1 and past the bottom
    const Registers at = Call(3);
    // The column is taken as signed: read as 65535 it would have been clamped to 639 instead.
    EXPECT_EQ(at.cx, 0);
    EXPECT_EQ(at.dx, 199);
}

TEST_F(Mouse_Driver, Buttons_Report_As_Bits) {
    Mouse_Button(0, true);
    EXPECT_EQ(Call(3).bx, 1);
    Mouse_Button(1, true);
    EXPECT_EQ(Call(3).bx, 3);
    Mouse_Button(0, false);
    EXPECT_EQ(Call(3).bx, 2);
}

TEST_F(Mouse_Driver, Press_Count_Counts_Down_Edges_And_Clears_On_Reading) {
    Mouse_Motion(16, 8);
    Mouse_Button(0, true);
    Mouse_Button(0, true);  // still held: not a new press
    Mouse_Button(0, false);
    Mouse_Button(0, true);
    Mouse_Button(0, false);

    // Function 5 takes the button in bx and answers with its count there, the buttons now down in
    // ax, and the position 320 + 16, 100 + 8.
    const Registers first = Call(5, 0);
    EXPECT_EQ(first.bx, 2) << "two presses of the left button";
    EXPECT_EQ(first.cx, 336);
    EXPECT_EQ(first.dx, 108);
    EXPECT_EQ(first.ax, 0) << "no button down now";
    EXPECT_EQ(Call(5, 0).bx, 0) << "reading clears the count";
    EXPECT_EQ(Call(5, 1).bx, 0) << "the right button was never pressed";
}

TEST_F(Mouse_Driver, Press_Counts_Are_Kept_Per_Button) {
    Mouse_Button(1, true);
    Mouse_Button(1, false);
    EXPECT_EQ(Call(5, 0).bx, 0);
    EXPECT_EQ(Call(5, 1).bx, 1);
}

TEST(Mouse_Driver_Absent, Vector_Holds_An_Iret_And_Nothing_Answers) {
    test_support::Boot({.mouse = false});
    EXPECT_EQ(Mouse_Handler_First_Byte(), 0xCF);
    EXPECT_EQ(Call(0).ax, 0);
    Mouse_Motion(50, 50);
    Mouse_Button(0, true);
    // Odd values go in so that their unchanged return shows that nothing wrote to the registers.
    const Registers at = Call(3, 0x1234, 0x5678, 0x9ABC);
    EXPECT_EQ(at.bx, 0x1234);
    EXPECT_EQ(at.cx, 0x5678);
    EXPECT_EQ(at.dx, 0x9ABC);
}

TEST_F(Mouse_Driver, Test_Host_Click_Releases_50_Ms_Later) {
    test_support::Queue_Click(0);
    Wait_For_Input();
    EXPECT_EQ(Call(3).bx, 1) << "pressed on delivery";
    // The release hangs on the machine's clock, which Delay moves on: 49 + 1 ms reaches it
    // exactly.
    Delay(49);
    EXPECT_EQ(Call(3).bx, 1) << "still held after 49 ms";
    Delay(1);
    EXPECT_EQ(Call(3).bx, 0) << "released at 50 ms";
    EXPECT_EQ(Call(5, 0).bx, 1);
}

TEST_F(Mouse_Driver, Test_Host_Moves_By_Whole_Cells) {
    test_support::Queue_Mouse(-3, 2);
    Wait_For_Input();
    const Registers at = Call(3);
    EXPECT_EQ(at.cx, 320 - 24);
    EXPECT_EQ(at.dx, 100 + 16);
}

}  // namespace
