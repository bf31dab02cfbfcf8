/*
 * Turns a 2000-cell screen image, held as pairs of character and attribute bytes, into three file
 * forms and back. The .img reader parses its text into three layers and merges them only once all
 * have passed; the .img writer takes the pairs apart again. The ANSI reader plays its bytes
 * through a Pen, which carries position and colours from one byte to the next, and the ANSI writer
 * emits codes that this reader turns back into the same pairs. Read_Bin and Read_Ans look for a
 * trailing SAUCE record first, so that its bytes are not taken for art.
 */
#include "art_formats.h"

#include <algorithm>
#include <cstring>

#include "data/cp437.h"

namespace tools {

namespace {

constexpr std::size_t Cells = Art_Columns * Art_Rows;
constexpr std::size_t Sauce_Bytes = 128;
constexpr char Eof_Mark = 0x1A;
constexpr char Esc = 0x1B;
constexpr uint8_t Blank = 0x20;
constexpr uint8_t Default_Attribute = 0x07;
constexpr const char* Sauce_Font = "IBM VGA";
// ANSI numbers its colours red-green-blue, the PC blue-green-red.
constexpr std::array<uint8_t, 8> Pc_Of_Ansi = {0, 4, 2, 6, 1, 5, 3, 7};
// Converting swaps bits 0 and 2 of the number, so the same table works in both directions: 1 gives
// 4 and 4 gives 1, 3 gives 6 and 6 gives 3.
constexpr std::array<uint8_t, 8> Ansi_Of_Pc = {0, 4, 2, 6, 1, 5, 3, 7};

// The position in this array is the layer number in Read_Img and Write_Img: 0 is handled as
// glyphs, 1 and 2 as hex digits. Reordering the names would attach them to the wrong data.
const std::array<std::string, 3> Markers = {"[characters]", "[foreground]", "[background]"};

std::string Line_Error(std::size_t line, const std::string& message) {
    return "line " + std::to_string(line) + ": " + message;
}

// The views point into `text`, which must outlive them. A final newline adds no empty line: "a\n"
// gives one line, "a\n\nb" gives three.
std::vector<std::string_view> Split_Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// One code point makes one cell, so the column in an error counts characters, not bytes. The loop
// has no step of its own and depends on Next_Code_Point to advance `at`.
bool Parse_Characters(std::string_view line, std::size_t number, std::vector<uint8_t>& cells,
                      std::string& error) {
    for (std::size_t at = 0; at < line.size();) {
        const auto u = data::Next_Code_Point(line, at);
        if (!u) {
            error = Line_Error(number, "malformed UTF-8");
            return false;
        }
        const auto code = data::Cp437_From_Unicode(*u);
        // Control codes are refused whatever the mapping yields, so a tab inside a row is an error
        // and not a cell.
        if (*u < 0x20 || !code) {
            error = Line_Error(
                number, "column " + std::to_string(cells.size() + 1) + " is not a code page 437 glyph");
            return false;
        }
        cells.push_back(*code);
    }
    return true;
}

// Serves both colour layers, so 8-F passes in either: as a bright foreground or as a blinking
// background.
bool Parse_Digits(std::string_view line, std::size_t number, std::vector<uint8_t>& cells,
                  std::string& error) {
    for (const char digit : line) {
        int value = -1;
        if (digit >= '0' && digit <= '9') value = digit - '0';
        if (digit >= 'A' && digit <= 'F') value = digit - 'A' + 10;
        if (digit >= 'a' && digit <= 'f') value = digit - 'a' + 10;
        if (value < 0) {
            error = Line_Error(number, "column " + std::to_string(cells.size() + 1) + " is not a hex digit");
            return false;
        }
        cells.push_back(static_cast<uint8_t>(value));
    }
    return true;
}

char Hex_Digit(int value) {
    return "0123456789ABCDEF"[value & 0x0F];
}

// Cuts or pads to exactly `size` bytes, which keeps the fields that follow at their fixed offsets
// in the record.
void Put_Field(std::string& out, const std::string& text, std::size_t size, char pad) {
    std::string field = text.substr(0, size);
    field.resize(size, pad);
    out += field;
}

// Low byte first: 80 in two bytes becomes 0x50 0x00.
void Put_Le(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Undoes Put_Le by starting at the highest byte: 0x50 0x00 gives 0, then 0 << 8 | 0x50 = 80. The
// indexing is unchecked, so the caller must know that `at + count` lies within `bytes`.
uint32_t Get_Le(std::string_view bytes, std::size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// Accepts both kinds of padding that Put_Field writes: the text ends at the first NUL, then
// trailing spaces go. Spaces that belonged to the end of a title are therefore lost on reading.
std::string Field(std::string_view bytes, std::size_t at, std::size_t size) {
    std::string text(bytes.substr(at, size));
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// These are the codes Read_Ans can act on instead of drawing. The other control codes, 0 included,
// pass through it as characters.
bool Carries(uint8_t character) {
    return character != '\n' && character != '\r' && character != '\t' && character != Esc &&
           character != Eof_Mark;
}

// The drawing state of an ANSI reader.
struct Pen {
    // `col` stays within 0-79 after every move, while `row` may run past the page. Put_Cell relies
    // on the first and tests the second.
    int col = 0, row = 0;
    int saved_col = 0, saved_row = 0;
    // Both are in PC colour order and hold 0-7; brightness is kept apart in `bold` until Attribute
    // joins them.
    uint8_t fg = 7, bg = 0;
    bool bold = false, blink = false, reverse = false;
    int rows_dropped_from = Art_Rows;  // the first row written beyond the page, if any
    bool beyond = false;
};

uint8_t Attribute(const Pen& pen) {
    uint8_t fg = static_cast<uint8_t>(pen.fg | (pen.bold ? 8 : 0));
    uint8_t bg = pen.bg;
    // Bold is merged before the swap, so it moves with the foreground and is then cut off by the
    // three background bits: bold 7 on 0 reversed becomes 0x70.
    if (pen.reverse) std::swap(fg, bg);
    return static_cast<uint8_t>((pen.blink ? 0x80 : 0) | (bg & 7) << 4 | (fg & 0x0F));
}

void Put_Cell(Art_Image& image, Pen& pen, uint8_t character) {
    if (pen.row < Art_Rows) {
        const std::size_t at = static_cast<std::size_t>(pen.row * Art_Columns + pen.col) * 2;
        image[at] = character;
        image[at + 1] = Attribute(pen);
    } else {
        pen.beyond = true;
        // Keeps one more than the furthest row index written: a cell at row index 26 gives 27,
        // which Read_Ans reports as 27 - 25 = 2 rows.
        pen.rows_dropped_from = std::max(pen.rows_dropped_from, pen.row + 1);
    }
    // The wrap happens as soon as the last column is filled, so Write_Ans needs no line breaks. A
    // line feed after a full row would move down a second time and leave an empty row.
    if (++pen.col == Art_Columns) {
        pen.col = 0;
        ++pen.row;
    }
}

// The range is in cells and excludes `to`. Erased cells get the default attribute, whatever
// colours the pen has.
void Clear(Art_Image& image, std::size_t from, std::size_t to) {
    for (std::size_t cell = from; cell < to && cell < Cells; ++cell) {
        image[cell * 2] = Blank;
        image[cell * 2 + 1] = Default_Attribute;
    }
}

// Codes apply from left to right. The loop runs by index so that 38 and 48 can step over their
// arguments: 38;5;196 skips two more entries and 38;2;r;g;b four, or else those numbers would be
// read as codes themselves.
void Select_Graphic_Rendition(Pen& pen, const std::vector<int>& params) {
    for (std::size_t i = 0; i < params.size(); ++i) {
        const int p = params[i];
        if (p == 0) {
            // A reset restores the default colours and flags but must not move the cursor or
            // forget dropped rows. A new Pen field that is not part of the drawing style has to be
            // carried over here too.
            const Pen place = pen;
            pen = Pen{};
            pen.col = place.col;
            pen.row = place.row;
            pen.saved_col = place.saved_col;
            pen.saved_row = place.saved_row;
            pen.beyond = place.beyond;
            pen.rows_dropped_from = place.rows_dropped_from;
        } else if (p == 1) {
            pen.bold = true;
        } else if (p == 2 || p == 22) {
            pen.bold = false;
        } else if (p == 5 || p == 6) {
            pen.blink = true;
        } else if (p == 25) {
            pen.blink = false;
        } else if (p == 7) {
            pen.reverse = true;
        } else if (p == 27) {
            pen.reverse = false;
        } else if (p >= 30 && p <= 37) {
            pen.fg = Pc_Of_Ansi[static_cast<std::size_t>(p - 30)];
        } else if (p == 39) {
            pen.fg = 7;
        } else if (p >= 40 && p <= 47) {
            pen.bg = Pc_Of_Ansi[static_cast<std::size_t>(p - 40)];
        } else if (p == 49) {
            pen.bg = 0;
        } else if (p >= 90 && p <= 97) {
            pen.fg = Pc_Of_Ansi[static_cast<std::size_t>(p - 90)];
            // Bright colours reuse the bold flag: 93 gives PC colour 6 with bold, attribute colour
            // 14, the same as 1;33.
            pen.bold = true;
        } else if (p >= 100 && p <= 107) {
            // A bright background is attribute bit 7, as iCE colours have it.
            pen.bg = Pc_Of_Ansi[static_cast<std::size_t>(p - 100)];
            pen.blink = true;
        } else if ((p == 38 || p == 48) && i + 1 < params.size()) {
            // 256-colour and true-colour forms have no place in 16 colours.
            i += params[i + 1] == 5 ? 2 : params[i + 1] == 2 ? 4 : 1;
        }
    }
}

void Control_Sequence(Art_Image& image, Pen& pen, char final, const std::vector<int>& params,
                      bool is_private) {
    if (is_private) return;
    // For cursor moves a missing count and a count of 0 both mean 1.
    const int n = params.empty() || params[0] == 0 ? 1 : params[0];
    switch (final) {
        case 'm':
            // An empty list means reset here, so the default of 1 in `n`, which would turn bold
            // on, cannot be used.
            Select_Graphic_Rendition(pen, params.empty() ? std::vector<int>{0} : params);
            break;
        case 'A':
            pen.row = std::max(0, pen.row - n);
            break;
        case 'B':
            pen.row += n;
            break;
        case 'C':
            pen.col = std::min(Art_Columns - 1, pen.col + n);
            break;
        case 'D':
            pen.col = std::max(0, pen.col - n);
            break;
        case 'H':
        case 'f':
            // Positions in the sequence start at 1: "12;5H" goes to row index 11, column index 4.
            // The row has no upper limit, so that text placed below the page is counted as dropped
            // and not drawn over the last row.
            pen.row = std::max(0, (params.empty() || params[0] == 0 ? 1 : params[0]) - 1);
            pen.col =
                std::clamp((params.size() < 2 || params[1] == 0 ? 1 : params[1]) - 1, 0, Art_Columns - 1);
            break;
        case 's':
            pen.saved_col = pen.col;
            pen.saved_row = pen.row;
            break;
        case 'u':
            // Without an earlier 's' this goes to the top left corner, where the saved position
            // starts.
            pen.col = pen.saved_col;
            pen.row = pen.saved_row;
            break;
        case 'J':
            if (!params.empty() && params[0] == 2) {
                Clear(image, 0, Cells);
                pen.col = pen.row = 0;
            }
            break;
        case 'K':
            if (pen.row < Art_Rows) {
                const std::size_t line = static_cast<std::size_t>(pen.row * Art_Columns);
                Clear(image, line + static_cast<std::size_t>(pen.col), line + Art_Columns);
            }
            break;
        default:
            break;
    }
}

}  // namespace

// The layers may come in any order. They are collected apart and `source.image` is filled only at
// the end, so a failure leaves it as it was; `source.comments` has been replaced by then.
bool Read_Img(std::string_view text, Img_Source& source, std::string& error) {
    const std::vector<std::string_view> lines = Split_Lines(text);
    std::array<std::vector<uint8_t>, 3> layers;
    std::array<bool, 3> seen{};
    source.comments.clear();
    bool any_layer = false;
    std::size_t i = 0;
    while (i < lines.size()) {
        const std::string_view line = lines[i];
        // Only lines between layers are skipped. Inside a layer all 25 lines count as rows, so a
        // row of art may begin with "#".
        if (line.empty() || line[0] == '#') {
            if (!any_layer && !line.empty()) source.comments.emplace_back(line);
            ++i;
            continue;
        }
        const auto marker = std::find(Markers.begin(), Markers.end(), line);
        if (marker == Markers.end()) {
            error = Line_Error(i + 1, "expected [characters], [foreground] or [background]");
            return false;
        }
        const auto layer = static_cast<std::size_t>(marker - Markers.begin());
        if (seen[layer]) {
            error = Line_Error(i + 1, *marker + " appears twice");
            return false;
        }
        seen[layer] = any_layer = true;
        for (int row = 0; row < Art_Rows; ++row) {
            // `at` is an index from 0, hence `at + 1` in the messages about a row. When the text
            // runs out, `at` equals the number of lines and so already names the last one.
            const std::size_t at = i + 1 + static_cast<std::size_t>(row);
            if (at >= lines.size()) {
                error = Line_Error(at, *marker + " has only " + std::to_string(row) + " of its 25 rows");
                return false;
            }
            std::vector<uint8_t> cells;
            const bool ok = layer == 0 ? Parse_Characters(lines[at], at + 1, cells, error)
                                       : Parse_Digits(lines[at], at + 1, cells, error);
            if (!ok) return false;
            // This check, with the fixed 25 rows, gives each layer exactly 2000 cells, which the
            // merge below indexes without testing.
            if (cells.size() != Art_Columns) {
                error = Line_Error(at + 1, "a row has " + std::to_string(cells.size()) + " cells, not 80");
                return false;
            }
            layers[layer].insert(layers[layer].end(), cells.begin(), cells.end());
        }
        i += 1 + Art_Rows;
    }
    for (std::size_t k = 0; k < 3; ++k) {
        if (!seen[k]) {
            error = Markers[k] + " is missing";
            return false;
        }
    }
    for (std::size_t cell = 0; cell < Cells; ++cell) {
        const uint8_t bg = layers[2][cell];
        source.image[cell * 2] = layers[0][cell];
        // Background bit 3 lands in attribute bit 7, the blink bit: background 9 and foreground E
        // give 0x80 | 0x10 | 0x0E = 0x9E. Write_Img gets the two digits back from the high and low
        // halves.
        source.image[cell * 2 + 1] = static_cast<uint8_t>((bg & 8) << 4 | (bg & 7) << 4 | layers[1][cell]);
    }
    return true;
}

// Comments go out unchanged, so each must already begin with "#" for Read_Img to accept the
// result.
std::string Write_Img(const Img_Source& source, int* blanked) {
    std::string out;
    for (const std::string& comment : source.comments)
        out += comment + "\n";
    int blanks = 0;
    for (std::size_t layer = 0; layer < 3; ++layer) {
        if (!out.empty()) out += "\n";
        out += Markers[layer] + "\n";
        for (int row = 0; row < Art_Rows; ++row) {
            for (int col = 0; col < Art_Columns; ++col) {
                const std::size_t at = static_cast<std::size_t>(row * Art_Columns + col) * 2;
                const uint8_t character = source.image[at];
                const uint8_t attribute = source.image[at + 1];
                if (layer == 0) {
                    // Counted in the character layer only, so each such cell counts once. Reading
                    // the text back gives 0x20 in these cells, not 0.
                    if (character == 0) ++blanks;
                    data::Append_Utf8(out, data::Cp437_Unicode[character == 0 ? Blank : character]);
                } else if (layer == 1) {
                    out += Hex_Digit(attribute & 0x0F);
                } else {
                    out += Hex_Digit(attribute >> 4);
                }
            }
            out += "\n";
        }
    }
    if (blanked != nullptr) *blanked = blanks;
    return out;
}

// A file of 4000 + 1 + 128 bytes is reduced to 4000 before the size test. `image` is written only
// after that test has passed.
bool Read_Bin(std::string_view bytes, Art_Image& image, std::string& error) {
    std::size_t size = bytes.size();
    if (Read_Sauce(bytes)) {
        size -= Sauce_Bytes;
        // The size test guards a file that is nothing but a record, where no byte precedes it.
        if (size > 0 && bytes[size - 1] == Eof_Mark) --size;
    }
    if (size != image.size()) {
        error = "a screen image is 4000 bytes, this has " + std::to_string(size);
        return false;
    }
    std::copy_n(bytes.begin(), image.size(), image.begin());
    return true;
}

std::string Write_Bin(const Art_Image& image) {
    return std::string(image.begin(), image.end());
}

// The order and widths here must match the offsets in Read_Sauce: 7 bytes of identifier, then 35,
// 20, 20 and 8 of text put the file size at 90, the flags at 105 and the font at 106, for 128 in
// total.
std::string Write_Sauce(const Sauce& sauce) {
    std::string out = "SAUCE00";
    Put_Field(out, sauce.title, 35, ' ');
    Put_Field(out, sauce.author, 20, ' ');
    Put_Field(out, sauce.group, 20, ' ');
    Put_Field(out, sauce.date, 8, ' ');
    Put_Le(out, sauce.file_size, 4);
    out += static_cast<char>(sauce.data_type);
    out += static_cast<char>(sauce.file_type);
    Put_Le(out, sauce.width, 2);
    Put_Le(out, sauce.lines, 2);
    Put_Le(out, 0, 2);  // TInfo3
    Put_Le(out, 0, 2);  // TInfo4
    out += '\0';        // no comment block
    out += static_cast<char>(sauce.flags);
    Put_Field(out, sauce.font, 22, '\0');
    return out;
}

std::optional<Sauce> Read_Sauce(std::string_view bytes) {
    // A shorter input cannot hold a record, and the subtraction below would wrap around.
    if (bytes.size() < Sauce_Bytes) return std::nullopt;
    const std::string_view record = bytes.substr(bytes.size() - Sauce_Bytes);
    if (!record.starts_with("SAUCE00")) return std::nullopt;
    Sauce sauce;
    sauce.title = Field(record, 7, 35);
    sauce.author = Field(record, 42, 20);
    sauce.group = Field(record, 62, 20);
    sauce.date = Field(record, 82, 8);
    sauce.file_size = Get_Le(record, 90, 4);
    sauce.data_type = static_cast<uint8_t>(record[94]);
    sauce.file_type = static_cast<uint8_t>(record[95]);
    sauce.width = static_cast<uint16_t>(Get_Le(record, 96, 2));
    sauce.lines = static_cast<uint16_t>(Get_Le(record, 98, 2));
    sauce.flags = static_cast<uint8_t>(record[105]);
    sauce.font = Field(record, 106, 22);
    return sauce;
}

// The text is built in `out`, so `ans` is unchanged when a cell is refused.
bool Write_Ans(const Art_Image& image, const Sauce& sauce, std::string& ans, std::string& error) {
    std::string out = "\x1b[0m";
    // No attribute equals -1, so the first cell always gets a colour code; after that one is
    // written only on a change.
    int shown = -1;
    for (std::size_t cell = 0; cell < Cells; ++cell) {
        const uint8_t character = image[cell * 2];
        const uint8_t attribute = image[cell * 2 + 1];
        if (!Carries(character)) {
            error = "row " + std::to_string(cell / Art_Columns + 1) + ", column " +
                    std::to_string(cell % Art_Columns + 1) + ": character " + std::to_string(character) +
                    " cannot be written in ANSI art";
            return false;
        }
        if (attribute != shown) {
            // Starting from a reset clears bold and blink left by the previous cell, as the codes
            // below only turn them on. Attribute 0x1E becomes 0;1;33;44.
            out += "\x1b[0;";
            if (attribute & 0x08) out += "1;";
            if (attribute & 0x80) out += "5;";
            out += "3" + std::to_string(Ansi_Of_Pc[attribute & 7]) + ";4" +
                   std::to_string(Ansi_Of_Pc[(attribute >> 4) & 7]) + "m";
            shown = attribute;
        }
        out += static_cast<char>(character);
    }
    out += "\x1b[0m";
    Sauce record = sauce;
    // Taken before the end mark and the record are added, so the size covers the art alone.
    record.file_size = static_cast<uint32_t>(out.size());
    record.data_type = 1;
    record.file_type = 1;
    record.width = Art_Columns;
    record.lines = Art_Rows;
    record.flags = Sauce_Nine_Pixel_Spacing;
    record.font = Sauce_Font;
    ans = out + Eof_Mark + Write_Sauce(record);
    return true;
}

bool Read_Ans(std::string_view bytes, Art_Image& image, std::string& error, int* rows_dropped) {
    if (const auto sauce = Read_Sauce(bytes)) {
        // A width of 0 is taken as not stated. This is the only failure, and it comes before
        // `image` is touched.
        if (sauce->data_type == 1 && sauce->width != 0 && sauce->width != Art_Columns) {
            error = "the art is " + std::to_string(sauce->width) + " columns wide, not 80";
            return false;
        }
        // Needed even though the text is cut at the end mark below, because a file may have a
        // record without that mark.
        bytes.remove_suffix(Sauce_Bytes);
    }
    if (const std::size_t eof = bytes.find(Eof_Mark); eof != std::string_view::npos)
        bytes = bytes.substr(0, eof);

    Clear(image, 0, Cells);
    Pen pen;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const char byte = bytes[at];
        if (byte == '\r') {
            pen.col = 0;
        } else if (byte == '\n') {
            ++pen.row;
        } else if (byte == '\t') {
            // Moves to the next multiple of 8 without drawing: column index 10 goes to 16, and 75
            // would go to 80 but stops at 79.
            pen.col = std::min(Art_Columns - 1, (pen.col / 8 + 1) * 8);
        } else if (byte == Esc && at + 1 < bytes.size() && bytes[at + 1] == '[') {
            at += 2;
            const bool is_private = at < bytes.size() && (bytes[at] == '?' || bytes[at] == '=');
            if (is_private) ++at;
            std::vector<int> params;
            bool in_number = false;
            for (; at < bytes.size(); ++at) {
                const char c = bytes[at];
                if (c >= '0' && c <= '9') {
                    if (!in_number) params.push_back(0);
                    in_number = true;
                    // The cap keeps a long run of digits from overflowing the int.
                    params.back() = std::min(params.back() * 10 + (c - '0'), 9999);
                } else if (c == ';') {
                    // An empty place counts as 0, so ";5H" yields 0 and 5 and the second number
                    // keeps its position.
                    if (!in_number) params.push_back(0);
                    in_number = false;
                } else {
                    break;
                }
            }
            // A sequence cut off by the end of the data is dropped. Otherwise `at` rests on the
            // final letter, and the loop's own step moves past it.
            if (at >= bytes.size()) break;
            Control_Sequence(image, pen, bytes[at], params, is_private);
        } else {
            Put_Cell(image, pen, static_cast<uint8_t>(byte));
        }
    }
    if (rows_dropped != nullptr) *rows_dropped = pen.beyond ? pen.rows_dropped_from - Art_Rows : 0;
    return true;
}

}  // namespace tools
