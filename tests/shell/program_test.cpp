/*
 * Runs the whole program on a simulated machine, from the start-up chirps through the menu and
 * forms to the exit screen, and checks what it shows and in which order it drives the hardware.
 * Keys are queued before the run, because the program reads them itself and control comes back
 * only when it halts. Screens that are gone by then are sampled from on_record, which is called as
 * the trace grows. Alt-X is the usual last key, since it ends the program from the places tested
 * here.
 */
#include "shell/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/glyphs.h"
#include "data/images.h"
#include "platform/bios_video.h"
#include "platform/char_generator.h"
#include "platform/keyboard_buffer.h"
#include "platform/machine.h"
#include "platform/vga_palette.h"
#include "platform/video_memory.h"
#include "screen/keyboard.h"
#include "screen/screen_writes.h"
#include "shell/effects.h"
#include "shell_trace.h"
#include "support/test_host.h"

namespace {

using shell_test::Trace_Log;
using test_support::Cell_Attr;
using test_support::Cell_Char;

constexpr uint8_t Scan_Alt_X = 45;  // the BIOS scan codes of the keys queued
constexpr uint8_t Scan_Down = 80;

void Queue_Enter() {
    test_support::Queue_Key(13, 0x1C);
}
void Queue_Esc() {
    test_support::Queue_Key(27, 0x01);
}

platform::Machine_Config Config_With(platform::Adapter adapter) {
    platform::Machine_Config config;
    config.adapter = adapter;
    return config;
}

// The program ends by halting rather than by returning, so the halt is caught and its exit code
// becomes the result.
int Run_Program() {
    return test_support::Run_Until_Halt(shell::Program_Entry);
}

// The cells of one row as text and as attributes, for comparing a whole row at once.
std::string Row_Attrs(int row) {
    std::string attrs;
    for (int col = 1; col <= 80; ++col)
        attrs += static_cast<char>(Cell_Attr(col, row));
    return attrs;
}

// Characters sit at even offsets and attributes at odd ones: row 2, column 1 is byte 160, and its
// attribute is byte 161.
std::string Image_Row(const data::Screen_Image& image, int row, bool attrs = false) {
    std::string out;
    for (int col = 1; col <= 80; ++col)
        out += static_cast<char>(image[(row - 1) * 160 + (col - 1) * 2 + (attrs ? 1 : 0)]);
    return out;
}

// Compares characters and attributes together, on the page that the adapter is showing.
bool Page_Is(const data::Screen_Image& image) {
    return std::equal(image.begin(), image.end(), platform::Visible_Page().begin());
}

bool Plane_2_Holds(const std::array<data::Glyph, data::Glyph_Count>& table) {
    for (int c = data::First_Glyph; c <= 255; ++c) {
        const auto glyph = platform::Glyph_Shown(static_cast<uint8_t>(c));
        if (!std::equal(glyph.begin(), glyph.end(),
                        table[static_cast<std::size_t>(c - data::First_Glyph)].begin())) {
            return false;
        }
    }
    return true;
}

std::string Repeat(char c, std::size_t n) {
    return std::string(n, c);
}

TEST(Start_Up, Chirps_Text_Pauses_And_Styled_Font_In_Order) {
    test_support::Boot();
    test_support::Queue_Extended(Scan_Alt_X);
    Trace_Log log;
    std::vector<std::string> rows_at_pauses;
    std::vector<std::string> attrs_at_pauses;
    log.on_record = [&](const platform::Trace_Record& record) {
        // The 750 ms delays are the two start-up pauses, so each sample shows the text exactly as
        // the user sees it at that pause.
        if (record.ev != "delay" || Trace_Log::Value(record, "ms") != 750) return;
        rows_at_pauses.push_back(test_support::Row_Text(7) + test_support::Row_Text(9));
        attrs_at_pauses.push_back(Row_Attrs(7) + Row_Attrs(9));
    };
    EXPECT_EQ(Run_Program(), 0);

    EXPECT_EQ(log.Outline(7),
              "cursor_shape 38 7, port61 x1200, delay 750, port61 x1200, delay 750, glyph_load x223, "
              "cursor_shape 5 6");
    const std::vector<int64_t> port = log.Values("port61", "value");
    ASSERT_GE(port.size(), 2400u);
    EXPECT_EQ(port[0], 0x32);
    EXPECT_EQ(port[1], 0x30);
    EXPECT_EQ(port[2399], 0x30) << "the speaker bit ends as it was";

    const std::string line_1 = "iNiTiALiZiNG...";
    const std::string line_2 = "EGA/VGA System Detected..";
    ASSERT_EQ(rows_at_pauses.size(), 2u);
    EXPECT_EQ(rows_at_pauses[0], line_1 + Repeat(' ', 80 - line_1.size()) + Repeat(' ', 80));
    EXPECT_EQ(rows_at_pauses[1],
              line_1 + Repeat(' ', 80 - line_1.size()) + line_2 + Repeat(' ', 80 - line_2.size()));
    const std::string attrs_1 = Repeat('\x08', 10) + "\x0B" + Repeat('\x03', 4);
    const std::string attrs_2 = std::string("\x07") + Repeat('\x0F', 6) + Repeat('\x07', 2) +
                                Repeat('\x0F', 5) + Repeat('\x07', 2) + Repeat('\x0F', 9);
    EXPECT_EQ(attrs_at_pauses[1].substr(0, 15), attrs_1);
    // The sample joins rows 7 and 9, so row 9 begins at index 80.
    EXPECT_EQ(attrs_at_pauses[1].substr(80, 25), attrs_2);
}

TEST(Main_Loop, Shows_The_Menu_Screen_With_Its_Status_Row) {
    test_support::Boot();
    test_support::Queue_Extended(Scan_Alt_X);
    Trace_Log log;
    std::string status_text, status_attrs, title_row, title_attrs;
    uint8_t marker = 0;
    log.on_record = [&](const platform::Trace_Record& record) {
        // The first palette write belongs to the exit fade, when the menu is still complete on the
        // page. Once status_text is filled, later writes are ignored, so the exit screen cannot
        // replace the sample.
        if (record.ev != "palette_write" || !status_text.empty()) return;
        status_text = test_support::Row_Text(25);
        status_attrs = Row_Attrs(25);
        title_row = test_support::Row_Text(1);
        title_attrs = Row_Attrs(1);
        marker = Cell_Char(22, 16);
    };
    EXPECT_EQ(Run_Program(), 0);
    EXPECT_EQ(status_text,
              "[ALT-X] = EXiT \xB3        Slap Enter Over Your Choice to Fill Out An App          ");
    // The vertical bar in column 16 has its own attribute; 15 + 1 + 64 cells make up the row.
    EXPECT_EQ(status_attrs, Repeat('\x3B', 15) + "\x30" + Repeat('\x3B', 64));
    EXPECT_EQ(title_row, Image_Row(data::Menu_Screen, 1));
    EXPECT_EQ(title_attrs, Image_Row(data::Menu_Screen, 1, true));
    EXPECT_EQ(marker, 16) << "the bar starts on entry 1";
}

struct Exit_Phases {
    std::vector<int64_t> fade_out, fade_in;  // palette sums, split at the standard font
    std::size_t exit_glyph_loads = 0;
};

// Start-up loads 223 glyphs, so load 224 is the first one of the exit sequence. Palette writes
// before it count as the fade-out and those after it as the fade-in. It works on an unfinished log
// as well, which lets a hook ask how far the exit has come.
Exit_Phases Split_Exit(const Trace_Log& log) {
    Exit_Phases phases;
    std::size_t glyph_loads = 0;
    for (const auto& record : log.records) {
        if (record.ev == "glyph_load" && ++glyph_loads > 223) ++phases.exit_glyph_loads;
        if (record.ev != "palette_write") continue;
        (phases.exit_glyph_loads == 0 ? phases.fade_out : phases.fade_in)
            .push_back(Trace_Log::Value(record, "sum"));
    }
    return phases;
}

TEST(Exit_Program, Alt_X_Fades_Out_Restores_The_Font_And_Fades_In_The_Credits) {
    test_support::Boot();
    const platform::Dac_Table palette_at_start = platform::Dac();
    test_support::Queue_Extended(Scan_Alt_X);
    Trace_Log log;
    EXPECT_EQ(Run_Program(), 0);

    const Exit_Phases phases = Split_Exit(log);
    ASSERT_FALSE(phases.fade_out.empty());
    // Each pass lowers the components by one and none exceeds 63, so 63 passes are the most a
    // fade-out can take.
    EXPECT_LE(phases.fade_out.size(), 63u);
    EXPECT_EQ(phases.fade_out.back(), 0) << "black before the screen changes";
    EXPECT_EQ(phases.exit_glyph_loads, 223u);
    EXPECT_TRUE(Plane_2_Holds(data::Standard_Glyphs));
    ASSERT_FALSE(phases.fade_in.empty());
    EXPECT_EQ(phases.fade_in.back(), shell::Saved_Sum);
    EXPECT_EQ(platform::Dac(), palette_at_start);
    EXPECT_EQ(platform::Keyboard_Count(), 0);

    EXPECT_TRUE(Page_Is(data::Exit_Screen));
    const platform::Cursor_State cursor = platform::Cursor();
    EXPECT_EQ(cursor.col, 1);
    EXPECT_EQ(cursor.row, 15);
    EXPECT_EQ(cursor.start, 5);
    EXPECT_EQ(cursor.end, 6);
    EXPECT_FALSE(cursor.hidden);
    EXPECT_EQ(log.records.back().ev, "halt");
}

TEST(Exit_Program, Key_During_The_Fade_In_Ends_It_With_The_Key_Still_Waiting) {
    test_support::Boot();
    const platform::Dac_Table palette_at_start = platform::Dac();
    test_support::Queue_Extended(Scan_Alt_X);
    Trace_Log log;
    log.on_record = [&](const platform::Trace_Record& record) {
        if (record.ev != "palette_write") return;
        // The count is 5 during a single write, so the key is pushed once, in the fifth pass of
        // the fade-in. The sixth write then has to be the saved palette.
        if (Split_Exit(log).fade_in.size() == 5) platform::Keyboard_Push('k', 0x25);
    };
    EXPECT_EQ(Run_Program(), 0);
    const Exit_Phases phases = Split_Exit(log);
    ASSERT_EQ(phases.fade_in.size(), 6u) << "five passes, then the saved palette at once";
    EXPECT_LT(phases.fade_in[4], shell::Saved_Sum);
    EXPECT_EQ(phases.fade_in[5], shell::Saved_Sum);
    EXPECT_EQ(platform::Dac(), palette_at_start);
    EXPECT_EQ(platform::Keyboard_Count(), 1) << "the program does not read the key";
}

// The program must stop before it touches the font, the palette or the speaker, none of which may
// appear in the trace. The messages are written over the image from column 14, index 13, so the
// cells to their left still come from the image.
TEST(Start_Screen, Without_EGA_VGA_Shows_The_Fatal_Screen_And_Ends_With_0) {
    for (const platform::Adapter adapter : {platform::Adapter::Cga, platform::Adapter::Mda}) {
        const int which = static_cast<int>(adapter);
        test_support::Boot(Config_With(adapter));
        const platform::Dac_Table palette_at_start = platform::Dac();
        Trace_Log log;
        EXPECT_EQ(Run_Program(), 0) << "adapter " << which;

        const std::string message_1 = "\xFE Requires EGA/VGA Graphics!";
        const std::string message_2 = "\xFE 3 x Credits Nuked !!";
        EXPECT_EQ(test_support::Row_Text(3).substr(13, message_1.size()), message_1) << "adapter " << which;
        EXPECT_EQ(test_support::Row_Text(4).substr(13, message_2.size()), message_2) << "adapter " << which;
        EXPECT_EQ(Row_Attrs(3).substr(13, message_1.size()), Repeat('\x0C', message_1.size()))
            << "adapter " << which;
        EXPECT_EQ(Row_Attrs(4).substr(13, message_2.size()), Repeat('\x0C', message_2.size()))
            << "adapter " << which;
        // The rest of the image is on the page the adapter shows.
        EXPECT_EQ(test_support::Row_Text(2), Image_Row(data::Fatal_Screen, 2)) << "adapter " << which;
        EXPECT_EQ(Row_Attrs(1), Image_Row(data::Fatal_Screen, 1, true)) << "adapter " << which;
        EXPECT_EQ(test_support::Row_Text(3).substr(0, 13), Image_Row(data::Fatal_Screen, 3).substr(0, 13));

        EXPECT_EQ(log.Values("delay", "ms"), std::vector<int64_t>{1500}) << "adapter " << which;
        EXPECT_TRUE(log.Of("glyph_load").empty()) << "adapter " << which;
        EXPECT_TRUE(log.Of("palette_write").empty()) << "adapter " << which;
        EXPECT_TRUE(log.Of("port61").empty()) << "adapter " << which;
        EXPECT_EQ(platform::Dac(), palette_at_start);
        // This is the complete trace: the cursor is hidden, the screen stands for 1.5 seconds, the
        // cursor returns and the program halts with code 0.
        EXPECT_EQ(log.Outline(), "cursor_shape 38 7, delay 1500, cursor_shape 5 6, halt 0")
            << "adapter " << which;
        EXPECT_EQ(platform::Cursor().col, 1) << "adapter " << which;
        EXPECT_EQ(platform::Cursor().row, 5) << "adapter " << which;
    }
}

struct Menu_Exit_Case {
    const char* what;
    std::vector<uint8_t> keys;  // typed characters; 0 stands for Esc
};

// A letter in either case picks its entry without Enter, while Esc just moves the bar to entry 8
// and needs Enter to confirm. All of these must fade out, restore the font and show the exit
// screen, and no file may be created.
TEST(Main_Loop, Entries_Without_A_Form_End_Through_The_Exit_Sequence) {
    const Menu_Exit_Case cases[] = {
        {"pay site", {'p'}},
        {"application rules", {'R'}},
        {"latest news", {'v'}},
        {"Esc moves to entry 8, Enter chooses it", {0, 13}},
    };
    for (const Menu_Exit_Case& c : cases) {
        test_support::Boot();
        for (uint8_t key : c.keys) {
            if (key == 0) {
                Queue_Esc();
            } else {
                test_support::Queue_Char(key);
            }
        }
        Trace_Log log;
        EXPECT_EQ(Run_Program(), 0) << c.what;
        EXPECT_TRUE(Page_Is(data::Exit_Screen)) << c.what;
        EXPECT_EQ(Split_Exit(log).exit_glyph_loads, 223u) << c.what;
        EXPECT_TRUE(log.Of("file_create").empty()) << c.what;
    }
}

// Down moves the bar from entry 1 to entry 2, Enter opens the form, Esc leaves it, and Alt-X ends
// the program from the redrawn menu. Main_Choice has to survive the form. Entry 1 is on row 16 and
// entry 2 on row 17, and the marker may stand on the second alone.
TEST(Main_Loop, After_A_Form_The_Menu_Is_Redrawn_With_The_Bar_On_Its_Entry) {
    test_support::Boot();
    test_support::Queue_Extended(Scan_Down);
    Queue_Enter();  // the courier form
    Queue_Esc();
    test_support::Queue_Extended(Scan_Alt_X);
    Trace_Log log;
    std::string status_text;
    uint8_t marker_1 = 0, marker_2 = 0;
    log.on_record = [&](const platform::Trace_Record& record) {
        if (record.ev != "palette_write" || !status_text.empty()) return;
        status_text = test_support::Row_Text(25);
        marker_1 = Cell_Char(22, 16);
        marker_2 = Cell_Char(22, 17);
    };
    EXPECT_EQ(Run_Program(), 0);
    EXPECT_EQ(shell::Main_Choice, 2);
    EXPECT_EQ(status_text.substr(0, 16), "[ALT-X] = EXiT \xB3");
    EXPECT_EQ(marker_2, 16);
    EXPECT_NE(marker_1, 16);
}

// Alt-X is caught in the key hook and not in the menu, so it has to work at any depth: in the
// menu, in a half-filled form and in the help on top of it. The typed answer is dropped.
TEST(Exit_Key_Hook, Alt_X_Ends_The_Program_From_Wherever_Keys_Are_Read) {
    const struct {
        const char* where;
        void (*queue_before)();
    } cases[] = {
        {"the main menu", [] {}},
        {"a form with a typed answer",
         [] {
             Queue_Enter();
             test_support::Queue_Text("Zorro");
         }},
        {"the editor help over a form",
         [] {
             Queue_Enter();
             test_support::Queue_Text("Zorro");
             test_support::Queue_Extended(59);  // F1
         }},
    };
    for (const auto& c : cases) {
        test_support::Boot();
        c.queue_before();
        test_support::Queue_Extended(Scan_Alt_X);
        Trace_Log log;
        EXPECT_EQ(Run_Program(), 0) << c.where;
        // An empty queue shows that the keys before Alt-X were read too, so the program did get as
        // far as the place named.
        EXPECT_EQ(test_support::Queued(), 0u) << c.where;
        EXPECT_TRUE(log.Of("file_create").empty()) << c.where << ": nothing is saved";
        EXPECT_EQ(Split_Exit(log).exit_glyph_loads, 223u) << c.where;
        EXPECT_TRUE(Page_Is(data::Exit_Screen)) << c.where;
    }
}

// The hook is called directly with all 256 codes, once as typed and once as extended keys.
// Extended 173 is left out because it would start the exit sequence and halt.
TEST(Exit_Key_Hook, Passes_Every_Other_Code_Unchanged) {
    test_support::Boot();
    Trace_Log log;
    for (const bool extended : {false, true}) {
        // An int counter is needed: a uint8_t would wrap from 255 to 0 and the loop would not end.
        for (int code = 0; code <= 255; ++code) {
            // A typed 173 is the character ¡ of code page 437 and passes too.
            if (extended && code == screen::Key_Alt_X) continue;
            // The hook gets the code alone, so this flag is what tells Alt-X from the typed
            // character with the same number.
            screen::Last_Key_Extended = extended;
            auto key = static_cast<uint8_t>(code);
            shell::Exit_Key_Hook(key);
            EXPECT_EQ(key, code) << (extended ? "extended" : "typed");
        }
    }
    EXPECT_TRUE(log.records.empty()) << log.Outline();
}

TEST(Exit_Key_Hook, Through_Get_Key_A_Typed_173_Is_A_Character_And_Alt_X_Ends) {
    test_support::Boot();
    screen::Keyboard_Init();
    screen::Set_Key_Hook(shell::Exit_Key_Hook);
    test_support::Queue_Char(173);
    test_support::Queue_Extended(Scan_Alt_X);
    uint8_t typed = 0;
    // Starts as true, so the false expected below must have been copied from the first key.
    bool typed_extended = true;
    const int halt = test_support::Run_Until_Halt([&] {
        typed = screen::Get_Key();
        typed_extended = screen::Last_Key_Extended;
        // This call must not return: the hook sees Alt-X, runs the exit sequence and halts. The
        // failure after it is reached only if the key is handed back.
        screen::Get_Key();
        ADD_FAILURE() << "Alt-X came back from Get_Key";
    });
    EXPECT_EQ(typed, 173);
    EXPECT_FALSE(typed_extended);
    EXPECT_EQ(halt, 0) << "Alt-X ends the program through the exit sequence";
    EXPECT_TRUE(Page_Is(data::Exit_Screen));
}

TEST(Show_Menu_Screen, Replaces_Every_Cell_With_The_Image) {
    test_support::Boot();
    screen::Screen_Init();
    // Every cell gets a character and an attribute first, so a cell that the menu screen skipped
    // would keep its '#' and show up in the comparison.
    for (uint8_t y = 1; y <= 25; ++y)
        screen::Put_Attr_Text(1, y, 0xCE, std::string(80, '#'));
    shell::Show_Menu_Screen();
    EXPECT_TRUE(Page_Is(data::Menu_Screen));
}

}  // namespace
