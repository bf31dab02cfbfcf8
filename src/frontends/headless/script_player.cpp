#include "frontends/headless/script_player.h"

#include <optional>
#include <utility>

#include "frontends/shared/pointer_tracker.h"
#include "platform/clock.h"
#include "platform/keyboard_buffer.h"
#include "platform/mouse_driver.h"

namespace frontends {

namespace {

struct Release {
    uint64_t t_us = 0;
    uint8_t buttons = 0;
};

struct Player_State {
    std::vector<Script_Item> items;
    std::size_t next = 0;
    uint64_t anchor_us = 0;  // when the previous token was delivered
    bool timed = false;      // the next token follows a Wait: and is due at anchor_us
    std::optional<Release> release;
    Snap_Writer snap = nullptr;
    Pointer_Tracker pointer;  // for clicks on a cell, as a host pointer gives them
};

Player_State Player;

void Press_Buttons(uint8_t buttons, bool down) {
    if (buttons & Left_Button) platform::Mouse_Button(0, down);
    if (buttons & Right_Button) platform::Mouse_Button(1, down);
}

// What the pointer tracker hands over: its motion, and each press as a
// whole click, let go Click_Us later (its own releases are that one).
void Apply_Change(const Pointer_Change& change, uint64_t now) {
    if (change.dx != 0 || change.dy != 0) platform::Mouse_Motion(change.dx, change.dy);
    for (const auto& [button, down] : change.buttons) {
        if (!down) continue;
        const uint8_t buttons = button == 0 ? Left_Button : Right_Button;
        Press_Buttons(buttons, true);
        Player.release = Release{now + Click_Us, buttons};
    }
}

// A click on a cell: pressed and let go there at once; the tracker holds
// what the program is to get at its coming looks.
void Click_On_Cell(const Script_Item& item, uint64_t now) {
    Cell_Report report{.col = item.col, .row = item.row, .button = item.buttons == Right_Button ? 1 : 0};
    report.down = true;
    Apply_Change(Track_Report(Player.pointer, report, Visible_Screen()), now);
    report.down = false;
    Track_Report(Player.pointer, report, Visible_Screen());
}

bool Script_Left() {
    return Player.next < Player.items.size();
}

uint64_t Wait_End(const Script_Item& wait) {
    return Player.anchor_us + uint64_t{wait.ms} * 1000;
}

void Release_Buttons() {
    Press_Buttons(Player.release->buttons, false);
    Player.release.reset();
}

// When the next token falls due by the clock alone: after a Wait:, or the
// end of the Wait: itself. Nothing for a token that waits for the program.
std::optional<uint64_t> Timed_Due() {
    if (!Script_Left()) return std::nullopt;
    const Script_Item& item = Player.items[Player.next];
    if (item.kind == Script_Item::Kind::Wait) return Wait_End(item);
    if (Player.timed) return Player.anchor_us;
    return std::nullopt;
}

// The next token, now (the clock already at or past its moment). True when
// it was input for the program, as opposed to a Wait: or a Snap.
bool Deliver_Next() {
    const Script_Item& item = Player.items[Player.next++];
    const uint64_t now = platform::Now_Us();
    Player.timed = item.kind == Script_Item::Kind::Wait;
    Player.anchor_us = item.kind == Script_Item::Kind::Wait ? Wait_End(item) : now;
    switch (item.kind) {
        case Script_Item::Kind::Key:
            platform::Keyboard_Push(item.key.character, item.key.scan);
            return true;
        case Script_Item::Kind::Mouse:
            platform::Mouse_Motion(item.dx * Mickeys_Per_Cell, item.dy * Mickeys_Per_Cell);
            return true;
        case Script_Item::Kind::Click:
            // A click timed while the last one is held lets that one go first.
            if (Player.release) Release_Buttons();
            if (item.col > 0) {
                Click_On_Cell(item, now);
                return true;
            }
            Press_Buttons(item.buttons, true);
            Player.release = Release{now + Click_Us, item.buttons};
            return true;
        case Script_Item::Kind::Ctrl_Break:
            platform::Ctrl_Break();
            return true;
        case Script_Item::Kind::Snap:
            if (Player.snap != nullptr) Player.snap();
            return false;
        case Script_Item::Kind::Wait:
            return false;
    }
    return false;
}

void Deliver_Release() {
    platform::Set_Now_Us(Player.release->t_us);
    Release_Buttons();
}

// The program waits with an empty keyboard buffer: time runs on to the next
// thing due and it is delivered. A held click is let go before an untimed
// token, so a click is always a whole press and release.
void Wait_For_Next() {
    while (true) {
        const std::optional<uint64_t> due = Timed_Due();
        if (Player.release && !(due && *due < Player.release->t_us)) {
            Deliver_Release();
            return;
        }
        if (Tracker_Queued(Player.pointer)) {
            const Pointer_Change change = Track_Look(Player.pointer, Visible_Screen());
            if (change != Pointer_Change{}) {
                Apply_Change(change, platform::Now_Us());
                return;
            }
            continue;
        }
        if (!Script_Left()) {
            platform::Request_Stop(Script_Used_Up);
            return;
        }
        if (due) platform::Set_Now_Us(*due);
        if (Deliver_Next()) return;
    }
}

// The program is busy until `until_us`: whatever falls due by the clock
// inside that span is delivered at its moment, in time order.
void Pass_Until(uint64_t until_us) {
    while (true) {
        const std::optional<uint64_t> due = Timed_Due();
        const bool release_due = Player.release && Player.release->t_us <= until_us;
        if (release_due && !(due && *due < Player.release->t_us)) {
            Deliver_Release();
        } else if (due && *due <= until_us) {
            platform::Set_Now_Us(*due);
            Deliver_Next();
        } else {
            break;
        }
    }
    platform::Set_Now_Us(until_us);
}

class Script_Host final : public platform::Host {
public:
    void Wait_For_Input() override { Wait_For_Next(); }
    void Pass_Time(uint64_t until_us, bool) override { Pass_Until(until_us); }
    void Shutdown(int) override {}
};

Script_Host The_Host;

}  // namespace

void Player_Start(std::vector<Script_Item> items, Snap_Writer snap) {
    Player = Player_State{};
    Player.items = std::move(items);
    Player.anchor_us = platform::Now_Us();
    Player.snap = snap;
}

platform::Host& Player_Host() {
    return The_Host;
}

bool Player_Done() {
    return !Script_Left() && !Player.release && !Tracker_Queued(Player.pointer);
}

}  // namespace frontends
