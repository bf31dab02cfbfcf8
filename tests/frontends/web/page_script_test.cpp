/*
 * Runs key scripts against a made-up clock and checks when a token is handed over.
 * Parse_Key_Script turns text into items, Script_Start puts them in a Page_Script with a start
 * time, and Script_Take then removes the next token once it may go. A token without a wait needs a
 * waiting program; one after a wait needs only its moment. The Page_Script carries the position
 * from call to call, so looks must come in time order.
 */
#include "frontends/web/page_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_names.h"

namespace frontends {
namespace {

using test_support::Case_Name;
using test_support::PrintTo;

// The tables count in milliseconds, while the script functions get times a thousand times finer.
constexpr uint64_t Ms = 1000;

// One look of the page at the script: at `t_ms`, the program waiting or
// busy, and the token it hands over then ("-" for none).
struct Look {
    uint64_t t_ms;
    bool program_waits;
    // Written as Describe prints it, so "key 97" is the character code of 'a'.
    std::string taken;
};

struct Feed_Case {
    const char* name;
    const char* script;
    std::vector<Look> looks;
};

std::string Describe(const std::optional<Script_Item>& item) {
    if (!item) return "-";
    switch (item->kind) {
        case Script_Item::Kind::Key:
            return "key " + std::to_string(item->key.character);
        case Script_Item::Kind::Snap:
            return "snap";
        case Script_Item::Kind::Click:
            return "click";
        default:
            return "other";
    }
}

class Page_Feeding : public testing::TestWithParam<Feed_Case> {};

TEST_P(Page_Feeding, Hands_Over_Tokens_As_The_Headless_Script_Does) {
    const Feed_Case c = GetParam();
    Key_Script parsed = Parse_Key_Script(c.script);
    ASSERT_FALSE(parsed.error);
    Page_Script script;
    Script_Start(script, parsed.items, 0);
    for (const Look& look : c.looks) {
        const uint64_t now = look.t_ms * Ms;
        // Asked before the take, because a successful take moves the script on and the answer
        // would then concern the next token.
        const bool ready = Script_Ready(script, now, look.program_waits);
        const std::string taken = Describe(Script_Take(script, now, look.program_waits));
        EXPECT_EQ(taken, look.taken) << "at " << look.t_ms << " ms";
        EXPECT_EQ(ready, taken != "-") << "Script_Ready at " << look.t_ms << " ms";
    }
}

// In the third case "a" goes at 40, so "b" falls due at 40 + 100 = 140: a waiting program gets
// nothing at 139, and a busy one gets it at 140. In the second, "c" has no wait of its own and is
// held back at 102 until the program waits.
INSTANTIATE_TEST_SUITE_P(
    Table, Page_Feeding,
    testing::Values(
        Feed_Case{
            "Untimed_Tokens_Wait_For_The_Program",
            "\"a\" \"b\"",
            {{5, false, "-"}, {6, true, "key 97"}, {7, false, "-"}, {9, true, "key 98"}, {10, true, "-"}}},
        Feed_Case{"After_A_Wait_At_Its_Moment_Even_While_Busy",
                  "\"a\" Wait:100 \"b\" \"c\"",
                  {{1, true, "key 97"},
                   {50, true, "-"},
                   {101, false, "key 98"},
                   {102, false, "-"},
                   {103, true, "key 99"}}},
        Feed_Case{"A_Wait_Counts_From_The_Previous_Token",
                  "\"a\" Wait:100 \"b\"",
                  {{40, true, "key 97"}, {139, true, "-"}, {140, false, "key 98"}}},
        Feed_Case{"A_Late_Look_Hands_Over_A_Timed_Token_At_Once", "Wait:10 \"a\"", {{500, false, "key 97"}}},
        Feed_Case{"Snap_Is_A_Token_Too", "Snap \"a\"", {{1, true, "snap"}, {2, true, "key 97"}}},
        Feed_Case{"Used_Up", "", {{1, true, "-"}}}),
    Case_Name{});

TEST(Page_Feeding_Due, Only_A_Token_After_A_Wait_Falls_Due_By_The_Clock) {
    Page_Script script;
    Script_Start(script, Parse_Key_Script("\"a\" Wait:100 \"b\"").items, 20 * Ms);
    EXPECT_FALSE(Script_Due(script)) << "the first token waits for the program";
    ASSERT_TRUE(Script_Take(script, 30 * Ms, true));
    ASSERT_TRUE(Script_Due(script));
    // The wait runs from the take at 30 ms, giving 130, and not from the start at 20 ms, which
    // would give 120.
    EXPECT_EQ(*Script_Due(script), 130 * Ms);
    EXPECT_TRUE(Script_Running(script));
    ASSERT_TRUE(Script_Take(script, 131 * Ms, false));
    EXPECT_FALSE(Script_Running(script));
    EXPECT_FALSE(Script_Due(script));
}

TEST(Page_Feeding_Due, A_New_Script_Replaces_The_Rest_Of_The_Old) {
    Page_Script script;
    Script_Start(script, Parse_Key_Script("\"a\" \"b\"").items, 0);
    ASSERT_TRUE(Script_Take(script, Ms, true));
    // "b" is still pending here; were it kept, the next take would give "key 98", or the script
    // would still be running afterwards.
    Script_Start(script, Parse_Key_Script("\"c\"").items, 2 * Ms);
    EXPECT_EQ(Describe(Script_Take(script, 3 * Ms, true)), "key 99");
    EXPECT_FALSE(Script_Running(script));
}

}  // namespace
}  // namespace frontends
