// The runtime heap over a fixed arena: first-fit allocation in 8-byte
// units, release, and the largest free block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

using Heap_Ptr = uint32_t;  // offset into the arena; 0 is never a block
constexpr Heap_Ptr Nil = 0;

void Heap_Reset(std::size_t bytes);
// GetMem: a block of `size` bytes, or Nil when no free block is large enough.
Heap_Ptr Get_Mem(std::size_t size);
// FreeMem: gives the block of `size` bytes at `ptr` back (adjacent free
// blocks merge).
void Free_Mem(Heap_Ptr ptr, std::size_t size);
// MaxAvail: the largest free block in bytes.
std::size_t Max_Avail();
std::size_t Mem_Avail();
// The bytes of a block.
std::span<uint8_t> Heap_Bytes(Heap_Ptr ptr, std::size_t size);

}  // namespace platform
