// A machine for in-process tests: switched on afresh, with a host that
// delivers queued input one item each time the program waits with an empty
// keyboard buffer, on a virtual clock. When the queue is used up and the
// program waits, it halts with code 124.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace test_support {

// Power_On(config) and attach the test host (queue emptied, time 0).
void Boot(const platform::Machine_Config& config = {});

// Input, delivered in order, one item per wait.
void Queue_Char(uint8_t character);               // a typed character (scan code 0)
void Queue_Key(uint8_t character, uint8_t scan);  // as the BIOS stores it
void Queue_Extended(uint8_t scan);                // character 0 and a scan code
void Queue_Text(std::string_view cp437);          // each byte as a typed character
void Queue_Mouse(int dx_cells, int dy_cells);     // 8 mickeys a cell
void Queue_Click(int button);                     // 0 left, 1 right: press, release 50 ms later
void Queue_Ctrl_Break();
std::size_t Queued();

// Runs f; returns the code it halted with, or -1 when it returned.
int Run_Until_Halt(const std::function<void()>& f);

// The visible page: the bytes of row 1-25 (code page 437), one cell.
std::string Row_Text(int row);
uint8_t Cell_Char(int col, int row);
uint8_t Cell_Attr(int col, int row);

}  // namespace test_support
