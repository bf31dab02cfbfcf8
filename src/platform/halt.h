// Ending the program. Halt unwinds to Run_Program (the only catch of it), which
// has the front end put the host back and returns the exit code to main.
#pragma once

namespace platform {

struct Halt_Signal {
    int code;
};

[[noreturn]] void Halt(int code);

// Runs the program entry; returns the exit code it halted with (0 if it
// returned), after the attached host's Shutdown.
int Run_Program(void (*entry)());

}  // namespace platform
