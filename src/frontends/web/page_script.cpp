/*
 * Steps through a list of script items against a clock the caller passes in. Script_Due and
 * Script_Ready only look, so a host loop can plan its sleep; Script_Take alone moves on, using up
 * waits as they end. The rule for an item turns on `timed`: after a wait the clock releases it,
 * otherwise the program's own waiting does.
 */
#include "frontends/web/page_script.h"

#include <utility>

namespace frontends {

namespace {

// Milliseconds to microseconds from the anchor: anchor 1000000 with a wait of 250 ends at 1250000.
uint64_t Wait_End(const Page_Script& script, const Script_Item& wait) {
    return script.anchor_us + uint64_t{wait.ms} * 1000;
}

}  // namespace

void Script_Start(Page_Script& script, std::vector<Script_Item> items, uint64_t now_us) {
    script = {.items = std::move(items), .next = 0, .anchor_us = now_us, .timed = false};
}

bool Script_Running(const Page_Script& script) {
    return script.next < script.items.size();
}

std::optional<uint64_t> Script_Due(const Page_Script& script) {
    if (!Script_Running(script)) return std::nullopt;
    const Script_Item& item = script.items[script.next];
    if (item.kind == Script_Item::Kind::Wait) return Wait_End(script, item);
    if (script.timed) return script.anchor_us;
    return std::nullopt;
}

bool Script_Ready(const Page_Script& script, uint64_t now_us, bool program_waits) {
    if (!Script_Running(script)) return false;
    const std::optional<uint64_t> due = Script_Due(script);
    return due ? now_us >= *due : program_waits;
}

std::optional<Script_Item> Script_Take(Page_Script& script, uint64_t now_us, bool program_waits) {
    while (Script_Running(script)) {
        const Script_Item& item = script.items[script.next];
        if (item.kind == Script_Item::Kind::Wait) {
            const uint64_t end = Wait_End(script, item);
            if (now_us < end) return std::nullopt;
            // The anchor moves to the planned end, not to `now_us`, so late calls add no drift:
            // waits of 100 and 50 ms from 0 end at 150000 even if first checked at 120000.
            script.anchor_us = end;
            script.timed = true;
            ++script.next;
            continue;
        }
        if (!script.timed && !program_waits) return std::nullopt;
        script.timed = false;
        script.anchor_us = now_us;
        ++script.next;
        return item;
    }
    return std::nullopt;
}

}  // namespace frontends
