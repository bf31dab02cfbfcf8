// The VGA's own rhythm, for every front end that shows blinking text or the
// cursor: 70 frames a second; text with attribute bit 7 toggles every 16
// frames, the cursor every 8.
#pragma once

#include <cstdint>

namespace frontends {

constexpr uint64_t Vga_Frames_Per_Second = 70;
constexpr uint64_t Text_Blink_Frames = 16;
constexpr uint64_t Cursor_Blink_Frames = 8;

constexpr uint64_t Vga_Frame_At(uint64_t t_us) {
    return t_us * Vga_Frames_Per_Second / 1'000'000;
}

// The first moment of frame `frame`.
constexpr uint64_t Vga_Frame_Start_Us(uint64_t frame) {
    return (frame * 1'000'000 + Vga_Frames_Per_Second - 1) / Vga_Frames_Per_Second;
}

// Blinking text is in its visible half at `t_us`.
constexpr bool Text_Blink_On(uint64_t t_us) {
    return Vga_Frame_At(t_us) / Text_Blink_Frames % 2 == 0;
}
constexpr bool Cursor_Blink_On(uint64_t t_us) {
    return Vga_Frame_At(t_us) / Cursor_Blink_Frames % 2 == 0;
}

// The first moment after `t_us` at which a phase of `frames` frames turns.
constexpr uint64_t Next_Blink_Turn_Us(uint64_t t_us, uint64_t frames) {
    const uint64_t next = (Vga_Frame_At(t_us) / frames + 1) * frames;
    const uint64_t at = Vga_Frame_Start_Us(next);
    return at > t_us ? at : t_us + 1;
}

}  // namespace frontends
