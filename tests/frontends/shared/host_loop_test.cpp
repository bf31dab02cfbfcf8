// The shared host loop with a front end of its own: a fake clock that moves
// only when the loop waits, input scheduled at host moments, and a record of
// the frames presented.
#include "frontends/shared/host_loop.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/halt.h"
#include "platform/keyboard_buffer.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/speaker.h"
#include "support/silent_sound.h"

namespace frontends {
namespace {

// Microseconds. It is a global so that Fake_Clock, which takes no argument, can read it, and SetUp
// puts it back to 0 so that one test does not start at the moment another ended.
uint64_t Fake_Now = 0;
uint64_t Fake_Clock() {
    return Fake_Now;
}

// Input the person gives at host moment `at_us`.
struct Scheduled {
    uint64_t at_us;
    std::function<void(Host_Loop&)> give;
};

test_support::Silent_Sound Silence;

// The host end of the loop under test. Wait_Input moves the clock to the next input or to the
// deadline, whichever is first, but leaves the input queued; Read_Input then hands over what is
// due. Only the front of `input` is looked at, so a test must push its entries in order of time.
class Fake_Io final : public Host_Io {
public:
    Host_Loop loop{*this, Silence, Fake_Clock};
    std::deque<Scheduled> input;
    std::vector<uint64_t> frames;          // the host moments a frame was presented
    // In microseconds; when empty, Present names no next moment and the picture counts as still.
    std::optional<uint64_t> change_every;  // the picture changes by itself this often
    int waits = 0;
    std::deque<int> held_steps;  // rows of motion, one for each look of the program

    bool Wait_Input(std::optional<uint64_t> deadline_us) override {
        ++waits;
        // Input due exactly at the deadline counts as input, not as a timeout. With no deadline,
        // whatever is scheduled ends the wait, however far off it is.
        if (!input.empty() && (!deadline_us || input.front().at_us <= *deadline_us)) {
            // The max keeps the clock from running backwards when the input was already due before
            // this wait began.
            Fake_Now = std::max(Fake_Now, input.front().at_us);
            return true;
        }
        // Nothing would ever come: the test has gone wrong; end the wait.
        if (!deadline_us) {
            ADD_FAILURE() << "the loop waited for ever at " << Fake_Now;
            // Without this stop a loop with nothing left to wake it would hang the whole test run;
            // the code 99 belongs to no test here.
            loop.Deliver_Stop(99);
            return false;
        }
        Fake_Now = std::max(Fake_Now, *deadline_us);
        return false;
    }
    void Read_Input() override {
        while (!input.empty() && input.front().at_us <= Fake_Now) {
            // Copied before the pop, because the pop destroys the queued entry, and `give` may
            // itself change the queue.
            const Scheduled next = input.front();
            input.pop_front();
            next.give(loop);
        }
    }
    std::optional<uint64_t> Present(uint64_t now_us) override {
        frames.push_back(now_us);
        if (!change_every) return std::nullopt;
        // The next multiple of the period strictly after now. With a period of 1,000,000, a frame
        // at 0 gives 1,000,000 and one at 1,000,000 gives 2,000,000, so the answer is not the
        // present moment, which would make the loop present again at once.
        return (now_us / *change_every + 1) * *change_every;
    }
    void Program_Looks() override {
        if (held_steps.empty()) return;
        // One queued step goes out per call, as a vertical motion of 8 units a row: a step of 2
        // moves the mouse by 16.
        loop.Deliver_Motion(0, held_steps.front() * 8);
        held_steps.pop_front();
    }
    void Finish(int) override {}
};

class Host_Loop_Test : public testing::Test {
protected:
    void SetUp() override {
        platform::Power_On({});
        Fake_Now = 0;
        io = std::make_unique<Fake_Io>();
        platform::Attach_Host(&io->loop);
    }
    // Runs before the fixture's members are destroyed, so the platform lets go of the loop while
    // `io` still owns it.
    void TearDown() override { platform::Attach_Host(nullptr); }

    // The moment is counted from the call, in milliseconds, while the queue holds absolute
    // microseconds. The key carries scan code 0, so these tests can check only its character.
    void Type_At(uint64_t at_ms, uint8_t character, bool pasted = false) {
        io->input.push_back({Fake_Now + at_ms * 1000, [character, pasted](Host_Loop& loop) {
                                 loop.Deliver_Key({character, 0}, pasted);
                             }});
    }
    uint64_t Host_Ms() const { return Fake_Now / 1000; }

    std::unique_ptr<Fake_Io> io;
};

TEST_F(Host_Loop_Test, Delay_Presents_And_Returns_After_Its_Host_Time) {
    platform::Delay(120);
    EXPECT_EQ(Host_Ms(), 120u);
    EXPECT_EQ(platform::Now_Us(), 120'000u);
    ASSERT_FALSE(io->frames.empty()) << "a delay shows what the program drew before it";
    EXPECT_EQ(io->frames.front(), 0u);
}

TEST_F(Host_Loop_Test, Busy_Loop_Sleeps_Only_When_Ahead_Of_Real_Time) {
    // A short pass runs ahead of the host clock without waiting.
    platform::Pass_Time_Us(1'000);
    EXPECT_EQ(Host_Ms(), 0u);
    // A long one is held back to the host clock.
    platform::Pass_Time_Us(50'000);
    // The wait makes up for both passes: 1 ms that had run ahead plus the 50 ms of this one.
    EXPECT_EQ(Host_Ms(), 51u);
    EXPECT_EQ(platform::Now_Us(), 51'000u);
}

TEST_F(Host_Loop_Test, Input_During_A_Delay_Arrives_At_Its_Moment) {
    uint64_t seen_at = 0;
    // The lambda writes to a local by reference, which holds because the delay below runs it
    // before the test returns.
    io->input.push_back({Fake_Now + 30'000, [&](Host_Loop& loop) {
                             seen_at = loop.Real_Us();
                             loop.Deliver_Key({'a', 0x1E});
                         }});
    platform::Delay(100);
    EXPECT_EQ(seen_at, 30'000u);
    EXPECT_EQ(Host_Ms(), 100u) << "a key does not cut the delay short";
    ASSERT_TRUE(platform::Key_Pressed());
    EXPECT_EQ(platform::Read_Key(), 'a');
}

TEST_F(Host_Loop_Test, Wait_For_Input_Blocks_Until_Input_And_Presents_At_Each_Change) {
    io->change_every = 1'000'000;
    Type_At(2'500, 'x');
    platform::Wait_For_Input();
    EXPECT_EQ(Host_Ms(), 2'500u);
    EXPECT_EQ(platform::Read_Key(), 'x');
    // The frame at 0 sets the next change at 1,000,000 and that one at 2,000,000. The third
    // deadline would be 3,000,000, but the key at 2,500,000 comes first and brings no frame of its
    // own.
    EXPECT_EQ(io->frames, (std::vector<uint64_t>{0, 1'000'000, 2'000'000}))
        << "the picture's own changes are presented, and nothing else";
}

TEST_F(Host_Loop_Test, Burst_Beyond_The_Buffer_Arrives_Whole_And_In_Order) {
    // 40 keys in one read, more than the PC's 16 slots.
    io->input.push_back({Fake_Now, [](Host_Loop& loop) {
                             // The characters run from A to Z and start again at A, so a lost,
                             // doubled or swapped key shows in the comparison.
                             for (int i = 0; i < 40; ++i)
                                 loop.Deliver_Key({static_cast<uint8_t>('A' + i % 26), 0});
                         }});
    std::string got;
    while (got.size() < 40) {
        platform::Wait_For_Input();
        got += static_cast<char>(platform::Read_Key());
    }
    std::string want;
    for (int i = 0; i < 40; ++i)
        want += static_cast<char>('A' + i % 26);
    EXPECT_EQ(got, want);
    EXPECT_EQ(io->loop.Held_Keys(), 0u);
}

// A field with room for 20 characters: it takes pasted keys and refuses
// the 21st with its tone, until the run is stopped.
std::string Field_Text;
// The loop has no exit of its own: the stop delivered by the test unwinds it, and Run_Program
// returns the code of that stop.
void Field_Taking_Paste() {
    for (;;) {
        platform::Wait_For_Input();
        const char c = static_cast<char>(platform::Read_Key());
        if (Field_Text.size() < 20) {
            Field_Text += c;
            continue;
        }
        platform::Sound(750);
        platform::Delay(150);
        platform::No_Sound();
    }
}

TEST_F(Host_Loop_Test, Paste_Stops_At_The_First_Refused_Key_With_One_Tone) {
    io->input.push_back({Fake_Now, [](Host_Loop& loop) {
                             for (int i = 0; i < 200; ++i)
                                 loop.Deliver_Key({'p', 0}, true);
                         }});
    // Far enough after the paste for the field to have filled, sounded its tone and gone back to
    // waiting. It is pushed second because the queue must stay in order of time.
    io->input.push_back({Fake_Now + 10'000'000, [](Host_Loop& loop) { loop.Deliver_Stop(7); }});
    Field_Text.clear();
    EXPECT_EQ(platform::Run_Program(Field_Taking_Paste), 7);
    EXPECT_EQ(Field_Text, std::string(20, 'p'));
    std::size_t tones = 0;
    for (const auto& event : platform::Speaker_Timeline())
        tones += event.kind == platform::Speaker_Event::Kind::Sound;
    // Of the 200 keys 20 fit. If the paste went on after the first refusal, the other 180 would
    // each sound a tone.
    EXPECT_EQ(tones, 1u);
    EXPECT_EQ(io->loop.Held_Keys(), 0u) << "the rest of the paste is dropped";
}

TEST_F(Host_Loop_Test, Typed_Key_Ends_A_Paste) {
    io->input.push_back({Fake_Now, [](Host_Loop& loop) {
                             for (int i = 0; i < 50; ++i)
                                 loop.Deliver_Key({'p', 0}, true);
                             // This key lacks the pasted flag, which is what marks it as typed.
                             // The 49 pasted keys still held are dropped in its favour.
                             loop.Deliver_Key({27, 1});
                         }});
    platform::Wait_For_Input();
    std::string got;
    while (platform::Key_Pressed())
        got += static_cast<char>(platform::Read_Key());
    // The first pasted key was already in the PC's buffer.
    EXPECT_EQ(got, "p\x1b");
    EXPECT_EQ(io->loop.Held_Keys(), 0u);
}

// What the program has yet to read: the PC's buffer, then the held keys.
std::string Keys_Left(Host_Loop& loop) {
    std::string got;
    for (;;) {
        while (platform::Key_Pressed())
            got += static_cast<char>(platform::Read_Key());
        if (loop.Held_Keys() == 0) return got;
        platform::Wait_For_Input();
    }
}

// Held to 8 keys beyond the PC's 16: a flood of typing keeps its first 24
// characters; a command key after it takes the newest one's place.
TEST_F(Host_Loop_Test, Typing_Beyond_The_Held_Limit_Is_Dropped_But_Commands_Are_Kept) {
    io->loop.Set_Held_Key_Limit(8);
    io->input.push_back({Fake_Now, [](Host_Loop& loop) {
                             for (int i = 0; i < 1'000; ++i)
                                 loop.Deliver_Key({static_cast<uint8_t>('a' + i % 26), 0});
                             loop.Deliver_Key({13, 0x1C});
                             loop.Deliver_Key({0, 0x44});  // F10
                         }});
    platform::Wait_For_Input();
    std::string want;
    for (int i = 0; i < 22; ++i)
        want += static_cast<char>('a' + i % 26);
    want += "\r";
    want += '\0';
    want += '\x44';
    EXPECT_EQ(Keys_Left(io->loop), want);
}

// A key delivered ahead goes before everything typed, held or in the
// buffer, which is dropped; the keys that are not characters stay before
// it, in order.
TEST_F(Host_Loop_Test, Key_Delivered_Ahead_Goes_Before_Queued_Typing) {
    io->input.push_back({Fake_Now, [](Host_Loop& loop) {
                             for (int i = 0; i < 100; ++i)
                                 loop.Deliver_Key({static_cast<uint8_t>(i == 3 ? 13 : 't'), 0});
                             loop.Deliver_Key({0, 0x44});    // F10, held
                             loop.Deliver_Ahead({0, 0x2D});  // Alt-X
                             loop.Deliver_Key({'u', 0});
                         }});
    platform::Wait_For_Input();
    EXPECT_EQ(Keys_Left(io->loop), std::string("\r\0\x44\0\x2Du", 6));
}

TEST_F(Host_Loop_Test, Held_Button_Returns_The_Wait_Every_200_Ms) {
    io->input.push_back({Fake_Now, [](Host_Loop& loop) { loop.Deliver_Button(0, true); }});
    platform::Wait_For_Input();
    EXPECT_TRUE(platform::Mouse().left);
    // The button stays down and nothing more is scheduled, so only a deadline set by the loop
    // itself can end the second wait; without one, Wait_Input would report a failure.
    const uint64_t before = Host_Ms();
    platform::Wait_For_Input();
    EXPECT_EQ(Host_Ms() - before, 200u);
}

TEST_F(Host_Loop_Test, Input_Held_For_The_Programs_Looks_Goes_In_One_Wait_At_A_Time_And_Never_In_A_Delay) {
    // Given while the program waits: the first goes in during that wait.
    io->input.push_back({Fake_Now + 5'000, [this](Host_Loop&) { io->held_steps = {2, 3, 4}; }});
    const platform::Mouse_State start = platform::Mouse();
    platform::Wait_For_Input();
    EXPECT_EQ(platform::Mouse().y, start.y + 16);
    platform::Delay(100);
    EXPECT_EQ(platform::Mouse().y, start.y + 16) << "a delay is no look for input";
    platform::Wait_For_Input();
    // The steps add up from the start: 2 rows give 16, 3 more give 40, and 4 more give 72. Each
    // wait takes one step, even though the later ones have been ready since the first.
    EXPECT_EQ(platform::Mouse().y, start.y + 40);
    platform::Wait_For_Input();
    EXPECT_EQ(platform::Mouse().y, start.y + 72);
    EXPECT_TRUE(io->held_steps.empty());
}

TEST_F(Host_Loop_Test, Quick_Click_Is_Held_Down_For_The_Program_To_See) {
    io->input.push_back({Fake_Now, [](Host_Loop& loop) {
                             loop.Deliver_Button(0, true);
                             loop.Deliver_Button(0, false);
                         }});
    // Press and release are delivered in the same read at moment 0. The first wait returns on the
    // press; the second returns when the held release goes through, which puts the host clock at
    // exactly the hold time.
    platform::Wait_For_Input();
    EXPECT_TRUE(platform::Mouse().left) << "released at once, still down for the program";
    platform::Wait_For_Input();
    EXPECT_FALSE(platform::Mouse().left);
    EXPECT_EQ(Host_Ms(), Host_Loop::Click_Hold_Us / 1000);
}

}  // namespace
}  // namespace frontends
