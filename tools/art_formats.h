// The three forms of a screen image: the repo's readable source (.img, the
// format the build reads), the raw 4000 bytes of the text page (.bin), and
// ANSI art in code page 437 with a SAUCE record (.ans), as the text-art
// scene's editors read and write them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

constexpr int Art_Columns = 80;
constexpr int Art_Rows = 25;
using Art_Image = std::array<uint8_t, Art_Columns * Art_Rows * 2>;

// ---- .img: "#" comment lines, then the layers [characters] (glyphs as
// UTF-8), [foreground] (a hex digit a cell) and [background] (0-7, or 8-F
// for 0-7 blinking), each 25 lines of 80 cells.

struct Img_Source {
    Art_Image image{};
    std::vector<std::string> comments;  // the "#" lines before the first layer, as they stand
};

// False, with "line N: what was wrong", when the text is no sound source.
bool Read_Img(std::string_view text, Img_Source& source, std::string& error);
// The source text in the repo's layout. A cell of character 0 has no glyph
// of its own in the source and is written as a blank; `blanked` counts them.
std::string Write_Img(const Img_Source& source, int* blanked = nullptr);

// ---- .bin: the 4000 bytes; a SAUCE record after them is skipped.

bool Read_Bin(std::string_view bytes, Art_Image& image, std::string& error);
std::string Write_Bin(const Art_Image& image);

// ---- SAUCE: the 128-byte record at the end of a text-art file.

struct Sauce {
    std::string title;   // up to 35 characters
    std::string author;  // up to 20
    std::string group;   // up to 20
    std::string date;    // CCYYMMDD
    uint32_t file_size = 0;
    uint8_t data_type = 1;  // 1: character
    uint8_t file_type = 1;  // 1: ANSi
    uint16_t width = Art_Columns;
    uint16_t lines = Art_Rows;
    uint8_t flags = 0;
    std::string font;  // TInfoS
};

// Flags: bit 0 iCE colours (off: attribute bit 7 blinks), bits 1-2 letter
// spacing (2: 9-pixel cells).
constexpr uint8_t Sauce_Nine_Pixel_Spacing = 0x04;

std::string Write_Sauce(const Sauce& sauce);
// The record at the end of `bytes`, when there is one.
std::optional<Sauce> Read_Sauce(std::string_view bytes);

// ---- .ans

// ANSI escape codes for every one of the 2000 cells, rows of 80 without line
// breaks (an 80-column reader wraps), then the end-of-file mark and a SAUCE
// record with `sauce`'s title, author, group and date: character data,
// ANSi, 80 x 25, iCE colours off, 9-pixel letter spacing, font "IBM VGA".
// False, with `error`, when a cell holds a character that ANSI art cannot
// carry (line feed, carriage return, tab, escape, end of file).
bool Write_Ans(const Art_Image& image, const Sauce& sauce, std::string& ans, std::string& error);
// Reads ANSI art the way an 80-column viewer shows it, into a page whose
// untouched cells are blanks on black. Text beyond row 25 is dropped and
// counted in `rows_dropped`.
bool Read_Ans(std::string_view bytes, Art_Image& image, std::string& error, int* rows_dropped = nullptr);

}  // namespace tools
