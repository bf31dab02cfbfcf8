/*
 * Merges keyboard and mouse into one stream of byte codes. Get_Key centres the pointer, then
 * polls: the idle hook runs, the platform waits for input, the mouse is looked at and then the
 * keyboard, and the code found passes through the key hook before it is returned. Mouse movement
 * is judged by distance from the centre cell, so each call starts a new measurement. Keyboard_Init
 * has to run first for the mouse to take part, as it sets Mouse_Present and the thresholds.
 */
#include "screen/keyboard.h"

#include "platform/clock.h"
#include "platform/keyboard_buffer.h"
#include "platform/mouse_driver.h"

namespace screen {

bool Mouse_Present = false;
int Mouse_Threshold_X = 0;
int Mouse_Threshold_Y = 0;
bool Last_Key_Extended = false;

namespace {

constexpr int Centre_Column = 40;
constexpr int Centre_Row = 13;
constexpr uint16_t Button_Pause_Ms = 200;
constexpr uint8_t Bare_Iret = 0xCF;

void No_Key_Hook(uint8_t&) {}
void No_Idle_Hook() {}

Key_Hook_Proc Key_Hook = No_Key_Hook;

}  // namespace

Idle_Hook_Proc Idle_Hook = No_Idle_Hook;

namespace {

// Waits out the press, then empties the driver's press count, so that one
// click gives one code.
void Drain_Presses(uint8_t button) {
    platform::Delay(Button_Pause_Ms);
    // Each call clears the driver's count, so the loop ends at the first call that finds no new
    // press.
    while (Button_Presses(button)) {
    }
}

// One look at the mouse: the code it produces, or false for none.
bool Mouse_Code(uint8_t& code) {
    uint8_t buttons = 0;
    int column = 0, row = 0;
    Read_Mouse(buttons, column, row);
    bool produced = false;
    // Both buttons together read as 3, which matches neither branch and gives no button code.
    if (buttons == 1) {
        code = Key_Left_Button;
        produced = true;
        Drain_Presses(0);
    } else if (buttons == 2) {
        code = Key_Right_Button;
        produced = true;
        Drain_Presses(1);
    }
    // A move past a threshold replaces a button code from the same look, and vertical movement is
    // tested before horizontal. With threshold 1, row 14 is still at rest and row 15 gives
    // Key_Mouse_Down.
    if (row - Centre_Row > Mouse_Threshold_Y) {
        code = Key_Mouse_Down;
    } else if (Centre_Row - row > Mouse_Threshold_Y) {
        code = Key_Mouse_Up;
    } else if (column - Centre_Column > Mouse_Threshold_X) {
        code = Key_Mouse_Right;
    } else if (Centre_Column - column > Mouse_Threshold_X) {
        code = Key_Mouse_Left;
    } else {
        return produced;
    }
    return true;
}

// Reads keys until one has a code; extended keys outside the table are dropped.
uint8_t Keyboard_Code() {
    for (;;) {
        const uint8_t ch = platform::Read_Key();
        if (ch != 0) {
            Last_Key_Extended = false;
            return ch;
        }
        // Character 0 announces an extended key, and the second read fetches its scan code.
        const uint8_t scan = platform::Read_Key();
        Last_Key_Extended = true;
        // The up arrow, scan code 72, becomes 200. Alt-0, scan code 129, takes the next line and
        // becomes 135.
        if (In_Plus_128_Set(scan)) return static_cast<uint8_t>(scan + Plus_128);
        if (scan >= First_Plus_6_Scan && scan <= Last_Plus_6_Scan) return static_cast<uint8_t>(scan + Plus_6);
    }
}

}  // namespace

uint8_t Get_Key() {
    uint8_t code = 0;
    bool mouse_code = false;
    if (Mouse_Present) Set_Mouse_Pos(Centre_Column, Centre_Row);
    for (;;) {
        Idle_Hook();
        platform::Wait_For_Input();
        if (Mouse_Present) mouse_code = Mouse_Code(code);
        if (mouse_code) {
            // Mouse codes share values with typed characters from 128 up, so they are flagged like
            // extended keys.
            Last_Key_Extended = true;
            break;
        }
        if (platform::Key_Pressed()) break;
    }
    // When the mouse gave the code, a waiting key stays unread for the next call.
    if (!mouse_code) code = Keyboard_Code();
    // The hook gets the code by reference, and whatever it leaves there, 0 included, is what the
    // caller sees.
    Key_Hook(code);
    return code;
}

void Set_Key_Hook(Key_Hook_Proc proc) {
    Key_Hook = proc != nullptr ? proc : No_Key_Hook;
}

void Key_Defaults() {
    Idle_Hook = No_Idle_Hook;
    Key_Hook = No_Key_Hook;
}

void Keyboard_Init() {
    Mouse_Present = Detect_Mouse();
    if (Mouse_Present) {
        Mouse_Threshold_X = 1;
        Mouse_Threshold_Y = 1;
    }
    Key_Defaults();
}

bool Detect_Mouse() {
    // A handler that begins with IRET does nothing, so there is no driver to ask and the reset
    // call is skipped.
    if (platform::Mouse_Handler_First_Byte() == Bare_Iret) return false;
    platform::Registers regs;
    regs.ax = 0;
    platform::Mouse_Service(regs);
    return regs.ax != 0;
}

void Read_Mouse(uint8_t& buttons, int& column, int& row) {
    platform::Registers regs;
    regs.ax = 3;
    platform::Mouse_Service(regs);
    buttons = static_cast<uint8_t>(regs.bx & 3);
    // The driver counts in pixels, 8 to a cell. Set_Mouse_Pos sends column 40 as 319, and 319 / 8
    // + 1 gives 40 again.
    column = regs.cx / 8 + 1;
    row = regs.dx / 8 + 1;
}

void Set_Mouse_Pos(int column, int row) {
    platform::Registers regs;
    regs.ax = 4;
    regs.cx = static_cast<uint16_t>(column * 8 - 1);
    regs.dx = static_cast<uint16_t>(row * 8 - 1);
    platform::Mouse_Service(regs);
}

bool Button_Presses(uint8_t button) {
    platform::Registers regs;
    regs.ax = 5;
    regs.bx = button;
    platform::Mouse_Service(regs);
    return regs.bx > 0;
}

}  // namespace screen
