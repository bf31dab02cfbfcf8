/*
 * Fades the 256 colour registers through the video BIOS and sounds the speaker by toggling its
 * port bit. Palette_Init must run before a fade: it records the palette and the sum that Fade_In
 * aims for. Both fades step the shared Work_Palette, so Fade_In climbs from the level Fade_Out
 * left.
 */
#include "shell/effects.h"

#include "platform/bios_video.h"
#include "platform/clock.h"
#include "platform/io_ports.h"
#include "platform/keyboard_buffer.h"
#include "platform/speaker.h"

namespace shell {

Palette Saved_Palette{};
Palette Work_Palette{};
uint16_t Saved_Sum = 0;

namespace {

constexpr uint16_t System_Control_Port = 0x61;
constexpr uint8_t Speaker_Data_Bit = 0x02;

void Palette_Block(uint16_t function, Palette& buffer) {
    platform::Registers regs;
    // BX is the first register and CX the number of them; at three bytes each, 256 registers fill
    // the 768 bytes of a Palette.
    regs.ax = function;
    regs.bx = 0;
    regs.cx = 256;
    platform::Video_Service(regs, buffer);
}

}  // namespace

void Read_Palette(Palette& palette) {
    Palette_Block(0x1017, palette);
}

void Write_Palette(const Palette& palette) {
    Palette copy = palette;
    Palette_Block(0x1012, copy);
}

void Palette_Init() {
    // An adapter without colour registers leaves the buffer as it is: all black.
    Saved_Palette.fill(0);
    Read_Palette(Saved_Palette);
    Work_Palette = Saved_Palette;
    // Components have six bits on a VGA, so the sum is at most 768 x 63 = 48384 and fits 16 bits.
    Saved_Sum = 0;
    for (uint8_t component : Saved_Palette)
        Saved_Sum = static_cast<uint16_t>(Saved_Sum + component);
}

// The brightest component sets the number of passes: 63 takes 63 steps, each followed by the
// delay.
void Fade_Out(uint16_t delay) {
    uint16_t sum = 0;
    do {
        sum = 0;
        for (uint8_t& component : Work_Palette) {
            if (component > 0) --component;
            sum = static_cast<uint16_t>(sum + component);
        }
        Write_Palette(Work_Palette);
        platform::Delay(delay);
    } while (sum != 0);
}

void Fade_In(uint16_t delay) {
    for (;;) {
        uint16_t sum = 0;
        for (std::size_t i = 0; i < Work_Palette.size(); ++i) {
            if (Work_Palette[i] < Saved_Palette[i]) ++Work_Palette[i];
            sum = static_cast<uint16_t>(sum + Work_Palette[i]);
        }
        Write_Palette(Work_Palette);
        platform::Delay(delay);
        // No component rises past its saved value, so after a Fade_Out equal sums mean equal
        // palettes. A key ends the fade early, and the write below then shows the full palette at
        // once.
        if (sum == Saved_Sum || platform::Key_Pressed()) break;
    }
    Write_Palette(Saved_Palette);
}

void Speaker_Sweep(int16_t from, int16_t to, int16_t count) {
    uint8_t value = platform::Port_In(System_Control_Port);
    const auto toggles = static_cast<int16_t>(2 * count);
    const int16_t step = from > to ? -1 : 1;
    // The end value is not played: 400 to 100 runs from 400 down to 101, and equal ends are
    // silent.
    for (int16_t i = from; i != to; i = static_cast<int16_t>(i + step)) {
        for (int16_t n = 0; n < toggles; ++n) {
            value ^= Speaker_Data_Bit;
            platform::Port_Out(System_Control_Port, value);
            platform::Busy_Loop(i);
        }
    }
}

}  // namespace shell
