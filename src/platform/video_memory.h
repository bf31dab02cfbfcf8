// The text pages at B800h and B000h and the window onto plane 2 at A000h.
// Every access is bounds-checked: nothing outside the 4000-byte pages (or
// plane 2 while it is mapped) is ever read or written.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace platform {

constexpr uint16_t Colour_Segment = 0xB800;
constexpr uint16_t Mono_Segment = 0xB000;
constexpr uint16_t Font_Segment = 0xA000;
// The text screen: 80 columns by 25 rows, a character and an attribute a cell.
constexpr int Text_Columns = 80;
constexpr int Text_Rows = 25;
constexpr std::size_t Page_Bytes = Text_Columns * Text_Rows * 2;

using Text_Page = std::array<uint8_t, Page_Bytes>;

// Power-on: both pages blank (20h) on light grey (07h).
void Video_Memory_Reset();

// Byte access to segment:offset (the real-mode address segment x 16 + offset). Reads outside any memory give
// 0; writes there are dropped. A000h reaches plane 2 only while the sequencer and the graphics controller map
// it there.
uint8_t Peek(uint16_t segment, uint32_t offset);
void Poke(uint16_t segment, uint32_t offset, uint8_t value);

// Block copies (the runtime's Move to and from absolute memory); the part
// that falls outside memory is dropped or read as 0.
void Move_To_Memory(uint16_t segment, uint32_t offset, std::span<const uint8_t> bytes);
void Move_From_Memory(uint16_t segment, uint32_t offset, std::span<uint8_t> bytes);

// For front ends and tests.
const Text_Page& Page(uint16_t segment);  // B800h or B000h
const Text_Page& Visible_Page();          // B000h in mode 7, else B800h
uint16_t Visible_Segment();
// Counts every write that landed in a text page; front ends compare it to
// skip a frame when nothing changed.
uint64_t Page_Write_Count();

}  // namespace platform
