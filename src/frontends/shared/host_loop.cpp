#include "frontends/shared/host_loop.h"

#include <algorithm>
#include <chrono>

#include "frontends/shared/sound_output.h"
#include "platform/clock.h"
#include "platform/keyboard_buffer.h"
#include "platform/mouse_driver.h"
#include "platform/speaker.h"

namespace frontends {

namespace {

uint64_t Steady_Us() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

std::optional<uint64_t> Sooner(std::optional<uint64_t> a, std::optional<uint64_t> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

bool Button_Down() {
    const platform::Mouse_State mouse = platform::Mouse();
    return mouse.left || mouse.right;
}

}  // namespace

std::size_t Tones_Since(std::size_t& seen) {
    const auto& timeline = platform::Speaker_Timeline();
    if (seen > timeline.size()) seen = 0;
    std::size_t tones = 0;
    for (; seen < timeline.size(); ++seen)
        tones += timeline[seen].kind == platform::Speaker_Event::Kind::Sound;
    return tones;
}

void Append_Bells(std::string& out, std::size_t& seen, const Sound_Output& sound) {
    const std::size_t tones = Tones_Since(seen);
    if (!sound.Playing()) out.append(tones, '\a');
}

Host_Loop::Host_Loop(Host_Io& io, Sound_Output& sound, Host_Clock clock)
    : io_(io), sound_(sound), clock_(clock ? clock : Steady_Us) {
    start_ = clock_();
}

uint64_t Host_Loop::Real_Us() const {
    return clock_() - start_;
}

void Host_Loop::Deliver_Key(Pc_Key key, bool pasted) {
    // A key typed during a paste ends it.
    if (!pasted) Drop_Paste();
    if (held_keys_.empty() && !pasted && platform::Keyboard_Push(key.character, key.scan)) {
        delivered_ = true;
        return;
    }
    Hold(key, pasted);
    Feed_Held_Keys();
}

void Host_Loop::Hold(Pc_Key key, bool pasted) {
    if (held_keys_.size() >= held_limit_) {
        // A command outweighs what was typed before it: it takes the newest
        // typed character's place, so F10 after a flood still saves.
        if (key.character >= ' ' || held_keys_.empty()) return;
        const auto typed = std::find_if(held_keys_.rbegin(), held_keys_.rend(),
                                        [](const Held_Key& held) { return held.key.character >= ' '; });
        if (typed == held_keys_.rend()) return;
        held_pasted_ -= typed->pasted;
        held_keys_.erase(std::next(typed).base());
    }
    held_keys_.push_back({key, pasted});
    held_pasted_ += pasted;
}

void Host_Loop::Deliver_Ahead(Pc_Key key) {
    std::erase_if(held_keys_, [](const Held_Key& held) { return held.key.character >= ' '; });
    held_pasted_ = 0;
    for (const Held_Key& held : held_keys_)
        held_pasted_ += held.pasted;
    platform::Keyboard_Drop_Typed();
    held_keys_.push_back({key, false});
    Feed_Held_Keys();
    delivered_ = true;
}

void Host_Loop::Deliver_Motion(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    platform::Mouse_Motion(dx, dy);
    delivered_ = true;
}

void Host_Loop::Deliver_Button(int button, bool down) {
    if (button < 0 || button >= static_cast<int>(buttons_.size())) return;
    Button& state = buttons_[static_cast<std::size_t>(button)];
    if (down) {
        state = {.down = true, .release_due = false, .pressed_us = Real_Us()};
    } else if (state.down && Real_Us() < state.pressed_us + Click_Hold_Us) {
        state.release_due = true;
        return;
    } else {
        state = {};
    }
    platform::Mouse_Button(button, down);
    delivered_ = true;
}

std::optional<uint64_t> Host_Loop::Release_Due() const {
    std::optional<uint64_t> due;
    for (const Button& button : buttons_) {
        if (button.release_due) due = Sooner(due, button.pressed_us + Click_Hold_Us);
    }
    return due;
}

void Host_Loop::Release_Buttons() {
    const uint64_t now = Real_Us();
    for (std::size_t b = 0; b < buttons_.size(); ++b) {
        if (buttons_[b].release_due && now >= buttons_[b].pressed_us + Click_Hold_Us) {
            buttons_[b] = {};
            platform::Mouse_Button(static_cast<int>(b), false);
            delivered_ = true;
        }
    }
}

void Host_Loop::Deliver_Break() {
    held_keys_.clear();
    held_pasted_ = 0;
    platform::Ctrl_Break();
    stop_pending_ = delivered_ = true;
}

void Host_Loop::Deliver_Stop(int code) {
    held_keys_.clear();
    held_pasted_ = 0;
    platform::Request_Stop(code);
    stop_pending_ = delivered_ = true;
}

void Host_Loop::Drop_Paste() {
    // Only a paste costs a look through the held keys: a flood of typed
    // keys takes constant time a key.
    if (held_pasted_ == 0) return;
    std::erase_if(held_keys_, [](const Held_Key& held) { return held.pasted; });
    held_pasted_ = 0;
}

void Host_Loop::Feed_Held_Keys() {
    if (!held_keys_.empty() && held_keys_.front().pasted && Tones_Since(paste_mark_) > 0) Drop_Paste();
    while (!held_keys_.empty() && platform::Keyboard_Count() < platform::Keyboard_Slots) {
        const Held_Key held = held_keys_.front();
        // A pasted key waits for the one before it to be taken, so that a
        // refused one is heard once and stops the rest.
        if (held.pasted && platform::Keyboard_Count() > 0) break;
        platform::Keyboard_Push(held.key.character, held.key.scan);
        held_keys_.pop_front();
        held_pasted_ -= held.pasted;
        if (held.pasted) paste_mark_ = platform::Speaker_Timeline().size();
        delivered_ = true;
    }
}

void Host_Loop::Catch_Up_Clock() {
    platform::Set_Now_Us(std::max(platform::Now_Us(), Real_Us()));
}

void Host_Loop::Service(std::optional<uint64_t> limit_us, bool present) {
    std::optional<uint64_t> deadline = limit_us;
    if (present) deadline = Sooner(deadline, io_.Present(Real_Us()));
    deadline = Sooner(Sooner(deadline, io_.Timer_Due()), Release_Due());
    // A stop handed over meanwhile (the connection lost while a frame went
    // out) is the program's to act on now: nothing is waited for.
    if (!stop_pending_ && io_.Wait_Input(deadline)) io_.Read_Input();
    io_.Run_Timers(Real_Us());
    Release_Buttons();
    Feed_Held_Keys();
}

void Host_Loop::Wait_For_Input() {
    io_.Program_Waiting(true);
    delivered_ = false;
    Feed_Held_Keys();
    // A button held down repeats its code: the program polls again.
    const std::optional<uint64_t> repeat_at =
        Button_Down() ? std::optional<uint64_t>(Real_Us() + Button_Repeat_Us) : std::nullopt;
    while (!delivered_ && !stop_pending_) {
        io_.Program_Looks();
        if (delivered_) break;
        const uint64_t real = Real_Us();
        if (repeat_at && real >= *repeat_at) break;
        // Sound: nothing the program does can come before the wait ends.
        sound_.Update(std::max(platform::Now_Us(), real));
        std::optional<uint64_t> limit = repeat_at;
        if (sound_.Active()) limit = Sooner(limit, real + Sound_Slice_Us);
        Service(limit, true);
    }
    Catch_Up_Clock();
    io_.Program_Waiting(false);
}

void Host_Loop::Pass_Time(uint64_t until_us, bool is_delay) {
    delivered_ = false;
    const uint64_t now = platform::Now_Us();
    const uint64_t real_start = Real_Us();
    // The real moment the program may go on.
    uint64_t target = until_us;
    if (is_delay) {
        // The whole delay, even when the emulated clock lags the real one.
        if (real_start > now) target += real_start - now;
        io_.Present(real_start);
    } else if (until_us > real_start + Busy_Lead_Us) {
        io_.Present(real_start);
    } else {
        target = 0;
    }
    for (uint64_t real = real_start; real < target && !stop_pending_; real = Real_Us()) {
        // Sound: the program is held within the delay or busy loop.
        sound_.Update(std::min(until_us, now + (real - real_start)));
        Service(std::min(target, real + Sound_Slice_Us), io_.Frame_Held());
    }
    Feed_Held_Keys();
    platform::Set_Now_Us(until_us);
    sound_.Update(until_us);
}

void Host_Loop::Poll() {
    delivered_ = false;
    Service(Real_Us(), false);
}

void Host_Loop::Shutdown(int code) {
    // The program's last screen goes out before the host is put back, once
    // what holds it back has cleared; after a stop nothing waits for it.
    if (io_.Wants_Last_Frame()) {
        const uint64_t until = Real_Us() + Last_Frame_Us;
        io_.Present(Real_Us());
        while (!stop_pending_ && io_.Frame_Held() && Real_Us() < until) {
            Service(until, false);
            io_.Present(Real_Us());
        }
    }
    io_.Finish(code);
}

}  // namespace frontends
