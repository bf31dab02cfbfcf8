#include "platform/vga_graphics.h"

namespace platform {

namespace {

// 80-column colour text mode: read map 0, odd/even graphics mode,
// miscellaneous 0Eh (B800h window, chained), bit mask all bits.
constexpr Graphics_State Text_Mode{.index = 0, .reg = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF}};

Graphics_State State = Text_Mode;

}  // namespace

void Graphics_Reset() {
    State = Text_Mode;
}

void Graphics_Write_Index(uint8_t index) {
    Write_Index(State, index);
}

void Graphics_Write_Data(uint8_t value) {
    Write_Data(State, value);
}

const Graphics_State& Graphics() {
    return State;
}

}  // namespace platform
