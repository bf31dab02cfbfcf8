// Renders the launcher's icon from the program's own art: the "Z" of the
// fatal-error screen's corner, drawn by the VGA renderer as the window shows
// it (the styled character set, the colours after a mode set), centred on a
// black square.
//
//   appgen_make_icon OUT.png
#include <algorithm>
#include <cstdio>
#include <string>

#include "data/glyphs.h"
#include "data/images.h"
#include "frontends/shared/png_writer.h"
#include "frontends/shared/vga_renderer.h"
#include "platform/vga_palette.h"

namespace {

// The icon's side, a size the icon theme has, and the cells of the art it
// shows: the "Z" at columns 2-9 of rows 0-4.
constexpr int Icon_Size = 96;
constexpr int First_Col = 2, Cols = 8;
constexpr int First_Row = 0, Rows = 5;

frontends::Vga_Input Fatal_Screen_Shown() {
    frontends::Vga_Input input;
    std::copy(data::Fatal_Screen.begin(), data::Fatal_Screen.end(), input.cells.begin());
    input.glyphs = data::Vga_Font;
    for (int i = 0; i < data::Glyph_Count; ++i) {
        input.glyphs[static_cast<std::size_t>(data::First_Glyph + i)] =
            data::Styled_Glyphs[static_cast<std::size_t>(i)];
    }
    platform::Palette_Reset();
    for (uint8_t colour = 0; colour < 16; ++colour)
        input.colours[colour] = platform::Text_Colour(colour);
    input.cursor.hidden = true;
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: appgen_make_icon OUT.png\n");
        return 2;
    }
    const frontends::Vga_Pixels screen = frontends::Render_Vga(Fatal_Screen_Shown());
    frontends::Vga_Pixels icon(static_cast<std::size_t>(Icon_Size * Icon_Size), 0);
    constexpr int width = Cols * frontends::Cell_Width, height = Rows * frontends::Cell_Height;
    constexpr int left = (Icon_Size - width) / 2, top = (Icon_Size - height) / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int from_x = First_Col * frontends::Cell_Width + x;
            const int from_y = First_Row * frontends::Cell_Height + y;
            icon[static_cast<std::size_t>((top + y) * Icon_Size + left + x)] =
                screen[static_cast<std::size_t>(from_y * frontends::Vga_Width + from_x)];
        }
    }
    std::string error;
    if (!frontends::Write_Png(argv[1], Icon_Size, Icon_Size, icon, error)) {
        std::fprintf(stderr, "appgen_make_icon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
