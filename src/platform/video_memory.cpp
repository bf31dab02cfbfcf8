/*
 * Maps segment:offset addresses onto two in-memory text pages and the plane 2 window. Reads and
 * writes, single or block, go through Locate, which picks the target once per byte, so one block
 * may start inside a page and end outside it. Stores that land in a text page raise a shared write
 * count, once per call and not per byte. The visible page is not stored but worked out from the
 * current BIOS video mode at each request.
 */
#include "platform/video_memory.h"

#include <algorithm>

#include "platform/bios_video.h"
#include "platform/char_generator.h"

namespace platform {

namespace {

struct Video_Memory_State {
    Text_Page colour{};
    Text_Page mono{};
    uint64_t page_writes = 0;
};

Video_Memory_State Memory;

// B800h becomes B8000h. The result is 64 bits wide so that adding a large 32-bit offset cannot
// wrap round to a mapped address.
constexpr uint64_t Linear(uint16_t segment) {
    return uint64_t{segment} << 4;
}

constexpr uint64_t Colour_Base = Linear(Colour_Segment);
constexpr uint64_t Mono_Base = Linear(Mono_Segment);
constexpr uint64_t Font_Base = Linear(Font_Segment);

// Where a linear address lands: a text page byte, a plane 2 byte, or nowhere.
struct Target {
    Text_Page* page = nullptr;
    bool plane_2 = false;
    uint32_t index = 0;
};

Target Locate(uint64_t address) {
    if (address >= Colour_Base && address < Colour_Base + Page_Bytes) {
        return {&Memory.colour, false, static_cast<uint32_t>(address - Colour_Base)};
    }
    if (address >= Mono_Base && address < Mono_Base + Page_Bytes) {
        return {&Memory.mono, false, static_cast<uint32_t>(address - Mono_Base)};
    }
    if (address >= Font_Base && address < Font_Base + Plane_Bytes) {
        return {nullptr, true, static_cast<uint32_t>(address - Font_Base)};
    }
    // A null page with plane_2 false means the address is unmapped.
    return {};
}

uint8_t Read_Byte(uint64_t address) {
    const Target target = Locate(address);
    if (target.page != nullptr) return (*target.page)[target.index];
    // Whether the window is open is asked for each byte, so a register change takes effect at the
    // next access.
    if (target.plane_2 && Plane_2_Read_Open()) return Plane_2_Read(target.index);
    return 0;
}

// True when the byte landed in a text page.
bool Write_Byte(uint64_t address, uint8_t value) {
    const Target target = Locate(address);
    if (target.page != nullptr) {
        (*target.page)[target.index] = value;
        return true;
    }
    // A plane 2 store returns false even when it succeeds, so font loads do not count as page
    // writes.
    if (target.plane_2 && Plane_2_Write_Open()) Plane_2_Write(target.index, value);
    return false;
}

}  // namespace

void Video_Memory_Reset() {
    for (Text_Page* page : {&Memory.colour, &Memory.mono}) {
        for (std::size_t i = 0; i < Page_Bytes; i += 2) {
            (*page)[i] = 0x20;
            (*page)[i + 1] = 0x07;
        }
    }
    // The loops fill the pages directly, past Write_Byte, so the change is counted here.
    ++Memory.page_writes;
}

uint8_t Peek(uint16_t segment, uint32_t offset) {
    return Read_Byte(Linear(segment) + offset);
}

void Poke(uint16_t segment, uint32_t offset, uint8_t value) {
    if (Write_Byte(Linear(segment) + offset, value)) ++Memory.page_writes;
}

void Move_To_Memory(uint16_t segment, uint32_t offset, std::span<const uint8_t> bytes) {
    const uint64_t start = Linear(segment) + offset;
    bool landed = false;
    // Write_Byte stands on the left of the || because short-circuiting would otherwise skip the
    // remaining stores after the first one that landed.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        landed = Write_Byte(start + i, bytes[i]) || landed;
    if (landed) ++Memory.page_writes;
}

void Move_From_Memory(uint16_t segment, uint32_t offset, std::span<uint8_t> bytes) {
    const uint64_t start = Linear(segment) + offset;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = Read_Byte(start + i);
}

const Text_Page& Page(uint16_t segment) {
    // Any segment other than B000h gets the colour page.
    return segment == Mono_Segment ? Memory.mono : Memory.colour;
}

const Text_Page& Visible_Page() {
    return Page(Visible_Segment());
}

uint16_t Visible_Segment() {
    return Video_Mode_Number() == 7 ? Mono_Segment : Colour_Segment;
}

uint64_t Page_Write_Count() {
    return Memory.page_writes;
}

}  // namespace platform
