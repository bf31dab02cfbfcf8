// What a CTerm caller (SyncTERM) gets, played through SyncTERM's own
// emulator: cterm-dump, where it is built (APPGEN_CTERM_DUMP names it; the
// tests skip without it). The cells are the PC's own, the control codes'
// glyphs among them, and the speaker's tones are audio APCs it takes whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "bbs_client.h"
#include "e2e/appgen_run.h"
#include "frontends/ansi/screen_writer.h"
#include "frontends/session/cterm_audio.h"
#include "frontends/session/prompt_row.h"
#include "platform/machine.h"
#include "platform/vga_palette.h"

namespace session_test {
namespace {

// The emulator's state after `bytes`, fed as SyncTERM feeds it (2 KiB at a
// time); none without the tool.
std::optional<nlohmann::json> Cterm_Dump(std::string_view bytes) {
    const char* tool = std::getenv("APPGEN_CTERM_DUMP");
    if (tool == nullptr || *tool == '\0') return std::nullopt;
    const std::filesystem::path dir = Fresh_Dir("cterm-dump");
    std::ofstream(dir / "in.bin", std::ios::binary) << bytes;
    const std::string command = "'" + std::string(tool) + "' --chunk 2048 '" + (dir / "in.bin").string() +
                                "' > '" + (dir / "out.json").string() + "'";
    if (std::system(command.c_str()) != 0) return nlohmann::json{};
    std::ifstream in(dir / "out.json");
    return nlohmann::json::parse(in, nullptr, false);
}

#define CTERM_DUMP_OR_SKIP(dump, bytes)                                              \
    const std::optional<nlohmann::json> dump = Cterm_Dump(bytes);                    \
    if (!dump) GTEST_SKIP() << "APPGEN_CTERM_DUMP does not name a built cterm-dump"; \
    ASSERT_TRUE(dump->contains("lines")) << "cterm-dump failed"

bool Blank(uint8_t c) {
    return c == 0x00 || c == 0x20 || c == 0xFF;
}

// The cells that differ from the page (character and attribute; a blank's
// foreground is not seen).
std::string Differences(const nlohmann::json& dump, const platform::Text_Page& page) {
    std::ostringstream out;
    int shown = 0;
    for (int i = 0; i < 2000; ++i) {
        const uint8_t c = page[static_cast<std::size_t>(i) * 2],
                      a = page[static_cast<std::size_t>(i) * 2 + 1];
        const auto& line = dump["lines"][static_cast<std::size_t>(i / 80)];
        const int got_c = line["chars"][static_cast<std::size_t>(i % 80)].get<int>();
        const int got_a = line["attrs"][static_cast<std::size_t>(i % 80)].get<int>();
        const bool same = Blank(c) ? Blank(static_cast<uint8_t>(got_c)) && (got_a & 0xF0) == (a & 0xF0)
                                   : got_c == c && got_a == a;
        if (!same && shown++ < 12) {
            out << "col " << i % 80 + 1 << " row " << i / 80 + 1 << ": want " << std::hex << int{c} << "/"
                << int{a} << ", got " << got_c << "/" << got_a << std::dec << "\n";
        }
    }
    if (shown > 12) out << "... " << shown << " cells differ\n";
    return out.str();
}

platform::Text_Page Page_Of(const nlohmann::json& snap) {
    const std::string hex = snap.at("cells").get<std::string>();
    platform::Text_Page page{};
    for (std::size_t i = 0; i < page.size(); ++i)
        page[i] = static_cast<uint8_t>(std::stoi(hex.substr(i * 2, 2), nullptr, 16));
    return page;
}

// Every code's glyph, in many colours: the control codes' cells go in
// DoorWay mode, runs as Repeat; then a second frame over it.
TEST(Cterm_Dump, Every_Glyph_Is_The_Pcs_Own) {
    using namespace frontends;
    platform::Power_On(platform::Machine_Config{});
    Screen_Writer writer;
    Writer_Reset(writer, Caller_Profile({.charset = Charset::Cp437, .cterm = true}), Page_Cols, Page_Rows);
    Screen_Frame frame;
    for (uint8_t c = 0; c < 16; ++c)
        frame.colours[c] = platform::Text_Colour(c);
    frame.cursor.hidden = true;
    for (std::size_t i = 0; i < 2000; ++i) {
        // Rows of runs between rows of every code.
        const bool runs = i / 80 % 2 == 1;
        frame.cells[i * 2] = static_cast<uint8_t>(runs ? (i / 9) * 37 : i);
        frame.cells[i * 2 + 1] = static_cast<uint8_t>(runs ? 0x1F : (i * 7) & 0x7F);
    }
    std::string bytes = Write_Frame(writer, frame);
    ASSERT_NE(bytes.find("\x1b[=255h"), std::string::npos);
    ASSERT_NE(bytes.find(std::string("\0\x1b", 2)), std::string::npos);
    ASSERT_NE(bytes.find("b"), std::string::npos);
    CTERM_DUMP_OR_SKIP(first, bytes);
    EXPECT_EQ(Differences(*first, frame.cells), "");

    for (std::size_t i = 0; i < 2000; i += 3)
        frame.cells[i * 2] = static_cast<uint8_t>(0xFF - frame.cells[i * 2]);
    bytes += Write_Frame(writer, frame);
    const std::optional<nlohmann::json> second = Cterm_Dump(bytes);
    EXPECT_EQ(Differences(*second, frame.cells), "");
}

// The start-up's chirps and the warning tone as APCs: taken whole, nothing
// of them on the screen.
TEST(Cterm_Dump, Tone_Apcs_Are_Taken_Whole) {
    using namespace frontends;
    const std::vector<Speaker_Tone> tones = {{0, 30'097, 1279}, {30'097, 30'061, 1347}, {0, 150'000, 750}};
    std::string bytes = "A";
    for (const Speaker_Tone& tone : tones)
        bytes += Tone_Apc(tone);
    bytes += "B";
    CTERM_DUMP_OR_SKIP(dump, bytes);
    const auto& apcs = (*dump)["apc_strings"];
    ASSERT_EQ(apcs.size(), 2 * tones.size());
    EXPECT_EQ(apcs[0]["text"], "SyncTERM:A;Synth;S=0;W=SQ;F=1279;T=1327f");
    EXPECT_EQ(apcs[1]["text"], "SyncTERM:A;Queue;C=2;S=0");
    EXPECT_EQ(apcs[4]["text"], "SyncTERM:A;Synth;S=0;W=SQ;F=750;T=150");
    EXPECT_EQ((*dump)["lines"][0]["text"].get<std::string>().substr(0, 3), "AB ");
    EXPECT_EQ((*dump)["cursor"]["col"], 3);
}

// A whole session's bytes to a CTerm caller, up to the menu: the page the
// headless run shows with the way out over its prompt row (SyncTERM keeps
// Alt-X), and only audio APCs besides.
TEST(Cterm_Dump, Session_Menu_Is_The_Headless_Page) {
    const e2e::Run headless = e2e::Run_Script("Snap");
    Session_Process process = Start_Session(Fresh_Dir("cterm-menu"), {"--stdio", "--telnet"});
    Client_Options options;
    options.cterm = true;
    Bbs_Client client(process.fd, options);
    client.Read_Until_Quiet(1'200);
    CTERM_DUMP_OR_SKIP(dump, client.Data());
    platform::Text_Page page = Page_Of(headless.Snap(1));
    frontends::Paint_Prompt_Row(page, "Alt-X is your terminal's own here: press Ctrl-X to leave");
    EXPECT_EQ(Differences(*dump, page), "");
    EXPECT_FALSE((*dump)["apc_strings"].empty()) << "the chirps";
    for (const auto& apc : (*dump)["apc_strings"])
        EXPECT_TRUE(apc["text"].get<std::string>().starts_with("SyncTERM:A;")) << apc["text"];
    client.Hang_Up();
    Wait_Exit(process, 5'000);
}

}  // namespace
}  // namespace session_test
