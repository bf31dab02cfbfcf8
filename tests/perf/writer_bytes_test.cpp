// The bytes the terminal front end writes for the commonest things a person
// does: type into a field, move the menu bar, open a form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "budgets.h"
#include "frame_recorder.h"

namespace perf {
namespace {

constexpr std::string_view Sync_Begin = "\x1b[?2026h";

std::string Shown(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        if (c == '\x1b')
            out += "\\e";
        else
            out += c;
    }
    return out;
}

// Four moves of the bar, the coder form, ten characters, three Backspaces,
// recorded once for all the cases below.
const Recorded_Run& Typing_Run() {
    static const Recorded_Run run = Record_Run(
        Xterm_256_Options(),
        Keys({"Down", "Up", "Down", "Up", "Enter", "\"abcdefghij\"", "Backspace", "Backspace", "Backspace"}));
    return run;
}

// The keys' places in that run, counted from 1.
constexpr std::size_t First_Move = 1, Form_Opened = 5, First_Typed = 6, First_Backspace = 16;

TEST(Typing_And_Moving, Each_Typed_Character_Costs_No_More_Than_In_Dialog) {
    ASSERT_EQ(Typing_Run().exit_code, 124) << "the keys did not all reach the program";
    for (std::size_t k = First_Typed; k < First_Typed + 10; ++k) {
        const std::string bytes = Typing_Run().After_Key(k);
        EXPECT_FALSE(bytes.empty()) << "character " << k - First_Typed + 1 << " changed nothing on screen";
        EXPECT_LE(bytes.size(), Typed_Character_Budget)
            << "character " << k - First_Typed + 1 << " cost " << bytes.size() << " bytes: " << Shown(bytes);
    }
    // Typed at the end of the text, a character is its glyph and nothing else.
    EXPECT_EQ(Typing_Run().After_Key(First_Typed + 1), "b");
}

TEST(Typing_And_Moving, Backspace_Costs_No_More_Than_A_Typed_Character_In_Dialog) {
    for (std::size_t k = First_Backspace; k < First_Backspace + 3; ++k) {
        const std::string bytes = Typing_Run().After_Key(k);
        EXPECT_FALSE(bytes.empty());
        EXPECT_LE(bytes.size(), Dialog_Typed_Character_Bytes) << Shown(bytes);
    }
}

TEST(Typing_And_Moving, A_Move_Of_The_Menu_Bar_Costs_No_More_Than_In_Dialog) {
    std::size_t total = 0;
    for (std::size_t k = First_Move; k < First_Move + 4; ++k) {
        const std::string bytes = Typing_Run().After_Key(k);
        EXPECT_LE(bytes.size(), Menu_Move_Budget) << "move " << k << ": " << Shown(bytes);
        EXPECT_EQ(bytes.find(Sync_Begin), std::string::npos)
            << "a two-row change needs no synchronized-update marks: " << Shown(bytes);
        total += bytes.size();
    }
    EXPECT_LE(total / 4, Dialog_Menu_Move_Bytes) << "on average a move cost " << total / 4 << " bytes";
}

TEST(Typing_And_Moving, Opening_A_Form_Is_One_Update_Smaller_Than_Drawing_Its_Page_Afresh) {
    std::vector<const Recorded_Frame*> frames;
    for (const Recorded_Frame& frame : Typing_Run().frames) {
        if (frame.after_key == Form_Opened) frames.push_back(&frame);
    }
    ASSERT_EQ(frames.size(), 1u) << "the form was drawn in several frames";
    const std::string& paint = frames.front()->bytes;
    EXPECT_EQ(paint.rfind(Sync_Begin, 0), 0u) << "a whole form must not be seen half drawn";
    // The same page on a terminal whose contents are not known, as after a resize.
    frontends::Screen_Writer fresh;
    frontends::Writer_Reset(fresh, Xterm_256_Options(), frontends::Page_Cols, frontends::Page_Rows);
    const std::string afresh = frontends::Write_Frame(fresh, frames.front()->screen);
    EXPECT_LT(paint.size(), afresh.size()) << "the form's first paint cost " << paint.size()
                                           << " bytes, drawing its page afresh " << afresh.size();
}

}  // namespace
}  // namespace perf
