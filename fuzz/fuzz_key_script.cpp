// The headless key script's parser over any text. A script is either
// accepted, every item one the player can deliver, or refused with a reason
// and the token as it stands in the script, with no items, and a message of
// one line. Parsing does not depend on what stands around a script: two
// accepted scripts joined by a line break (a comment runs to the end of its
// line) give both item lists, and a refused one stays refused for the same
// token after an accepted one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "frontends/shared/key_script.h"

namespace {

using frontends::Key_Script;
using frontends::Script_Item;

constexpr int Farthest_Move = 1000;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "broken rule: %s\n", what.c_str());
    std::abort();
}

void Check_Item(const Script_Item& item) {
    switch (item.kind) {
        case Script_Item::Kind::Key:
            break;
        case Script_Item::Kind::Mouse:
            if (item.dx < -Farthest_Move || item.dx > Farthest_Move || item.dy < -Farthest_Move ||
                item.dy > Farthest_Move) {
                Fail("a mouse move of " + std::to_string(item.dx) + "," + std::to_string(item.dy));
            }
            break;
        case Script_Item::Kind::Click:
            if (item.buttons < 1 || item.buttons > 3)
                Fail("a click of buttons " + std::to_string(item.buttons));
            break;
        case Script_Item::Kind::Wait:
        case Script_Item::Kind::Snap:
        case Script_Item::Kind::Ctrl_Break:
            break;
        default:
            Fail("an item of no kind");
    }
}

void Check(std::string_view script, const Key_Script& parsed) {
    if (!parsed.error) {
        for (const Script_Item& item : parsed.items)
            Check_Item(item);
        return;
    }
    const frontends::Script_Error& error = *parsed.error;
    if (!parsed.items.empty()) Fail("a refused script with items");
    if (error.reason.empty()) Fail("refused without a reason");
    if (error.token.empty() || script.find(error.token) == std::string_view::npos) {
        Fail("the refused token is not in the script: '" + error.token + "'");
    }
    // The message is one line: it names the token as far as its first line
    // break (a quote left open runs on to the end of the script).
    const std::string message = frontends::Script_Error_Message(error);
    const std::string first_line = error.token.substr(0, error.token.find_first_of("\r\n"));
    if (message.find(first_line) == std::string::npos || message.find(error.reason) == std::string::npos) {
        Fail("the message does not name the token and the reason: " + message);
    }
    if (message.find_first_of("\r\n") != std::string::npos)
        Fail("a message of more than one line: " + message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    const Key_Script parsed = frontends::Parse_Key_Script(script);
    Check(script, parsed);

    const std::string after_enter = "Enter " + std::string(script);
    const Key_Script joined = frontends::Parse_Key_Script(after_enter);
    Check(after_enter, joined);
    if (parsed.error) {
        if (!joined.error || joined.error->token != parsed.error->token)
            Fail("refused alone, not after Enter");
        return 0;
    }
    if (joined.error) Fail("accepted alone, refused after Enter: '" + joined.error->token + "'");
    if (joined.items.size() != parsed.items.size() + 1) Fail("Enter before the script changed its items");

    const std::string twice = std::string(script) + "\n" + std::string(script);
    const Key_Script doubled = frontends::Parse_Key_Script(twice);
    if (doubled.error) Fail("accepted alone, refused twice over: '" + doubled.error->token + "'");
    if (doubled.items.size() != 2 * parsed.items.size()) Fail("the script twice over gave other items");
    for (std::size_t i = 0; i < parsed.items.size(); ++i) {
        if (!(doubled.items[i] == parsed.items[i]) ||
            !(doubled.items[i + parsed.items.size()] == parsed.items[i])) {
            Fail("item " + std::to_string(i) + " differs when the script is given twice");
        }
    }
    return 0;
}
