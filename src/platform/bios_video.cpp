/*
 * Answers interrupt 10h: Video_Service picks a handler by AH, and the handler reads its arguments
 * from the caller's registers and puts its results back into them. One record, Video, holds the
 * mode, the page, the cursors and their shape; it is shared by the handlers and by the query
 * functions at the end. Colours, glyphs and plane settings are kept by other modules, which a mode
 * set resets. Since no service here selects a page, the active page stays 0, though cursors are
 * kept for all eight.
 */
#include "platform/bios_video.h"

#include <algorithm>
#include <array>

#include "platform/char_generator.h"
#include "platform/machine.h"
#include "platform/trace.h"
#include "platform/vga_graphics.h"
#include "platform/vga_palette.h"
#include "platform/vga_sequencer.h"
#include "platform/video_memory.h"

namespace platform {

namespace {

constexpr int Pages = 8;

struct Position {
    uint8_t col = 0, row = 0;  // counted from 0, as the BIOS keeps them
};

struct Video_State {
    uint8_t mode = 3;
    uint8_t active_page = 0;
    std::array<Position, Pages> cursor{};
    uint8_t start = 6, end = 7;
};

Video_State Video;

constexpr uint8_t Cursor_Off_Bit = 0x20;

// The EGA switch settings and feature bits 12h/10h reports in CX.
constexpr uint16_t Ega_Switches = 0x0009;

bool Is_Vga() {
    return Config().adapter == Adapter::Vga;
}
bool Is_Ega_Class() {
    return Config().adapter == Adapter::Vga || Config().adapter == Adapter::Ega;
}

uint8_t Default_Mode() {
    return Config().adapter == Adapter::Mda ? 7 : 3;
}

// Bit 7 of AL asks to keep the screen memory: 83h sets mode 3 without clearing it. A mode the
// adapter can't show (3 on an MDA, 7 on the others) changes nothing.
void Set_Mode(Registers& regs) {
    const uint8_t mode = Low(regs.ax) & 0x7F;
    const bool keep_memory = (Low(regs.ax) & 0x80) != 0;
    const bool mono = Config().adapter == Adapter::Mda;
    if (mode != 3 && mode != 7) return;
    if (mono != (mode == 7)) return;
    Video = Video_State{.mode = mode};
    if (!keep_memory) Video_Memory_Reset();
    if (Is_Ega_Class()) {
        Sequencer_Reset();
        Graphics_Reset();
        Char_Generator_Reset();
        Palette_Reset();
    }
}

void Set_Cursor_Shape(const Registers& regs) {
    Video.start = High(regs.cx);
    Video.end = Low(regs.cx);
    Trace_Event("cursor_shape", {{"start", Video.start}, {"end", Video.end}});
}

void Set_Cursor_Position(const Registers& regs) {
    const uint8_t page = High(regs.bx);
    if (page >= Pages) return;
    // DL is the column and DH the row. Neither is checked against the screen size, so readers must
    // cope with a cursor that lies outside it.
    Video.cursor[page] = {Low(regs.dx), High(regs.dx)};
}

void Get_Cursor_Position(Registers& regs) {
    const uint8_t page = High(regs.bx);
    // A page beyond the last one reads as row 0, column 0, but the shape in CX is still the real
    // one, as it is shared by all pages.
    const Position at = page < Pages ? Video.cursor[page] : Position{};
    regs.dx = Word(at.row, at.col);
    regs.cx = Word(Video.start, Video.end);
}

void Get_Mode(Registers& regs) {
    // AH is the column count, so mode 3 gives 5003h. BL passes through unchanged.
    regs.ax = Word(80, Video.mode);
    regs.bx = Word(Video.active_page, Low(regs.bx));
}

void Dac_Block(Registers& regs, std::span<uint8_t> buffer) {
    if (!Is_Vga()) return;
    const uint16_t first = regs.bx;
    // Three bytes make one register, so the count is cut to the whole triples the buffer holds:
    // 768 bytes allow 256 even if CX asks for 300. An empty buffer gives a count of 0.
    const uint16_t count = static_cast<uint16_t>(std::min<std::size_t>(regs.cx, buffer.size() / 3));
    if (Low(regs.ax) == 0x12) Dac_Write_Block(first, count, buffer.data());
    if (Low(regs.ax) == 0x17) Dac_Read_Block(first, count, buffer.data());
}

void Alternate_Select(Registers& regs) {
    const uint8_t function = Low(regs.bx);
    if (function == 0x10 && Is_Ega_Class()) {
        regs.bx = Word(0x00, 0x03);  // colour, 256 KB
        regs.cx = Ega_Switches;
    } else if (function == 0x32 && Is_Vga()) {
        // AL repeating the service number is the sign that the call is supported; a probe on
        // another adapter finds AL unchanged.
        regs.ax = Word(High(regs.ax), 0x12);
    }
}

void Video_State_Size(Registers& regs) {
    if (!Is_Vga() || Low(regs.ax) != 0x00) return;
    regs.ax = Word(High(regs.ax), 0x1C);
    regs.bx = 0x000C;  // 64-byte blocks for hardware, BIOS data and DAC state
}

}  // namespace

void Bios_Video_Reset() {
    Video = Video_State{.mode = Default_Mode()};
}

void Video_Service(Registers& regs, std::span<uint8_t> es_dx) {
    switch (High(regs.ax)) {
        case 0x00:
            Set_Mode(regs);
            break;
        case 0x01:
            Set_Cursor_Shape(regs);
            break;
        case 0x02:
            Set_Cursor_Position(regs);
            break;
        case 0x03:
            Get_Cursor_Position(regs);
            break;
        case 0x0F:
            Get_Mode(regs);
            break;
        case 0x10:
            Dac_Block(regs, es_dx);
            break;
        case 0x12:
            Alternate_Select(regs);
            break;
        case 0x1C:
            Video_State_Size(regs);
            break;
        default:
            break;
    }
}

Cursor_State Cursor() {
    const Position at = Video.cursor[Video.active_page];
    // Only the low five bits are scan lines, so bit 5 has to be tested separately: 20h is hidden
    // by that bit, and start 7 with end 6 by the order.
    const uint8_t start_line = Video.start & 0x1F;
    return {.col = static_cast<uint8_t>(at.col + 1),
            .row = static_cast<uint8_t>(at.row + 1),
            .start = Video.start,
            .end = Video.end,
            .hidden = (Video.start & Cursor_Off_Bit) != 0 || start_line > (Video.end & 0x1F)};
}

uint8_t Active_Page() {
    Registers regs{.ax = 0x0F00};
    Video_Service(regs);
    return High(regs.bx);
}

uint8_t Video_Mode_Number() {
    return Video.mode;
}

}  // namespace platform
