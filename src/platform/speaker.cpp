/*
 * Keeps the current port 61h value and a timeline of speaker events stamped with emulated time,
 * and turns busy loops into passing time. Each recorded event is also sent to the trace.
 */
#include "platform/speaker.h"

#include "platform/clock.h"
#include "platform/trace.h"

namespace platform {

namespace {

struct Speaker_State {
    uint8_t port_61 = 0x30;
    std::vector<Speaker_Event> timeline;
    uint64_t busy_ns = 0;  // busy-loop time not yet a whole microsecond
};

Speaker_State Speaker;

// Timer 2 gate (bit 0) and speaker data (bit 1).
constexpr uint8_t Speaker_Bits = 0x03;

void Record(Speaker_Event::Kind kind, uint16_t value) {
    Speaker.timeline.push_back({Now_Us(), kind, value});
}

}  // namespace

void Speaker_Reset() {
    Speaker = Speaker_State{};
}

void Port_61_Write(uint8_t value) {
    Speaker.port_61 = value;
    Record(Speaker_Event::Kind::Port_61, value);
    Trace_Event("port61", {{"value", value}});
}

uint8_t Port_61_Read() {
    return Speaker.port_61;
}

void Sound(uint16_t hz) {
    // Only the two speaker bits change; the other bits keep their value for a later Port_61_Read.
    Speaker.port_61 |= Speaker_Bits;
    Record(Speaker_Event::Kind::Sound, hz);
    Trace_Event("sound", {{"hz", hz}});
}

void No_Sound() {
    Speaker.port_61 &= static_cast<uint8_t>(~Speaker_Bits);
    Record(Speaker_Event::Kind::No_Sound, 0);
    Trace_Event("nosound");
}

void Busy_Loop(int32_t iterations) {
    // A negative count would become a huge one in the unsigned cast below.
    if (iterations < 1) return;
    Speaker.busy_ns += static_cast<uint64_t>(iterations) * Busy_Loop_Ns;
    const uint64_t us = Speaker.busy_ns / 1000;
    // Carries the part below a microsecond to the next call; at 1000 ns a pass it is 0.
    Speaker.busy_ns %= 1000;
    if (us > 0) Pass_Time_Us(us);
}

const std::vector<Speaker_Event>& Speaker_Timeline() {
    return Speaker.timeline;
}

}  // namespace platform
