// The text host with a wire of its own: a fake clock that moves only when
// the loop waits, a terminal that answers and one that is slow to take what
// it is sent, and the frames and answers the wire saw.
#include "frontends/text_host/text_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard_buffer.h"
#include "platform/machine.h"
#include "platform/video_memory.h"
#include "support/silent_sound.h"

namespace frontends {
namespace {

uint64_t Fake_Now = 0;
uint64_t Fake_Clock() {
    return Fake_Now;
}

test_support::Silent_Sound Silence;

// A terminal on a line that takes what it is sent by `drained_at_us`, and
// that types `typed` one read of at most `read_size` bytes at a time.
class Fake_Wire final : public Text_Wire {
public:
    std::string typed;
    std::size_t read_size = 64 * 1024;
    uint64_t drained_at_us = 0;
    std::vector<std::string> sent;
    std::size_t answers = 0;
    bool finished = false;
    Text_Host host{*this, Silence, Caller_Profile({}), Page_Cols, Page_Rows, Fake_Clock};

    bool Wait_Input(std::optional<uint64_t> deadline_us) override {
        if (!typed.empty()) return true;
        if (deadline_us) Fake_Now = std::max(Fake_Now, *deadline_us);
        return false;
    }
    void Read_Input(std::string& bytes) override {
        const std::size_t n = std::min(read_size, typed.size());
        bytes.append(typed, 0, n);
        typed.erase(0, n);
    }
    void Send(std::string_view bytes) override { sent.emplace_back(bytes); }
    bool Backed_Up() const override { return Fake_Now < drained_at_us; }
    bool Paced() const override { return true; }
    void Take_Answer(std::string_view) override { ++answers; }
    bool Keeps_Last_Frame() const override { return true; }
    void Finish(int) override { finished = true; }
};

class Text_Host_Test : public testing::Test {
protected:
    void SetUp() override {
        platform::Power_On({});
        Fake_Now = 0;
        wire = std::make_unique<Fake_Wire>();
        platform::Attach_Host(&wire->host.Loop());
    }
    void TearDown() override { platform::Attach_Host(nullptr); }

    // The character at the page's top left corner.
    static void Show(char character) { platform::Poke(0xB800, 0, static_cast<uint8_t>(character)); }
    std::string All_Sent() const {
        std::string all;
        for (const std::string& bytes : wire->sent)
            all += bytes;
        return all;
    }

    std::unique_ptr<Fake_Wire> wire;
};

struct Answer_Case {
    const char* name;
    std::string answer;
};

class Text_Host_Answers : public Text_Host_Test, public testing::WithParamInterface<Answer_Case> {};

// Megabytes of a terminal's answers: each read's answers (the latest few
// dozen of them, as many as a terminal ever gives at once) reach the front
// end before the next read, so the decoder holds only an unfinished one,
// and none of it is a key.
TEST_P(Text_Host_Answers, Flood_Is_Taken_At_Every_Read_Holding_Nothing) {
    const std::string& answer = GetParam().answer;
    const std::size_t count = (4u << 20) / answer.size();
    for (std::size_t i = 0; i < count; ++i)
        wire->typed += answer;
    // Reads that split answers.
    wire->read_size = 4093;
    std::size_t most_held = 0, reads = 0;
    while (!wire->typed.empty()) {
        wire->host.Read_Input();
        ++reads;
        const Key_Decoder& decoder = wire->host.Decoder();
        EXPECT_TRUE(decoder.replies.empty());
        most_held = std::max(most_held, decoder.pending.size());
    }
    EXPECT_LE(most_held, answer.size());
    EXPECT_GE(wire->answers, reads - 1) << "a read's answers were not taken";
    EXPECT_LE(wire->answers, count);
    EXPECT_EQ(platform::Keyboard_Count(), 0);
    EXPECT_EQ(wire->host.Loop().Held_Keys(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Forms, Text_Host_Answers,
                         testing::Values(Answer_Case{"Osc_Ended_By_Bel", "\x1b]x\a"},
                                         Answer_Case{"Osc_Ended_By_St", "\x1b]4;1;rgb:aaaa/0000/0000\x1b\\"},
                                         Answer_Case{"Mode_Answer", "\x1b[?1;2$y"},
                                         Answer_Case{"Device_Attributes", "\x1b[=67;84;101;114;109;1;318c"}),
                         [](const testing::TestParamInfo<Answer_Case>& param) { return param.param.name; });

// While the line has not taken the last frame, the PC's changes wait; once
// it has, one frame brings the newest screen and none of the ones between.
TEST_F(Text_Host_Test, Backed_Up_Wire_Gets_Only_The_Newest_Screen_Once_Drained) {
    wire->host.Present(Fake_Now);
    ASSERT_EQ(wire->sent.size(), 1u);
    wire->drained_at_us = 50'000;
    for (const char step : {'1', '2', '3'}) {
        Show(step);
        EXPECT_EQ(wire->host.Present(Fake_Now), std::nullopt);
        EXPECT_TRUE(wire->host.Frame_Held());
    }
    EXPECT_EQ(wire->sent.size(), 1u);
    Fake_Now = 50'000;
    wire->host.Present(Fake_Now);
    ASSERT_EQ(wire->sent.size(), 2u);
    EXPECT_FALSE(wire->host.Frame_Held());
    EXPECT_NE(wire->sent[1].find('3'), std::string::npos) << wire->sent[1];
    EXPECT_EQ(wire->sent[1].find('2'), std::string::npos) << wire->sent[1];
}

// A held frame goes while the program is still within a delay, as soon as
// the line drained.
TEST_F(Text_Host_Test, Held_Frame_Goes_Within_A_Delay_Once_The_Line_Drains) {
    wire->host.Present(Fake_Now);
    wire->drained_at_us = 30'000;
    Show('7');
    wire->host.Loop().Pass_Time(200'000, true);
    ASSERT_EQ(wire->sent.size(), 2u);
    EXPECT_NE(wire->sent[1].find('7'), std::string::npos);
    EXPECT_LT(Fake_Now, 200'000u + Text_Host::Drain_Look_Us);
}

// A fade on a slow line: once the line drains, the next frame waits for
// the PC's screen to stand still, and is the screen the fade stopped at.
TEST_F(Text_Host_Test, Slow_Line_Gets_The_Screen_A_Fade_Stops_At) {
    wire->host.Present(Fake_Now);
    Show('a');
    wire->host.Present(Fake_Now);
    ASSERT_EQ(wire->sent.size(), 2u);
    wire->drained_at_us = 20'000;
    for (char step = 'b'; step <= 'z'; ++step) {
        Show(step);
        wire->host.Loop().Pass_Time(Fake_Now + 5'000, true);
    }
    EXPECT_EQ(wire->sent.size(), 2u) << "a step went while the screen still changed";
    wire->host.Loop().Pass_Time(Fake_Now + 100'000, true);
    ASSERT_EQ(wire->sent.size(), 3u);
    EXPECT_NE(wire->sent[2].find('z'), std::string::npos) << wire->sent[2];
}

// Once a line has taken two full pages slowly, a change waits for the
// screen to stand still even when the line is idle; on a fast line it goes
// at once.
TEST_F(Text_Host_Test, Only_A_Slow_Line_Waits_For_The_Screen_To_Stand_Still) {
    for (const bool slow : {false, true}) {
        SetUp();
        for (const char first : {'A', 'a'}) {
            for (uint32_t cell = 0; cell < Page_Cols * Page_Rows; ++cell)
                platform::Poke(0xB800, cell * 2, static_cast<uint8_t>(first + cell % 26));
            wire->host.Present(Fake_Now);
            ASSERT_GE(wire->sent.back().size(), 1'000u);
            // On the slow line a page takes half a second.
            wire->drained_at_us = Fake_Now + (slow ? 500'000 : 0);
            wire->host.Loop().Pass_Time(Fake_Now + 600'000, true);
        }
        ASSERT_EQ(wire->sent.size(), 2u);
        Show('#');
        wire->host.Present(Fake_Now);
        EXPECT_EQ(wire->sent.size(), slow ? 2u : 3u) << (slow ? "slow" : "fast");
        wire->host.Loop().Pass_Time(Fake_Now + 100'000, true);
        ASSERT_EQ(wire->sent.size(), 3u) << (slow ? "slow" : "fast");
        EXPECT_NE(wire->sent[2].find('#'), std::string::npos);
        TearDown();
    }
}

// At the end the last screen waits for the line, then the terminal is put
// back: the last frame is exact however slow the line.
TEST_F(Text_Host_Test, Last_Screen_Goes_Before_The_Terminal_Is_Put_Back) {
    wire->host.Present(Fake_Now);
    wire->drained_at_us = 400'000;
    Show('9');
    wire->host.Loop().Shutdown(0);
    EXPECT_TRUE(wire->finished);
    ASSERT_EQ(wire->sent.size(), 2u);
    EXPECT_NE(wire->sent[1].find('9'), std::string::npos);
    EXPECT_GE(Fake_Now, 400'000u);
}

}  // namespace
}  // namespace frontends
