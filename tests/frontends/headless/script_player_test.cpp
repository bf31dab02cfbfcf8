/*
 * Plays key scripts to small programs and checks when each token reaches them. Play boots the test
 * machine, starts the player on the parsed script and runs the program with the player as its
 * host. The programs and the snapshot callback add lines stamped with virtual milliseconds to one
 * shared Log, which Expect_Log compares as a whole. An untimed token is held until the program
 * waits for input, while one that follows a Wait: comes at its moment, even inside a delay or a
 * busy loop.
 */
#include "frontends/headless/script_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bios_video.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/halt.h"
#include "platform/keyboard_buffer.h"
#include "platform/mouse_driver.h"
#include "platform/speaker.h"
#include "support/test_host.h"

namespace frontends {
namespace {

// What the program and the snapshots saw, "when: what", in order.
std::vector<std::string> Log;

std::string Now() {
    return std::to_string(platform::Now_Us() / 1000) + ": ";
}

void Note(const std::string& what) {
    Log.push_back(Now() + what);
}

// Called by the player for a Snap. The start of row 1 shows how far the program has drawn, and the
// count shows whether a key was delivered but not yet read.
void Note_Snap() {
    Note("snap " + test_support::Row_Text(1).substr(0, 3) + " keys " +
         std::to_string(platform::Keyboard_Count()));
}

// Returns the run's exit code. The log is cleared and the machine booted first, so a test can call
// this several times and check each run alone, with times starting at 0 again.
int Play(const std::string& script, void (*program)()) {
    Log.clear();
    test_support::Boot();
    Key_Script parsed = Parse_Key_Script(script);
    EXPECT_FALSE(parsed.error) << script;
    Player_Start(std::move(parsed.items), Note_Snap);
    platform::Attach_Host(&Player_Host());
    const int code = platform::Run_Program(program);
    // Detached so that the player does not stay the host after its run; Player_Done can still be
    // asked afterwards.
    platform::Attach_Host(nullptr);
    return code;
}

std::string Joined() {
    std::string text;
    for (const std::string& line : Log)
        text += line + "\n";
    return text;
}

void Expect_Log(const std::vector<std::string>& expected) {
    std::string want;
    for (const std::string& line : expected)
        want += line + "\n";
    EXPECT_EQ(Joined(), want);
}

// Has no end of its own: the run must be ended from inside Read_Key, by a used-up script or by
// Ctrl-Break.
void Read_Keys_For_Ever() {
    while (true)
        Note("key " + std::to_string(platform::Read_Key()));
}

TEST(Script_Player, Untimed_Tokens_Come_One_Per_Wait_And_The_End_Stops_With_124) {
    EXPECT_EQ(Play("\"A\" Char:66 Enter", Read_Keys_For_Ever), Script_Used_Up);
    Expect_Log({"0: key 65", "0: key 66", "0: key 13"});
    EXPECT_EQ(platform::Now_Us(), 0u);
}

TEST(Script_Player, An_Extended_Key_Reads_As_0_Then_Its_Scan_Code) {
    EXPECT_EQ(Play("F10", Read_Keys_For_Ever), Script_Used_Up);
    Expect_Log({"0: key 0", "0: key 68"});
}

TEST(Script_Player, A_Wait_Counts_From_The_Previous_Delivery_While_The_Program_Idles) {
    // A comes at 250 and B 100 ms later at 350. C has no Wait: of its own, so the next read gets
    // it at the same moment. Wait:0 and Wait:40 then carry the clock to 390.
    EXPECT_EQ(Play("Wait:250 \"A\" Wait:100 \"BC\" Wait:0 Wait:40", Read_Keys_For_Ever), Script_Used_Up);
    Expect_Log({"250: key 65", "350: key 66", "350: key 67"});
    EXPECT_EQ(platform::Now_Us(), 390'000u) << "the last Wait: passes before the script is used up";
}

void Read_Then_Delay_Then_Read() {
    Note("key " + std::to_string(platform::Read_Key()));
    platform::Delay(500);
    Note(std::string("waiting after the delay: ") + (platform::Key_Pressed() ? "yes" : "no"));
    Note("key " + std::to_string(platform::Read_Key()));
}

TEST(Script_Player, An_Untimed_Token_Waits_Until_The_Program_Waits) {
    Play("\"AB\"", Read_Then_Delay_Then_Read);
    // Key_Pressed only polls and does not count as waiting, so B is still held back at 500 and
    // comes with the Read_Key after it.
    Expect_Log({"0: key 65", "500: waiting after the delay: no", "500: key 66"});
}

TEST(Script_Player, A_Timed_Token_Arrives_Inside_A_Delay) {
    // B arrives at 200, inside the delay, and stays queued until 500. The Snap with Wait:0 comes
    // right behind it and counts that one key; row 1 is blank, hence the run of spaces.
    Play("\"A\" Wait:200 \"B\" Wait:0 Snap", Read_Then_Delay_Then_Read);
    Expect_Log({"0: key 65", "200: snap     keys 1", "500: waiting after the delay: yes", "500: key 66"});
}

// Polls the keyboard between steps of busy time, as the fades do.
void Busy_Until_A_Key() {
    // Each step takes 20 ms, so the polls fall on multiples of 20: even steps pass in Delay, odd
    // ones in Busy_Loop.
    for (int step = 0; step < 50; ++step) {
        if (platform::Key_Pressed()) {
            Note("key seen");
            return;
        }
        if (step % 2 == 0) {
            platform::Delay(20);
        } else {
            platform::Busy_Loop(20'000);  // 20 ms of the empty counting loop
        }
    }
    Note("no key");
}

TEST(Script_Player, A_Timed_Token_Arrives_Inside_The_Busy_Loop_At_Its_Moment) {
    // 150 lies in step 7, a busy loop from 140 to 160, so the key is seen at 160. In the second
    // script 130 lies in step 6, a delay, and the poll at 140 sees it.
    Play("Wait:150 Esc", Busy_Until_A_Key);
    Expect_Log({"160: key seen"});
    Play("Wait:130 Esc Wait:0 Snap", Busy_Until_A_Key);
    Expect_Log({"130: snap     keys 1", "140: key seen"});
}

void Write_Wait_Write() {
    platform::Write("ONE");
    platform::Read_Key();
    // Overwrites the first word, so a snapshot tells which side of the key it was taken on.
    platform::Goto_XY(1, 1);
    platform::Write("TWO");
    platform::Delay(100);
    platform::Read_Key();
}

TEST(Script_Player, A_Snap_Is_Taken_When_The_Program_Next_Waits) {
    // The second Snap is untimed, so it passes over the delay and is taken at the second Read_Key,
    // at 100.
    EXPECT_EQ(Play("Snap \"x\" Snap", Write_Wait_Write), Script_Used_Up);
    Expect_Log({"0: snap ONE keys 0", "100: snap TWO keys 0"});
}

TEST(Script_Player, A_Snap_After_A_Wait_Is_Taken_At_Its_Moment_Even_In_A_Delay) {
    // The timed snaps fall at 30 and 30 + 40 = 70, inside the delay; the untimed last one is taken
    // at the key wait at 100.
    EXPECT_EQ(Play("\"x\" Wait:30 Snap Wait:40 Snap Snap", Write_Wait_Write), Script_Used_Up);
    Expect_Log({"30: snap TWO keys 0", "70: snap TWO keys 0", "100: snap TWO keys 0"});
}

// Logs one line each time the wait returns, for a button change as well as for a key, and takes at
// most one key per line.
void Watch_Mouse() {
    while (true) {
        platform::Wait_For_Input();
        const platform::Mouse_State mouse = platform::Mouse();
        std::string line =
            std::string("left ") + (mouse.left ? "down" : "up") + ", right " + (mouse.right ? "down" : "up");
        if (platform::Key_Pressed()) line += ", key " + std::to_string(platform::Read_Key());
        Note(line);
    }
}

TEST(Script_Player, A_Click_Is_Released_Before_The_Next_Untimed_Token) {
    // A is untimed and the program is already waiting, yet it is held until the button goes up at
    // 50.
    EXPECT_EQ(Play("Click:Left \"A\"", Watch_Mouse), Script_Used_Up);
    Expect_Log({"0: left down, right up", "50: left up, right up", "50: left up, right up, key 65"});
}

TEST(Script_Player, A_Token_Timed_Inside_A_Click_Comes_While_The_Buttons_Are_Down) {
    EXPECT_EQ(Play("Click:Both Wait:10 \"A\"", Watch_Mouse), Script_Used_Up);
    Expect_Log({"0: left down, right down", "10: left down, right down, key 65", "50: left up, right up"});
}

TEST(Script_Player, A_Click_While_One_Is_Held_Lets_The_First_Go) {
    // The second click swaps the buttons in a single step at 10, and its own 50 ms run from there
    // to 60.
    EXPECT_EQ(Play("Click:Left Wait:10 Click:Right", Watch_Mouse), Script_Used_Up);
    Expect_Log({"0: left down, right up", "10: left up, right down", "60: left up, right up"});
}

void Press_And_Delay() {
    platform::Wait_For_Input();
    for (int i = 0; i < 3; ++i) {
        const platform::Mouse_State mouse = platform::Mouse();
        Note(std::string("right ") + (mouse.right ? "down" : "up"));
        platform::Delay(30);
    }
}

TEST(Script_Player, A_Click_Is_Released_50_Ms_Later_Inside_A_Delay) {
    // The program looks at 0, 30 and 60, so the release at 50 shows first at 60. It then returns
    // by itself, which gives code 0.
    EXPECT_EQ(Play("Click:Right", Press_And_Delay), 0);
    Expect_Log({"0: right down", "30: right down", "60: right up"});
}

void Park_And_Watch_Pointer() {
    platform::Registers regs;
    // Function 4 of the mouse driver places the pointer at column cx and row dx, here 320,96.
    regs.ax = 4;
    regs.cx = 320;
    regs.dx = 96;
    platform::Mouse_Service(regs);
    while (true) {
        platform::Wait_For_Input();
        const platform::Mouse_State mouse = platform::Mouse();
        Note("at " + std::to_string(mouse.x) + "," + std::to_string(mouse.y));
    }
}

TEST(Script_Player, A_Mouse_Move_Is_8_Mickeys_A_Cell) {
    // Moves add up: 320 + 2 * 8 = 336 and 96 - 8 = 88, then 336 - 3 * 8 = 312 and 88 + 4 * 8 =
    // 120.
    EXPECT_EQ(Play("Mouse:2,-1 Mouse:-3,4", Park_And_Watch_Pointer), Script_Used_Up);
    Expect_Log({"0: at 336,88", "0: at 312,120"});
}

void Read_Then_Halt_7() {
    platform::Read_Key();
    platform::Halt(7);
}

TEST(Script_Player, The_Run_Ends_With_The_Programs_Own_Code_Or_Ctrl_Break) {
    EXPECT_EQ(Play("Enter Enter", Read_Then_Halt_7), 7);
    EXPECT_FALSE(Player_Done()) << "the second Enter was never needed";
    EXPECT_EQ(Play("\"A\" Ctrl-Break \"B\"", Read_Keys_For_Ever), 255);
    Expect_Log({"0: key 65"});
    // The program itself writes nothing, so this text comes from the break.
    EXPECT_EQ(test_support::Row_Text(1).substr(0, 2), "^C");
    EXPECT_EQ(Play("", Read_Keys_For_Ever), Script_Used_Up);
    EXPECT_TRUE(Log.empty());
}

}  // namespace
}  // namespace frontends
