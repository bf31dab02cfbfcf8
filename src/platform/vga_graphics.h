// VGA graphics controller registers (port 3CEh index, 3CFh data).
#pragma once

#include "platform/vga_register_file.h"

namespace platform {

using Graphics_State = Register_File<9>;  // 4 = read map select, 5 = mode, 6 = miscellaneous

void Graphics_Reset();
void Graphics_Write_Index(uint8_t index);
void Graphics_Write_Data(uint8_t value);
const Graphics_State& Graphics();

}  // namespace platform
