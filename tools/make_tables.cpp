// Build-time generator: turns the readable font and image sources into the
// constant tables of data/glyphs.h and data/images.h.
//
//   make_tables glyphs OUT.cpp STANDARD.txt STYLED.txt
//   make_tables images OUT.cpp SYMBOL=FILE.img ...   (SYMBOL may be Name[i])
//
// Font source: "#" comment lines and blank lines between blocks; a block is
// "char N" (N decimal, anything after it ignored) and then exactly 16 lines of
// 8 pixels, "#" lit and "." dark. The standard source holds all 256 codes,
// the styled one only the redrawn characters 33-255.
//
// Image source: "#" comment lines and blank lines between layers; three
// layers, each a marker line and then exactly 25 lines of 80 cells:
//   [characters]  the code page 437 glyphs as UTF-8
//   [foreground]  a hex digit 0-F per cell
//   [background]  a hex digit per cell, 0-7, or 8-F for 0-7 blinking
// Any fault stops the build with FILE:LINE and what was wrong; nothing is
// written unless every source is sound.

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data/cp437.h"

namespace {

constexpr int Glyph_Height = 16;
constexpr int Columns = 80;
constexpr int Rows = 25;

using Glyph = std::array<uint8_t, Glyph_Height>;
using Image = std::array<uint8_t, Columns * Rows * 2>;

struct Source {
    std::string path;
    std::vector<std::string> lines;
};

[[noreturn]] void Fail(const std::string& path, std::size_t line, const std::string& message) {
    if (line > 0) {
        std::fprintf(stderr, "%s:%zu: error: %s\n", path.c_str(), line, message.c_str());
    } else {
        std::fprintf(stderr, "%s: error: %s\n", path.c_str(), message.c_str());
    }
    std::exit(1);
}

Source Read_Source(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(path, 0, "cannot open the file");
    Source source{path, {}};
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        source.lines.push_back(line);
    }
    return source;
}

std::string File_Name(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

bool Is_Filler(const std::string& line) {
    return line.empty() || line[0] == '#';
}

// ---- fonts ----------------------------------------------------------------

std::map<int, Glyph> Read_Font(const std::string& path) {
    const Source source = Read_Source(path);
    std::map<int, Glyph> glyphs;
    std::size_t i = 0;
    while (i < source.lines.size()) {
        const std::string& header = source.lines[i];
        if (Is_Filler(header)) {
            ++i;
            continue;
        }
        std::istringstream words(header);
        std::string keyword;
        int code = -1;
        words >> keyword >> code;
        if (keyword != "char" || words.fail()) {
            Fail(path, i + 1, "expected \"char N\" to start a glyph, found \"" + header + "\"");
        }
        if (code < 0 || code > 255)
            Fail(path, i + 1, "character code " + std::to_string(code) + " is not 0-255");
        if (glyphs.count(code)) Fail(path, i + 1, "character " + std::to_string(code) + " is drawn twice");
        Glyph glyph{};
        for (int row = 0; row < Glyph_Height; ++row) {
            const std::size_t at = i + 1 + static_cast<std::size_t>(row);
            if (at >= source.lines.size()) {
                Fail(path, at,
                     "character " + std::to_string(code) + " has only " + std::to_string(row) +
                         " of its 16 scan lines");
            }
            const std::string& pixels = source.lines[at];
            if (pixels.size() != 8 || pixels.find_first_not_of("#.") != std::string::npos) {
                Fail(path, at + 1,
                     "a scan line is 8 characters of \"#\" and \".\", found \"" + pixels + "\"");
            }
            uint8_t bits = 0;
            for (char pixel : pixels)
                bits = static_cast<uint8_t>((bits << 1) | (pixel == '#' ? 1 : 0));
            glyph[row] = bits;
        }
        glyphs[code] = glyph;
        i += 1 + Glyph_Height;
    }
    return glyphs;
}

void Emit_Glyph_Table(std::ostream& out, const char* name, const char* size,
                      const std::array<Glyph, 256>& font, int first) {
    out << "const std::array<Glyph, " << size << "> " << name << " = {{\n";
    char hex[8];
    for (int code = first; code < 256; ++code) {
        out << "    {{";
        for (int row = 0; row < Glyph_Height; ++row) {
            std::snprintf(hex, sizeof hex, "0x%02X", font[code][row]);
            out << (row ? ", " : "") << hex;
        }
        out << "}},  // " << code << "\n";
    }
    out << "}};\n\n";
}

int Make_Glyphs(const std::string& out_path, const std::string& standard_path,
                const std::string& styled_path) {
    const std::map<int, Glyph> standard = Read_Font(standard_path);
    for (int code = 0; code < 256; ++code) {
        if (!standard.count(code))
            Fail(standard_path, 0, "character " + std::to_string(code) + " is missing");
    }
    const std::map<int, Glyph> redrawn = Read_Font(styled_path);
    std::array<Glyph, 256> vga{};
    for (const auto& [code, glyph] : standard)
        vga[code] = glyph;
    std::array<Glyph, 256> styled = vga;
    for (const auto& [code, glyph] : redrawn) {
        if (code < 33) {
            Fail(styled_path, 0, "character " + std::to_string(code) + " is below 33 and never loaded");
        }
        if (glyph == vga[code]) {
            Fail(styled_path, 0, "character " + std::to_string(code) + " is the same as the standard one");
        }
        styled[code] = glyph;
    }

    std::ostringstream out;
    out << "// Generated by tools/make_tables from " << File_Name(standard_path) << " and "
        << File_Name(styled_path) << ". Do not edit.\n#include \"data/glyphs.h\"\n\nnamespace data {\n\n";
    Emit_Glyph_Table(out, "Vga_Font", "256", vga, 0);
    Emit_Glyph_Table(out, "Standard_Glyphs", "Glyph_Count", vga, 33);
    Emit_Glyph_Table(out, "Styled_Glyphs", "Glyph_Count", styled, 33);
    out << "}  // namespace data\n";
    std::ofstream file(out_path, std::ios::binary);
    file << out.str();
    if (!file) Fail(out_path, 0, "cannot write the file");
    return 0;
}

// ---- images ---------------------------------------------------------------

std::string Describe(char32_t u) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(u));
    return buffer;
}

std::vector<uint8_t> Parse_Characters(const Source& source, std::size_t index) {
    const std::string& line = source.lines[index];
    std::vector<uint8_t> cells;
    std::size_t at = 0;
    while (at < line.size()) {
        const auto u = data::Next_Code_Point(line, at);
        if (!u) Fail(source.path, index + 1, "malformed UTF-8 at byte " + std::to_string(at + 1));
        const auto code = data::Cp437_From_Unicode(*u);
        if (*u < 0x20 || !code) {
            Fail(source.path, index + 1,
                 "column " + std::to_string(cells.size() + 1) + ": " + Describe(*u) +
                     " is not a code page 437 glyph");
        }
        cells.push_back(*code);
    }
    return cells;
}

std::vector<uint8_t> Parse_Colours(const Source& source, std::size_t index) {
    const std::string& line = source.lines[index];
    std::vector<uint8_t> cells;
    for (char digit : line) {
        int value = -1;
        if (digit >= '0' && digit <= '9') value = digit - '0';
        if (digit >= 'A' && digit <= 'F') value = digit - 'A' + 10;
        if (digit >= 'a' && digit <= 'f') value = digit - 'a' + 10;
        if (value < 0) {
            Fail(source.path, index + 1,
                 "column " + std::to_string(cells.size() + 1) + ": \"" + digit + "\" is not a hex digit");
        }
        cells.push_back(static_cast<uint8_t>(value));
    }
    return cells;
}

Image Read_Image(const std::string& path) {
    const Source source = Read_Source(path);
    const std::array<std::string, 3> markers = {"[characters]", "[foreground]", "[background]"};
    std::array<std::vector<std::vector<uint8_t>>, 3> layers;
    std::array<bool, 3> seen{};
    std::size_t i = 0;
    while (i < source.lines.size()) {
        const std::string& line = source.lines[i];
        if (Is_Filler(line)) {
            ++i;
            continue;
        }
        int layer = -1;
        for (int k = 0; k < 3; ++k) {
            if (line == markers[k]) layer = k;
        }
        if (layer < 0)
            Fail(path, i + 1, "expected [characters], [foreground] or [background], found \"" + line + "\"");
        if (seen[layer]) Fail(path, i + 1, markers[layer] + " appears twice");
        seen[layer] = true;
        for (int row = 0; row < Rows; ++row) {
            const std::size_t at = i + 1 + static_cast<std::size_t>(row);
            if (at >= source.lines.size()) {
                Fail(path, at, markers[layer] + " has only " + std::to_string(row) + " of its 25 rows");
            }
            auto cells = layer == 0 ? Parse_Characters(source, at) : Parse_Colours(source, at);
            if (cells.size() != Columns) {
                Fail(path, at + 1,
                     markers[layer] + " row " + std::to_string(row + 1) + " has " +
                         std::to_string(cells.size()) + " cells, not 80");
            }
            layers[layer].push_back(std::move(cells));
        }
        i += 1 + Rows;
    }
    for (int k = 0; k < 3; ++k) {
        if (!seen[k]) Fail(path, 0, markers[k] + " is missing");
    }

    Image image{};
    for (int row = 0; row < Rows; ++row) {
        for (int col = 0; col < Columns; ++col) {
            const uint8_t fg = layers[1][row][col];
            const uint8_t bg = layers[2][row][col];
            const std::size_t cell = static_cast<std::size_t>(row * Columns + col) * 2;
            image[cell] = layers[0][row][col];
            image[cell + 1] = static_cast<uint8_t>(((bg & 8) << 4) | ((bg & 7) << 4) | fg);
        }
    }
    return image;
}

void Emit_Image(std::ostream& out, const Image& image, const std::string& indent) {
    char hex[8];
    out << indent << "{{\n";
    for (int row = 0; row < Rows; ++row) {
        out << indent << "    // row " << row + 1 << "\n" << indent << "   ";
        for (int k = 0; k < Columns * 2; ++k) {
            std::snprintf(hex, sizeof hex, " 0x%02X,",
                          image[static_cast<std::size_t>(row * Columns * 2 + k)]);
            out << hex;
            if (k % 16 == 15 && k + 1 < Columns * 2) out << "\n" << indent << "   ";
        }
        out << "\n";
    }
    out << indent << "}}";
}

int Make_Images(const std::string& out_path, const std::vector<std::string>& entries) {
    // Name -> images by index; a plain name is a single image at index -1.
    std::map<std::string, std::map<int, Image>> symbols;
    for (const std::string& entry : entries) {
        const std::size_t eq = entry.find('=');
        if (eq == std::string::npos) Fail(entry, 0, "expected SYMBOL=FILE");
        std::string name = entry.substr(0, eq);
        int index = -1;
        if (const std::size_t open = name.find('['); open != std::string::npos) {
            const char* first = name.data() + open + 1;
            const char* last = name.data() + name.size() - 1;
            const auto [end, error] = std::from_chars(first, last, index);
            if (error != std::errc{} || end != last || *last != ']' || index < 0) {
                Fail(entry, 0, "expected SYMBOL[INDEX]=FILE");
            }
            name.resize(open);
        }
        symbols[name][index] = Read_Image(entry.substr(eq + 1));
    }

    std::ostringstream out;
    out << "// Generated by tools/make_tables from src/data/images. Do not edit.\n"
           "#include \"data/images.h\"\n\nnamespace data {\n\n";
    for (const auto& [name, images] : symbols) {
        if (images.count(-1)) {
            if (images.size() != 1) Fail(name, 0, "given both as one image and as a table");
            out << "const Screen_Image " << name << " = ";
            Emit_Image(out, images.at(-1), "");
            out << ";\n\n";
            continue;
        }
        int expected = 0;
        for (const auto& entry : images) {
            if (entry.first != expected++) Fail(name, 0, "table indexes must run 0, 1, 2, ... without gaps");
        }
        out << "const std::array<Screen_Image, " << images.size() << "> " << name << " = {{\n";
        for (const auto& [index, image] : images) {
            Emit_Image(out, image, "    ");
            out << ",  // " << name << "[" << index << "]\n";
        }
        out << "}};\n\n";
    }
    out << "}  // namespace data\n";
    std::ofstream file(out_path, std::ios::binary);
    file << out.str();
    if (!file) Fail(out_path, 0, "cannot write the file");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "glyphs") return Make_Glyphs(args[1], args[2], args[3]);
    if (args.size() >= 3 && args[0] == "images") {
        return Make_Images(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    }
    std::fprintf(stderr,
                 "usage: make_tables glyphs OUT.cpp STANDARD.txt STYLED.txt\n"
                 "       make_tables images OUT.cpp SYMBOL=FILE.img ...\n");
    return 2;
}
