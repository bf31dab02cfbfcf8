// The one key-code scheme for keyboard and mouse.
#pragma once

#include <cstdint>

namespace screen {

using Key_Hook_Proc = void (*)(uint8_t& key);
using Idle_Hook_Proc = void (*)();

extern bool Mouse_Present;
extern int Mouse_Threshold_X;
extern int Mouse_Threshold_Y;
extern bool Last_Key_Extended;
// Called on every polling pass of Get_Key; nothing in the program sets it.
extern Idle_Hook_Proc Idle_Hook;

// Waits for a key or mouse action and returns its code, after Key_Hook.
uint8_t Get_Key();
void Set_Key_Hook(Key_Hook_Proc proc);
// Both hooks back to the do-nothing procedures.
void Key_Defaults();
// The module's initialisation.
void Keyboard_Init();
// True when a mouse driver is installed and its reset reports a mouse.
bool Detect_Mouse();
// Buttons 0 none, 1 left, 2 right, 3 both; the pointer's cell from 1.
void Read_Mouse(uint8_t& buttons, int& column, int& row);
void Set_Mouse_Pos(int column, int row);
// True when presses of button (0 left, 1 right) were counted since the
// last call; the call clears the count.
bool Button_Presses(uint8_t button);

}  // namespace screen
