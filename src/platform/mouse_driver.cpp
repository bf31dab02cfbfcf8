/*
 * Keeps a virtual pointer and two buttons, which the front end moves through Mouse_Motion and
 * Mouse_Button and the program reads through Mouse_Service in its registers. Presses are counted
 * between queries, so a click that begins and ends between two of them is still reported. With no
 * driver installed, both input and service calls leave everything unchanged.
 */
#include "platform/mouse_driver.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {

constexpr int Width = 640;
constexpr int Height = 200;
constexpr int Buttons = 2;

struct Mouse_Driver_State {
    bool installed = false;
    int x = Width / 2, y = Height / 2;
    std::array<bool, Buttons> down{};
    std::array<uint16_t, Buttons> presses{};
    std::array<int, Buttons> press_x{}, press_y{};
};

Mouse_Driver_State Driver;

constexpr uint8_t Iret = 0xCF;
constexpr uint8_t Jump = 0xE9;  // a resident driver's entry jumps to its handler

uint16_t Button_Bits() {
    // Bit 0 is the first button and bit 1 the second, so both held gives 3.
    return static_cast<uint16_t>((Driver.down[0] ? 1 : 0) | (Driver.down[1] ? 2 : 0));
}

uint16_t Coordinate(int value) {
    return static_cast<uint16_t>(value);
}

void Reset(Registers& regs) {
    Driver.x = Width / 2;
    Driver.y = Height / 2;
    // The down flags are left alone, so a button held across the reset still reads as down.
    Driver.presses.fill(0);
    regs.ax = 0xFFFF;
    regs.bx = Buttons;
}

void Position_And_Buttons(Registers& regs) {
    regs.bx = Button_Bits();
    regs.cx = Coordinate(Driver.x);
    regs.dx = Coordinate(Driver.y);
}

void Set_Position(const Registers& regs) {
    // The register is taken as signed: FFFFh is -1 and clamps to 0, not to 639.
    Driver.x = std::clamp<int>(static_cast<int16_t>(regs.cx), 0, Width - 1);
    Driver.y = std::clamp<int>(static_cast<int16_t>(regs.dx), 0, Height - 1);
}

void Press_Count(Registers& regs) {
    const uint16_t button = regs.bx;
    regs.ax = Button_Bits();
    // A button number out of range still gets the held buttons in AX, but a count of 0, with CX
    // and DX untouched. The check also keeps the array accesses below in bounds.
    if (button >= Buttons) {
        regs.bx = 0;
        return;
    }
    regs.bx = Driver.presses[button];
    regs.cx = Coordinate(Driver.press_x[button]);
    regs.dx = Coordinate(Driver.press_y[button]);
    Driver.presses[button] = 0;
}

}  // namespace

void Mouse_Reset(bool installed) {
    Driver = Mouse_Driver_State{.installed = installed};
}

uint8_t Mouse_Handler_First_Byte() {
    return Driver.installed ? Jump : Iret;
}

void Mouse_Service(Registers& regs) {
    // Without a driver the vector holds a bare IRET: nothing changes.
    if (!Driver.installed) return;
    switch (regs.ax) {
        case 0:
            Reset(regs);
            break;
        case 3:
            Position_And_Buttons(regs);
            break;
        case 4:
            Set_Position(regs);
            break;
        case 5:
            Press_Count(regs);
            break;
        default:
            break;
    }
}

void Mouse_Motion(int dx, int dy) {
    if (!Driver.installed) return;
    // Motion beyond an edge is not remembered: from x = 630, +20 stops at 639, and -5 then gives
    // 634.
    Driver.x = std::clamp(Driver.x + dx, 0, Width - 1);
    Driver.y = std::clamp(Driver.y + dy, 0, Height - 1);
}

void Mouse_Button(int button, bool down) {
    if (!Driver.installed || button < 0 || button >= Buttons) return;
    // Only a change from up to down counts, so repeated down reports for a held button neither add
    // presses nor move the recorded position.
    if (down && !Driver.down[button]) {
        // The count stops at 65535, since wrapping to 0 would read as no press at all.
        if (Driver.presses[button] < 0xFFFF) ++Driver.presses[button];
        Driver.press_x[button] = Driver.x;
        Driver.press_y[button] = Driver.y;
    }
    Driver.down[button] = down;
}

Mouse_State Mouse() {
    return {Driver.x, Driver.y, Driver.down[0], Driver.down[1]};
}

}  // namespace platform
