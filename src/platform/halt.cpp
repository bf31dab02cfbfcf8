/*
 * Ends the program from any call depth by throwing a signal that Run_Program catches, so the stack
 * is unwound before the host shuts down.
 */
#include "platform/halt.h"

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/trace.h"

namespace platform {

void Halt(int code) {
    Trace_Event("halt", {{"code", code}});
    throw Halt_Signal{code};
}

int Run_Program(void (*entry)()) {
    int code = 0;
    try {
        entry();
    } catch (const Halt_Signal& signal) {
        code = signal.code;
    }
    if (Host* host = Attached_Host()) host->Shutdown(code);
    return code;
}

}  // namespace platform
