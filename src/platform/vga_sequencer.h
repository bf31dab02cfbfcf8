// VGA sequencer registers (port 3C4h index, 3C5h data).
#pragma once

#include "platform/vga_register_file.h"

namespace platform {

using Sequencer_State = Register_File<8>;  // 2 = map mask, 4 = memory mode

void Sequencer_Reset();
void Sequencer_Write_Index(uint8_t index);
void Sequencer_Write_Data(uint8_t value);
const Sequencer_State& Sequencer();

}  // namespace platform
