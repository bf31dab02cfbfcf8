#include "platform/char_generator.h"

#include <algorithm>

#include "data/glyphs.h"
#include "platform/trace.h"
#include "platform/vga_graphics.h"
#include "platform/vga_sequencer.h"

namespace platform {

namespace {

std::array<uint8_t, Plane_Bytes> Plane{};
// The plane is zero beyond this offset: a reset clears only what was
// written, so the 64 KB a program never touches are never written either.
std::size_t Plane_Written_End = 0;

constexpr std::size_t Slot_Bytes = 32;
constexpr std::size_t Map_0_Bytes = 256 * Slot_Bytes;

constexpr uint8_t Map_Mask = 2;
constexpr uint8_t Read_Map_Select = 4;
constexpr uint8_t Miscellaneous = 6;

// Memory map select 00 (A000h, 128 KB) or 01 (A000h, 64 KB).
bool A000_Mapped() {
    return ((Graphics().reg[Miscellaneous] >> 2) & 3) <= 1;
}

}  // namespace

bool Plane_2_Write_Open() {
    return (Sequencer().reg[Map_Mask] & 0x04) != 0 && A000_Mapped();
}

bool Plane_2_Read_Open() {
    return (Graphics().reg[Read_Map_Select] & 0x03) == 2 && A000_Mapped();
}

void Char_Generator_Reset() {
    std::fill(Plane.begin(), Plane.begin() + static_cast<std::ptrdiff_t>(Plane_Written_End), uint8_t{0});
    for (std::size_t c = 0; c < data::Vga_Font.size(); ++c) {
        std::copy(data::Vga_Font[c].begin(), data::Vga_Font[c].end(), Plane.begin() + c * Slot_Bytes);
    }
    Plane_Written_End = std::max(Plane_Written_End, data::Vga_Font.size() * Slot_Bytes);
}

void Plane_2_Write(uint32_t offset, uint8_t value) {
    if (offset >= Plane_Bytes) return;
    Plane[offset] = value;
    Plane_Written_End = std::max<std::size_t>(Plane_Written_End, offset + 1);
    // A glyph is copied from the start of its slot, so the first byte marks one load.
    if (offset % Slot_Bytes == 0 && offset < Map_0_Bytes) {
        Trace_Event("glyph_load", {{"char", static_cast<int64_t>(offset / Slot_Bytes)}});
    }
}

uint8_t Plane_2_Read(uint32_t offset) {
    return offset < Plane_Bytes ? Plane[offset] : 0;
}

std::span<const uint8_t, 16> Glyph_Shown(uint8_t c) {
    // Even character 255 ends at byte 8176, well inside the plane, so no check is needed. The span
    // views the live plane and shows later writes.
    return std::span<const uint8_t, 16>(Plane.data() + std::size_t{c} * Slot_Bytes, 16);
}

const std::array<uint8_t, Plane_Bytes>& Plane_2() {
    return Plane;
}

}  // namespace platform
