// Palette fades and the speaker sweep.
#pragma once

#include <array>
#include <cstdint>

namespace shell {

using Palette = std::array<uint8_t, 768>;
extern Palette Saved_Palette;
// The level a fade has reached; both fades change it in place.
extern Palette Work_Palette;
// Sum of Saved_Palette's components, at which Fade_In stops.
extern uint16_t Saved_Sum;

void Read_Palette(Palette& palette);
void Write_Palette(const Palette& palette);
void Palette_Init();
void Fade_Out(uint16_t delay);
void Fade_In(uint16_t delay);
void Speaker_Sweep(int16_t from, int16_t to, int16_t count);

}  // namespace shell
