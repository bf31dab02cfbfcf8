/*
 * Stamps records with emulated time and hands them to a single sink function, if one is set.
 */
#include "platform/trace.h"

#include "platform/clock.h"

namespace platform {

namespace {

Trace_Sink Sink = nullptr;

}  // namespace

void Set_Trace_Sink(Trace_Sink sink) {
    Sink = sink;
}

void Trace(Trace_Record record) {
    if (Sink == nullptr) return;
    // Overwrites whatever time the caller filled in.
    record.t_us = Now_Us();
    Sink(record);
}

void Trace_Event(std::string_view ev, std::initializer_list<std::pair<std::string_view, int64_t>> values,
                 std::string_view text) {
    // Tested here as well as in Trace, so no strings are built without a sink.
    if (Sink == nullptr) return;
    Trace_Record record;
    record.ev = ev;
    for (const auto& [name, value] : values)
        record.values.emplace_back(name, value);
    record.text = text;
    Trace(std::move(record));
}

}  // namespace platform
