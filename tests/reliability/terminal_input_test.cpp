// Terminal input that no terminal key sends: what the decoder holds stays
// small, and the reads the bytes arrive in do not change what they give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_names.h"
#include "frontends/ansi/key_decoder.h"

namespace {

using reliability::PrintTo;

using frontends::Input_Event;
using frontends::Key_Decoder;

struct Decoded {
    std::vector<Input_Event> events;
    // The largest pending size seen after a read; bytes held only during a Decode call are not
    // counted.
    std::size_t most_held = 0;
};

// Cuts the bytes into slices of read_size and feeds them to one decoder, so a sequence split
// between slices continues from its pending bytes. Ten bytes in reads of 3 arrive as 3, 3, 3 and
// 1. A read_size of 0 would loop forever on non-empty input.
Decoded Decode_In_Reads(const std::string& bytes, std::size_t read_size) {
    Decoded decoded;
    Key_Decoder decoder;
    for (std::size_t at = 0; at < bytes.size(); at += read_size) {
        frontends::Decode(decoder, std::string_view(bytes).substr(at, read_size), decoded.events);
        decoded.most_held = std::max(decoded.most_held, decoder.pending.size());
    }
    // Runs once after the last slice, so events it adds for input still pending are compared too.
    frontends::Decode_Timeout(decoder, decoded.events);
    return decoded;
}

struct Noise_Case {
    const char* name;
    std::string bytes;
};

const Noise_Case Noise_Cases[] = {
    {"Endless_Modifier_Digits_After_Ss3", "\x1bO" + std::string(20000, '5') + "P"},
    {"Modifier_Digits_Then_A_Control_Byte", "\x1bO" + std::string(300, '1') + "\x01"},
    {"Ss3_Digits_Then_Esc_Again", "\x1bO12345\x1bOP"},
};

class Noise_From_The_Terminal : public ::testing::TestWithParam<Noise_Case> {};

TEST_P(Noise_From_The_Terminal, Is_Never_Held_Long_And_Decodes_The_Same_In_Any_Reads) {
    const std::string& bytes = GetParam().bytes;
    const Decoded at_once = Decode_In_Reads(bytes, bytes.size());
    // These sizes cut the sequences at different places; with 1, Esc, O and the final byte each
    // come alone. The single read only supplies the expected events.
    for (const std::size_t read_size : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}}) {
        const Decoded in_reads = Decode_In_Reads(bytes, read_size);
        EXPECT_LE(in_reads.most_held, 8u) << "reads of " << read_size << " bytes";
        EXPECT_TRUE(in_reads.events == at_once.events)
            << "reads of " << read_size << " bytes give " << in_reads.events.size() << " events, one read "
            << at_once.events.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Decoder, Noise_From_The_Terminal, ::testing::ValuesIn(Noise_Cases),
                         reliability::Case_Name());

// Comparing reads would also pass if every read size lost the key, so this checks the last event
// itself.
TEST(Noise_From_The_Terminal, A_Real_Ss3_Key_After_Noise_Still_Decodes) {
    const Decoded decoded = Decode_In_Reads("\x1bO12345\x1bOP", 1);
    // Stops here when there are no events, since back() on an empty vector is undefined.
    ASSERT_FALSE(decoded.events.empty());
    const Input_Event& last = decoded.events.back();
    EXPECT_EQ(last.kind, Input_Event::Kind::Key);
    EXPECT_EQ(last.key, (frontends::Pc_Key{0, 59})) << "F1 after the noise";
}

}  // namespace
