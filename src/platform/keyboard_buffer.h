// The BIOS keyboard buffer and the runtime's console key reader.
#pragma once

#include <cstdint>

namespace platform {

constexpr int Keyboard_Slots = 16;

void Keyboard_Reset();

// Front-end side: a key as the BIOS stores it (character, scan code; an
// extended key has character 0). A full buffer drops the key: false.
bool Keyboard_Push(uint8_t character, uint8_t scan);
int Keyboard_Count();
// Front-end side: the typed characters (codes from 32 up) not yet read
// are dropped; extended keys and control keys (Enter, Esc, Tab) stay, in
// order. For a key that must not wait behind typing.
void Keyboard_Drop_Typed();

// Ctrl-Break from the keyboard: acted on at the program's next keyboard
// call, delay or wait (buffer emptied, "^C" and a line break at the console
// cursor, exit code 255).
void Ctrl_Break();

// The runtime's break handler, run by every waiting call (Check_Break):
// when Ctrl-Break is pending, empties the buffer, writes "^C" and a line
// break at the console cursor and halts with 255.
void Act_On_Ctrl_Break();

// A key (or the scan code of an extended key) is waiting; no side effects.
bool Key_Waiting();

// Program side (the runtime's KeyPressed and ReadKey).
// True when a key is waiting; never blocks and never removes it.
bool Key_Pressed();
// Waits (through Wait_For_Input) for a key and returns its character; an
// extended key returns 0 and the next call returns its scan code.
uint8_t Read_Key();

}  // namespace platform
