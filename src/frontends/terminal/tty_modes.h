// The controlling terminal while the program runs in it: raw input and the
// full-screen modes on entry, everything put back exactly on every way out
// (a normal end, a signal, a crash, a suspend), and the signals that matter
// turned into bytes on a pipe the front end polls with the terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frontends/ansi/terminal_profile.h"

namespace frontends {

struct Tty_Modes {
    std::string keypad_on, keypad_off;    // the terminal's keypad-transmit strings
    bool mouse = true;                    // mouse reports
    Terminal_Profile profile;             // the modes the terminal's profile sets and undoes
    std::string colours_back = {};        // puts back the 16 colours the front end set
    std::string cursor_colour_back = {};  // puts back the cursor colour the front end set
};

// What entering the modes writes (the screen cleared last), and what puts
// them all back, in the reverse order.
std::string Tty_Enter_Bytes(const Tty_Modes& modes);
std::string Tty_Leave_Bytes(const Tty_Modes& modes);

// Opens /dev/tty and keeps its settings; false with a reason when the
// program has no terminal.
bool Tty_Open(std::string& reason);
int Tty_Fd();

// Raw input (no echo, no signal keys, no flow control), the alternate
// screen, line wrap off, keypad transmit, mouse reports and bracketed paste;
// catches the signals. Also what a resumed program does again.
void Tty_Enter(const Tty_Modes& modes);
// Changes what is put back, while the modes are set (the colours were set,
// an answer said a mode can be changed), and sets a mode that is new.
void Tty_Set_Modes(const Tty_Modes& modes);
// Puts the terminal back as it was and discards unread input; `then` is
// written on the normal screen after the alternate screen is left.
void Tty_Leave(std::string_view then = {});
// Stops the program for the shell's job control with the terminal put back,
// and sets the modes again once it is continued.
void Tty_Suspend();
// Releases the terminal and the signal handlers (after Tty_Leave).
void Tty_Close();

// The terminal's size in cells; false when it cannot be read.
bool Tty_Size(int& cols, int& rows);
// Writes all of `bytes` in one go; false when the terminal is gone.
bool Tty_Write(std::string_view bytes);

// Readable when a caught signal (TERM, HUP, INT, WINCH, TSTP, CONT) is
// waiting; Take_Signals returns them in the order they came.
int Signal_Fd();
std::vector<int> Take_Signals();

}  // namespace frontends
