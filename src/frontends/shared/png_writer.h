// Pictures of the emulated screen as PNG files (through libpng, when the
// build has it).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace frontends {

// The build can write PNG files.
bool Png_Available();

// Writes `pixels` (0x00RRGGBB, row by row) as an 8-bit RGB PNG. False,
// with `error`, when it cannot.
bool Write_Png(const std::string& path, int width, int height, std::span<const uint32_t> pixels,
               std::string& error);

// The emulated display now, as the VGA shows it with blinking text and the
// cursor in their 'on' phase, 720 x 400.
bool Write_Screen_Png(const std::string& path, std::string& error);

}  // namespace frontends
