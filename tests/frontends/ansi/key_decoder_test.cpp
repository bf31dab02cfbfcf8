/*
 * Feeds terminal byte streams to the key decoder and checks the PC keys, mouse cells, break and
 * suspend events and terminal replies that come out. Bytes go in through Decode, which appends
 * events to the caller's vector and holds an unfinished tail in the decoder. Decode_Timeout stands
 * for a pause in the input and settles that tail, and Take_Replies hands over the replies set
 * aside. The tables are replayed with the reads cut at many places, because a result must not
 * depend on where a read happens to end. Each replay starts from a fresh decoder, since held
 * bytes, paste state and replies would otherwise carry over.
 */
#include "frontends/ansi/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace frontends {
namespace {

// Makes raw input legible in failure messages: Esc becomes the word ESC, other bytes outside
// printable ASCII become hex, the rest stay as they are. The bytes C3h 41h come out as \xC3A.
std::string Printable(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        // Without the cast a high byte is negative where char is signed. C3h would then still land
        // in the hex branch, but print as FFFFFFC3 and be cut short by the 8-byte buffer.
        const auto u = static_cast<unsigned char>(c);
        if (u == 0x1B) {
            out += "ESC";
        } else if (u < 0x20 || u >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// Turns a decoded list into one line for failure messages, each event followed by a space, in the
// order the decoder gave them.
std::string Describe(const std::vector<Input_Event>& events) {
    std::string out;
    for (const Input_Event& e : events) {
        // Has no initial value, so an event kind added later needs its own case below before the
        // text is appended. A longer text is truncated by snprintf, not written past the end.
        char text[96];
        switch (e.kind) {
            case Input_Event::Kind::Key:
                std::snprintf(text, sizeof text, "key(%02Xh,%02Xh%s) ", e.key.character, e.key.scan,
                              e.pasted ? ",pasted" : "");
                break;
            case Input_Event::Kind::Mouse:
                std::snprintf(text, sizeof text, "mouse(%d,%d b%d %s) ", e.col, e.row, e.button,
                              e.down ? "down" : "up");
                break;
            case Input_Event::Kind::Break:
                std::snprintf(text, sizeof text, "break ");
                break;
            case Input_Event::Kind::Suspend:
                std::snprintf(text, sizeof text, "suspend ");
                break;
            case Input_Event::Kind::Report:
                // The first character of the report is left out of the message. The report must
                // not be empty, as substr(1) throws std::out_of_range on an empty string.
                std::snprintf(text, sizeof text, "report(%s) ", e.report.substr(1).c_str());
                break;
        }
        out += text;
    }
    return out.empty() ? "nothing" : out;
}

// Gives a fresh decoder whose profile follows from the TERM name alone; the other settings passed
// to Local_Profile keep their defaults. Tests that do not depend on the terminal family use a
// default Key_Decoder instead.
Key_Decoder Decoder_For(std::string_view term) {
    Key_Decoder decoder;
    decoder.profile = Local_Profile({.term = std::string(term)});
    return decoder;
}

// Whole, then one byte a read, then every split into two reads.
std::vector<std::vector<Input_Event>> Every_Way(std::string_view term, std::string_view bytes) {
    // For n bytes, n at least 1, this collects n + 1 event lists: index 0 is the whole read, index
    // 1 the single bytes, and index k from 2 up the cut after k - 1 bytes. No pause is signalled
    // in between, so a sequence cut anywhere has to be held and finished by the next read.
    std::vector<std::vector<Input_Event>> results;
    {
        Key_Decoder decoder = Decoder_For(term);
        std::vector<Input_Event> events;
        Decode(decoder, bytes, events);
        results.push_back(events);
    }
    {
        Key_Decoder decoder = Decoder_For(term);
        std::vector<Input_Event> events;
        // The view points at the loop variable, which is gone after the iteration, so the decoder
        // has to keep its own copy of the bytes it holds over to the next call.
        for (const char c : bytes)
            Decode(decoder, std::string_view(&c, 1), events);
        results.push_back(events);
    }
    // Starting at 1 and stopping before the size keeps both pieces non-empty. A one-byte input
    // therefore adds nothing here and is tried just twice, by the two passes above.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        Key_Decoder decoder = Decoder_For(term);
        std::vector<Input_Event> events;
        Decode(decoder, bytes.substr(0, cut), events);
        Decode(decoder, bytes.substr(cut), events);
        results.push_back(events);
    }
    return results;
}

// Leaves the kind and the pasted flag at their defaults, so it matches a decoded key only as long
// as a default Input_Event is an unpasted key.
Input_Event Key(uint8_t character, uint8_t scan) {
    Input_Event event;
    event.key = {character, scan};
    return event;
}

// Lets the Pc_Key that Typed and Alt_Key produce serve directly as an expected event.
Input_Event Key(Pc_Key key) {
    return Key(key.character, key.scan);
}

Input_Event Break() {
    Input_Event event;
    event.kind = Input_Event::Kind::Break;
    return event;
}

// One input that must give exactly one key. The bytes are a string_view, not a C string, so that a
// case can hold a NUL byte.
struct Key_Case {
    const char* term;
    std::string_view bytes;
    uint8_t character, scan;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter of a
// failing case, so it has to stay in the same namespace as Key_Case.
void PrintTo(const Key_Case& c, std::ostream* out) {
    *out << "TERM=" << c.term << " " << Printable(c.bytes);
}

class Terminal_Keys : public ::testing::TestWithParam<Key_Case> {};

// Compares the whole list, not just its first event, so a sequence that gives the right key and
// then leaks its tail as typed characters fails too.
TEST_P(Terminal_Keys, Arrive_As_The_PC_Keyboard_Gives_Them_However_The_Reads_Split) {
    const Key_Case& c = GetParam();
    const std::vector<Input_Event> expected = {Key(c.character, c.scan)};
    // Names the split in the message, counted as Every_Way builds them: 0 is the whole read, 1 is
    // byte by byte, and 3 means the first read ended after two bytes.
    int way = 0;
    for (const auto& events : Every_Way(c.term, c.bytes)) {
        EXPECT_EQ(events, expected) << "TERM=" << c.term << " bytes " << Printable(c.bytes)
                                    << " (read pattern " << way << ") gave " << Describe(events);
        ++way;
    }
}

// Values as the BIOS keyboard service stores them (character, scan code).
constexpr Key_Case Xterm_Keys[] = {
    {"xterm-256color", "\x1bOP", 0, 0x3B},     {"xterm-256color", "\x1bOQ", 0, 0x3C},
    {"xterm-256color", "\x1bOR", 0, 0x3D},     {"xterm-256color", "\x1bOS", 0, 0x3E},
    {"xterm-256color", "\x1b[15~", 0, 0x3F},   {"xterm-256color", "\x1b[17~", 0, 0x40},
    {"xterm-256color", "\x1b[18~", 0, 0x41},   {"xterm-256color", "\x1b[19~", 0, 0x42},
    {"xterm-256color", "\x1b[20~", 0, 0x43},   {"xterm-256color", "\x1b[21~", 0, 0x44},
    {"xterm-256color", "\x1b[1;2P", 0, 0x54},  {"xterm-256color", "\x1b[21;2~", 0, 0x5D},
    {"xterm-256color", "\x1b[1;5P", 0, 0x5E},  {"xterm-256color", "\x1b[15;5~", 0, 0x62},
    {"xterm-256color", "\x1b[1;3P", 0, 0x68},  {"xterm-256color", "\x1b[21;3~", 0, 0x71},
    {"xterm-256color", "\x1b[1;9S", 0, 0x6B},  // Meta counts as Alt
    {"xterm-256color", "\x1bO2R", 0, 0x56},    // an old xterm's Shift-F3
    {"xterm-256color", "\x1b[A", 0, 0x48},     {"xterm-256color", "\x1bOB", 0, 0x50},
    {"xterm-256color", "\x1b[C", 0, 0x4D},     {"xterm-256color", "\x1bOD", 0, 0x4B},
    {"xterm-256color", "\x1b[H", 0, 0x47},     {"xterm-256color", "\x1bOF", 0, 0x4F},
    {"xterm-256color", "\x1b[5~", 0, 0x49},    {"xterm-256color", "\x1b[6~", 0, 0x51},
    {"xterm-256color", "\x1b[2~", 0, 0x52},    {"xterm-256color", "\x1b[3~", 0, 0x53},
    {"xterm-256color", "\x1b[1;2A", 0, 0x48},  // Shift-Up is Up on the PC
    {"xterm-256color", "\x1b[1;5D", 0, 0x73},  {"xterm-256color", "\x1b[1;5C", 0, 0x74},
    {"xterm-256color", "\x1b[1;5H", 0, 0x77},  {"xterm-256color", "\x1b[1;5F", 0, 0x75},
    {"xterm-256color", "\x1b[5;5~", 0, 0x84},  {"xterm-256color", "\x1b[6;5~", 0, 0x76},
    {"xterm-256color", "\x1b[Z", 0, 0x0F},     {"xterm-256color", "\x1bOM", 13, 0x1C},
    {"xterm-256color", "\x1bOq", '1', 0},      {"xterm-256color", "\x1b[120;3u", 0, 0x2D},
    {"xterm-256color", "\x1b[97;5u", 1, 0x1E},
};
// In the table above the number after the semicolon is 1 plus the modifier bits: Shift 1, Alt 2,
// Ctrl 4, Meta 8. So ESC[15;5~ is F5 with Ctrl: the Ctrl row starts at 5Eh for F1, and four
// further on is 62h. In the forms ending in u the first number is the character itself: 120 is x,
// and 3 means Alt, which gives Alt-X, 2Dh.
INSTANTIATE_TEST_SUITE_P(Xterm, Terminal_Keys, ::testing::ValuesIn(Xterm_Keys));

// These terminals send Home and End as ESC[1~ and ESC[4~, which must give the same 47h and 4Fh as
// the letter forms in the xterm table.
constexpr Key_Case Tmux_And_Screen_Keys[] = {
    {"tmux-256color", "\x1b[1~", 0, 0x47}, {"tmux-256color", "\x1b[4~", 0, 0x4F},
    {"tmux-256color", "\x1bOP", 0, 0x3B},  {"tmux-256color", "\x1b[1;5D", 0, 0x73},
    {"screen", "\x1b[1~", 0, 0x47},        {"screen", "\x1b[4~", 0, 0x4F},
    {"screen", "\x1b[21~", 0, 0x44},       {"screen", "\x1b[5;5~", 0, 0x84},
};
INSTANTIATE_TEST_SUITE_P(Tmux_Screen, Terminal_Keys, ::testing::ValuesIn(Tmux_And_Screen_Keys));

// F1 to F5 have a second bracket here. By the general rule for such sequences that bracket would
// already end them, so the decoder has to read one more byte, or the A of ESC[[A would come out as
// a typed letter. The shifted function keys start at 25~, so 34~ is Shift-F8, 54h + 7 = 5Bh.
constexpr Key_Case Linux_Console_Keys[] = {
    {"linux", "\x1b[[A", 0, 0x3B},  {"linux", "\x1b[[B", 0, 0x3C},  {"linux", "\x1b[[E", 0, 0x3F},
    {"linux", "\x1b[17~", 0, 0x40}, {"linux", "\x1b[25~", 0, 0x54}, {"linux", "\x1b[34~", 0, 0x5B},
    {"linux", "\x1b[1~", 0, 0x47},  {"linux", "\x1b[4~", 0, 0x4F},
};
INSTANTIATE_TEST_SUITE_P(Linux_Console, Terminal_Keys, ::testing::ValuesIn(Linux_Console_Keys));

// The modifier sits in the last byte instead of a parameter: ~ is plain, ^ is Ctrl, $ is Shift,
// and an additional Esc in front is Alt. The shifted function keys have numbers of their own from
// 23 up, and with ^ as well Ctrl wins: ESC[23^ gives 5Eh, the same as ESC[11^. A shifted Ins, Home
// or Left gives the plain key.
constexpr Key_Case Rxvt_Keys[] = {
    {"rxvt-unicode-256color", "\x1b[11~", 0, 0x3B},     {"rxvt-unicode-256color", "\x1b[14~", 0, 0x3E},
    {"rxvt-unicode-256color", "\x1b[23~", 0, 0x54},     {"rxvt-unicode-256color", "\x1b[25~", 0, 0x56},
    {"rxvt-unicode-256color", "\x1b[34~", 0, 0x5D},     {"rxvt-unicode-256color", "\x1b[11^", 0, 0x5E},
    {"rxvt-unicode-256color", "\x1b[21^", 0, 0x67},     {"rxvt-unicode-256color", "\x1b[23^", 0, 0x5E},
    {"rxvt-unicode-256color", "\x1b\x1b[11~", 0, 0x68}, {"rxvt-unicode-256color", "\x1b\x1b[21~", 0, 0x71},
    {"rxvt-unicode-256color", "\x1b[7~", 0, 0x47},      {"rxvt-unicode-256color", "\x1b[8~", 0, 0x4F},
    {"rxvt-unicode-256color", "\x1b[7^", 0, 0x77},      {"rxvt-unicode-256color", "\x1b[8^", 0, 0x75},
    {"rxvt-unicode-256color", "\x1b[5^", 0, 0x84},      {"rxvt-unicode-256color", "\x1b[6^", 0, 0x76},
    {"rxvt-unicode-256color", "\x1bOd", 0, 0x73},       {"rxvt-unicode-256color", "\x1bOc", 0, 0x74},
    {"rxvt-unicode-256color", "\x1b[d", 0, 0x4B},       {"rxvt-unicode-256color", "\x1b[2$", 0, 0x52},
    {"rxvt-unicode-256color", "\x1b[7$", 0, 0x47},
};
INSTANTIATE_TEST_SUITE_P(Rxvt, Terminal_Keys, ::testing::ValuesIn(Rxvt_Keys));

// Some literals are split after the Esc because a hex escape takes in every hex digit that
// follows: written together, the e, d or digit would become part of the escape. The NUL case gives
// its length, since a string_view made from the bare literal would stop at the NUL and be empty.
constexpr Key_Case Plain_Bytes[] = {
    {"xterm", "\x1bx", 0, 0x2D},
    {"xterm", "\x1bX", 0, 0x2D},
    {"xterm",
     "\x1b"
     "e",
     0, 0x12},
    {"xterm",
     "\x1b"
     "d",
     0, 0x20},
    {"xterm",
     "\x1b"
     "1",
     0, 0x78},
    {"xterm",
     "\x1b"
     "8",
     0, 0x7F},
    {"xterm",
     "\x1b"
     "9",
     0, 0x80},
    {"xterm",
     "\x1b"
     "0",
     0, 0x81},
    {"xterm", "\x1b-", 0, 0x82},
    {"xterm", "\x1b=", 0, 0x83},
    {"xterm", "\x01", 0x01, 0x1E},
    {"xterm", "\x18", 0x18, 0x2D},
    {"xterm", std::string_view("\0", 1), 0, 0x03},
    {"xterm", "\x7f", 8, 0x0E},
    {"xterm", "\x08", 8, 0x0E},
    {"xterm", "\r", 13, 0x1C},
    {"xterm", "\t", 9, 0x0F},
    {"xterm", "a", 'a', 0},
    {"xterm", "~", '~', 0},
    {"xterm", "\xc3\xa9", 0x82, 0},      // e acute
    {"xterm", "\xe2\x96\x91", 0xB0, 0},  // light shade
    {"xterm", "\xe2\x94\x82", 0xB3, 0},  // box vertical
    {"xterm", "\xc2\xa0", 0xFF, 0},      // no-break space
};
// Alt with the digit row runs on from 78h in keyboard order, so 1 gives 78h, 9 gives 80h and 0
// comes last with 81h. Printable characters carry scan code 0, while control bytes carry the scan
// code of their key. Both 7Fh and 08h are Backspace, and characters beyond ASCII arrive as their
// code page 437 value.
INSTANTIATE_TEST_SUITE_P(Bytes, Terminal_Keys, ::testing::ValuesIn(Plain_Bytes));

// An input that must vanish without a trace; the reason is shown in the failure message.
struct Dropped_Case {
    const char* term;
    std::string_view bytes;
    const char* why;
};

void PrintTo(const Dropped_Case& c, std::ostream* out) {
    *out << Printable(c.bytes) << " (" << c.why << ")";
}

class Dropped_Input : public ::testing::TestWithParam<Dropped_Case> {};

// Checks two things: no way of splitting the reads gives an event, and nothing is left over
// afterwards. The second matters because bytes that are merely held also give no event, yet would
// spoil the next key.
TEST_P(Dropped_Input, Gives_No_Event_And_Holds_Nothing) {
    const Dropped_Case& c = GetParam();
    for (const auto& events : Every_Way(c.term, c.bytes)) {
        EXPECT_TRUE(events.empty()) << c.why << ": " << Printable(c.bytes) << " gave " << Describe(events);
    }
    Key_Decoder decoder = Decoder_For(c.term);
    std::vector<Input_Event> events;
    Decode(decoder, c.bytes, events);
    EXPECT_FALSE(Decode_Waiting(decoder)) << c.why << ": bytes still held after " << Printable(c.bytes);
}

// The UTF-8 cases are well-shaped byte groups with forbidden values: C0 AF works out to 2Fh, the
// slash, ED A0 80 to D800h and F4 90 80 80 to 110000h. Such a group must go as a whole, with no
// stray character for its later bytes.
constexpr Dropped_Case Dropped[] = {
    {"xterm", "\x1b[23~", "F11 has no PC key"},
    {"xterm", "\x1b[24;5~", "Ctrl-F12 has no PC key"},
    {"xterm", "\x1b[1;5A", "Ctrl-Up is not a BIOS key"},
    {"xterm", "\x1b[3;5~", "Ctrl-Del is not a BIOS key"},
    {"xterm", "\x1b[?1;2c", "a device reply"},
    {"xterm", "\x1b[<64;10;5M", "the wheel"},
    {"xterm", "\x1b[201~", "a paste end without a start"},
    {"xterm", "\x1b.", "Alt with a key the PC does not combine"},
    {"xterm", "\xe2\x82\xac", "the euro sign has no code page 437 code"},
    {"xterm", "\xff", "not UTF-8"},
    {"xterm", "\xc0\xaf", "an overlong form of /"},
    {"xterm", "\xed\xa0\x80", "a surrogate"},
    {"xterm", "\xf4\x90\x80\x80", "past U+10FFFF"},
    {"xterm", "\x80", "a lone continuation byte"},
};
INSTANTIATE_TEST_SUITE_P(Decoder, Dropped_Input, ::testing::ValuesIn(Dropped));

TEST(Decoder, Keys_In_One_Read_Come_Out_In_Order) {
    Key_Decoder decoder;
    std::vector<Input_Event> events;
    // Every sequence must use up exactly its own bytes. If ESC O P took one byte too many, the
    // final z would be lost; one too few, and a P would appear before it.
    Decode(decoder, "ab\x1b[A\x1bx\xc3\xa9\x1bOPz", events);
    const std::vector<Input_Event> expected = {Key('a', 0),  Key('b', 0),  Key(0, 0x48), Key(0, 0x2D),
                                               Key(0x82, 0), Key(0, 0x3B), Key('z', 0)};
    EXPECT_EQ(events, expected) << Describe(events);
}

// C3h opens a two-byte character, but the A that follows cannot continue it. Only the C3h may be
// dropped, and the A has to be read again as a byte of its own.
TEST(Decoder, A_Bad_Byte_Does_Not_Swallow_The_Next_Key) {
    Key_Decoder decoder;
    std::vector<Input_Event> events;
    Decode(decoder,
           "\xc3"
           "A\x1b[1;\r",
           events);
    // The CR breaks the unfinished sequence and is still Enter.
    const std::vector<Input_Event> expected = {Key('A', 0), Key(13, 0x1C)};
    EXPECT_EQ(events, expected) << Describe(events);
}

// ESC[23~ is Shift-F1 on rxvt but gives nothing on the other three, so the number can only be
// looked up with the terminal family known. The Linux console has its Shift-F1 two numbers later,
// at 25.
TEST(Decoder, Same_Bytes_Differ_By_Family) {
    struct Case {
        const char* term;
        std::vector<Input_Event> expected;
    };
    const Case cases[] = {
        {"xterm", {}},
        {"screen", {}},
        {"rxvt", {Key(0, 0x54)}},
        {"linux", {}},
    };
    for (const Case& c : cases) {
        Key_Decoder decoder = Decoder_For(c.term);
        std::vector<Input_Event> events;
        Decode(decoder, "\x1b[23~", events);
        EXPECT_EQ(events, c.expected) << "TERM=" << c.term << " gave " << Describe(events);
    }
    Key_Decoder linux_console = Decoder_For("linux");
    std::vector<Input_Event> events;
    Decode(linux_console, "\x1b[25~", events);
    EXPECT_EQ(events, std::vector<Input_Event>{Key(0, 0x54)}) << "linux ESC[25~ is Shift-F1";
}

TEST(Decoder, In_A_Latin_1_Locale_A_Typed_Byte_Is_That_Character_When_The_PC_Has_It) {
    auto latin = std::make_shared<Narrow_Charset>();
    latin->single_byte = true;
    // The table has one slot for each byte from 80h up, indexed by the byte less 80h: E9h is slot
    // 69h. A slot holds the code page 437 character, and -1 marks a byte the PC has no character
    // for.
    latin->typed.fill(-1);
    latin->typed[0xE9 - 0x80] = 0x82;  // é
    latin->typed[0xA3 - 0x80] = 0x9C;  // £
    Key_Decoder decoder;
    decoder.profile.charset = Charset::Narrow;
    decoder.profile.narrow = latin;
    std::vector<Input_Event> events;
    // é, then ø (no such character on the PC: dropped, and never Alt-X), then £.
    Decode(decoder, "\xe9\xf8\xa3", events);
    EXPECT_EQ(events, (std::vector<Input_Event>{Key(0x82, 0), Key(0x9C, 0)})) << Describe(events);
    EXPECT_FALSE(Decode_Waiting(decoder)) << "a Latin-1 byte is no start of UTF-8 here";
    events.clear();
    // The same table has to apply inside a paste: of the two pasted bytes only E9h has a PC
    // character, so one event is left.
    Decode(decoder, "\x1b[200~\xe9\xf8\x1b[201~", events);
    // Stops the test here when the count is wrong, because the lines below index the first event.
    ASSERT_EQ(events.size(), 1u) << Describe(events);
    EXPECT_EQ(events[0].key, Key(0x82, 0).key);
    EXPECT_TRUE(events[0].pasted);
}

// --- Esc: a lone one is only known by the pause after it -------------------

TEST(Lone_Esc, Is_Held_Until_The_Pause_Then_Is_Esc) {
    // Nothing here sleeps: the pause is the Decode_Timeout call itself. After the Esc,
    // Decode_Waiting must be true, which tells the caller that a pause would settle something, and
    // no event may come out before that.
    Key_Decoder decoder;
    std::vector<Input_Event> events;
    Decode(decoder, "\x1b", events);
    EXPECT_TRUE(events.empty()) << Describe(events);
    EXPECT_TRUE(Decode_Waiting(decoder));
    Decode_Timeout(decoder, events);
    EXPECT_EQ(events, std::vector<Input_Event>{Key(27, 0x01)}) << Describe(events);
    EXPECT_FALSE(Decode_Waiting(decoder));
}

// The reads are separate but no timeout is signalled between them, so the held Esc still belongs
// to the x and the pair becomes Alt-X.
TEST(Lone_Esc, Followed_In_Time_By_A_Letter_Is_Alt) {
    Key_Decoder decoder;
    std::vector<Input_Event> events;
    Decode(decoder, "\x1b", events);
    Decode(decoder, "x", events);
    EXPECT_EQ(events, std::vector<Input_Event>{Key(0, 0x2D)}) << Describe(events);
    EXPECT_FALSE(Decode_Waiting(decoder));
}

TEST(Lone_Esc, Settled_By_A_Pause_In_Each_Unfinished_Form) {
    struct Case {
        std::string_view bytes;
        std::vector<Input_Event> expected;
    };
    // What a pause makes of a tail depends on how far it got. Esc alone is the Esc key, Esc with
    // one more character is Alt with that key if the PC has it, and a sequence that has begun its
    // parameters, or half a UTF-8 character, gives nothing.
    const Case cases[] = {
        {"\x1b\x1b", {Key(27, 0x01), Key(27, 0x01)}},
        {"\x1bO", {Key(0, 0x18)}},  // Alt-O
        {"\x1b[", {}},              // Alt-[ has no PC key
        {"\x1b[1;5", {}},           // half a sequence is dropped
        {"\x1b[<0;1", {}},
        {"\xc3", {}},
        {"q\x1b", {Key('q', 0), Key(27, 0x01)}},
    };
    for (const Case& c : cases) {
        Key_Decoder decoder;
        std::vector<Input_Event> events;
        Decode(decoder, c.bytes, events);
        Decode_Timeout(decoder, events);
        EXPECT_EQ(events, c.expected) << Printable(c.bytes) << " then a pause gave " << Describe(events);
        EXPECT_FALSE(Decode_Waiting(decoder));
        // A byte still held would join with this one: a forgotten Esc, for example, would turn the
        // k into Alt-K.
        Decode(decoder, "k", events);
        EXPECT_EQ(events.back(), Key('k', 0)) << "the decoder is clean after " << Printable(c.bytes);
    }
}

// Alt does not combine with a control byte, so the second byte already settles the Esc and both
// keys come out of one read with no pause.
TEST(Lone_Esc, Before_A_Control_Byte_Is_Esc_Then_That_Byte) {
    Key_Decoder decoder;
    std::vector<Input_Event> events;
    Decode(decoder, "\x1b\x01", events);
    EXPECT_EQ(events, (std::vector<Input_Event>{Key(27, 0x01), Key(0x01, 0x1E)})) << Describe(events);
}

// --- The keys that leave the program or stop it ---------------------------

TEST(Control_Keys, Ctrl_C_Is_Break_And_Ctrl_Z_Suspends) {
    // Both bytes give an event of their own kind instead of a control character key. The literal
    // is split before the b, which is a hex digit and would otherwise be taken into the escape.
    Key_Decoder decoder;
    std::vector<Input_Event> events;
    Decode(decoder,
           "a\x03"
           "b\x1a",
           events);
    ASSERT_EQ(events.size(), 4u) << Describe(events);
    EXPECT_EQ(events[1].kind, Input_Event::Kind::Break);
    EXPECT_EQ(events[3].kind, Input_Event::Kind::Suspend);
}

// --- Bracketed paste -------------------------------------------------------

std::vector<Input_Event> Pasted(std::string_view cp437) {
    // Builds the expected result of a paste: one pasted key per code page 437 character. Enter and
    // Tab carry the scan codes they have when typed, everything else has scan code 0.
    std::vector<Input_Event> events;
    for (const char c : cp437) {
        Input_Event e = Key(static_cast<uint8_t>(c), 0);
        if (c == '\r') e.key.scan = 0x1C;
        if (c == '\t') e.key.scan = 0x0F;
        e.pasted = true;
        events.push_back(e);
    }
    return events;
}

TEST(Paste, Text_Arrives_As_Typed_Characters_However_The_Reads_Split) {
    struct Case {
        std::string_view bytes;
        std::string_view cp437;
    };
    // CR LF, LF and CR each give one Enter, so the decoder has to remember a CR when the LF comes
    // in the next read. The euro sign is dropped and its neighbours stay. An Esc that does not
    // begin the end marker is dropped but the text after it is kept. In the last case the Esc
    // after ESC[20 must start the match afresh, or the real end marker would be missed.
    const Case cases[] = {
        {"\x1b[200~Blue Fox\x1b[201~", "Blue Fox"},
        {"\x1b[200~one\r\ntwo\nthree\rfour\x1b[201~", "one\rtwo\rthree\rfour"},
        {"\x1b[200~a\tb\x1b[201~", "a\tb"},
        {"\x1b[200~caf\xc3\xa9 \xe2\x82\xac!\x1b[201~", "caf\x82 !"},
        // Control bytes in a paste are text, never commands.
        {"\x1b[200~x\x03y\x1az\x1b[A\x1b[201~", "xyz[A"},
        {"\x1b[200~\x1b[20\x1b[201~", "[20"},
    };
    for (const Case& c : cases) {
        for (const auto& events : Every_Way("xterm", c.bytes)) {
            EXPECT_EQ(events, Pasted(c.cp437)) << Printable(c.bytes) << " gave " << Describe(events);
        }
    }
}

TEST(Paste, Keys_After_The_Paste_Are_Keys_Again) {
    Key_Decoder decoder;
    std::vector<Input_Event> events;
    // Inside the paste the Up sequence and the 03h would have been text. After the end marker they
    // must again be a key and a break, within the same read.
    Decode(decoder, "\x1b[200~hi\x1b[201~\x1b[A\x03", events);
    ASSERT_EQ(events.size(), 4u) << Describe(events);
    EXPECT_TRUE(events[1].pasted);
    EXPECT_EQ(events[2], Key(0, 0x48));
    EXPECT_EQ(events[3].kind, Input_Event::Kind::Break);
}

// --- Mouse reports ---------------------------------------------------------

Input_Event Mouse(int col, int row, int button, bool down) {
    // Column and row count from 1. Button 0 is left, 1 is right and -1 means the pointer only
    // moved.
    Input_Event e;
    e.kind = Input_Event::Kind::Mouse;
    e.col = col;
    e.row = row;
    e.button = button;
    e.down = down;
    return e;
}

TEST(Mouse_Reports, Sgr_And_X10_Forms_Give_Cells_And_Buttons) {
    struct Case {
        std::string_view bytes;
        std::vector<Input_Event> expected;
    };
    // In the SGR form M is a press and m a release; 16 in the first number is Ctrl and 32 is
    // motion, so 35 is motion with no button. In the older form each of the three bytes is its
    // value plus 32: the quote, star and plus are 2, 10 and 11, the right button at column 10, row
    // 11. Its release code 3 does not say which button went up, so both are reported up.
    const Case cases[] = {
        {"\x1b[<0;10;5M", {Mouse(10, 5, 0, true)}},
        {"\x1b[<0;10;5m", {Mouse(10, 5, 0, false)}},
        {"\x1b[<2;3;4M", {Mouse(3, 4, 1, true)}},
        {"\x1b[<2;3;4m", {Mouse(3, 4, 1, false)}},
        {"\x1b[<35;120;40M", {Mouse(120, 40, -1, false)}},  // motion, no button
        {"\x1b[<32;12;6M", {Mouse(12, 6, -1, false)}},      // a drag
        {"\x1b[<1;2;2M", {Mouse(2, 2, -1, false)}},         // the middle button only moves
        {"\x1b[<16;7;8M", {Mouse(7, 8, 0, true)}},          // Ctrl-click is a click
        {"\x1b[M !!", {Mouse(1, 1, 0, true)}},
        {"\x1b[M\"*+", {Mouse(10, 11, 1, true)}},
        {"\x1b[M#!!", {Mouse(1, 1, 0, false), Mouse(1, 1, 1, false)}},
    };
    for (const Case& c : cases) {
        for (const auto& events : Every_Way("xterm", c.bytes)) {
            EXPECT_EQ(events, c.expected) << Printable(c.bytes) << " gave " << Describe(events);
        }
    }
}

// --- The terminal's replies: taken aside, never keys ------------------------

struct Reply_Case {
    const char* name;
    std::string_view bytes;
    std::vector<Input_Event> keys;
    // What Take_Replies must return, in order of arrival. The replies opened by ESC ] are kept
    // without that opening and their terminator, while a mode answer keeps its bracket and a style
    // answer its P, so the kinds can be told apart.
    std::vector<std::string> replies;
};

// `bytes` in the pieces that `cuts` mark, a pause after each piece when
// `pauses` (allowed only while a reply is awaited).
void Decode_In_Pieces(Key_Decoder& decoder, std::string_view bytes, const std::vector<std::size_t>& cuts,
                      bool pauses, std::vector<Input_Event>& events) {
    // The cuts must be in rising order and below the size. The loop runs once more than there are
    // cuts, and that last piece reaches to the end: five bytes with a cut at 2 give pieces of two
    // and three bytes, and no cuts give one piece.
    std::size_t from = 0;
    for (std::size_t i = 0; i <= cuts.size(); ++i) {
        const std::size_t to = i < cuts.size() ? cuts[i] : bytes.size();
        Decode(decoder, bytes.substr(from, to - from), events);
        if (pauses) Decode_Timeout(decoder, events);
        from = to;
    }
}

// Where reads may cut `bytes`: nowhere, at each byte alone, after every byte.
std::vector<std::vector<std::size_t>> Splits_Of(std::string_view bytes) {
    // Three bytes give four lists: none, {1}, {2} and {1, 2}. They hold positions instead of
    // decoded events so that the caller can also choose whether to pause and whether a reply is
    // awaited.
    std::vector<std::vector<std::size_t>> splits = {{}};
    std::vector<std::size_t> every_byte;
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        splits.push_back({cut});
        every_byte.push_back(cut);
    }
    splits.push_back(every_byte);
    return splits;
}

TEST(Replies, Never_Reach_The_Program_As_Keys_However_The_Reads_Split) {
    const Reply_Case cases[] = {
        {"ended by ST", "\x1b]4;3;rgb:0000/aaaa/aaaa\x1b\\", {}, {"4;3;rgb:0000/aaaa/aaaa"}},
        {"ended by BEL", "\x1b]4;15;rgb:ffff/ffff/ffff\a", {}, {"4;15;rgb:ffff/ffff/ffff"}},
        {"between keys",
         "a\x1b]4;0;rgb:0000/0000/0000\x1b\\\rb",
         {Key('a', 0), Key(13, 0x1C), Key('b', 0)},
         {"4;0;rgb:0000/0000/0000"}},
        {"two at once",
         "\x1b]4;1;rgb:cdcd/0000/0000\x1b\\\x1b]4;2;rgb:0/cd/0\x1b\\",
         {},
         {"4;1;rgb:cdcd/0000/0000", "4;2;rgb:0/cd/0"}},
        {"another kind", "\x1b]11;rgb:0000/0000/0000\a\r", {Key(13, 0x1C)}, {"11;rgb:0000/0000/0000"}},
        {"a mode's state", "\x1b[?1036;2$y", {}, {"[?1036;2$y"}},
        {"a mode's state between keys", "a\x1b[?1036;1$yb", {Key('a', 0), Key('b', 0)}, {"[?1036;1$y"}},
    };
    for (const Reply_Case& c : cases) {
        const std::vector<std::vector<std::size_t>> splits = Splits_Of(c.bytes);
        // A reply must be recognised even when nobody waits for one, as it may come in after the
        // caller has given up on it.
        for (const bool awaited : {false, true}) {
            for (const bool pauses : {false, true}) {
                if (pauses && !awaited) continue;  // then a pause makes a lone Esc the Esc key
                for (const auto& cuts : splits) {
                    Key_Decoder decoder;
                    decoder.awaiting_reply = awaited;
                    std::vector<Input_Event> events;
                    Decode_In_Pieces(decoder, c.bytes, cuts, pauses, events);
                    const std::string how = std::string(c.name) + " in " + std::to_string(cuts.size() + 1) +
                                            " pieces" + (pauses ? " with pauses" : "") +
                                            (awaited ? ", awaited" : "");
                    EXPECT_EQ(events, c.keys) << how << " gave " << Describe(events);
                    EXPECT_EQ(Take_Replies(decoder), c.replies) << how;
                    EXPECT_FALSE(Decode_Waiting(decoder)) << how << ": bytes still held";
                    // The call before has to have emptied the list. A reply left in it would be
                    // handed to the caller a second time.
                    EXPECT_TRUE(Take_Replies(decoder).empty()) << how << ": taken twice";
                }
            }
        }
    }
}

// The answers as each terminal sends them, split over reads, then a pause:
// every reply taken, nothing a key but the keys typed after them.
TEST(Replies, Each_Terminal_Answer_Form_Is_Taken_Whole_And_Gives_No_Key) {
    // A reply may end with Esc and backslash, with BEL, or with an Esc alone. The last form is
    // ambiguous: the same Esc can open the next answer, as one case shows, while an Esc of its own
    // after it still begins a key such as F1.
    const Reply_Case cases[] = {
        {"xterm's colour, ended by ST", "\x1b]4;1;rgb:cdcd/0000/0000\x1b\\", {}, {"4;1;rgb:cdcd/0000/0000"}},
        {"st's colour, ended by BEL", "\x1b]4;1;rgb:cdcd/0000/0000\a", {}, {"4;1;rgb:cdcd/0000/0000"}},
        {"rxvt-unicode's colour, ended by an Esc alone",
         "\x1b]4;15;rgb:ffff/ffff/ffff\x1b",
         {},
         {"4;15;rgb:ffff/ffff/ffff"}},
        {"rxvt-unicode's colours one after another",
         "\x1b]4;0;rgb:0000/0000/0000\x1b\x1b]4;1;rgb:cdcd/0000/0000\x1b",
         {},
         {"4;0;rgb:0000/0000/0000", "4;1;rgb:cdcd/0000/0000"}},
        {"an Esc alone that is also the next answer's start",
         "\x1b]4;0;rgb:0000/0000/0000\x1b]4;1;rgb:cdcd/0000/0000\x1b",
         {},
         {"4;0;rgb:0000/0000/0000", "4;1;rgb:cdcd/0000/0000"}},
        {"rxvt-unicode's colour, then Enter",
         "\x1b]4;15;rgb:ffff/ffff/ffff\x1b\r",
         {Key(13, 0x1C)},
         {"4;15;rgb:ffff/ffff/ffff"}},
        {"rxvt-unicode's colour, then F1",
         "\x1b]4;15;rgb:ffff/ffff/ffff\x1b\x1bOP",
         {Key(0, 0x3B)},
         {"4;15;rgb:ffff/ffff/ffff"}},
        {"rxvt-unicode's cursor colour", "\x1b]12;rgb:0000/0000/0000\x1b", {}, {"12;rgb:0000/0000/0000"}},
        {"xterm's cursor style (DECRQSS)", "\x1bP1$r2 q\x1b\\", {}, {"P1$r2 q"}},
        {"a cursor style not known", "\x1bP0$r\x1b\\", {}, {"P0$r"}},
        {"the cursor's blink (DECRQM 12)", "\x1b[?12;2$y", {}, {"[?12;2$y"}},
        {"a mode not known", "\x1b[?1036;0$y", {}, {"[?1036;0$y"}},
        {"every answer of an xterm at once",
         "\x1b]4;0;rgb:0000/0000/0000\x1b\\\x1b]12;rgb:0000/0000/0000\x1b\\\x1b[?1036;2$y\x1bP1$r2 "
         "q\x1b\\\x1b[?12;2$y",
         {},
         {"4;0;rgb:0000/0000/0000", "12;rgb:0000/0000/0000", "[?1036;2$y", "P1$r2 q", "[?12;2$y"}},
    };
    for (const Reply_Case& c : cases) {
        const std::vector<std::vector<std::size_t>> splits = Splits_Of(c.bytes);
        for (const bool awaited : {false, true}) {
            for (const auto& cuts : splits) {
                Key_Decoder decoder;
                decoder.awaiting_reply = awaited;
                std::vector<Input_Event> events;
                Decode_In_Pieces(decoder, c.bytes, cuts, false, events);
                // A reply that ends in a bare Esc is finished only by this pause. It is finished
                // even while a reply is awaited, unlike a lone Esc or a reply broken off in the
                // middle, which then stay held.
                Decode_Timeout(decoder, events);
                const std::string how = std::string(c.name) + " in " + std::to_string(cuts.size() + 1) +
                                        " pieces" + (awaited ? ", awaited" : "");
                EXPECT_EQ(events, c.keys) << how << " gave " << Describe(events);
                EXPECT_EQ(Take_Replies(decoder), c.replies) << how;
                // Looks at the held bytes directly, because Decode_Waiting is false while a reply
                // is awaited even when something is held.
                EXPECT_TRUE(decoder.pending.empty()) << how << ": bytes still held";
            }
        }
    }
}

TEST(Replies, The_Backslash_Of_An_St_Split_From_Its_Esc_By_A_Pause_Is_No_Key) {
    Key_Decoder decoder;
    std::vector<Input_Event> events;
    Decode(decoder, "\x1b]4;3;rgb:cdcd/cdcd/0000\x1b", events);
    EXPECT_TRUE(Decode_Waiting(decoder)) << "a pause settles the final Esc";
    // The pause takes the Esc as the end of the reply, which is complete from here on. The decoder
    // still has to remember it, so that a backslash coming next is taken as the rest of the
    // terminator, and only one such backslash.
    Decode_Timeout(decoder, events);
    Decode(decoder, "\\", events);
    Decode(decoder, "\\", events);
    EXPECT_EQ(events, (std::vector<Input_Event>{Key(Typed('\\'))})) << "only the second backslash was typed";
    EXPECT_EQ(Take_Replies(decoder), (std::vector<std::string>{"4;3;rgb:cdcd/cdcd/0000"}));
}

TEST(Replies, A_Reply_Cut_Off_By_A_Control_Byte_Is_Dropped_And_That_Byte_Read) {
    Key_Decoder decoder;
    std::vector<Input_Event> events;
    // The CR breaks off the first reply and is Enter. The second reply is ended by the Esc before
    // the O, so that Esc is used up and O and P are typed letters, not F1. The third is broken off
    // by 03h, which must still be a break.
    Decode(decoder, "\x1b]4;1;rgb:cd\r\x1b]4;2;rgb:0\x1bOP\x1bP1$r\x03", events);
    EXPECT_EQ(events, (std::vector<Input_Event>{Key(13, 0x1C), Key(Typed('O')), Key(Typed('P')), Break()}))
        << Describe(events);
    EXPECT_EQ(Take_Replies(decoder), (std::vector<std::string>{"4;2;rgb:0"})) << "ended by its Esc alone";
}

// ESC P also opens a style answer, so it must turn back into Alt-P when a pause or an unfitting
// character follows. Only the first event is checked; what becomes of the x is left open.
TEST(Replies, Alt_P_Is_Still_Alt_P) {
    for (const std::string_view bytes : {std::string_view("\x1bP"), std::string_view("\x1bPx")}) {
        Key_Decoder decoder;
        std::vector<Input_Event> events;
        Decode(decoder, bytes, events);
        Decode_Timeout(decoder, events);
        ASSERT_FALSE(events.empty()) << Printable(bytes);
        EXPECT_EQ(events[0], Key(*Alt_Key('P'))) << Printable(bytes) << " gave " << Describe(events);
    }
}

// A caller may send answers nobody asked for as fast as the line goes: what
// the decoder keeps stays the same few kilobytes however much comes.
TEST(Replies, A_Flood_Of_Answers_Keeps_What_Is_Held_Bounded) {
    const std::string_view forms[] = {"\x1b]x\a", "\x1b[?1;2$y", "\x1bP1$rx\x1b\\", "\x1b]4;1;rgb:0/0/0\x1b"};
    for (const std::string_view form : forms) {
        // Made of whole answers until it has at least 4096 bytes, so a chunk never ends in the
        // middle of one. The 2000 reads below add up to more than eight million bytes, with no
        // call to Take_Replies to make room.
        std::string chunk;
        while (chunk.size() < 4096)
            chunk += form;
        Key_Decoder decoder;
        std::vector<Input_Event> events;
        std::size_t most_held = 0;
        for (int read = 0; read < 2000; ++read) {
            Decode(decoder, chunk, events);
            // Counts capacity, not size, since a string that has been emptied can still keep its
            // memory.
            std::size_t held = decoder.pending.capacity();
            for (const std::string& reply : decoder.replies)
                held += reply.capacity();
            most_held = std::max(most_held, held);
        }
        EXPECT_TRUE(events.empty()) << Printable(form) << " gave keys";
        EXPECT_LE(decoder.replies.size(), 64u) << Printable(form);
        EXPECT_LT(most_held, std::size_t{64 * 1024}) << Printable(form) << ": the decoder held " << most_held;
    }
}

TEST(Replies, An_Overlong_Mode_Answer_Or_Sequence_Is_Dropped_Whole_However_The_Reads_Split) {
    // Too long to hold, but still to be followed to the final y and M. If the decoder gave up at
    // its limit instead, the remaining digits would come out as typed keys beside the k and z.
    const std::string bytes = "\x1b[?" + std::string(300, '1') + ";2$yk\x1b[<" + std::string(200, '9') + "Mz";
    for (const std::size_t piece : {bytes.size(), std::size_t{1}, std::size_t{7}, std::size_t{49}}) {
        Key_Decoder decoder;
        std::vector<Input_Event> events;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            Decode(decoder, std::string_view(bytes).substr(at, piece), events);
        EXPECT_EQ(events, (std::vector<Input_Event>{Key(Typed('k')), Key(Typed('z'))}))
            << "in pieces of " << piece << " gave " << Describe(events);
        EXPECT_TRUE(Take_Replies(decoder).empty());
        EXPECT_LE(decoder.pending.size(), 64u);
    }
}

TEST(Replies, One_Too_Long_To_Keep_Is_Dropped_Whole_However_The_Reads_Split) {
    // The first reply has a proper terminator, whose backslash must not become a key. The second
    // is broken off by a CR, which is still Enter although everything before it is thrown away.
    const std::string bytes =
        "\x1b]4;1;rgb:" + std::string(700, 'f') + "\x1b\\k\x1b]" + std::string(600, '0') + "\ry";
    const std::vector<Input_Event> expected = {Key('k', 0), Key(13, 0x1C), Key('y', 0)};
    // The odd sizes place the cuts at changing points in the sequences. 511 makes a read end deep
    // inside a long reply. The last piece may be shorter, as substr stops at the end of the text.
    for (const std::size_t piece : {bytes.size(), std::size_t{1}, std::size_t{7}, std::size_t{511}}) {
        Key_Decoder decoder;
        std::vector<Input_Event> events;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            Decode(decoder, std::string_view(bytes).substr(at, piece), events);
        EXPECT_EQ(events, expected) << "in pieces of " << piece << " gave " << Describe(events);
        EXPECT_TRUE(Take_Replies(decoder).empty());
        EXPECT_LE(decoder.pending.size(), 520u) << "a long reply is not held";
        EXPECT_FALSE(Decode_Waiting(decoder));
    }
}

// While a reply is awaited an Esc may be its first byte, arriving late. Taking a pause as the end
// of it would give a false Esc key and then the rest of the reply as typed text.
TEST(Replies, While_One_Is_Awaited_Esc_And_An_Unfinished_Reply_Wait_Out_Any_Pause) {
    const std::optional<Pc_Key> alt_bracket = Alt_Key(']');
    for (const std::string_view bytes :
         {std::string_view("\x1b"), std::string_view("\x1b]"), std::string_view("\x1b]4;7;rgb:aaaa/aa")}) {
        Key_Decoder decoder;
        decoder.awaiting_reply = true;
        std::vector<Input_Event> events;
        Decode(decoder, bytes, events);
        // False although bytes are held: the caller is not to start a pause timer for them yet.
        EXPECT_FALSE(Decode_Waiting(decoder)) << Printable(bytes) << ": no pause should settle it";
        Decode_Timeout(decoder, events);
        EXPECT_TRUE(events.empty()) << Printable(bytes) << " gave " << Describe(events);
        // The deadline passed: what is held is settled as any other input.
        decoder.awaiting_reply = false;
        EXPECT_TRUE(Decode_Waiting(decoder)) << Printable(bytes);
        Decode_Timeout(decoder, events);
        std::vector<Input_Event> expected;
        if (bytes == "\x1b") expected.push_back(Key(27, 0x01));
        if (bytes == "\x1b]" && alt_bracket)
            expected.push_back(Key(alt_bracket->character, alt_bracket->scan));
        EXPECT_EQ(events, expected) << Printable(bytes) << " after the deadline gave " << Describe(events);
        EXPECT_TRUE(Take_Replies(decoder).empty());
        EXPECT_FALSE(Decode_Waiting(decoder));
    }
}

// --- Key strings from terminfo --------------------------------------------

TEST(Terminfo_Strings, Add_Keys_The_Built_In_Forms_Do_Not_Know) {
    Key_Decoder decoder;
    Add_Key_String(decoder, "\x1b[224z", Pc_Key{0, 0x3B});  // a Sun F1
    Add_Key_String(decoder, "\x1b[A", Pc_Key{0, 0x3F});     // known already: stays Up
    Add_Key_String(decoder, "\x7f", Pc_Key{0, 0x3F});       // not a sequence
    // One of the three strings is kept. The decoder's built-in meaning goes before terminfo's, and
    // a string that is a single ordinary byte is refused, so neither can change what Up or 7Fh
    // gives.
    ASSERT_EQ(decoder.extra_strings.size(), 1u);
    std::vector<Input_Event> events;
    // Fed byte by byte, so the added string has to be recognised from a held beginning too, and
    // the Up sequence right after it must still give 48h, not the 3Fh offered above.
    for (const char c : std::string_view("\x1b[224z\x1b[A"))
        Decode(decoder, std::string_view(&c, 1), events);
    EXPECT_EQ(events, (std::vector<Input_Event>{Key(0, 0x3B), Key(0, 0x48)})) << Describe(events);
}

}  // namespace
}  // namespace frontends
