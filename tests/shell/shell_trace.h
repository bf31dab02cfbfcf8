// The machine's trace collected while a test runs, with an optional action
// run on each record as it arrives (to press a key in the middle of a fade,
// or to look at the screen at a given moment).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/trace.h"

namespace shell_test {

struct Trace_Log {
    std::vector<platform::Trace_Record> records;
    std::function<void(const platform::Trace_Record&)> on_record;

    static Trace_Log*& Current() {
        static Trace_Log* log = nullptr;
        return log;
    }
    static void Sink(const platform::Trace_Record& record) {
        Trace_Log* log = Current();
        log->records.push_back(record);
        if (log->on_record) log->on_record(record);
    }

    Trace_Log() {
        Current() = this;
        platform::Set_Trace_Sink(Sink);
    }
    ~Trace_Log() {
        platform::Set_Trace_Sink(nullptr);
        Current() = nullptr;
    }
    Trace_Log(const Trace_Log&) = delete;
    Trace_Log& operator=(const Trace_Log&) = delete;

    std::vector<platform::Trace_Record> Of(const std::string& ev) const {
        std::vector<platform::Trace_Record> found;
        for (const auto& record : records) {
            if (record.ev == ev) found.push_back(record);
        }
        return found;
    }
    std::vector<int64_t> Values(const std::string& ev, const std::string& name) const {
        std::vector<int64_t> found;
        for (const auto& record : Of(ev))
            found.push_back(Value(record, name));
        return found;
    }
    static int64_t Value(const platform::Trace_Record& record, const std::string& name) {
        for (const auto& [key, value] : record.values) {
            if (key == name) return value;
        }
        return -1;
    }
    // The event names in order with runs folded: "port61 x1200, delay 750, ...".
    std::string Outline(std::size_t limit = 40) const {
        std::string out;
        std::size_t shown = 0;
        for (std::size_t i = 0; i < records.size() && shown < limit;) {
            std::size_t j = i;
            while (j < records.size() && records[j].ev == records[i].ev &&
                   (records[i].ev == "port61" || records[i].ev == "glyph_load" ||
                    records[i].ev == "palette_write")) {
                ++j;
            }
            if (!out.empty()) out += ", ";
            out += records[i].ev;
            if (j > i + 1) {
                out += " x" + std::to_string(j - i);
            } else {
                j = i + 1;
                for (const auto& [key, value] : records[i].values)
                    out += " " + std::to_string(value);
            }
            i = j;
            ++shown;
        }
        return out;
    }
};

}  // namespace shell_test
