// Emulated time, delays and the blocking wait for input. Every polling loop
// of the program calls Wait_For_Input on each pass, so no loop spins a core:
// a real-time front end blocks in the OS there, the headless one advances a
// virtual clock.
#pragma once

#include <cstdint>

namespace platform {

class Host;

// Power-on: time 0, no stop requested. The attached host stays attached.
void Clock_Reset();

// The front end the PC runs in. Without one, waits for input end the run
// with exit code 124 and delays pass at once.
void Attach_Host(Host* host);
Host* Attached_Host();

// Emulated time since power-on.
uint64_t Now_Us();
// For hosts only: moves emulated time on (never back).
void Set_Now_Us(uint64_t t_us);

// The runtime's Delay(ms). Keys that arrive meanwhile go into the buffer.
void Delay(uint16_t ms);
// Returns at once when a key is waiting; otherwise blocks until the front end
// delivers something new (a key, a mouse motion or button). Acts on a pending
// Ctrl-Break or stop request.
void Wait_For_Input();
// Emulated time moves on by `us` (the busy loop); hosts may sleep for it.
void Pass_Time_Us(uint64_t us);

// A host asks the program to end with `code` (a lost terminal, a signal, a
// used-up script); acted on at the next wait, delay or keyboard call.
void Request_Stop(int code);
// Acts on a pending Ctrl-Break or stop: called by the platform's own waiting
// calls; exposed for hosts' tests.
void Check_Break();

}  // namespace platform
