// Plane 2 of the EGA/VGA memory: the character generator. Character c of
// map 0 owns the 32-byte slot at c * 32; the text display shows its first
// 16 bytes (8 x 16 cells). Writes through A000h land here only while the
// sequencer and graphics controller open the plane (map mask bit 2, A000h
// mapped by the miscellaneous register); in the text-mode setting they are
// dropped.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace platform {

constexpr std::size_t Plane_Bytes = 65536;

// True while a write at A000h reaches plane 2 / a read at A000h reads it.
bool Plane_2_Write_Open();
bool Plane_2_Read_Open();

// Power-on: the adapter's standard 8 x 16 font in map 0.
void Char_Generator_Reset();

// Memory side, used by video memory for segment A000h.
void Plane_2_Write(uint32_t offset, uint8_t value);
uint8_t Plane_2_Read(uint32_t offset);

// For front ends and tests: the 16 scan lines of character c as shown.
std::span<const uint8_t, 16> Glyph_Shown(uint8_t c);
const std::array<uint8_t, Plane_Bytes>& Plane_2();

}  // namespace platform
