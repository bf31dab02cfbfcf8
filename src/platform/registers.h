// The registers a BIOS or driver interrupt takes and gives back, and the
// byte halves of a 16-bit register.
#pragma once

#include <cstdint>

namespace platform {

struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

inline uint8_t High(uint16_t word) {
    return static_cast<uint8_t>(word >> 8);
}
inline uint8_t Low(uint16_t word) {
    return static_cast<uint8_t>(word & 0xFF);
}
inline uint16_t Word(uint8_t high, uint8_t low) {
    return static_cast<uint16_t>(high << 8 | low);
}

}  // namespace platform
