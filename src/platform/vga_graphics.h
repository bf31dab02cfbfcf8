// VGA graphics controller registers (port 3CEh index, 3CFh data).
#pragma once

#include <array>
#include <cstdint>

namespace platform {

struct Graphics_State {
    uint8_t index = 0;
    std::array<uint8_t, 9> reg{};  // 4 = read map select, 5 = mode, 6 = miscellaneous
};

void Graphics_Reset();
void Graphics_Write_Index(uint8_t index);
void Graphics_Write_Data(uint8_t value);
const Graphics_State& Graphics();

}  // namespace platform
