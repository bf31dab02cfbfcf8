// What the terminal writer costs for one frame: the CPU time to work out
// the update and the bytes it sends, for the frames a person causes most
// (a typed character, a move of the menu bar, a fade pass) and for a page
// drawn afresh. Each iteration writes a real change: the frames alternate.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>

#include "data/images.h"
#include "frontends/ansi/screen_writer.h"
#include "platform/machine.h"
#include "platform/vga_palette.h"

namespace {

using frontends::Colour_Depth;
using frontends::Screen_Frame;

Screen_Frame Page(const data::Screen_Image& image) {
    Screen_Frame frame;
    frame.cells = image;
    for (uint8_t c = 0; c < 16; ++c)
        frame.colours[c] = platform::Text_Colour(c);
    frame.cursor = {1, 25, 0x26, 7, true};
    return frame;
}

frontends::Terminal_Profile Options(int64_t depth) {
    frontends::Terminal_Profile options;
    options.depth = depth == 24 ? Colour_Depth::True_Colour : Colour_Depth::Colour_256;
    options.palette = depth == 4;
    return options;
}

// Writes a, b, a, b, ... counting the bytes.
void Alternate(benchmark::State& state, const Screen_Frame& a, const Screen_Frame& b) {
    frontends::Screen_Writer writer;
    frontends::Writer_Reset(writer, Options(state.range(0)), 80, 25);
    frontends::Write_Frame(writer, a);
    std::size_t bytes = 0;
    bool to_b = true;
    for (auto _ : state) {
        const std::string out = frontends::Write_Frame(writer, to_b ? b : a);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
        to_b = !to_b;
    }
    state.counters["bytes"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void Typed_Character(benchmark::State& state) {
    platform::Power_On({});
    Screen_Frame a = Page(data::Form_Images[0]);
    a.cursor = {20, 8, 6, 7, false};
    Screen_Frame b = a;
    b.cells[(7 * 80 + 19) * 2] = 'x';
    b.cursor.col = 21;
    Alternate(state, a, b);
}

void Menu_Move(benchmark::State& state) {
    platform::Power_On({});
    Screen_Frame a = Page(data::Menu_Screen);
    Screen_Frame b = a;
    // The bar's colours move from one entry's row to the next.
    for (int col = 22; col <= 62; ++col) {
        a.cells[(15 * 80 + col - 1) * 2 + 1] = 0x1F;
        b.cells[(16 * 80 + col - 1) * 2 + 1] = 0x1F;
    }
    Alternate(state, a, b);
}

// The colours `passes` steps of 63 down towards black, as the DAC holds them.
Screen_Frame Faded(Screen_Frame frame, int passes) {
    const auto step = [passes](uint8_t value) {
        const int six_bit = std::max((value * 63 + 127) / 255 - passes, 0);
        return static_cast<uint8_t>((six_bit * 255 + 31) / 63);
    };
    for (platform::Rgb& rgb : frame.colours)
        rgb = {step(rgb.r), step(rgb.g), step(rgb.b)};
    return frame;
}

// A pass from the middle of the fade.
void Fade_Pass(benchmark::State& state) {
    platform::Power_On({});
    const Screen_Frame page = Page(data::Menu_Screen);
    Alternate(state, Faded(page, 30), Faded(page, 31));
}

void Unchanged(benchmark::State& state) {
    platform::Power_On({});
    const Screen_Frame a = Page(data::Menu_Screen);
    Alternate(state, a, a);
}

void Page_Afresh(benchmark::State& state) {
    platform::Power_On({});
    const Screen_Frame a = Page(data::Menu_Screen);
    frontends::Screen_Writer writer;
    frontends::Writer_Reset(writer, Options(state.range(0)), 80, 25);
    std::size_t bytes = 0;
    for (auto _ : state) {
        frontends::Writer_Invalidate(writer);
        const std::string out = frontends::Write_Frame(writer, a);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

// 8: 256 colours (xterm-256color), 24: true colour, 4: palette mode (the
// 16 indexed colours set to the PC's).
BENCHMARK(Typed_Character)->ArgName("depth")->Arg(8)->Arg(24)->Arg(4);
BENCHMARK(Menu_Move)->ArgName("depth")->Arg(8)->Arg(24)->Arg(4);
BENCHMARK(Fade_Pass)->ArgName("depth")->Arg(8)->Arg(24)->Arg(4);
BENCHMARK(Unchanged)->ArgName("depth")->Arg(8)->Arg(24)->Arg(4);
BENCHMARK(Page_Afresh)->ArgName("depth")->Arg(8)->Arg(24)->Arg(4);

}  // namespace

BENCHMARK_MAIN();
