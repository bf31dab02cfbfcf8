// Palette mode, where the terminal answered for its 16 colours: the bytes
// of a fade pass, of the first paints and of the commonest keys, each held
// against its budget and against today's way (256 colours) in the same run.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "budgets.h"
#include "frame_recorder.h"

namespace perf {
namespace {

frontends::Terminal_Profile Palette_Options() {
    frontends::Terminal_Profile options = Xterm_256_Options();
    options.palette = true;
    return options;
}

// The bytes of each frame from Alt-X up to the credits screen.
std::vector<std::size_t> Fade_Out_Passes(const Recorded_Run& run) {
    std::vector<std::size_t> passes;
    for (const Recorded_Frame& frame : run.frames) {
        if (frame.after_key != 1) continue;
        if (frame.credits_shown) break;
        passes.push_back(frame.bytes.size());
    }
    return passes;
}

TEST(Palette_Fade_Out, Every_Step_Is_Its_Own_Picture_For_A_Fraction_Of_The_Bytes) {
    const Recorded_Run palette = Record_Run(Palette_Options(), Keys({"Alt-X"}));
    const Recorded_Run today = Record_Run(Xterm_256_Options(), Keys({"Alt-X"}));
    ASSERT_EQ(palette.exit_code, 0);
    std::set<std::string> pictures;
    for (const Recorded_Frame& frame : palette.frames) {
        if (frame.after_key == 1 && !frame.credits_shown) pictures.insert(frame.bytes);
    }
    EXPECT_EQ(pictures.size(), Fade_Out_Steps) << "each step of the palette sets different entries";

    std::vector<std::size_t> passes = Fade_Out_Passes(palette);
    ASSERT_EQ(passes.size(), Fade_Out_Steps);
    std::sort(passes.begin(), passes.end());
    EXPECT_LE(passes[passes.size() / 2], Palette_Fade_Pass_Median_Goal);
    EXPECT_LE(passes.back(), Palette_Fade_Pass_Budget) << "the largest pass";
    const std::vector<std::size_t> today_passes = Fade_Out_Passes(today);
    ASSERT_FALSE(today_passes.empty());
    EXPECT_LE(passes.back(), *std::min_element(today_passes.begin(), today_passes.end()))
        << "a pass costs more than today's smallest";
}

// The run of writer_bytes_test: four moves of the bar, the coder form, ten
// characters, three Backspaces.
std::vector<frontends::Pc_Key> Typing_Keys() {
    return Keys(
        {"Down", "Up", "Down", "Up", "Enter", "\"abcdefghij\"", "Backspace", "Backspace", "Backspace"});
}

TEST(Palette_Keys, Paints_And_Keys_Cost_No_More_Than_Today) {
    const Recorded_Run palette = Record_Run(Palette_Options(), Typing_Keys());
    const Recorded_Run today = Record_Run(Xterm_256_Options(), Typing_Keys());
    ASSERT_EQ(palette.exit_code, 124) << "the keys did not all reach the program";
    // Before the first key: the start-up, and last the menu's first paint.
    const auto last_before_keys = [](const Recorded_Run& run) {
        std::string last;
        for (const Recorded_Frame& frame : run.frames) {
            if (frame.after_key == 0) last = frame.bytes;
        }
        return last;
    };
    EXPECT_LE(last_before_keys(palette).size(), last_before_keys(today).size()) << "the menu's first paint";
    struct Step {
        const char* what;
        std::size_t first, count, budget;
    };
    const Step steps[] = {
        {"a move of the bar", 1, 4, Menu_Move_Budget},
        {"the form's first paint", 5, 1, std::numeric_limits<std::size_t>::max()},
        {"a typed character", 6, 10, Typed_Character_Budget},
        {"a Backspace", 16, 3, Dialog_Typed_Character_Bytes},
    };
    for (const Step& step : steps) {
        for (std::size_t k = step.first; k < step.first + step.count; ++k) {
            const std::size_t mine = palette.After_Key(k).size(), theirs = today.After_Key(k).size();
            EXPECT_GT(mine, 0u) << step.what << " (key " << k << ") changed nothing";
            EXPECT_LE(mine, theirs) << step.what << " (key " << k << ") cost more than today";
            EXPECT_LE(mine, step.budget) << step.what << " (key " << k << ")";
        }
    }
}

}  // namespace
}  // namespace perf
