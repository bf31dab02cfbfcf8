// Writes the program's two character sets as PSF2 console fonts:
//
//   appgen_psf_fonts DIR      ->  DIR/appgen-standard.psf, DIR/appgen-styled.psf
//   setfont DIR/appgen-styled.psf     (on the Linux console)
//
// The standard set is the VGA's own 8 x 16 font; the styled one is the same
// with the redrawn characters 33-255 the program loads at start-up.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "data/glyphs.h"
#include "psf2.h"

namespace {

bool Write_Font(const std::filesystem::path& path, const std::array<data::Glyph, 256>& glyphs) {
    const std::string bytes = tools::Write_Psf2(tools::Cp437_Font(glyphs));
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    file.close();
    if (!file) {
        std::fprintf(stderr, "appgen_psf_fonts: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (argc == 2 && (first == "--help" || first == "-h")) {
        std::printf(
            "usage: appgen_psf_fonts DIR\n"
            "Writes DIR/appgen-standard.psf and DIR/appgen-styled.psf, the program's two\n"
            "character sets as PSF2 console fonts (setfont DIR/appgen-styled.psf).\n");
        return 0;
    }
    if (argc != 2 || first.starts_with('-')) {
        std::fprintf(stderr, "usage: appgen_psf_fonts DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "appgen_psf_fonts: cannot make %s: %s\n", dir.c_str(), error.message().c_str());
        return 1;
    }
    std::array<data::Glyph, 256> styled = data::Vga_Font;
    for (int i = 0; i < data::Glyph_Count; ++i) {
        styled[static_cast<std::size_t>(data::First_Glyph + i)] =
            data::Styled_Glyphs[static_cast<std::size_t>(i)];
    }
    const bool ok = Write_Font(dir / "appgen-standard.psf", data::Vga_Font) &&
                    Write_Font(dir / "appgen-styled.psf", styled);
    return ok ? 0 : 1;
}
