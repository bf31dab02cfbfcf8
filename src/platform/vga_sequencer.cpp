#include "platform/vga_sequencer.h"

namespace platform {

namespace {

// 80-column colour text mode: reset, clocking, map mask planes 0 and 1,
// character map select, memory mode odd/even.
constexpr Sequencer_State Text_Mode{.index = 0, .reg = {0x03, 0x00, 0x03, 0x00, 0x03, 0x00, 0x00, 0x00}};

Sequencer_State State = Text_Mode;

}  // namespace

void Sequencer_Reset() {
    State = Text_Mode;
}

void Sequencer_Write_Index(uint8_t index) {
    Write_Index(State, index);
}

void Sequencer_Write_Data(uint8_t value) {
    Write_Data(State, value);
}

const Sequencer_State& Sequencer() {
    return State;
}

}  // namespace platform
