/*
 * Keeps emulated time and the pending stop request, and hands real waiting to the attached host.
 * Delays and waits go through Check_Break, so that is where a stop takes effect.
 */
#include "platform/clock.h"

#include "platform/halt.h"
#include "platform/host.h"
#include "platform/keyboard_buffer.h"
#include "platform/trace.h"

namespace platform {

namespace {

struct Clock_State {
    Host* host = nullptr;
    uint64_t now_us = 0;
    bool stop_pending = false;
    int stop_code = 0;
};

Clock_State Clock;

// Without a host nobody could ever type, so waiting ends the run the way a
// used-up script does.
constexpr int No_Input_Exit_Code = 124;

void Pass_Until(uint64_t until_us, bool is_delay) {
    if (Clock.host != nullptr) {
        Clock.host->Pass_Time(until_us, is_delay);
    }
    // Time reaches the target even if the host stopped short of it; if the host went further, the
    // later time stands.
    Set_Now_Us(until_us);
}

}  // namespace

void Clock_Reset() {
    Clock.now_us = 0;
    Clock.stop_pending = false;
    Clock.stop_code = 0;
}

void Attach_Host(Host* host) {
    Clock.host = host;
}

Host* Attached_Host() {
    return Clock.host;
}

uint64_t Now_Us() {
    return Clock.now_us;
}

void Set_Now_Us(uint64_t t_us) {
    if (t_us > Clock.now_us) Clock.now_us = t_us;
}

void Delay(uint16_t ms) {
    Trace_Event("delay", {{"ms", ms}});
    Check_Break();
    Pass_Until(Clock.now_us + uint64_t{ms} * 1000, true);
    // Checked again because a break or stop may have arrived while the time passed.
    Check_Break();
}

void Wait_For_Input() {
    Check_Break();
    if (Key_Waiting()) return;
    if (Clock.host == nullptr) Halt(No_Input_Exit_Code);
    Clock.host->Wait_For_Input();
    Check_Break();
}

// Unlike Delay, this doesn't check for a break or stop.
void Pass_Time_Us(uint64_t us) {
    Pass_Until(Clock.now_us + us, false);
}

void Request_Stop(int code) {
    Clock.stop_pending = true;
    Clock.stop_code = code;
}

void Check_Break() {
    Act_On_Ctrl_Break();
    if (Clock.stop_pending) {
        // Cleared before halting, so one request is acted on only once.
        Clock.stop_pending = false;
        Halt(Clock.stop_code);
    }
}

}  // namespace platform
