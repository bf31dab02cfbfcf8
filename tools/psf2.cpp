/*
 * Builds, serialises and parses fonts of 256 glyphs of 8 x 16. A font made by Cp437_Font goes to
 * Write_Psf2, which emits header, bitmaps and character table in that order. Read_Psf2 takes the
 * same layout back, checking the header before it touches the glyphs. Both directions share the
 * constants below, so a change to one alters what is written and what is accepted.
 */
#include "psf2.h"

#include <algorithm>
#include <optional>

#include "data/cp437.h"

namespace tools {

namespace {

constexpr std::array<uint8_t, 4> Magic = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint32_t Header_Size = 32;
constexpr uint32_t Has_Unicode_Table = 1;
constexpr uint32_t Glyphs = 256;
constexpr uint32_t Height = 16;
constexpr uint32_t Width = 8;
constexpr uint8_t Entry_End = 0xFF;
constexpr uint8_t Sequence_Start = 0xFE;

// Low byte first whatever the host's byte order: 256 becomes 00 01 00 00.
void Put_Le32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Needs four bytes from `at`. Starting at the highest byte lets each shift make room for the next:
// 20 00 00 00 gives 32.
uint32_t Get_Le32(std::string_view bytes, std::size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

}  // namespace

Psf2_Font Cp437_Font(const std::array<data::Glyph, 256>& glyphs) {
    Psf2_Font font;
    font.glyphs = glyphs;
    for (std::size_t code = 1; code < 256; ++code)
        font.unicode[code] = {data::Cp437_Unicode[code]};
    return font;
}

std::string Write_Psf2(const Psf2_Font& font) {
    std::string out(Magic.begin(), Magic.end());
    Put_Le32(out, 0);  // version
    Put_Le32(out, Header_Size);
    Put_Le32(out, Has_Unicode_Table);
    Put_Le32(out, Glyphs);
    Put_Le32(out, Height);  // bytes a glyph: one a row of 8
    Put_Le32(out, Height);
    Put_Le32(out, Width);
    for (const data::Glyph& glyph : font.glyphs)
        out.append(glyph.begin(), glyph.end());
    // Entries carry no glyph number; their position is the index. A glyph without characters must
    // therefore still write its end byte, or later entries would shift down by one.
    for (const std::vector<char32_t>& codes : font.unicode) {
        for (const char32_t u : codes)
            data::Append_Utf8(out, u);
        out += static_cast<char>(Entry_End);
    }
    return out;
}

bool Read_Psf2(std::string_view bytes, Psf2_Font& font, std::string& error) {
    // The size test comes first, so the comparison and the header reads below stay within the 32
    // bytes.
    if (bytes.size() < Header_Size ||
        !std::equal(Magic.begin(), Magic.end(), bytes.begin(),
                    [](uint8_t m, char b) { return m == static_cast<uint8_t>(b); })) {
        error = "not a PSF2 font";
        return false;
    }
    const uint32_t header_size = Get_Le32(bytes, 8);
    const uint32_t flags = Get_Le32(bytes, 12);
    const uint32_t length = Get_Le32(bytes, 16);
    const uint32_t char_size = Get_Le32(bytes, 20);
    if (length != Glyphs || char_size != Height || Get_Le32(bytes, 24) != Height ||
        Get_Le32(bytes, 28) != Width) {
        error = "not a font of 256 glyphs of 8 x 16";
        return false;
    }
    // Widened before adding: with a 64-bit size_t, a header size of 0xFFFFFFFF gives 4294971391
    // instead of wrapping to 4095 and passing the length test.
    const std::size_t table = std::size_t{header_size} + Glyphs * Height;
    if (header_size < Header_Size || bytes.size() < table) {
        error = "the glyphs are cut short";
        return false;
    }
    for (std::size_t c = 0; c < Glyphs; ++c) {
        for (std::size_t row = 0; row < Height; ++row) {
            font.glyphs[c][row] = static_cast<uint8_t>(bytes[header_size + c * Height + row]);
        }
    }
    // Drops characters from an earlier use of `font`, since the loop below appends. A failure from
    // here on leaves the new glyphs and a partial table behind.
    font.unicode = {};
    if (!(flags & Has_Unicode_Table)) return true;
    std::size_t at = table;
    for (std::size_t c = 0; c < Glyphs; ++c) {
        for (;;) {
            if (at >= bytes.size()) {
                error = "the Unicode table is cut short";
                return false;
            }
            const auto byte = static_cast<uint8_t>(bytes[at]);
            if (byte == Entry_End) {
                ++at;
                break;
            }
            // Stops on the end byte without consuming it, so the next pass closes the entry, or
            // reports a cut table if the input ran out. Characters read before the sequence are
            // kept.
            if (byte == Sequence_Start) {
                // Sequences of several characters name combined forms; this
                // reader keeps single characters only.
                while (at < bytes.size() && static_cast<uint8_t>(bytes[at]) != Entry_End)
                    ++at;
                continue;
            }
            const std::optional<char32_t> u = data::Next_Code_Point(bytes, at);
            if (!u) {
                error = "the Unicode table is not UTF-8";
                return false;
            }
            font.unicode[c].push_back(*u);
        }
    }
    return true;
}

}  // namespace tools
