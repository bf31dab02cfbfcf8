/*
 * Turns the time allowance into a fixed end and the last key into a sliding one, and works each
 * warning moment back from its end. Due and Run test the same moments, so the owner can wait until
 * Due and then call Run until it returns None. Run remembers what it has reported; after an end it
 * only measures the grace period.
 */
#include "frontends/session/door_clock.h"

#include <algorithm>

namespace frontends {

namespace {

constexpr std::string_view Time_Warning = "Your time on the board ends in one minute - save with F10 now";

std::optional<uint64_t> Sooner(std::optional<uint64_t> a, std::optional<uint64_t> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

}  // namespace

Door_Clock::Door_Clock(const Door_Limits& limits, uint64_t start_us)
    : limits_(limits), last_key_us_(start_us) {
    if (limits.time_left_us) end_at_us_ = start_us + *limits.time_left_us;
}

void Door_Clock::Key_Typed(uint64_t now_us) {
    // A time earlier than the last key's must not pull the idle end back.
    last_key_us_ = std::max(last_key_us_, now_us);
    idle_warned_ = false;
}

// A minute of the board's minutes before the end (the board's minute may
// be shorter in tests).
std::optional<uint64_t> Door_Clock::Time_Warn_At() const {
    if (!end_at_us_) return std::nullopt;
    // Taking the smaller keeps the warning from falling before the start: an allowance of half a
    // minute warns at once.
    return *end_at_us_ - std::min(*limits_.time_left_us, limits_.minute_us);
}

std::optional<uint64_t> Door_Clock::Idle_End_At() const {
    if (!limits_.idle_us) return std::nullopt;
    return last_key_us_ + *limits_.idle_us;
}

std::optional<uint64_t> Door_Clock::Idle_Warn_At() const {
    if (!limits_.idle_us) return std::nullopt;
    // A 90 s idle limit warns 45 s after the last key, a 300 s one after 240 s.
    return *Idle_End_At() - std::min(Warning_Lead_Us, *limits_.idle_us / 2);
}

std::optional<uint64_t> Door_Clock::Due() const {
    if (overdue_) return std::nullopt;
    if (ended_) return ended_at_us_ + End_Grace_Us;
    std::optional<uint64_t> due = Sooner(end_at_us_, Idle_End_At());
    // A warning already given drops out, or Due would stay in the past and a waiting loop would
    // spin.
    if (!time_warned_) due = Sooner(due, Time_Warn_At());
    if (!idle_warned_) due = Sooner(due, Idle_Warn_At());
    return due;
}

Door_Event Door_Clock::Run(uint64_t now_us) {
    if (overdue_) return Door_Event::None;
    if (ended_) {
        if (now_us < ended_at_us_ + End_Grace_Us) return Door_Event::None;
        overdue_ = true;
        return Door_Event::Overdue;
    }
    const auto end = [&](Door_Event event) {
        ended_ = true;
        ended_at_us_ = now_us;
        time_warned_ = idle_warned_ = false;
        return event;
    };
    // Ends come before warnings, so a late call that has passed both moments reports the end
    // alone.
    if (end_at_us_ && now_us >= *end_at_us_) return end(Door_Event::Time_Up);
    if (const auto idle_end = Idle_End_At(); idle_end && now_us >= *idle_end) return end(Door_Event::Idle_Up);
    if (const auto warn = Time_Warn_At(); warn && !time_warned_ && now_us >= *warn) {
        time_warned_ = true;
        return Door_Event::Time_Warning;
    }
    if (const auto warn = Idle_Warn_At(); warn && !idle_warned_ && now_us >= *warn) {
        idle_warned_ = true;
        return Door_Event::Idle_Warning;
    }
    return Door_Event::None;
}

std::string Door_Clock::Warning() const {
    // Of two warnings, the one whose end comes first.
    const bool time_first = time_warned_ && (!idle_warned_ || *end_at_us_ <= *Idle_End_At());
    if (time_first) return std::string(Time_Warning);
    if (!idle_warned_) return {};
    const uint64_t lead = std::min(Warning_Lead_Us, *limits_.idle_us / 2);
    // Rounded up: a 5 s idle limit has a lead of 2.5 s and reads "3 seconds".
    const std::string when =
        lead >= Warning_Lead_Us ? "one minute" : std::to_string((lead + 999'999) / 1'000'000) + " seconds";
    return "No key for a while: the door closes in " + when + " - type to stay";
}

}  // namespace frontends
