// VGA sequencer registers (port 3C4h index, 3C5h data).
#pragma once

#include <array>
#include <cstdint>

namespace platform {

struct Sequencer_State {
    uint8_t index = 0;
    std::array<uint8_t, 8> reg{};  // 2 = map mask, 4 = memory mode
};

void Sequencer_Reset();
void Sequencer_Write_Index(uint8_t index);
void Sequencer_Write_Data(uint8_t value);
const Sequencer_State& Sequencer();

}  // namespace platform
