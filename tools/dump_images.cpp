// Prints the built-in screen images as UTF-8, to look at them as the program
// shows them (with --colour, in the terminal's 16 colours).
//
//   dump_images [--colour] [fatal|menu|exit|form1..form5]...

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "data/cp437.h"
#include "data/images.h"

namespace {

// Ties a command-line name to a built-in image, which it points to and does not own.
struct Named_Image {
    const char* name;
    const data::Screen_Image* image;
};

// The order here is the order of printing, whatever order the names are given in.
const Named_Image Images[] = {
    {"fatal", &data::Fatal_Screen},   {"menu", &data::Menu_Screen},     {"exit", &data::Exit_Screen},
    {"form1", &data::Form_Images[0]}, {"form2", &data::Form_Images[1]}, {"form3", &data::Form_Images[2]},
    {"form4", &data::Form_Images[3]}, {"form5", &data::Form_Images[4]},
};

// The adapter numbers its colours blue-green-red, the terminal red-green-blue.
constexpr int Ansi_Of[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void Dump(const Named_Image& named, bool colour) {
    std::printf("%s\n", named.name);
    for (int row = 0; row < 25; ++row) {
        std::string line;
        // Reset for each row, because the row before ended with a colour reset; -1 matches no
        // attribute, so the first cell sets its colours again.
        int last_attr = -1;
        for (int col = 0; col < 80; ++col) {
            const uint8_t c = (*named.image)[(row * 80 + col) * 2];
            const uint8_t attr = (*named.image)[(row * 80 + col) * 2 + 1];
            if (colour && attr != last_attr) {
                const int fg = attr & 15;
                const int bg = (attr >> 4) & 7;
                // Bright foregrounds use the 90s: attribute 0x9E gives 93 for colour 14, 44 for
                // background 1 and 5 for the blink bit.
                line += "\x1b[0;" + std::to_string((fg & 8 ? 90 : 30) + Ansi_Of[fg & 7]) + ";" +
                        std::to_string(40 + Ansi_Of[bg]) + (attr & 0x80 ? ";5m" : "m");
                last_attr = attr;
            }
            data::Append_Utf8(line, data::Cp437_Unicode[c]);
        }
        // Comes before the closing bar, so the frame is not coloured.
        if (colour) line += "\x1b[0m";
        std::printf("%2d|%s|\n", row + 1, line.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool colour = false;
    std::vector<std::string_view> wanted;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--colour") {
            colour = true;
        } else {
            wanted.push_back(arg);
        }
    }
    int status = 0;
    // Going through the images and not the names prints an image once even if it is named twice.
    // With no names, all are shown.
    for (const Named_Image& named : Images) {
        bool show = wanted.empty();
        for (std::string_view w : wanted)
            show |= w == named.name;
        if (show) Dump(named, colour);
    }
    // Unknown names are reported after the known images are printed, and the exit status becomes
    // 2. A mistyped option ends up here too, since anything but --colour is taken as a name.
    for (std::string_view w : wanted) {
        bool known = false;
        for (const Named_Image& named : Images)
            known |= w == named.name;
        if (!known) {
            std::fprintf(stderr, "dump_images: no image called %.*s\n", static_cast<int>(w.size()), w.data());
            status = 2;
        }
    }
    return status;
}
