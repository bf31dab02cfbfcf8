// The door's clock in virtual time: the board's minutes and the idle limit
// each warn a minute before and then end the door; a key puts the idle
// time back; an end the program does not follow is overdue.
#include "frontends/session/door_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace frontends {
namespace {

constexpr uint64_t Second = 1'000'000;

struct Seen {
    uint64_t at;
    Door_Event event;
    std::string warning;
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
    *out << "{" << seen.at / Second << " s, " << static_cast<int>(seen.event) << ", \"" << seen.warning
         << "\"}";
}

// Runs the clock from 0 to `until` at each moment it says is due, with keys
// typed at `keys`; what happened when.
std::vector<Seen> Run_Clock(const Door_Limits& limits, uint64_t until, std::vector<uint64_t> keys = {}) {
    Door_Clock clock(limits, 0);
    std::vector<Seen> seen;
    for (uint64_t now = 0; now <= until;) {
        for (Door_Event event = clock.Run(now); event != Door_Event::None; event = clock.Run(now))
            seen.push_back({now, event, clock.Warning()});
        std::optional<uint64_t> next = clock.Due();
        for (const uint64_t key : keys) {
            if (key > now && (!next || key < *next)) next = key;
        }
        if (!next || *next > until) break;
        now = *next;
        for (const uint64_t key : keys) {
            if (key == now) clock.Key_Typed(now);
        }
    }
    return seen;
}

Door_Limits Limits(std::optional<uint64_t> time_left, std::optional<uint64_t> idle,
                   uint64_t minute = 60 * Second) {
    return {.time_left_us = time_left, .minute_us = minute, .idle_us = idle};
}

const std::string Time_Text = "Your time on the board ends in one minute - save with F10 now";
const std::string Idle_Text = "No key for a while: the door closes in one minute - type to stay";

TEST(Door_Clock, No_Limits_Nothing_Due) {
    Door_Clock clock({}, 0);
    EXPECT_FALSE(clock.Due());
    EXPECT_EQ(clock.Run(1'000 * Second), Door_Event::None);
    EXPECT_EQ(clock.Warning(), "");
}

TEST(Door_Clock, Minutes_Left_Warn_A_Minute_Before_The_End) {
    Door_Limits limits = Limits(3 * 60 * Second, {});
    EXPECT_EQ(Run_Clock(limits, 1'000 * Second),
              (std::vector<Seen>{{120 * Second, Door_Event::Time_Warning, Time_Text},
                                 {180 * Second, Door_Event::Time_Up, ""},
                                 {210 * Second, Door_Event::Overdue, ""}}));
    // A board's minute of two seconds (tests), one minute given: the warning at once.
    limits = Limits(2 * Second, {}, 2 * Second);
    EXPECT_EQ(Run_Clock(limits, 3 * Second), (std::vector<Seen>{{0, Door_Event::Time_Warning, Time_Text},
                                                                {2 * Second, Door_Event::Time_Up, ""}}));
}

TEST(Door_Clock, Idle_Limit_Warns_And_A_Key_Puts_It_Back) {
    const Door_Limits limits = Limits({}, 600 * Second);
    EXPECT_EQ(Run_Clock(limits, 700 * Second),
              (std::vector<Seen>{{540 * Second, Door_Event::Idle_Warning, Idle_Text},
                                 {600 * Second, Door_Event::Idle_Up, ""},
                                 {630 * Second, Door_Event::Overdue, ""}}));
    // A key after the warning takes it away; the limit counts from that key.
    EXPECT_EQ(Run_Clock(limits, 1'200 * Second, {550 * Second}),
              (std::vector<Seen>{{540 * Second, Door_Event::Idle_Warning, Idle_Text},
                                 {1'090 * Second, Door_Event::Idle_Warning, Idle_Text},
                                 {1'150 * Second, Door_Event::Idle_Up, ""},
                                 {1'180 * Second, Door_Event::Overdue, ""}}));
    Door_Clock clock(limits, 0);
    clock.Run(540 * Second);
    EXPECT_EQ(clock.Warning(), Idle_Text);
    clock.Key_Typed(541 * Second);
    EXPECT_EQ(clock.Warning(), "");
}

TEST(Door_Clock, Short_Idle_Limit_Warns_At_Half) {
    EXPECT_EQ(Run_Clock(Limits({}, 4 * Second), 5 * Second),
              (std::vector<Seen>{{2 * Second, Door_Event::Idle_Warning,
                                  "No key for a while: the door closes in 2 seconds - type to stay"},
                                 {4 * Second, Door_Event::Idle_Up, ""}}));
}

TEST(Door_Clock, The_Sooner_End_Shows_Its_Warning) {
    Door_Clock clock(Limits(100 * Second, 120 * Second), 0);
    clock.Run(60 * Second);
    clock.Run(60 * Second);
    EXPECT_EQ(clock.Warning(), Time_Text) << "time ends at 100 s, idle at 120 s";
    Door_Clock idle_first(Limits(300 * Second, 120 * Second), 0);
    idle_first.Run(60 * Second);
    EXPECT_EQ(idle_first.Warning(), Idle_Text);
}

}  // namespace
}  // namespace frontends
