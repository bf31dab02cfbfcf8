// A key script fed to the page's program in real time, by the rules of the
// headless script: a token is handed over when the program waits for input
// with an empty keyboard buffer (and no click still held), or, after a
// Wait:, at its moment even while the program is busy.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "frontends/shared/key_script.h"

namespace frontends {

struct Page_Script {
    std::vector<Script_Item> items;
    std::size_t next = 0;
    uint64_t anchor_us = 0;  // when the previous token was handed over
    bool timed = false;      // the next token follows a Wait: and is due at anchor_us
};

// Starts `items` at host time `now_us`, in place of any script not yet done.
void Script_Start(Page_Script& script, std::vector<Script_Item> items, uint64_t now_us);
// Tokens are left.
bool Script_Running(const Page_Script& script);
// When the next token falls due by the clock alone, or nothing.
std::optional<uint64_t> Script_Due(const Page_Script& script);
// A token is due at `now_us` (Script_Take would give one).
bool Script_Ready(const Page_Script& script, uint64_t now_us, bool program_waits);
// The next token to hand over at `now_us`, if one is due; `program_waits`
// says the program waits for input with nothing in its buffer.
std::optional<Script_Item> Script_Take(Page_Script& script, uint64_t now_us, bool program_waits);

}  // namespace frontends
