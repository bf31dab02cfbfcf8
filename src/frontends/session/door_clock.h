// The door's clock: the minutes the board gave the caller and the idle
// limit, the warning a minute before either runs out, and the end. Pure:
// it is told the time and the caller's keys, and says what is due.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace frontends {

struct Door_Limits {
    std::optional<uint64_t> time_left_us;  // the board's minutes; none: no limit
    uint64_t minute_us = 60'000'000;       // the board's minute (shorter in tests)
    std::optional<uint64_t> idle_us;       // no key this long ends the session; none: no limit
};

enum class Door_Event : uint8_t {
    None,
    Time_Warning,  // a minute of the caller's time left
    Time_Up,       // the caller's time is up: the program leaves as on Alt-X
    Idle_Warning,  // a minute before the idle limit
    Idle_Up,       // no key for the idle limit: the program leaves as on Alt-X
    Overdue,       // the program did not leave within End_Grace_Us of the end
};

class Door_Clock {
public:
    // The warning comes this long before a limit (half the idle limit when
    // that is shorter than two of these).
    static constexpr uint64_t Warning_Lead_Us = 60'000'000;
    // After the end, the program gets this long to leave by itself.
    static constexpr uint64_t End_Grace_Us = 30'000'000;

    // The clock starts at `start_us`.
    Door_Clock(const Door_Limits& limits, uint64_t start_us);

    // The caller typed a key: the idle time starts again and its warning goes.
    void Key_Typed(uint64_t now_us);
    // The soonest moment something is due; none once the door has ended.
    std::optional<uint64_t> Due() const;
    // What is due at `now_us`, one event a call (call again until None).
    Door_Event Run(uint64_t now_us);
    // The idle warning stands (a key takes it away).
    bool Idle_Warned() const { return idle_warned_; }
    // The warning that stands now on the prompt row; empty when none.
    std::string Warning() const;

private:
    std::optional<uint64_t> Time_Warn_At() const;
    std::optional<uint64_t> Idle_Warn_At() const;
    std::optional<uint64_t> Idle_End_At() const;

    Door_Limits limits_;
    std::optional<uint64_t> end_at_us_;
    uint64_t last_key_us_;
    bool time_warned_ = false, idle_warned_ = false, ended_ = false, overdue_ = false;
    uint64_t ended_at_us_ = 0;
};

}  // namespace frontends
