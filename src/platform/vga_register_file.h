// The VGA's index/data register files (the sequencer, the graphics
// controller): a write to the index port picks a register, a write to the
// data port sets it. An index past the file is kept, and data written
// under it is dropped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

template <std::size_t Count>
struct Register_File {
    uint8_t index = 0;
    std::array<uint8_t, Count> reg{};
};

template <std::size_t Count>
void Write_Index(Register_File<Count>& file, uint8_t index) {
    file.index = index;
}

template <std::size_t Count>
void Write_Data(Register_File<Count>& file, uint8_t value) {
    if (file.index < file.reg.size()) file.reg[file.index] = value;
}

}  // namespace platform
