// The emulated PC as a whole: which adapter it has, whether a mouse driver
// is loaded, how much heap the program gets, and switching it on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

enum class Adapter : uint8_t { Vga, Ega, Cga, Mda };

struct Machine_Config {
    Adapter adapter = Adapter::Vga;
    bool mouse = true;                // a mouse driver is loaded
    std::size_t heap_bytes = 600000;  // free heap when the program starts
};

// Puts every device in its power-on state for this configuration: mode 3
// (mode 7 on an MDA), blank pages, the VGA's standard font in plane 2, the
// mode-3 DAC, an empty keyboard buffer, emulated time 0. Tests call it
// before each case; main calls it once. The attached host and the trace
// sink stay as they are.
void Power_On(const Machine_Config& config);

const Machine_Config& Config();

// "vga", "ega", "cga", "mda"; false when the name is none of them.
bool Parse_Adapter(std::string_view name, Adapter& adapter);

}  // namespace platform
