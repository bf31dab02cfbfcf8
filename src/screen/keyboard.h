// The one key-code scheme for keyboard and mouse.
#pragma once

#include <cstdint>

namespace screen {

// Key codes, as Get_Key returns them: one byte for every key and mouse action.
// Reached as screen::Key_Up, or by name alone after
// `using namespace screen::key_codes;`.
inline namespace key_codes {

// An ordinary key is the character it types, 1-255 (Ctrl-A to Ctrl-Z are
// 1-26; 128-255 come from Alt and the numeric keypad or a national keyboard).
// Code 0 stands for no key: what a hook sets to swallow a key (or to end the menu).
constexpr uint8_t Key_None = 0;
constexpr uint8_t Key_Backspace = 8;
constexpr uint8_t Key_Tab = 9;
constexpr uint8_t Key_Enter = 13;
constexpr uint8_t Key_Esc = 27;
constexpr uint8_t Key_Space = 32;

// The mouse, with a driver present: moves past the thresholds, and the buttons.
constexpr uint8_t Key_Mouse_Up = 128;
constexpr uint8_t Key_Mouse_Down = 129;
constexpr uint8_t Key_Mouse_Left = 130;
constexpr uint8_t Key_Mouse_Right = 131;
constexpr uint8_t Key_Right_Button = 132;
constexpr uint8_t Key_Left_Button = 133;

// An extended key (character 0 and a scan code) is folded into the upper
// half: scan code + 128 for the scan codes that In_Plus_128_Set accepts,
// scan code + 6 for 128-140; every other extended key is dropped. So a code
// of 128 and above is ambiguous: Last_Key_Extended tells an extended key or
// the mouse from a typed character of the same code.
constexpr uint8_t Plus_128 = 128;
constexpr uint8_t Plus_6 = 6;
constexpr uint8_t First_Plus_6_Scan = 128;
constexpr uint8_t Last_Plus_6_Scan = 140;
constexpr bool In_Plus_128_Set(uint8_t scan) {
    return scan == 15 || (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) ||
           (scan >= 44 && scan <= 50) || (scan >= 59 && scan <= 68) || (scan >= 71 && scan <= 73) ||
           scan == 75 || scan == 77 || (scan >= 79 && scan <= 127);
}

// Scan codes 128-132, plus 6.
constexpr uint8_t Key_Alt_9 = 134;
constexpr uint8_t Key_Alt_0 = 135;
constexpr uint8_t Key_Alt_Minus = 136;
constexpr uint8_t Key_Alt_Equals = 137;
constexpr uint8_t Key_Ctrl_PgUp = 138;
// Scan codes 133-140 (F11, F12 and their Shift, Ctrl and Alt forms) would
// give 139-146, the codes of Shift-Tab and Alt-Q, W, E; the BIOS key service
// never delivers them.

// Scan codes 15-127, plus 128.
constexpr uint8_t Key_Shift_Tab = 143;
constexpr uint8_t Key_Alt_Q = 144, Key_Alt_W = 145, Key_Alt_E = 146, Key_Alt_R = 147, Key_Alt_T = 148,
                  Key_Alt_Y = 149, Key_Alt_U = 150, Key_Alt_I = 151, Key_Alt_O = 152, Key_Alt_P = 153;
constexpr uint8_t Key_Alt_A = 158, Key_Alt_S = 159, Key_Alt_D = 160, Key_Alt_F = 161, Key_Alt_G = 162,
                  Key_Alt_H = 163, Key_Alt_J = 164, Key_Alt_K = 165, Key_Alt_L = 166;
constexpr uint8_t Key_Alt_Z = 172, Key_Alt_X = 173, Key_Alt_C = 174, Key_Alt_V = 175, Key_Alt_B = 176,
                  Key_Alt_N = 177, Key_Alt_M = 178;
constexpr uint8_t Key_F1 = 187;
constexpr uint8_t Key_F10 = 196;
// F1-F10 alone and with Shift, Ctrl and Alt: number 1-10.
constexpr uint8_t Key_Function(int number) {
    return static_cast<uint8_t>(Key_F1 + number - 1);
}
constexpr uint8_t Key_Shift_Function(int number) {
    return static_cast<uint8_t>(212 + number - 1);
}
constexpr uint8_t Key_Ctrl_Function(int number) {
    return static_cast<uint8_t>(222 + number - 1);
}
constexpr uint8_t Key_Alt_Function(int number) {
    return static_cast<uint8_t>(232 + number - 1);
}
constexpr uint8_t Key_Home = 199;
constexpr uint8_t Key_Up = 200;
constexpr uint8_t Key_PgUp = 201;
constexpr uint8_t Key_Left = 203;
constexpr uint8_t Key_Right = 205;
constexpr uint8_t Key_End = 207;
constexpr uint8_t Key_Down = 208;
constexpr uint8_t Key_PgDn = 209;
constexpr uint8_t Key_Ins = 210;
constexpr uint8_t Key_Del = 211;
constexpr uint8_t Key_Ctrl_PrtSc = 242;
constexpr uint8_t Key_Ctrl_Left = 243;
constexpr uint8_t Key_Ctrl_Right = 244;
constexpr uint8_t Key_Ctrl_End = 245;
constexpr uint8_t Key_Ctrl_PgDn = 246;
constexpr uint8_t Key_Ctrl_Home = 247;
// Alt-1 to Alt-8: number 1-8 (Alt-9 and Alt-0 are above, by the plus-6 rule).
constexpr uint8_t Key_Alt_Digit(int number) {
    return static_cast<uint8_t>(248 + number - 1);
}

}  // namespace key_codes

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
// A null procedure stands for the do-nothing hook.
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
