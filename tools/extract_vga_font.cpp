// One-time extractor of the standard 8 x 16 VGA font from a VGA BIOS ROM
// image, writing the readable font source the build turns into tables.
//
//   extract_vga_font ROM OUT
//
// Used with SeaBIOS's vgabios-stdvga.bin (Debian package seabios), whose
// copyright file places the VGA fonts (vgasrc/vgafonts.c) in the public
// domain. The table is found by its content, not by an offset: the ROM holds
// the 8 x 8, 8 x 14 and 8 x 16 fonts, and only the 8 x 16 one has this "A".
// Not part of the build; its output, src/data/fonts/standard.txt, is.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/cp437.h"

namespace {

constexpr int Glyph_Height = 16;
constexpr int Table_Size = 256 * Glyph_Height;

constexpr std::array<uint8_t, Glyph_Height> Capital_A = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                                                         0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};

bool All_Bytes(const uint8_t* glyph, uint8_t value) {
    return std::all_of(glyph, glyph + Glyph_Height, [value](uint8_t b) { return b == value; });
}

// A candidate is the real table only when its neighbours look right too: NUL
// and space blank, and the full block lit on every line.
bool Looks_Like_Table(const std::vector<uint8_t>& rom, std::size_t start) {
    if (start + Table_Size > rom.size()) return false;
    const uint8_t* table = rom.data() + start;
    return All_Bytes(table, 0x00) && All_Bytes(table + 32 * Glyph_Height, 0x00) &&
           All_Bytes(table + 219 * Glyph_Height, 0xFF);
}

long Find_Table(const std::vector<uint8_t>& rom) {
    long found = -1;
    auto it = rom.begin();
    while ((it = std::search(it, rom.end(), Capital_A.begin(), Capital_A.end())) != rom.end()) {
        const std::size_t at = static_cast<std::size_t>(it - rom.begin());
        if (at >= 65 * Glyph_Height && Looks_Like_Table(rom, at - 65 * Glyph_Height)) {
            if (found >= 0) {
                std::fprintf(stderr, "extract_vga_font: more than one 8x16 font table in the ROM\n");
                return -1;
            }
            found = static_cast<long>(at - 65 * Glyph_Height);
        }
        ++it;
    }
    return found;
}

std::string Glyph_Label(int code) {
    std::string label = "char " + std::to_string(code);
    if (code > 32 && code != 255) {
        label += ' ';
        data::Append_Utf8(label, data::Cp437_Unicode[code]);
    }
    return label;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: extract_vga_font ROM OUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "extract_vga_font: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<uint8_t> rom{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const long start = Find_Table(rom);
    if (start < 0) {
        std::fprintf(stderr, "extract_vga_font: no 8x16 font table found in %s\n", argv[1]);
        return 1;
    }

    std::ofstream out(argv[2], std::ios::binary);
    out << "# The standard 8 x 16 VGA character set, all 256 characters.\n"
           "# Extracted by tools/extract_vga_font from SeaBIOS's vgabios-stdvga.bin\n"
           "# (Debian package seabios); its copyright file places the VGA fonts\n"
           "# (vgasrc/vgafonts.c) in the public domain.\n"
           "# Each block: \"char N\" (and the glyph as Unicode), then 16 scan lines\n"
           "# from the top, 8 pixels each, \"#\" lit and \".\" dark.\n";
    for (int code = 0; code < 256; ++code) {
        out << '\n' << Glyph_Label(code) << '\n';
        for (int line = 0; line < Glyph_Height; ++line) {
            const uint8_t bits = rom[static_cast<std::size_t>(start) + code * Glyph_Height + line];
            for (int bit = 7; bit >= 0; --bit)
                out << (((bits >> bit) & 1) ? '#' : '.');
            out << '\n';
        }
    }
    if (!out) {
        std::fprintf(stderr, "extract_vga_font: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("font table at offset 0x%lX\n", start);
    return 0;
}
