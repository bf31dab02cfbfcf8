// Loading a character set into the adapter's character generator.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace shell {

using Glyph_Bytes = std::array<uint8_t, 16>;
extern std::array<Glyph_Bytes, 256> Glyph_Buffer;

// "KRYPTIKA" loads the styled set, "SYSTEM" the standard one (case-blind);
// any other name changes nothing.
void Select_Font(std::string_view name);
// Writes one glyph into character map 0 through the sequencer and graphics
// controller, with interrupts off.
void Load_Glyph(uint8_t c, std::span<const uint8_t, 16> glyph);

}  // namespace shell
