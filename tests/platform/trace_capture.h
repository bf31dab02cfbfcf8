// Collects the machine's trace records while a test runs.
#pragma once

#include <string>
#include <vector>

#include "platform/trace.h"

namespace platform_test {

inline std::vector<platform::Trace_Record>& Captured() {
    static std::vector<platform::Trace_Record> records;
    return records;
}

inline void Capture(const platform::Trace_Record& record) {
    Captured().push_back(record);
}

// Starts a fresh capture; the sink is taken away again when it goes out of scope.
struct Trace_Capture {
    Trace_Capture() {
        Captured().clear();
        platform::Set_Trace_Sink(Capture);
    }
    ~Trace_Capture() { platform::Set_Trace_Sink(nullptr); }
    Trace_Capture(const Trace_Capture&) = delete;
    Trace_Capture& operator=(const Trace_Capture&) = delete;

    std::vector<platform::Trace_Record> Of(const std::string& ev) const {
        std::vector<platform::Trace_Record> found;
        for (const auto& record : Captured()) {
            if (record.ev == ev) found.push_back(record);
        }
        return found;
    }
    static int64_t Value(const platform::Trace_Record& record, const std::string& name) {
        for (const auto& [key, value] : record.values) {
            if (key == name) return value;
        }
        return -1;
    }
};

}  // namespace platform_test
