/*
 * Records the emulated machine's clock, screen, cursor, palette, font and port 61 as JSON, and
 * writes such records out as text. Snapshot gathers the state at the moment of the call;
 * Snapshot_Text lays a record out for reading, with a list of strings one to a line, while
 * Json_Line puts it on a single line. Both go through Dump. Keys stay in the order they were
 * added, since ordered_json keeps it, so the assignments in Snapshot set the order of the output.
 */
#include "frontends/shared/snapshot.h"

#include <algorithm>
#include <array>
#include <vector>

#include "data/cp437.h"
#include "data/glyphs.h"
#include "platform/bios_video.h"
#include "platform/char_generator.h"
#include "platform/clock.h"
#include "platform/speaker.h"
#include "platform/vga_palette.h"
#include "platform/video_memory.h"

namespace frontends {

namespace {

constexpr int Columns = platform::Text_Columns;
constexpr int Rows = platform::Text_Rows;

// Compares what the character generator shows now with one glyph set, only for the codes from
// First_Glyph on that the set covers.
bool Plane_Holds(const std::array<data::Glyph, data::Glyph_Count>& glyphs) {
    for (int i = 0; i < data::Glyph_Count; ++i) {
        const auto shown = platform::Glyph_Shown(static_cast<uint8_t>(data::First_Glyph + i));
        if (!std::equal(shown.begin(), shown.end(), glyphs[static_cast<std::size_t>(i)].begin()))
            return false;
    }
    return true;
}

nlohmann::ordered_json Page_Text(const platform::Text_Page& page) {
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (int row = 0; row < Rows; ++row) {
        std::string line;
        for (int col = 0; col < Columns; ++col) {
            // Even bytes are characters and odd ones attributes, hence the step of two; the
            // attributes appear only in the cells entry of the record.
            data::Append_Utf8(line,
                              data::Cp437_Unicode[page[static_cast<std::size_t>((row * Columns + col) * 2)]]);
        }
        rows.push_back(std::move(line));
    }
    return rows;
}

std::string Hex(const platform::Text_Page& page) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(page.size() * 2);
    for (const uint8_t byte : page) {
        // High half first: 0x1F becomes 1f.
        hex += Digits[byte >> 4];
        hex += Digits[byte & 0x0F];
    }
    return hex;
}

std::string Dump(const nlohmann::ordered_json& value) {
    // Indent -1 keeps the value on one line, and replace turns invalid UTF-8 into the replacement
    // character where dump would otherwise throw.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool Is_Row_List(const nlohmann::ordered_json& value) {
    // An empty array does not count, so Snapshot_Text prints it as [] on the key's own line.
    return value.is_array() && !value.empty() &&
           std::all_of(value.begin(), value.end(), [](const auto& item) { return item.is_string(); });
}

}  // namespace

nlohmann::ordered_json Time_Ms(uint64_t t_us) {
    // Whole milliseconds stay integers: 2000 gives 2, while 1500 gives 1.5.
    if (t_us % 1000 == 0) return t_us / 1000;
    return static_cast<double>(t_us) / 1000.0;
}

std::string_view Font_Name() {
    if (Plane_Holds(data::Standard_Glyphs)) return "standard";
    if (Plane_Holds(data::Styled_Glyphs)) return "styled";
    return "other";
}

nlohmann::ordered_json Snapshot() {
    const platform::Text_Page& page = platform::Visible_Page();
    const platform::Cursor_State cursor = platform::Cursor();
    nlohmann::ordered_json record;
    record["time_ms"] = Time_Ms(platform::Now_Us());
    record["text"] = Page_Text(page);
    record["cells"] = Hex(page);
    record["cursor"] = {{"col", cursor.col},
                        {"row", cursor.row},
                        {"start", cursor.start},
                        {"end", cursor.end},
                        {"hidden", cursor.hidden}};
    const platform::Dac_Table& dac = platform::Dac();
    record["palette"] = nlohmann::ordered_json(std::vector<int>(dac.begin(), dac.end()));
    record["font"] = Font_Name();
    record["port61"] = platform::Port_61_Read();
    return record;
}

std::string Snapshot_Text(const nlohmann::ordered_json& record) {
    std::string text = "{";
    bool first = true;
    for (const auto& [key, value] : record.items()) {
        text += first ? "\n  " : ",\n  ";
        first = false;
        text += Dump(key) + ": ";
        if (!Is_Row_List(value)) {
            text += Dump(value);
            continue;
        }
        text += "[";
        for (std::size_t i = 0; i < value.size(); ++i)
            text += (i ? ",\n    " : "\n    ") + Dump(value[i]);
        text += "\n  ]";
    }
    text += "\n}\n";
    return text;
}

std::string Json_Line(const nlohmann::ordered_json& record) {
    return Dump(record);
}

}  // namespace frontends
