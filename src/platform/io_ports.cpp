/*
 * Routes port reads and writes to the emulated devices behind them. The sequencer, graphics
 * controller and speaker keep their own registers; the only state here is the interrupt flag and
 * the position in the display status cycle. A write to a port that has no case is dropped.
 */
#include "platform/io_ports.h"

#include <array>

#include "platform/speaker.h"
#include "platform/vga_graphics.h"
#include "platform/vga_sequencer.h"

namespace platform {

namespace {

struct Ports_State {
    bool interrupts_enabled = true;
    // Index in Status_Cycle of the value the next status read returns.
    std::size_t status_step = 0;
};

Ports_State Ports;

// Successive reads of the display status port walk through display time,
// horizontal retrace (bit 0) and vertical retrace (bits 3 and 0), so every
// retrace wait ends after a few reads.
constexpr std::array<uint8_t, 4> Status_Cycle = {0x01, 0x00, 0x01, 0x09};

constexpr uint16_t Sequencer_Index = 0x3C4;
constexpr uint16_t Sequencer_Data = 0x3C5;
constexpr uint16_t Graphics_Index = 0x3CE;
constexpr uint16_t Graphics_Data = 0x3CF;
constexpr uint16_t Display_Status = 0x3DA;
constexpr uint16_t System_Control = 0x61;

}  // namespace

void Io_Ports_Reset() {
    Ports = Ports_State{};
}

void Port_Out(uint16_t port, uint8_t value) {
    switch (port) {
        case Sequencer_Index:
            Sequencer_Write_Index(value);
            break;
        case Sequencer_Data:
            Sequencer_Write_Data(value);
            break;
        case Graphics_Index:
            Graphics_Write_Index(value);
            break;
        case Graphics_Data:
            Graphics_Write_Data(value);
            break;
        case System_Control:
            Port_61_Write(value);
            break;
        default:
            break;
    }
}

void Port_Out_Word(uint16_t port, uint16_t value) {
    // The low byte goes first because the index must be selected before the data port is written:
    // 0204h to port 3C4h selects index 4, then sends 2 to 3C5h.
    Port_Out(port, static_cast<uint8_t>(value & 0xFF));
    Port_Out(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

uint8_t Port_In(uint16_t port) {
    switch (port) {
        case Sequencer_Index:
            return Sequencer().index;
        case Sequencer_Data: {
            const Sequencer_State& s = Sequencer();
            // The selected index is checked against the register array, so one past its end reads
            // as FFh instead of memory outside the array.
            return s.index < s.reg.size() ? s.reg[s.index] : 0xFF;
        }
        case Graphics_Index:
            return Graphics().index;
        case Graphics_Data: {
            const Graphics_State& g = Graphics();
            return g.index < g.reg.size() ? g.reg[g.index] : 0xFF;
        }
        case Display_Status: {
            // Reading has a side effect, as each read moves the cycle on one step. After a reset
            // the reads give 01h, 00h, 01h, 09h and then start over, so a loop waiting for bit 3
            // ends within four reads from any step.
            const uint8_t status = Status_Cycle[Ports.status_step];
            Ports.status_step = (Ports.status_step + 1) % Status_Cycle.size();
            return status;
        }
        case System_Control:
            return Port_61_Read();
        default:
            return 0xFF;  // nothing answers: the bus floats high
    }
}

void Disable_Interrupts() {
    Ports.interrupts_enabled = false;
}

void Enable_Interrupts() {
    Ports.interrupts_enabled = true;
}

bool Interrupts_Enabled() {
    return Ports.interrupts_enabled;
}

}  // namespace platform
