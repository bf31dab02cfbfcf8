// The terminal's input decoder over any bytes, for each terminal family.
// The first bytes pick the family and how the rest is cut into reads.
//
// Every event is one the PC could be given: a key the BIOS stores for some
// key of its keyboard, a mouse report with a real button, Ctrl-Break or the
// suspend key. Cutting the bytes into reads never changes what they decode
// to, unless they hold a sequence too long to be a key (that noise is cut
// where the reads fall); pauses (timeouts) may, but after a pause nothing
// is held, and while bytes come in only an unfinished sequence's worth is
// ever held.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/ansi/key_decoder.h"
#include "frontends/shared/pc_keys.h"

namespace {

using frontends::Input_Event;
using frontends::Pc_Key;

// Room for the longest sequence the decoder waits on, for a partial paste
// end mark or character, and for the longest reply it keeps (512 bytes
// after ESC ]).
constexpr std::size_t Most_Held = 520;
constexpr int Farthest_Cell = 1'000'000;
// The decoder drops a sequence of more than 48 bytes as noise. A run of
// this many parameter bytes is already taken for noise, with room to spare
// for the bytes that open and close the sequence.
constexpr std::size_t Noise_Run = 40;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "broken rule: %s\n", what.c_str());
    std::abort();
}

// Every key the shared key table can give, whatever the terminal sent.
std::set<std::pair<uint8_t, uint8_t>> Make_Pc_Keys() {
    std::set<std::pair<uint8_t, uint8_t>> keys;
    const auto add = [&](std::optional<Pc_Key> key) {
        if (key) keys.insert({key->character, key->scan});
    };
    for (int name = 0; name <= static_cast<int>(frontends::Key_Name::Del); ++name) {
        for (uint8_t modifiers = 0; modifiers < 8; ++modifiers)
            add(frontends::Named_Key(static_cast<frontends::Key_Name>(name), modifiers));
    }
    for (int number = 1; number <= 12; ++number) {
        for (uint8_t modifiers = 0; modifiers < 8; ++modifiers)
            add(frontends::Function_Key(number, modifiers));
    }
    for (int c = 0; c < 256; ++c) {
        add(frontends::Alt_Key(static_cast<char>(c)));
        add(frontends::Ctrl_Letter(static_cast<char>(c)));
        if (c != 0) add(frontends::Typed(static_cast<uint8_t>(c)));
    }
    add(frontends::Ctrl_2());
    add(frontends::Ctrl_PrtSc());
    return keys;
}

const std::set<std::pair<uint8_t, uint8_t>> Pc_Keys = Make_Pc_Keys();

std::string Describe(const Input_Event& e) {
    return "kind " + std::to_string(static_cast<int>(e.kind)) + " key " + std::to_string(e.key.character) +
           "/" + std::to_string(e.key.scan) + " mouse " + std::to_string(e.col) + "," +
           std::to_string(e.row) + " button " + std::to_string(e.button) + (e.down ? " down" : " up");
}

void Check_Events(const std::vector<Input_Event>& events) {
    for (const Input_Event& e : events) {
        switch (e.kind) {
            case Input_Event::Kind::Key:
                if (!Pc_Keys.contains({e.key.character, e.key.scan})) Fail("no PC key: " + Describe(e));
                break;
            case Input_Event::Kind::Mouse:
                if (e.button < -1 || e.button > 1 || (e.button == -1 && e.down) || e.col < -32 ||
                    e.col > Farthest_Cell || e.row < -32 || e.row > Farthest_Cell) {
                    Fail("no PC mouse report: " + Describe(e));
                }
                break;
            case Input_Event::Kind::Break:
            case Input_Event::Kind::Suspend:
                if (e.key != Pc_Key{} || e.pasted) Fail("a break or suspend with a key: " + Describe(e));
                break;
            case Input_Event::Kind::Report:
                if (!(e.report.starts_with("\x1b[=") || e.report.starts_with("\x1b[?")) ||
                    !(e.report.ends_with('c') || e.report.ends_with('n')))
                    Fail("a report that is no answer: " + Describe(e));
                break;
            default:
                Fail("an event of no kind");
        }
    }
}

// The sizes of successive reads, from the cut bytes; 0 in `pauses` marks a
// pause after that read.
struct Reads {
    std::vector<std::size_t> sizes;
    std::vector<bool> pause_after;
};

Reads Cut(std::string_view cuts, std::size_t total) {
    Reads reads;
    std::size_t done = 0;
    std::size_t i = 0;
    while (done < total) {
        const uint8_t c = cuts.empty() ? 0 : static_cast<uint8_t>(cuts[i++ % cuts.size()]);
        const std::size_t size = std::min<std::size_t>(1 + c % 16, total - done);
        reads.sizes.push_back(size);
        reads.pause_after.push_back((c & 0x80) != 0);
        done += size;
    }
    return reads;
}

std::vector<Input_Event> Decode_In_Reads(frontends::Terminal_Family family, std::string_view bytes,
                                         const Reads& reads, bool with_pauses) {
    frontends::Key_Decoder decoder;
    decoder.profile.family = family;
    std::vector<Input_Event> events;
    std::size_t at = 0;
    for (std::size_t r = 0; r < reads.sizes.size(); ++r) {
        frontends::Decode(decoder, bytes.substr(at, reads.sizes[r]), events);
        at += reads.sizes[r];
        if (decoder.pending.size() > Most_Held) Fail(std::to_string(decoder.pending.size()) + " bytes held");
        if (with_pauses && reads.pause_after[r]) {
            frontends::Decode_Timeout(decoder, events);
            if (frontends::Decode_Waiting(decoder)) Fail("bytes still held after a pause");
        }
    }
    frontends::Decode_Timeout(decoder, events);
    if (frontends::Decode_Waiting(decoder)) Fail("bytes still held after the last pause");
    // Every event takes at least one byte, a pasted CR LF two.
    if (events.size() > 2 * bytes.size() + 1)
        Fail(std::to_string(events.size()) + " events from " + std::to_string(bytes.size()) + " bytes");
    return events;
}

// A run of parameter and intermediate bytes as long as a sequence the
// decoder gives up on.
bool Has_Noise(std::string_view bytes) {
    std::size_t run = 0;
    for (char c : bytes) {
        run = c >= 0x20 && c <= 0x3F ? run + 1 : 0;
        if (run >= Noise_Run) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const auto family = static_cast<frontends::Terminal_Family>(data[0] % 3);
    const std::size_t cut_length = data[1] % 16;
    if (size < 2 + cut_length) return 0;
    const std::string_view cuts(reinterpret_cast<const char*>(data + 2), cut_length);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2 + cut_length), size - 2 - cut_length);

    const Reads whole{{bytes.size()}, {false}};
    const Reads reads = Cut(cuts, bytes.size());
    const std::vector<Input_Event> at_once = Decode_In_Reads(family, bytes, whole, false);
    const std::vector<Input_Event> in_reads = Decode_In_Reads(family, bytes, reads, false);
    Check_Events(at_once);
    if (in_reads != at_once && !Has_Noise(bytes)) {
        std::string what = "reads of";
        for (std::size_t s : reads.sizes)
            what += " " + std::to_string(s);
        Fail(what + " decode to " + std::to_string(in_reads.size()) + " events, all at once to " +
             std::to_string(at_once.size()));
    }
    Check_Events(Decode_In_Reads(family, bytes, reads, true));
    return 0;
}
