// The mouse driver (interrupt 33h), functions 0, 3, 4 and 5, over a virtual
// pointer in the 640 x 200 space of the text screen (8 x 8 units a cell).
#pragma once

#include <cstdint>

#include "platform/registers.h"

namespace platform {

void Mouse_Reset(bool installed);

// The first byte of the code that interrupt vector 33h points to (CFh, a
// bare IRET, when no driver is loaded). The vector is always set, as DOS
// leaves it.
uint8_t Mouse_Handler_First_Byte();

// Interrupt 33h with AX = function: 0 reset (AX := FFFFh and BX := 2 when a
// mouse is there), 3 position and buttons (BX buttons, CX x, DX y),
// 4 set position (CX x, DX y), 5 press count of button BX (AX buttons now,
// BX presses since the last call, which clears them, CX/DX last press).
void Mouse_Service(Registers& regs);

// Front-end side: relative motion in mickeys (1 mickey = 1 unit; 8 a cell),
// clamped to the screen; button 0 left, 1 right.
void Mouse_Motion(int dx, int dy);
void Mouse_Button(int button, bool down);

struct Mouse_State {
    int x = 0, y = 0;
    bool left = false, right = false;
};
Mouse_State Mouse();

}  // namespace platform
