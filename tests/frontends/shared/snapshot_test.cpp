/*
 * Checks the JSON record taken of the emulated machine: the text page, cursor, palette, character
 * set, port 61h and time. The fixture boots the machine before each test, which then changes it
 * through memory, ports or the video service and compares the fields of Snapshot. The remaining
 * tests cover how times, whole records and single lines are written out.
 */
#include "frontends/shared/snapshot.h"

#include <gtest/gtest.h>

#include "data/cp437.h"
#include "data/glyphs.h"
#include "platform/bios_video.h"
#include "platform/io_ports.h"
#include "platform/machine.h"
#include "platform/speaker.h"
#include "platform/vga_palette.h"
#include "platform/video_memory.h"
#include "support/test_host.h"

namespace frontends {
namespace {

// Opens plane 2 as a glyph load does, writes the glyphs of characters
// `first`..`last` from `glyphs`, and puts the text-mode setting back.
void Load_Glyphs(const std::array<data::Glyph, data::Glyph_Count>& glyphs, int first, int last) {
    // Each word holds a register index in its low byte and the value in its high byte: 0x0402 sets
    // the sequencer's map mask, index 2, to 4, which is plane 2 alone.
    platform::Port_Out_Word(0x3C4, 0x0402);
    platform::Port_Out_Word(0x3C4, 0x0704);
    platform::Port_Out_Word(0x3CE, 0x0204);
    platform::Port_Out_Word(0x3CE, 0x0005);
    platform::Port_Out_Word(0x3CE, 0x0406);
    for (int c = first; c <= last; ++c) {
        // The arrays start at First_Glyph, but font memory has a 32-byte slot for every character
        // from 0, so character 33 goes to offset 1056.
        const data::Glyph& glyph = glyphs[static_cast<std::size_t>(c - data::First_Glyph)];
        platform::Move_To_Memory(platform::Font_Segment, static_cast<uint32_t>(c * 32), glyph);
    }
    // Sends writes to planes 0 and 1 again and maps the text page back in; without this, later
    // access to the page would not reach its characters and attributes.
    platform::Port_Out_Word(0x3C4, 0x0302);
    platform::Port_Out_Word(0x3C4, 0x0304);
    platform::Port_Out_Word(0x3CE, 0x0004);
    platform::Port_Out_Word(0x3CE, 0x1005);
    platform::Port_Out_Word(0x3CE, 0x0E06);
}

class Snapshot_Of_Machine : public testing::Test {
protected:
    void SetUp() override { test_support::Boot(); }
};

TEST_F(Snapshot_Of_Machine, Shows_The_Page_As_Unicode_And_Hex) {
    // Each cell is a character byte followed by its attribute. The last cell is at (24 * 80 + 79)
    // * 2 = 3998.
    platform::Poke(platform::Colour_Segment, 0, 0xB3);  // column 1, row 1
    platform::Poke(platform::Colour_Segment, 1, 0x1E);
    platform::Poke(platform::Colour_Segment, 3998, 'Z');     // column 80, row 25
    platform::Poke(platform::Colour_Segment, 2 * 80, 0x00);  // column 1, row 2
    const nlohmann::ordered_json snap = Snapshot();

    ASSERT_EQ(snap["text"].size(), 25u);
    const std::string first = snap["text"][0];
    EXPECT_TRUE(first.starts_with("\xE2\x94\x82 ")) << first;  // U+2502
    EXPECT_EQ(snap["text"][1].get<std::string>(), std::string(80, ' '));
    const std::string last = snap["text"][24];
    EXPECT_EQ(last, std::string(79, ' ') + "Z");
    const std::string cells = snap["cells"];
    // 2000 cells with four hex digits each, character before attribute: b31e is the cell written
    // above and 2007 an untouched blank.
    ASSERT_EQ(cells.size(), 8000u);
    EXPECT_EQ(cells.substr(0, 8), "b31e2007");
    EXPECT_EQ(cells.substr(7996), "5a07");
}

TEST_F(Snapshot_Of_Machine, Has_Exactly_The_Recorded_Fields) {
    platform::Registers regs;
    regs.ax = 0x0100;
    // The high byte 0x26 is the start line with bit 5 set, which hides the cursor. The snapshot
    // keeps the raw 0x26 and reports the hiding separately.
    regs.cx = 0x2607;  // cursor off
    platform::Video_Service(regs);
    platform::Port_61_Write(0x4A);
    const nlohmann::ordered_json snap = Snapshot();

    std::vector<std::string> keys;
    for (const auto& [key, value] : snap.items())
        keys.push_back(key);
    // An ordered_json keeps the order of insertion, so this fixes the order of the fields as well
    // as their names.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"time_ms", "text", "cells", "cursor", "palette", "font", "port61"}));
    EXPECT_EQ(snap["time_ms"], 0);
    EXPECT_EQ(snap["cursor"]["col"], 1);
    EXPECT_EQ(snap["cursor"]["row"], 1);
    EXPECT_EQ(snap["cursor"]["start"], 0x26);
    EXPECT_EQ(snap["cursor"]["end"], 7);
    EXPECT_EQ(snap["cursor"]["hidden"], true);
    EXPECT_EQ(snap["port61"], 0x4A);
    ASSERT_EQ(snap["palette"].size(), 768u);
    const platform::Dac_Table& dac = platform::Dac();
    for (std::size_t i = 0; i < dac.size(); ++i)
        ASSERT_EQ(snap["palette"][i], dac[i]) << "component " << i;
}

TEST_F(Snapshot_Of_Machine, Names_The_Character_Set_In_Plane_2) {
    EXPECT_EQ(Font_Name(), "standard");
    // Finds the first character that looks different in the two sets; one that looks the same
    // could not show that a single leftover glyph matters.
    int differs = data::First_Glyph;
    while (data::Styled_Glyphs[static_cast<std::size_t>(differs - data::First_Glyph)] ==
           data::Standard_Glyphs[static_cast<std::size_t>(differs - data::First_Glyph)]) {
        ++differs;
    }
    // Loads the styled set around that one character. If it were 33, the first range would end at
    // 32 and write nothing.
    Load_Glyphs(data::Styled_Glyphs, 33, differs - 1);
    Load_Glyphs(data::Styled_Glyphs, differs + 1, 255);
    EXPECT_EQ(Font_Name(), "other") << "character " << differs << " still standard";
    Load_Glyphs(data::Styled_Glyphs, differs, differs);
    EXPECT_EQ(Font_Name(), "styled");
    Load_Glyphs(data::Standard_Glyphs, 33, 255);
    EXPECT_EQ(Font_Name(), "standard");
    EXPECT_EQ(Snapshot()["font"], "standard");
}

TEST(Time_Ms, Whole_Milliseconds_Stay_Whole) {
    // The argument is in microseconds. A whole result is kept as an integer, so JSON shows 750 and
    // not 750.0.
    EXPECT_TRUE(Time_Ms(750'000).is_number_integer());
    EXPECT_EQ(Time_Ms(750'000), 750);
    EXPECT_DOUBLE_EQ(Time_Ms(1'234'567).get<double>(), 1234.567);
}

TEST(Snapshot_Text, Reads_Back_As_The_Same_Record_With_One_Row_A_Line) {
    test_support::Boot();
    nlohmann::ordered_json snap = Snapshot();
    snap["exit_code"] = 3;
    const std::string text = Snapshot_Text(snap);
    EXPECT_EQ(nlohmann::ordered_json::parse(text), snap);
    // The page is blank after the boot, so a row is 80 spaces in quotes, alone on its line.
    EXPECT_NE(text.find("\n    \"" + std::string(80, ' ') + "\",\n"), std::string::npos);
    EXPECT_NE(text.find("\n  \"exit_code\": 3\n}"), std::string::npos) << text.substr(text.size() - 40);
}

// The byte 0x82 can't start a UTF-8 character, and the JSON library's default dump throws on it.
// It comes out as U+FFFD, the bytes EF BF BD, and the rest of the name is kept.
TEST(Json_Line, Replaces_Bytes_That_Are_Not_Utf8_Instead_Of_Throwing) {
    const nlohmann::ordered_json record = {{"name", std::string("A\x82.ZOR")}};
    EXPECT_EQ(Json_Line(record), "{\"name\":\"A\xEF\xBF\xBD.ZOR\"}");
}

}  // namespace
}  // namespace frontends
