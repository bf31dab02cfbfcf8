/*
 * Keys wait in a ring between the front end that pushes them and the program that reads them one
 * byte at a time. A key with character 0 takes two reads, the 0 and then its scan code. Ctrl-Break
 * bypasses the ring: it only sets a flag, which a later check turns into an emptied buffer, a ^C
 * line and a halt.
 */
#include "platform/keyboard_buffer.h"

#include <array>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/halt.h"
#include "platform/host.h"

namespace platform {

namespace {

struct Key_Slot {
    uint8_t character = 0;
    uint8_t scan = 0;
};

struct Keyboard_State {
    std::array<Key_Slot, Keyboard_Slots> ring{};
    int head = 0;  // next slot to read
    int count = 0;
    bool scan_pending = false;  // ReadKey returned 0; the scan code comes next
    uint8_t pending_scan = 0;
    bool break_pending = false;
};

Keyboard_State Keyboard;

constexpr int Break_Exit_Code = 255;

// The caller must make sure count is above 0; nothing is checked here.
Key_Slot Pop() {
    Key_Slot slot = Keyboard.ring[Keyboard.head];
    Keyboard.head = (Keyboard.head + 1) % Keyboard_Slots;
    --Keyboard.count;
    return slot;
}

}  // namespace

void Keyboard_Reset() {
    Keyboard = Keyboard_State{};
}

bool Keyboard_Push(uint8_t character, uint8_t scan) {
    // When full, the new key is refused and the older ones stay.
    if (Keyboard.count == Keyboard_Slots) return false;
    Keyboard.ring[(Keyboard.head + Keyboard.count) % Keyboard_Slots] = {character, scan};
    ++Keyboard.count;
    return true;
}

int Keyboard_Count() {
    return Keyboard.count;
}

void Keyboard_Drop_Typed() {
    std::array<Key_Slot, Keyboard_Slots> kept{};
    int count = 0;
    while (Keyboard.count > 0) {
        const Key_Slot slot = Pop();
        // Character 0 is below the space too, so extended keys survive along with control keys, in
        // their order.
        if (slot.character < ' ') kept[static_cast<std::size_t>(count++)] = slot;
    }
    for (int i = 0; i < count; ++i)
        Keyboard_Push(kept[static_cast<std::size_t>(i)].character, kept[static_cast<std::size_t>(i)].scan);
}

void Ctrl_Break() {
    Keyboard.break_pending = true;
}

void Act_On_Ctrl_Break() {
    if (!Keyboard.break_pending) return;
    // Cleared before Halt unwinds, so a later check does not halt again.
    Keyboard.break_pending = false;
    Keyboard.head = 0;
    Keyboard.count = 0;
    Keyboard.scan_pending = false;
    Write("^C");
    Write_Line();
    Halt(Break_Exit_Code);
}

bool Key_Waiting() {
    return Keyboard.count > 0 || Keyboard.scan_pending;
}

bool Key_Pressed() {
    Check_Break();
    if (Host* host = Attached_Host()) host->Poll();
    // Poll may have delivered a Ctrl-Break, which this second check acts on at once.
    Check_Break();
    return Key_Waiting();
}

uint8_t Read_Key() {
    if (Keyboard.scan_pending) {
        Keyboard.scan_pending = false;
        return Keyboard.pending_scan;
    }
    while (Keyboard.count == 0)
        Wait_For_Input();
    const Key_Slot slot = Pop();
    if (slot.character == 0) {
        Keyboard.scan_pending = true;
        Keyboard.pending_scan = slot.scan;
    }
    return slot.character;
}

}  // namespace platform
