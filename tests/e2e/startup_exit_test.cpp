// The program's ways in and out, run whole: the start-up animation, the
// exit sequence with its fades, the missing EGA/VGA adapter and Ctrl-Break.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "data/images.h"
#include "e2e/appgen_run.h"
#include "e2e/scripted_run.h"

namespace e2e_runs {
namespace {

using e2e_runs::PrintTo;

// Fades are told from other pauses by this exact length, so a change of the program's fade pause
// has to be made here too.
constexpr double Fade_Step_Ms = 5;

// The trace as runs of one kind ("port61x1200"), leaving out the fades'
// 5 ms pauses, which stand between every two palette writes.
std::string Outline(const std::vector<Json>& trace) {
    std::vector<std::pair<std::string, int>> runs;
    for (const Json& line : trace) {
        const std::string ev = line.value("ev", "");
        // Dropped before the runs are built, so the palette writes on either side of a pause join:
        // write, pause, write gives "palette_writex2".
        if (ev == "delay" && line.value("ms", 0.0) == Fade_Step_Ms) continue;
        if (!runs.empty() && runs.back().first == ev) {
            ++runs.back().second;
        } else {
            runs.emplace_back(ev, 1);
        }
    }
    std::string text;
    // A run of one gets no count, and each run is followed by a blank, which is why the expected
    // text ends in one.
    for (const auto& [ev, count] : runs)
        text += ev + (count > 1 ? "x" + std::to_string(count) : "") + " ";
    return text;
}

// One number for each palette write, in trace order. A step of a fade changes the sum, so rising
// and falling sums show the direction of the fade without comparing single colours.
std::vector<int> Sums(const std::vector<Json>& palette_writes) {
    std::vector<int> sums;
    for (const Json& write : palette_writes)
        sums.push_back(write["sum"].get<int>());
    return sums;
}

int Palette_Sum(const Json& snap) {
    int sum = 0;
    for (const Json& component : snap["palette"])
        sum += component.get<int>();
    return sum;
}

// Gives the number of passes a fade needs, as the largest component takes the longest to reach 0
// in steps of one. An empty palette gives 0.
int Largest_Component(const Json& snap) {
    int largest = 0;
    for (const Json& component : snap["palette"])
        largest = std::max(largest, component.get<int>());
    return largest;
}

// Keeps the order of the trace, so an index into the result means "the nth event of this kind".
std::vector<Json> Of_Kind(const std::vector<Json>& trace, const std::string& ev) {
    std::vector<Json> lines;
    std::copy_if(trace.begin(), trace.end(), std::back_inserter(lines),
                 [&](const Json& line) { return line.value("ev", "") == ev; });
    return lines;
}

// Checks the 223 loads from index `from` on, since 255 - 33 + 1 = 223. A failed ASSERT leaves this
// helper but not the test that called it.
void Expect_Glyphs_33_To_255(const std::vector<Json>& loads, std::size_t from, const char* which) {
    ASSERT_GE(loads.size(), from + 223) << which;
    for (int ch = 33; ch <= 255; ++ch) {
        ASSERT_EQ(loads[from + static_cast<std::size_t>(ch - 33)]["char"], ch)
            << which << " font, load " << ch - 33;
    }
}

TEST(Start_Up_And_Exit, Menu_Screen_In_The_Styled_Font_Then_Alt_X_Leaves_The_Exit_Screen) {
    const e2e::Run run = e2e::Run_Script("Snap Alt-X");
    ASSERT_EQ(run.status, 0) << run.err;

    const Json menu = run.Snap(1);
    EXPECT_EQ(menu["font"], "styled");
    EXPECT_TRUE(menu["cursor"]["hidden"].get<bool>());
    EXPECT_EQ(Row_Chars(menu, 25), Menu_Status_Chars);
    EXPECT_EQ(Row_Attrs(menu, 25), Menu_Status_Attrs);
    // The rectangle of the menu itself, columns 22 to 60 and rows 16 to 23, is left out of the
    // comparison, and so is row 25, which was checked just above.
    EXPECT_EQ(Differences(Page(menu), Page(data::Menu_Screen),
                          [](int col, int row) { return !Inside(col, row, 22, 16, 60, 23) && row != 25; }),
              "")
        << "the menu screen around the menu";

    Expect_Exit_Screen(run);
    // The fades change the palette on the way out, so this fails if the saved one was not put
    // back.
    EXPECT_EQ(run.Final()["palette"], menu["palette"]) << "the palette is not back as it was";
}

TEST(Start_Up_And_Exit, Trace_Chirps_Pauses_Loads_The_Font_Then_Fades_Out_And_In) {
    const e2e::Run run = e2e::Run_Script("Snap Alt-X");
    ASSERT_EQ(run.status, 0) << run.err;
    const Json menu = run.Snap(1);
    const std::vector<Json> trace = run.Trace();
    ASSERT_FALSE(trace.empty());

    // Every component steps one unit a pass, so each fade takes as many
    // passes as the largest component; the fade in also writes the saved
    // palette once more at its end. The menu hides the cursor that the
    // start-up has just shown.
    const int passes = Largest_Component(menu);
    ASSERT_GT(passes, 0);
    // The order is the point here: the standard font is loaded between the two fades, while the
    // palette is black, so the change of glyphs isn't seen.
    EXPECT_EQ(Outline(trace),
              "cursor_shape port61x1200 delay port61x1200 delay glyph_loadx223 cursor_shapex2 "
              "palette_writex" +
                  std::to_string(passes) + " glyph_loadx223 palette_writex" + std::to_string(passes + 1) +
                  " cursor_shape halt ");
    // A VGA colour component has 6 bits and reaches 63 at most.
    EXPECT_LE(passes, 63);

    const std::vector<Json> shapes = Of_Kind(trace, "cursor_shape");
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(shapes[0]["t"], 0);
    // Bit 5 (hex 20) of the VGA cursor start register turns the cursor off; 0x26 has it set. Both
    // sides are pairs of Json so that they compare as one type.
    EXPECT_EQ(std::make_pair(shapes[0]["start"], shapes[0]["end"]), std::make_pair(Json(0x26), Json(7)))
        << "hidden first";
    EXPECT_EQ(std::make_pair(shapes[1]["start"], shapes[1]["end"]), std::make_pair(Json(5), Json(6)))
        << "shown after the font";
    EXPECT_EQ(std::make_pair(shapes[3]["start"], shapes[3]["end"]), std::make_pair(Json(5), Json(6)))
        << "shown at the end";

    // Both chirps toggle the speaker bit alone and leave the port as it was.
    const std::vector<Json> writes = Of_Kind(trace, "port61");
    ASSERT_EQ(writes.size(), 2400u);
    for (std::size_t i = 1; i < writes.size(); ++i) {
        // Successive writes may differ in bit 1 alone. At i = 1200 the first write of the second
        // chirp is compared with the last of the first, so the alternation must hold across the
        // pause as well.
        ASSERT_EQ(writes[i]["value"].get<int>() ^ writes[i - 1]["value"].get<int>(), 2)
            << "port 61h write " << i;
    }
    // Each chirp makes 1200 toggles, an even number, so its last write has to bring back the value
    // the port had before.
    EXPECT_EQ(writes[1199]["value"], menu["port61"]);
    EXPECT_EQ(writes[2399]["value"], menu["port61"]);

    const std::vector<Json> delays = Of_Kind(trace, "delay");
    ASSERT_GE(delays.size(), 2u);
    // The start-up's two pauses come before the fades, so they are the first two delays in the
    // trace.
    EXPECT_EQ(delays[0]["ms"], 750);
    EXPECT_EQ(delays[1]["ms"], 750);
    // The t of a delay is its start, so t + 750 is its end. Times are compared exactly, so
    // toggling the speaker may take no time on the run's clock.
    EXPECT_EQ(writes[1200]["t"].get<double>(), delays[0]["t"].get<double>() + 750) << "the second chirp";
    const std::vector<Json> loads = Of_Kind(trace, "glyph_load");
    ASSERT_EQ(loads.size(), 446u);
    EXPECT_EQ(loads[0]["t"].get<double>(), delays[1]["t"].get<double>() + 750) << "the font after the pause";
    // The menu's time equals that of the first glyph load, so the loading itself takes no time on
    // this clock either.
    EXPECT_EQ(menu["time_ms"], loads[0]["t"]) << "the menu waits right after the start-up";
    Expect_Glyphs_33_To_255(loads, 0, "styled");
    Expect_Glyphs_33_To_255(loads, 223, "standard");

    const std::vector<int> sums = Sums(Of_Kind(trace, "palette_write"));
    // Three parts: the passes of the fade out, as many of the fade in, and one write of the saved
    // palette. With 63 passes that makes 127 writes: 0 to 62, 63 to 125, and 126.
    ASSERT_EQ(sums.size(), static_cast<std::size_t>(2 * passes + 1));
    const std::vector<int> out(sums.begin(), sums.begin() + passes);
    const std::vector<int> in(sums.begin() + passes, sums.end() - 1);
    const int saved = Palette_Sum(menu);
    // Sorted when read backwards means that the sums fall; no two equal neighbours means that they
    // fall at every pass.
    EXPECT_TRUE(std::is_sorted(out.rbegin(), out.rend()) &&
                std::adjacent_find(out.begin(), out.end()) == out.end())
        << "the fade out does not fall pass by pass";
    EXPECT_EQ(out.back(), 0) << "the fade out does not end black";
    EXPECT_TRUE(std::is_sorted(in.begin(), in.end()) && std::adjacent_find(in.begin(), in.end()) == in.end())
        << "the fade in does not rise pass by pass";
    // The last pass already reaches the saved palette, so the extra write after it repeats the
    // same sum.
    EXPECT_EQ(in.back(), saved);
    EXPECT_EQ(sums.back(), saved) << "the saved palette is not written at the end";
    // The two start-up pauses plus one for each pass of both fades. The closing write of the saved
    // palette has no pause of its own.
    EXPECT_EQ(Of_Kind(trace, "delay").size(), 2 + 2 * static_cast<std::size_t>(passes)) << "one pause a pass";

    EXPECT_EQ(trace.back()["ev"], "halt");
    EXPECT_EQ(trace.back()["code"], 0);
}

// A key pressed while the exit sequence fades: the fade out does not look
// at the keyboard, the fade in stops after the pass in which the key came.
struct Key_Case {
    const char* name;
    bool in_fade_in;
    int passes_in;  // whole passes of the fade in before the key comes
};

// The writes expected after the fade out are `passes_in` + 2: 2 in the first case, 12 in the
// second.
const Key_Case Key_Cases[] = {
    {"During_The_Fade_Out_Cuts_The_Fade_In_After_One_Pass", false, 0},
    {"During_The_Fade_In_Cuts_It_After_That_Pass", true, 10},
};

class Key_During_Exit : public ::testing::TestWithParam<Key_Case> {};

TEST_P(Key_During_Exit, Ends_The_Fade_In_With_The_Saved_Palette) {
    const Key_Case& c = GetParam();
    // A run without the key comes first, to measure when the fade in starts and how many passes it
    // has. The moment of the key press is worked out from it.
    const e2e::Run plain = e2e::Run_Script("Snap Alt-X");
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::vector<Json> plain_writes = plain.Events("palette_write");
    const int passes = Largest_Component(plain.Snap(1));
    ASSERT_EQ(plain_writes.size(), static_cast<std::size_t>(2 * passes + 1));
    const double alt_x = plain.Snap(1)["time_ms"].get<double>();
    // Writes 0 to passes - 1 belong to the fade out, so the one at index `passes` opens the fade
    // in.
    const double fade_in = plain_writes[static_cast<std::size_t>(passes)]["t"].get<double>();

    // Inside a pause, never at a pass's edge.
    const double key = c.in_fade_in ? fade_in + Fade_Step_Ms * c.passes_in + 2 : alt_x + 102;
    // Wait counts from Alt-X, which follows the snapshot at the same time. 102 ms is 2 ms into the
    // twenty-first pause, so the fade out needs at least 21 passes to be still running. In the
    // other case the key comes 52 ms into the fade in, 2 ms after its eleventh write.
    const int wait = static_cast<int>(key - alt_x);
    const e2e::Run run = e2e::Run_Script("Snap Alt-X Wait:" + std::to_string(wait) + " Space");
    ASSERT_EQ(run.status, 0) << run.err;

    const std::vector<int> sums = Sums(run.Events("palette_write"));
    // Makes sure that the two ranges below stay inside `sums` and that `in` isn't empty.
    ASSERT_GT(sums.size(), static_cast<std::size_t>(passes));
    const std::vector<int> out(sums.begin(), sums.begin() + passes);
    const std::vector<int> in(sums.begin() + passes, sums.end());
    const int saved = Palette_Sum(run.Snap(1));
    EXPECT_EQ(out.back(), 0) << "the fade out ran to black";
    // One write more than `passes_in` for the pass during which the key came, and one for the
    // saved palette: with 10 whole passes, 11 + 1 = 12.
    EXPECT_EQ(in.size(), static_cast<std::size_t>(c.passes_in + 2))
        << "fade-in writes: passes and the saved palette";
    EXPECT_EQ(in.back(), saved) << "the full palette is not set at once";
    // The last write but one is the final pass that ran; had the fade gone to its end, it would
    // equal the saved sum.
    EXPECT_LT(in[in.size() - 2], saved) << "the fade was not cut short";
    EXPECT_EQ(run.Final()["palette"], run.Snap(1)["palette"]);
    Expect_Exit_Screen(run);
    EXPECT_LT(run.Final()["time_ms"].get<double>(), plain.Final()["time_ms"].get<double>());
}

INSTANTIATE_TEST_SUITE_P(Exit_Program, Key_During_Exit, ::testing::ValuesIn(Key_Cases), Case_Name());

// FE is the small filled square of code page 437. The blank after it also ends the hex escape.
const std::string Fatal_Messages[] = {"\xFE Requires EGA/VGA Graphics!", "\xFE 3 x Credits Nuked !!"};

struct Adapter_Case {
    const char* name;
    const char* adapter;
    bool check_image;  // an MDA shows the monochrome page, which the image need not reach
};

// Both adapters must lead to the same messages, cursor and pause; the flag only decides whether
// the rest of the screen is compared with the stored image.
const Adapter_Case Fatal_Adapters[] = {{"CGA", "cga", true}, {"MDA", "mda", false}};

class Without_EGA_VGA : public ::testing::TestWithParam<Adapter_Case> {};

TEST_P(Without_EGA_VGA, Shows_The_Fatal_Screen_Pauses_And_Ends_With_0) {
    // The key script is empty, so the program has to come to its end without a key.
    const e2e::Run run = e2e::Run_Script("", {"--adapter", GetParam().adapter});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json final_record = run.Final();
    EXPECT_EQ(final_record["exit_code"], 0);
    for (int i = 0; i < 2; ++i) {
        const int row = 3 + i;
        const std::string& message = Fatal_Messages[i];
        // Index 13 is column 14, where both messages start, in rows 3 and 4.
        EXPECT_EQ(Row_Chars(final_record, row).substr(13, message.size()), message) << "row " << row;
        EXPECT_EQ(Row_Attrs(final_record, row).substr(13, message.size()),
                  std::string(message.size(), '\x0C'))
            << "row " << row << " is not light red on black";
    }
    if (GetParam().check_image) {
        // Leaves out columns 14 to 41 of rows 3 and 4, the room of the longer message: 28
        // characters from column 14 on.
        EXPECT_EQ(
            Differences(Page(final_record), Page(data::Fatal_Screen),
                        [](int col, int row) { return !(row == 3 || row == 4) || col < 14 || col > 41; }),
            "")
            << "the fatal screen around the messages";
    }
    EXPECT_EQ(final_record["cursor"], Json::parse(R"({"col":1,"row":5,"start":5,"end":6,"hidden":false})"));
    EXPECT_EQ(final_record["font"], "standard");

    EXPECT_TRUE(run.Events("glyph_load").empty()) << "the styled font was loaded";
    EXPECT_TRUE(run.Events("palette_write").empty()) << "the palette was touched";
    const std::vector<Json> delays = run.Events("delay");
    ASSERT_EQ(delays.size(), 1u);
    EXPECT_EQ(delays[0]["ms"], 1500);
    // The one pause accounts for the whole time of the run, so no start-up animation and no fade
    // took place.
    EXPECT_EQ(final_record["time_ms"], 1500);
}

INSTANTIATE_TEST_SUITE_P(Adapters, Without_EGA_VGA, ::testing::ValuesIn(Fatal_Adapters), Case_Name());

TEST(Start_Up_And_Exit, EGA_Runs_With_The_Styled_Font_And_Fades_Of_One_Pass) {
    const e2e::Run run = e2e::Run_Script("Snap Alt-X", {"--adapter", "ega"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.Snap(1)["font"], "styled");
    EXPECT_EQ(Row_Chars(run.Snap(1), 25), Menu_Status_Chars);
    // No colour registers: the palette reads as black, so each fade ends
    // after its first pass.
    EXPECT_TRUE(run.Events("palette_write").empty());
    std::vector<double> pauses;
    for (const Json& delay : run.Events("delay"))
        pauses.push_back(delay["ms"].get<double>());
    // The start-up's two pauses, then one step for each fade. Even a black palette costs one pass,
    // because the program tests for the end after a pass and not before it.
    EXPECT_EQ(pauses, (std::vector<double>{750, 750, Fade_Step_Ms, Fade_Step_Ms}));
    EXPECT_EQ(run.Events("glyph_load").size(), 446u);
    Expect_Exit_Screen(run);
}

TEST(Start_Up_And_Exit, Heap_Too_Small_For_A_Form_Ends_With_The_Engine_Report_And_Code_10) {
    // The heap lasts for the menu but not for the form that c opens. The snapshot catches the
    // report, and Space then answers it.
    const e2e::Run run = e2e::Run_Script("\"c\" Snap Space", {"--heap", "100"});
    ASSERT_EQ(run.status, 10) << run.err;
    const Json report = run.Snap(1);
    const std::string row = Row_Chars(report, 12);
    const std::string start = "Error 2 : Insufficient Memory on Heap. Available ";
    // Only the fixed beginning is compared, since the amounts that follow it are not part of what
    // the test settles.
    EXPECT_EQ(row.substr(0, start.size()), start);
    // The length of the text without the blanks after it, so that the attribute check covers the
    // message and not the rest of the row. A blank row gives 0, as npos + 1 wraps.
    const std::size_t length = row.find_last_not_of(' ') + 1;
    EXPECT_NE(row.find(". Required "), std::string::npos) << row;
    EXPECT_EQ(Row_Attrs(report, 12).substr(0, length), std::string(length, '\x70')) << "black on light grey";
    EXPECT_EQ(run.Final()["exit_code"], 10);
    EXPECT_EQ(Written_Files(run), std::set<std::string>{});
}

struct Break_Case {
    const char* name;
    const char* keys;
    // Both count from 1. The caret is expected in this very cell, so the values must follow any
    // change to `keys`.
    int col, row;  // where the cursor stood
};

// In the form, the position is where the cursor stands once x has been typed in the second field.
const Break_Case Break_Cases[] = {
    {"At_The_Main_Menu", "Ctrl-Break", 1, 1},
    {"In_A_Form", "\"c\" \"Blue\" Tab \"x\" Ctrl-Break", 16, 9},
};

class Ctrl_Break : public ::testing::TestWithParam<Break_Case> {};

TEST_P(Ctrl_Break, Writes_Caret_C_And_Ends_With_255_Without_The_Exit_Sequence) {
    const Break_Case& c = GetParam();
    const e2e::Run run = e2e::Run_Script(c.keys);
    ASSERT_EQ(run.status, 255) << run.err;
    const Json final_record = run.Final();
    // The two characters go to the cursor's place, and a new line follows: the cursor is then in
    // column 1 of the next row.
    EXPECT_EQ(Row_Chars(final_record, c.row).substr(static_cast<std::size_t>(c.col - 1), 2), "^C");
    EXPECT_EQ(final_record["cursor"]["col"], 1);
    EXPECT_EQ(final_record["cursor"]["row"], c.row + 1);
    // The exit sequence loads the standard font and writes the palette, so the styled font and the
    // absence of palette writes both show that it was left out.
    EXPECT_EQ(final_record["font"], "styled") << "the exit sequence ran";
    EXPECT_TRUE(run.Events("palette_write").empty()) << "the exit sequence ran";
    // The break drops the answers already typed: no file may be created, not even one that is
    // removed again before the end.
    EXPECT_TRUE(run.Events("file_create").empty());
    EXPECT_EQ(Written_Files(run), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Ends, Ctrl_Break, ::testing::ValuesIn(Break_Cases), Case_Name());

}  // namespace
}  // namespace e2e_runs
