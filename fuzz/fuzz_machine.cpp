/*
 * Drives the program under test on the emulated machine with queued input, moving time on only
 * when the program waits or lets time pass. A caller boots the machine, queues events, sets its
 * check and hands a function to the runner; each wait then runs the check and delivers a due
 * button release or one event. When nothing is left to deliver, a stop is requested, and the halt
 * signal it leads to becomes the runner's return code. One global host holds the queue, pending
 * releases and wait count.
 */
#include "fuzz_machine.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/halt.h"
#include "platform/host.h"
#include "platform/keyboard_buffer.h"
#include "platform/mouse_driver.h"
#include "platform/video_memory.h"
#include "screen/keyboard.h"
#include "screen/screen_writes.h"
#include "screen/window_stack.h"

namespace fuzz {

namespace {

constexpr uint64_t Click_Hold_Us = 50000;
constexpr int Used_Up_Code = 124;

// A person who acts only when the program waits, and lets go of a mouse
// button 50 ms after pressing it.
class Fuzz_Host final : public platform::Host {
public:
    std::deque<Event> queue;
    std::optional<Event> used_up;
    // New entries go at the back, each the same hold time after the current clock, so the order
    // holds without sorting.
    std::vector<std::pair<uint64_t, int>> releases;  // time, button; in time order
    void (*check)() = nullptr;
    std::size_t waits = 0;

    void Wait_For_Input() override {
        ++waits;
        if (check != nullptr) check();
        // A pending release takes up the whole wait: the clock jumps to its time and the next
        // queued event stays for a later wait.
        if (!releases.empty()) {
            platform::Set_Now_Us(releases.front().first);
            Release_First();
            return;
        }
        if (queue.empty() && !used_up) {
            platform::Request_Stop(Used_Up_Code);
            return;
        }
        // Queued events come first; once they run out, the used-up event is delivered again at
        // every wait, so the session doesn't stop for lack of input.
        Event event = used_up.value_or(Event{});
        if (!queue.empty()) {
            event = queue.front();
            queue.pop_front();
        }
        Deliver(event);
    }

    void Pass_Time(uint64_t until_us, bool) override {
        // Each release due by then happens at its own time: with one at 50000 and a target of
        // 120000, the clock stops at 50000 first.
        while (!releases.empty() && releases.front().first <= until_us) {
            platform::Set_Now_Us(releases.front().first);
            Release_First();
        }
        platform::Set_Now_Us(until_us);
    }

    void Shutdown(int) override {}

private:
    void Deliver(const Event& event) {
        switch (event.kind) {
            case Event::Kind::Key:
                platform::Keyboard_Push(event.character, event.scan);
                break;
            case Event::Kind::Mouse:
                platform::Mouse_Motion(event.dx, event.dy);
                break;
            case Event::Kind::Click:
                for (int button = 0; button < 2; ++button) {
                    // Button 2 stands for both: buttons 0 and 1 go down together, each with its
                    // own release.
                    if (event.button != 2 && event.button != button) continue;
                    platform::Mouse_Button(button, true);
                    releases.emplace_back(platform::Now_Us() + Click_Hold_Us, button);
                }
                break;
        }
    }

    void Release_First() {
        platform::Mouse_Button(releases.front().second, false);
        releases.erase(releases.begin());
    }
};

Fuzz_Host Host;
std::string (*Explainer)() = nullptr;

std::size_t Cell_Offset(int col, int row) {
    return static_cast<std::size_t>((row - 1) * 160 + (col - 1) * 2);
}

}  // namespace

std::string Input::Text(std::size_t max_length) {
    const std::size_t length = Byte() % (max_length + 1);
    std::string text;
    for (std::size_t i = 0; i < length && !Used_Up(); ++i)
        text += static_cast<char>(Byte());
    return text;
}

// Clears the wait check and used-up event too, so set them after booting; the explainer is kept.
void Boot(const platform::Machine_Config& config) {
    platform::Power_On(config);
    Host.queue.clear();
    Host.used_up.reset();
    Host.releases.clear();
    Host.check = nullptr;
    Host.waits = 0;
    platform::Attach_Host(&Host);
    screen::Screen_Init();
    screen::Keyboard_Init();
    screen::Window_Init();
}

void Queue(const Event& event) {
    Host.queue.push_back(event);
}

std::size_t Queued() {
    return Host.queue.size();
}

const Event* Next_Event() {
    return Host.queue.empty() ? nullptr : &Host.queue.front();
}

void Set_Used_Up_Event(const Event& event) {
    Host.used_up = event;
}

void Set_Wait_Check(void (*check)()) {
    Host.check = check;
}

std::size_t Waits() {
    return Host.waits;
}

void Set_Explainer(std::string (*explain)()) {
    Explainer = explain;
}

// Gives the halt signal's code, or -1 if the function returned by itself.
int Run(void (*f)()) {
    try {
        f();
    } catch (const platform::Halt_Signal& signal) {
        return signal.code;
    }
    return -1;
}

uint8_t Char_At(int col, int row) {
    return platform::Visible_Page()[Cell_Offset(col, row)];
}

uint8_t Attr_At(int col, int row) {
    return platform::Visible_Page()[Cell_Offset(col, row) + 1];
}

void Fail(const std::string& what) {
    std::fprintf(stderr, "broken rule: %s\n", what.c_str());
    if (Explainer != nullptr) std::fprintf(stderr, "%s\n", Explainer().c_str());
    std::abort();
}

// Each nibble gives -30 to 30 in steps of 4, never 0: 0x80 moves by -30, 2.
Event Mouse_Event(uint8_t value) {
    Event event;
    event.kind = Event::Kind::Mouse;
    event.dx = (value & 0x0F) * 4 - 30;
    event.dy = (value >> 4) * 4 - 30;
    return event;
}

Event Click_Event(uint8_t value) {
    Event event;
    event.kind = Event::Kind::Click;
    event.button = value % 3;
    return event;
}

}  // namespace fuzz
