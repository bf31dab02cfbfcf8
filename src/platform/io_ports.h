// The I/O ports the program touches: the VGA sequencer (3C4h/3C5h) and
// graphics controller (3CEh/3CFh), the CGA status port (3DAh) and the
// system control port (61h). A 16-bit write to an index port writes the
// index from the low byte and the data from the high byte, as on the PC.
#pragma once

#include <cstdint>

namespace platform {

// Power-on: interrupts enabled, the display status at the start of a frame.
void Io_Ports_Reset();

void Port_Out(uint16_t port, uint8_t value);
void Port_Out_Word(uint16_t port, uint16_t value);
uint8_t Port_In(uint16_t port);

// CLI / STI. Kept only as a flag (and checked by tests: every glyph load is
// bracketed by them).
void Disable_Interrupts();
void Enable_Interrupts();
bool Interrupts_Enabled();

}  // namespace platform
