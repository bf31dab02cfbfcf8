// The machine's event trace: one record per delay, palette write, glyph load,
// port 61h write, tone, cursor shape, file and halt, for tests and the
// headless front end. Costs nothing while no sink is set.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct Trace_Record {
    uint64_t t_us = 0;
    std::string ev;                                       // "delay", "palette_write", ...
    std::vector<std::pair<std::string, int64_t>> values;  // {"ms", 750}
    std::string text;                                     // file_create's name, and file_close's as saved
};

using Trace_Sink = void (*)(const Trace_Record& record);
void Set_Trace_Sink(Trace_Sink sink);
void Trace(Trace_Record record);
// A record of kind `ev` with named values (and a text), when tracing.
void Trace_Event(std::string_view ev, std::initializer_list<std::pair<std::string_view, int64_t>> values = {},
                 std::string_view text = {});

}  // namespace platform
