// A caller's bytes through the telnet link and the BBS key decoder (a plain
// ANSI-BBS caller's or a CTerm caller's). The data (line ends included), the
// size and the terminal type the link takes out do not depend on how the
// reads fall; a window is never larger than a screen can be; no byte
// suspends the program; and a report is an answer to a query.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/ansi/key_decoder.h"
#include "frontends/session/telnet_link.h"

namespace {

using frontends::Input_Event;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "broken rule: %s\n", what.c_str());
    std::abort();
}

struct Taken {
    std::string data, wire;
    int cols = 0, rows = 0;
    std::string type;
};

// The bytes fed in reads of `cut` bytes (0: one read).
Taken Take(std::string_view bytes, std::size_t cut) {
    frontends::Telnet_Link link;
    Taken taken;
    std::string opening;
    link.Open(opening);
    if (cut == 0) cut = bytes.size() + 1;
    for (std::size_t at = 0; at < bytes.size() && !link.Broken(); at += cut)
        link.Receive(bytes.substr(at, cut), taken.data, taken.wire);
    taken.cols = link.Cols();
    taken.rows = link.Rows();
    taken.type = link.Terminal_Type();
    if (link.Broken()) taken.data.clear();
    return taken;
}

void Check_Events(const std::vector<Input_Event>& events) {
    for (const Input_Event& e : events) {
        if (e.kind == Input_Event::Kind::Suspend) Fail("a caller's bytes suspended the program");
        if (e.kind == Input_Event::Kind::Report &&
            !(e.report.starts_with("\x1b[=") || e.report.starts_with("\x1b[?")))
            Fail("a report that is no answer");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t cut = data[0] % 8;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const Taken whole = Take(bytes, 0);
    const Taken pieces = Take(bytes, cut);
    if (pieces.data != whole.data) Fail("the data depends on how the reads fall");
    if (pieces.cols != whole.cols || pieces.rows != whole.rows)
        Fail("the size depends on how the reads fall");
    if (pieces.type != whole.type) Fail("the terminal type depends on how the reads fall");
    if (whole.cols > 1000 || whole.rows > 1000)
        Fail("a window of " + std::to_string(whole.cols) + " x " + std::to_string(whole.rows));
    frontends::Key_Decoder decoder;
    // A CTerm caller's decoder (DoorWay's NUL and scan code) as well.
    const bool cterm = (data[0] & 8) != 0;
    decoder.profile = frontends::Caller_Profile({.charset = frontends::Charset::Cp437, .cterm = cterm});
    std::vector<Input_Event> events;
    frontends::Decode(decoder, whole.data, events);
    frontends::Decode_Timeout(decoder, events);
    Check_Events(events);
    return 0;
}
