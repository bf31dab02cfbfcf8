// The drop-file readers over any text. A file is either read, every field
// in its range (a DOOR32.SYS never a serial port), or refused with the line
// at fault, which is one the file has or the first one it lacks, and a
// reason.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "frontends/session/drop_file.h"

namespace {

using frontends::Comm_Type;
using frontends::Drop_Fault;
using frontends::Drop_File;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "broken rule: %s\n", what.c_str());
    std::abort();
}

void Check(bool read, const Drop_File& drop, const Drop_Fault& fault, std::string_view text, bool door32) {
    if (!read) {
        const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        if (fault.line < 1 || fault.line > lines + 1) Fail("a fault at line " + std::to_string(fault.line));
        if (fault.what.empty()) Fail("a fault without a reason");
        return;
    }
    if (door32 && drop.comm == Comm_Type::Serial) Fail("a serial port accepted");
    if (drop.handle < -1) Fail("a handle of " + std::to_string(drop.handle));
    if (drop.handle >= 0 && drop.comm != Comm_Type::Telnet) Fail("a handle for a local caller");
    if (drop.minutes_left < 0 || drop.node < 0 || drop.page_length < 0 || drop.baud < 0)
        Fail("a negative number accepted");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Drop_File door32;
    Drop_Fault door32_fault;
    Check(frontends::Parse_Door32(text, door32, door32_fault), door32, door32_fault, text, true);
    Drop_File door_sys;
    Drop_Fault door_sys_fault;
    Check(frontends::Parse_Door_Sys(text, door_sys, door_sys_fault), door_sys, door_sys_fault, text, false);
    return 0;
}
