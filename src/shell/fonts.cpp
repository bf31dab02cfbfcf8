/*
 * Replaces the shapes of the characters from First_Glyph to 255 in the adapter's font memory.
 * Select_Font picks a table, and Load_Set copies it into Glyph_Buffer and sends each glyph through
 * Load_Glyph. That function opens the font plane and returns to text mode settings on every call,
 * so no call depends on another.
 */
#include "shell/fonts.h"

#include <string>

#include "data/glyphs.h"
#include "platform/io_ports.h"
#include "platform/video_memory.h"

namespace shell {

std::array<Glyph_Bytes, 256> Glyph_Buffer{};

namespace {

// Words sent to these ports hold the register index in the low byte and its value in the high
// byte: 0x0402 puts 4 into register 2.
constexpr uint16_t Sequencer_Port = 0x3C4;
constexpr uint16_t Graphics_Port = 0x3CE;
// The font map reserves 32 bytes for a character although a glyph fills 16, so character 65 starts
// at 2080.
constexpr uint32_t Glyph_Slot = 32;

std::string Capitalised(std::string_view name) {
    std::string copy(name);
    for (char& ch : copy) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return copy;
}

void Load_Set(const std::array<data::Glyph, data::Glyph_Count>& table) {
    for (int c = data::First_Glyph; c <= 255; ++c) {
        // The table begins at First_Glyph, hence the shifted index; characters below it keep their
        // present shape.
        Glyph_Buffer[static_cast<std::size_t>(c)] = table[static_cast<std::size_t>(c - data::First_Glyph)];
    }
    for (int c = data::First_Glyph; c <= 255; ++c) {
        Load_Glyph(static_cast<uint8_t>(c), Glyph_Buffer[static_cast<std::size_t>(c)]);
    }
}

}  // namespace

void Select_Font(std::string_view name) {
    const std::string wanted = Capitalised(name);
    if (wanted == "KRYPTIKA") Load_Set(data::Styled_Glyphs);
    if (wanted == "SYSTEM") Load_Set(data::Standard_Glyphs);
}

void Load_Glyph(uint8_t c, std::span<const uint8_t, 16> glyph) {
    // An interrupt handler that wrote to the screen while the registers are switched would miss
    // the text planes.
    platform::Disable_Interrupts();
    // Plane 2 opened to the processor at A000h, sequential addressing.
    platform::Port_Out_Word(Sequencer_Port, 0x0402);
    platform::Port_Out_Word(Sequencer_Port, 0x0704);
    platform::Port_Out_Word(Graphics_Port, 0x0204);
    platform::Port_Out_Word(Graphics_Port, 0x0005);
    platform::Port_Out_Word(Graphics_Port, 0x0006);
    platform::Move_To_Memory(platform::Font_Segment, c * Glyph_Slot, glyph);
    // The fixed settings of the colour text mode, not values read back.
    platform::Port_Out_Word(Sequencer_Port, 0x0302);
    platform::Port_Out_Word(Sequencer_Port, 0x0304);
    platform::Port_Out_Word(Graphics_Port, 0x0004);
    platform::Port_Out_Word(Graphics_Port, 0x1005);
    platform::Port_Out_Word(Graphics_Port, 0x0E06);
    platform::Enable_Interrupts();
}

}  // namespace shell
