// BIOS video services (interrupt 10h) at the level the program uses them:
// 00h set mode, 01h cursor shape, 02h/03h cursor position, 0Fh mode and
// page, 10h/12h and 10h/17h the DAC block, 12h and 1Ch the adapter probes.
#pragma once

#include <cstdint>
#include <span>

#include "platform/registers.h"

namespace platform {

// Power-on: the adapter's text mode (3, or 7 on an MDA), page 0, every
// page's cursor at 1, 1 with scan lines 6 to 7. Memory is not touched.
void Bios_Video_Reset();

// Interrupt 10h. `es_dx` is the buffer ES:DX points to, for the services
// that take one (10h/12h reads it, 10h/17h fills it; 256 registers = 768
// bytes). Services the adapter lacks leave the registers as they were.
void Video_Service(Registers& regs, std::span<uint8_t> es_dx = {});
// The page shown, as service 0Fh reports it in BH.
uint8_t Active_Page();

struct Cursor_State {
    uint8_t col = 1, row = 1;    // counted from 1
    uint8_t start = 6, end = 7;  // scan lines as set (start with bit 5 = off)
    bool hidden = false;         // bit 5 of the start line, or start > end
    bool operator==(const Cursor_State&) const = default;
};

// For front ends and tests: the cursor of the active page.
Cursor_State Cursor();
uint8_t Video_Mode_Number();

}  // namespace platform
