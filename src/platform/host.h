// What a front end provides to the emulated PC. All calls come from the
// program's thread at its waiting points; a host feeds input through
// Keyboard_Push, Mouse_Motion, Mouse_Button, Ctrl_Break and Request_Stop,
// and moves time with Set_Now_Us. A host never throws through these calls.
#pragma once

#include <cstdint>

namespace platform {

class Host {
public:
    virtual ~Host() = default;

    // The program waits for input and the keyboard buffer is empty: block
    // until something new arrives (or a stop is requested). Present a frame.
    virtual void Wait_For_Input() = 0;

    // The program is busy until emulated time `until_us` (a delay, a busy
    // loop, a fade pass): take input arriving meanwhile; on return Now_Us()
    // is `until_us`. `is_delay` tells a Delay from the busy loop.
    virtual void Pass_Time(uint64_t until_us, bool is_delay) = 0;

    // The program tests the keyboard without waiting (KeyPressed).
    virtual void Poll() {}

    // The program ends with `code`: put the host terminal or window back.
    virtual void Shutdown(int code) = 0;
};

}  // namespace platform
