// Port 61h and the PC speaker. Every write of port 61h and every tone goes
// on a timeline in emulated time, from which front ends make sound.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

struct Speaker_Event {
    enum class Kind : uint8_t { Port_61, Sound, No_Sound };
    uint64_t t_us = 0;
    Kind kind = Kind::Port_61;
    uint16_t value = 0;  // port value, or the tone's frequency in Hz
};

void Speaker_Reset();
void Port_61_Write(uint8_t value);
uint8_t Port_61_Read();

// The runtime's Sound(hz) / NoSound: program timer 2 and gate it onto the
// speaker (port 61h bits 0 and 1 set), or take it off (both cleared).
void Sound(uint16_t hz);
void No_Sound();

// The empty counting loop of `iterations` passes: emulated time moves on by
// Busy_Loop_Ns per pass, without burning the host's processor.
constexpr uint64_t Busy_Loop_Ns = 1000;  // about a 386-class machine
void Busy_Loop(int32_t iterations);

const std::vector<Speaker_Event>& Speaker_Timeline();

}  // namespace platform
