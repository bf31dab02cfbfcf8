// What the in-process fuzz targets share: a cursor over the fuzzer's bytes,
// the emulated PC switched on with a host that hands the program one queued
// event each time it waits, a check run at every wait, and the report of a
// broken rule (which aborts, so libFuzzer keeps the input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace fuzz {

// The fuzzer's bytes, read from the front; 0 once they are used up.
struct Input {
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;

    bool Used_Up() const { return at >= size; }
    uint8_t Byte() { return Used_Up() ? 0 : data[at++]; }
    // A value in [low, high].
    int Range(int low, int high) { return low + Byte() % (high - low + 1); }
    std::string Text(std::size_t max_length);
};

struct Event {
    enum class Kind : uint8_t { Key, Mouse, Click } kind = Event::Kind::Key;
    uint8_t character = 0, scan = 0;  // Key: as the BIOS stores it
    int dx = 0, dy = 0;               // Mouse: in mickeys
    int button = 0;                   // Click: 0 left, 1 right, 2 both
};

// The pointer events both key-driven targets draw from one byte: a move of
// up to about four cells each way, a click of left, right or both.
Event Mouse_Event(uint8_t value);
Event Click_Event(uint8_t value);

// Power_On(config), the host attached, the screen, keyboard and window
// modules initialised, no events queued, no check set.
void Boot(const platform::Machine_Config& config = {});
void Queue(const Event& event);
std::size_t Queued();
// The event the next wait delivers, or null when the queue is used up.
const Event* Next_Event();
// Delivered at every wait once the queue is used up; without one, a wait
// with nothing queued ends the run with code 124.
void Set_Used_Up_Event(const Event& event);
// Run at every wait, before anything is delivered.
void Set_Wait_Check(void (*check)());
// How many waits the host has served since Boot.
std::size_t Waits();

// Runs f; the code it halted with, or -1 when it returned.
int Run(void (*f)());

// One cell of the visible page.
uint8_t Char_At(int col, int row);
uint8_t Attr_At(int col, int row);

// A broken rule: the message on stderr, then what the target's explainer
// adds (the case it was running), then abort.
[[noreturn]] void Fail(const std::string& what);
void Set_Explainer(std::string (*explain)());

}  // namespace fuzz
