// Keys as BBS terminals send them: the VT and ANSI forms of the cursor and
// function keys, DEL and BS both Backspace, code page 437 characters as
// their byte, Ctrl-Z a key, and a CTerm caller's DoorWay keys.
#include <gtest/gtest.h>

#include <vector>

#include "frontends/ansi/key_decoder.h"
#include "frontends/shared/pc_keys.h"
#include "support/case_names.h"

namespace frontends {
namespace {

using test_support::Case_Name;
using test_support::PrintTo;

struct Key_Case {
    const char* name;
    std::string bytes;
    // The table tests dereference this without a check, so every row must hold a value.
    std::optional<Pc_Key> key;
};

// A fresh decoder per call, so no half-read sequence carries over. Decode_Timeout at the end
// stands for the pause after the input: a lone ESC could still begin a sequence, and only the
// pause settles that it is the Esc key.
std::vector<Input_Event> Decode_All(std::string_view bytes) {
    Key_Decoder decoder;
    decoder.profile = Caller_Profile({.charset = Charset::Cp437});
    std::vector<Input_Event> events;
    Decode(decoder, bytes, events);
    Decode_Timeout(decoder, events);
    return events;
}

class Bbs_Keys : public ::testing::TestWithParam<Key_Case> {};

TEST_P(Bbs_Keys, One_Pc_Key) {
    const Key_Case& c = GetParam();
    const std::vector<Input_Event> events = Decode_All(c.bytes);
    // Exactly one event: a sequence that was split would leave its tail behind as typed
    // characters. It has to stop the test, since events[0] is read next.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Input_Event::Kind::Key);
    EXPECT_EQ(events[0].key, *c.key);
}

// ESC followed by a letter is Alt with that letter, while ESC [ opens a sequence. In 11;2~ the
// second parameter is 1 plus the modifier bits, so 2 means Shift. When adding rows, mind that a \x
// escape swallows all hex digits after it: ESC then a has to be written as two adjoining literals.
INSTANTIATE_TEST_SUITE_P(
    Table, Bbs_Keys,
    ::testing::Values(Key_Case{"Up_Ansi", "\x1b[A", Named_Key(Key_Name::Up, Mod_None)},
                      Key_Case{"Up_Vt_Application", "\x1bOA", Named_Key(Key_Name::Up, Mod_None)},
                      Key_Case{"Home_Ansi", "\x1b[H", Named_Key(Key_Name::Home, Mod_None)},
                      Key_Case{"Home_Vt", "\x1b[1~", Named_Key(Key_Name::Home, Mod_None)},
                      Key_Case{"End_Ansi", "\x1b[K", Named_Key(Key_Name::End, Mod_None)},
                      Key_Case{"End_Vt", "\x1b[4~", Named_Key(Key_Name::End, Mod_None)},
                      Key_Case{"Ins_Ansi", "\x1b[@", Named_Key(Key_Name::Ins, Mod_None)},
                      Key_Case{"PgUp_Ansi", "\x1b[V", Named_Key(Key_Name::PgUp, Mod_None)},
                      Key_Case{"PgDn_Ansi", "\x1b[U", Named_Key(Key_Name::PgDn, Mod_None)},
                      Key_Case{"F1_Vt", "\x1bOP", Function_Key(1, Mod_None)},
                      Key_Case{"F1_Ansi", "\x1b[11~", Function_Key(1, Mod_None)},
                      Key_Case{"F10_Ansi", "\x1b[21~", Function_Key(10, Mod_None)},
                      Key_Case{"Shift_F1_Ansi", "\x1b[11;2~", Function_Key(1, Mod_Shift)},
                      Key_Case{"Del_Is_Backspace", "\x7f", Named_Key(Key_Name::Backspace, Mod_None)},
                      Key_Case{"Bs_Is_Backspace", "\x08", Named_Key(Key_Name::Backspace, Mod_None)},
                      Key_Case{"Cr_Is_Enter", "\r", Named_Key(Key_Name::Enter, Mod_None)},
                      Key_Case{"Lone_Esc_After_Wait", "\x1b", Named_Key(Key_Name::Esc, Mod_None)},
                      Key_Case{"Alt_X", "\x1bx", Alt_Key('x')},
                      Key_Case{"Ctrl_Z_Is_A_Key", "\x1a", Ctrl_Letter('z')},
                      Key_Case{"Cp437_Byte_Is_Its_Character", "\x81", Typed(0x81)}),
    Case_Name{});

// A CTerm caller in DoorWay mode: SyncTERM sends every extended key as NUL
// and its scan code, the PC's own key, and Backspace as BS, Delete as DEL.
std::vector<Input_Event> Decode_Doorway(const std::vector<std::string>& reads) {
    // One decoder serves all the reads, so a key cut between two of them can be joined; the
    // timeout comes only after the last, as no pause is meant between them.
    Key_Decoder decoder;
    decoder.profile = Caller_Profile({.charset = Charset::Cp437, .cterm = true});
    std::vector<Input_Event> events;
    for (const std::string& read : reads)
        Decode(decoder, read, events);
    Decode_Timeout(decoder, events);
    return events;
}

class Doorway_Keys : public ::testing::TestWithParam<Key_Case> {};

TEST_P(Doorway_Keys, Key_Is_The_Pc_Key) {
    const Key_Case& c = GetParam();
    const std::vector<Input_Event> events = Decode_Doorway({c.bytes});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Input_Event::Kind::Key);
    EXPECT_EQ(events[0].key, *c.key);
}

// The explicit length 2 is needed because a string built from the bare literal would end at the
// NUL. Function keys run on in scan codes: F1 is 0x3B and F10 nine higher, 0x44. DEL means Delete
// here but Backspace in the table above, which is the cterm setting's doing.
INSTANTIATE_TEST_SUITE_P(
    Table, Doorway_Keys,
    ::testing::Values(Key_Case{"Up", std::string("\0\x48", 2), Named_Key(Key_Name::Up, Mod_None)},
                      Key_Case{"PgDn", std::string("\0\x51", 2), Named_Key(Key_Name::PgDn, Mod_None)},
                      Key_Case{"Del", std::string("\0\x53", 2), Named_Key(Key_Name::Del, Mod_None)},
                      Key_Case{"Shift_Tab", std::string("\0\x0f", 2), Named_Key(Key_Name::Tab, Mod_Shift)},
                      Key_Case{"F1", std::string("\0\x3b", 2), Function_Key(1, Mod_None)},
                      Key_Case{"F10", std::string("\0\x44", 2), Function_Key(10, Mod_None)},
                      Key_Case{"Alt_F1", std::string("\0\x68", 2), Function_Key(1, Mod_Alt)},
                      Key_Case{"Ctrl_Left", std::string("\0\x73", 2), Named_Key(Key_Name::Left, Mod_Ctrl)},
                      Key_Case{"Alt_X", std::string("\0\x2d", 2), Alt_Key('x')},
                      Key_Case{"Ctrl_2", std::string("\0\x03", 2), Ctrl_2()},
                      // The scan code is any byte, a control byte too.
                      Key_Case{"Scan_Code_1B", std::string("\0\x1b", 2), Pc_Key{0, 0x1B}},
                      // Backspace is BS, Delete DEL: the real SyncTERM's keys.
                      Key_Case{"Bs_Is_Backspace", "\x08", Named_Key(Key_Name::Backspace, Mod_None)},
                      Key_Case{"Del_Is_Delete", "\x7f", Named_Key(Key_Name::Del, Mod_None)},
                      Key_Case{"Ansi_Keys_Still_Decode", "\x1b[A", Named_Key(Key_Name::Up, Mod_None)},
                      Key_Case{"Typed_Character", "a", Typed('a')}),
    Case_Name{});

TEST(Doorway_Keys_Split, Nul_And_Scan_Code_In_Two_Reads_Are_One_Key) {
    // 0x48 alone is the letter H, so a decoder that forgot the NUL between reads would report H
    // typed and not Up. The x after it shows that the pending state ends with the pair.
    const std::vector<Input_Event> events = Decode_Doorway({std::string(1, '\0'), "\x48", "x"});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].key, Named_Key(Key_Name::Up, Mod_None));
    EXPECT_EQ(events[1].key, Typed('x'));
}

TEST(Doorway_Keys_Split, A_Nul_Never_Reaches_The_Program) {
    EXPECT_TRUE(Decode_Doorway({std::string(1, '\0')}).empty()) << "a lone NUL before a pause";
    EXPECT_TRUE(Decode_Doorway({std::string(2, '\0')}).empty()) << "scan code 0 is no key";
    // Ten thousand NULs make five thousand pairs with scan code 0, and none may yield an event.
    EXPECT_TRUE(Decode_Doorway({std::string(10'000, '\0')}).empty()) << "a flood of NUL";
    // The second NUL is used up as the scan code of the first. Were it to start a new pair, the a
    // would become its scan code and no typed character would come out.
    const std::vector<Input_Event> events = Decode_Doorway({std::string("\0\0a", 3)});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, Typed('a'));
}

}  // namespace
}  // namespace frontends
