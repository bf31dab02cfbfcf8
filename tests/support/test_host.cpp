/*
 * Feeds scripted input to the emulated machine and reads back its visible text page. The Queue
 * functions append items to one file-wide host, and each wait by the program either lets go of a
 * held mouse button or delivers the next item. Time moves only when the host sets the clock, so a
 * run does not depend on real time. Boot comes first, because it empties what an earlier test left
 * in the shared host and attaches it.
 */
#include "support/test_host.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "platform/bios_video.h"
#include "platform/clock.h"
#include "platform/halt.h"
#include "platform/host.h"
#include "platform/keyboard_buffer.h"
#include "platform/mouse_driver.h"
#include "platform/video_memory.h"

namespace test_support {

namespace {

constexpr int Mickeys_Per_Cell = 8;
constexpr uint64_t Click_Hold_Us = 50000;
constexpr int Script_Used_Up = 124;

// One scripted action; kind decides which of the other fields Deliver reads, and the rest keep
// their zero defaults.
struct Input_Item {
    enum class Kind { Key, Mouse, Click, Break } kind = Kind::Key;
    uint8_t character = 0, scan = 0;
    int dx = 0, dy = 0;
    int button = 0;
};

// A mouse button to let go of once the virtual clock reaches t_us.
struct Release {
    uint64_t t_us = 0;
    int button = 0;
};

// A person who acts only when the program waits, and lets go of a mouse
// button 50 ms after pressing it.
class Test_Host final : public platform::Host {
public:
    std::deque<Input_Item> queue;
    std::vector<Release> releases;  // in time order

    // One call does one thing. For a queued click and then a key, with no time passing in between,
    // the first wait presses the button, the second releases it and the third delivers the key.
    void Wait_For_Input() override {
        // Waiting lets time pass: a button still held is let go first.
        if (!releases.empty()) {
            platform::Set_Now_Us(releases.front().t_us);
            Deliver_Release();
            return;
        }
        if (queue.empty()) {
            platform::Request_Stop(Script_Used_Up);
            return;
        }
        // Copied, because pop_front destroys the element that front refers to.
        const Input_Item item = queue.front();
        queue.pop_front();
        Deliver(item);
    }

    // Moves the clock to until_us, stopping at each release that falls due on the way, so that the
    // button event happens at its own time and not at the end of the interval.
    void Pass_Time(uint64_t until_us, bool) override {
        while (!releases.empty() && releases.front().t_us <= until_us) {
            platform::Set_Now_Us(releases.front().t_us);
            Deliver_Release();
        }
        platform::Set_Now_Us(until_us);
    }

    void Shutdown(int) override {}

private:
    void Deliver(const Input_Item& item) {
        switch (item.kind) {
            case Input_Item::Kind::Key:
                platform::Keyboard_Push(item.character, item.scan);
                break;
            case Input_Item::Kind::Mouse:
                platform::Mouse_Motion(item.dx * Mickeys_Per_Cell, item.dy * Mickeys_Per_Cell);
                break;
            case Input_Item::Kind::Click: {
                platform::Mouse_Button(item.button, true);
                // A press at 1,000,000 us is released at 1,050,000 us.
                const Release release{platform::Now_Us() + Click_Hold_Us, item.button};
                // upper_bound puts a release after those with the same time, which keeps the list
                // in time order and equal times in the order of their presses. Both Wait_For_Input
                // and Pass_Time rely on the front being the earliest.
                const auto at =
                    std::upper_bound(releases.begin(), releases.end(), release,
                                     [](const Release& a, const Release& b) { return a.t_us < b.t_us; });
                releases.insert(at, release);
                break;
            }
            case Input_Item::Kind::Break:
                platform::Ctrl_Break();
                break;
        }
    }

    // Needs a non-empty list; both callers check this and set the clock to the release's time
    // first.
    void Deliver_Release() {
        platform::Mouse_Button(releases.front().button, false);
        releases.erase(releases.begin());
    }
};

Test_Host Host;

void Enqueue(const Input_Item& item) {
    Host.queue.push_back(item);
}

// Columns and rows count from 1, and a cell takes two bytes, so a row takes 160. Column 80 of row
// 25 gives 24 * 160 + 79 * 2 = 3998.
std::size_t Cell_Offset(int col, int row) {
    return static_cast<std::size_t>((row - 1) * 160 + (col - 1) * 2);
}

bool On_Screen(int col, int row) {
    return col >= 1 && col <= 80 && row >= 1 && row <= 25;
}

}  // namespace

void Boot(const platform::Machine_Config& config) {
    platform::Power_On(config);
    Host.queue.clear();
    Host.releases.clear();
    platform::Attach_Host(&Host);
}

void Queue_Char(uint8_t character) {
    Queue_Key(character, 0);
}

void Queue_Key(uint8_t character, uint8_t scan) {
    Enqueue({.kind = Input_Item::Kind::Key, .character = character, .scan = scan});
}

void Queue_Extended(uint8_t scan) {
    Queue_Key(0, scan);
}

void Queue_Text(std::string_view cp437) {
    for (char c : cp437)
        Queue_Char(static_cast<uint8_t>(c));
}

void Queue_Mouse(int dx_cells, int dy_cells) {
    Enqueue({.kind = Input_Item::Kind::Mouse, .dx = dx_cells, .dy = dy_cells});
}

void Queue_Click(int button) {
    Enqueue({.kind = Input_Item::Kind::Click, .button = button});
}

void Queue_Ctrl_Break() {
    Enqueue({.kind = Input_Item::Kind::Break});
}

// Counts items not yet delivered; a button still held is not among them.
std::size_t Queued() {
    return Host.queue.size();
}

int Run_Until_Halt(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::Halt_Signal& signal) {
        return signal.code;
    }
    return -1;
}

std::string Row_Text(int row) {
    // A row outside the screen gives an empty string, not 80 spaces.
    if (row < 1 || row > 25) return {};
    const platform::Text_Page& page = platform::Visible_Page();
    std::string text(80, ' ');
    for (int col = 1; col <= 80; ++col)
        text[col - 1] = static_cast<char>(page[Cell_Offset(col, row)]);
    return text;
}

uint8_t Cell_Char(int col, int row) {
    return On_Screen(col, row) ? platform::Visible_Page()[Cell_Offset(col, row)] : 0;
}

uint8_t Cell_Attr(int col, int row) {
    // The attribute is the byte after the character; a cell off the screen reads as 0.
    return On_Screen(col, row) ? platform::Visible_Page()[Cell_Offset(col, row) + 1] : 0;
}

}  // namespace test_support
