#include "frontends/text_host/text_host.h"

#include <algorithm>

#include "frontends/shared/vga_timing.h"
#include "platform/speaker.h"
#include "platform/vga_palette.h"
#include "platform/video_memory.h"

namespace frontends {

Text_Host::Text_Host(Text_Wire& wire, Sound_Output& sound, const Terminal_Profile& profile, int cols,
                     int rows, Host_Clock clock)
    : wire_(wire), speaker_seen_(platform::Speaker_Timeline().size()), loop_(*this, sound, clock) {
    decoder_.profile = profile;
    Writer_Reset(writer_, profile, cols, rows);
}

void Text_Host::Use_Profile(const Terminal_Profile& profile) {
    decoder_.profile = profile;
    Writer_Use_Profile(writer_, profile);
    memo_.redraw = true;
}

void Text_Host::Resize(int cols, int rows) {
    if (cols == writer_.cols && rows == writer_.rows) return;
    Writer_Resize(writer_, cols, rows);
    memo_.redraw = true;
}

void Text_Host::Invalidate() {
    Writer_Invalidate(writer_);
    memo_.redraw = true;
}

void Text_Host::Break() {
    broken_ = true;
    loop_.Deliver_Break();
}

void Text_Host::Lose(int code) {
    if (lost_) return;
    lost_ = true;
    loop_.Deliver_Stop(code);
}

// What one read or one pause made of the terminal's bytes: its answers go
// to the front end, every one of them each time, so the decoder holds none
// between reads; the keys, clicks and breaks to the PC.
void Text_Host::Decoded(const std::vector<Input_Event>& events) {
    for (const std::string& answer : Take_Replies(decoder_))
        wire_.Take_Answer(answer);
    for (const Input_Event& event : events) {
        // Behind the size notice no one sees what a key or a click would do.
        switch (event.kind) {
            case Input_Event::Kind::Key:
                if (!wire_.Take_Key(event) && !Page_Hidden(writer_))
                    loop_.Deliver_Key(event.key, event.pasted);
                break;
            case Input_Event::Kind::Mouse:
                if (!Page_Hidden(writer_)) wire_.Take_Mouse(event);
                break;
            case Input_Event::Kind::Break:
                Break();
                break;
            case Input_Event::Kind::Suspend:
                wire_.Suspend();
                break;
            case Input_Event::Kind::Report:
                wire_.Take_Answer(event.report);
                break;
        }
    }
}

bool Text_Host::Wait_Input(std::optional<uint64_t> deadline_us) {
    return wire_.Wait_Input(deadline_us);
}

void Text_Host::Read_Input() {
    std::string bytes;
    wire_.Read_Input(bytes);
    if (bytes.empty()) return;
    std::vector<Input_Event> events;
    Decode_At(decoder_, bytes, loop_.Real_Us(), events);
    Decoded(events);
}

std::optional<uint64_t> Text_Host::Present(uint64_t now_us) {
    held_ = false;
    still_due_.reset();
    if (lost_) return std::nullopt;
    if (!wire_.Ready(now_us)) {
        held_ = true;
        return wire_.Ready_Due();
    }
    if (const uint64_t writes = platform::Page_Write_Count() + platform::Dac_Write_Count();
        writes != pc_writes_) {
        pc_writes_ = writes;
        changed_us_ = now_us;
    }
    const bool phase = Text_Blink_On(now_us);
    const bool due = Frame_Due(memo_, phase, Self_Blink()) || wire_.Frame_Wanted();
    // What the terminal has not taken yet holds the frame back; once it
    // drains, one frame brings it to the screen as it is then.
    if (wire_.Backed_Up()) {
        held_ = due;
        if (due && !held_since_) held_since_ = now_us;
        return std::nullopt;
    }
    if (due && slow_line_ && !held_since_) held_since_ = now_us;
    if (due && held_since_) {
        const uint64_t until = std::min(changed_us_ + Still_Us, *held_since_ + Merge_Limit_Us);
        if (now_us < until) {
            held_ = true;
            still_due_ = until;
            return std::nullopt;
        }
    }
    held_since_.reset();
    std::string out;
    if (due) {
        Screen_Frame frame = Current_Frame(phase);
        wire_.Dress_Frame(frame, out);
        out += Write_Frame(writer_, frame);
        memo_ = Memo_Of(frame);
    }
    Append_Bells(out, speaker_seen_, loop_.Sound());
    if (!out.empty()) {
        wire_.Send(out);
        if (wire_.Paced() && !on_line_since_) {
            on_line_since_ = now_us;
            on_line_bytes_ = 0;
        }
        if (on_line_since_) on_line_bytes_ += out.size();
    }
    if (Self_Blink() && memo_.has_blink) return Next_Blink_Turn_Us(now_us, Text_Blink_Frames);
    return std::nullopt;
}

std::optional<uint64_t> Text_Host::Timer_Due() {
    std::optional<uint64_t> due;
    const auto sooner = [&](std::optional<uint64_t> at) {
        if (at && (!due || *at < *due)) due = at;
    };
    sooner(Decode_Due(decoder_));
    sooner(wire_.Timer_Due());
    if (on_line_since_)
        sooner(std::min(loop_.Real_Us() + Drain_Look_Us, *on_line_since_ + Line_Timing_Limit_Us));
    if (Frame_Held()) {
        if (still_due_)
            sooner(still_due_);
        else
            sooner(wire_.Backed_Up() ? loop_.Real_Us() + Drain_Look_Us : wire_.Ready_Due());
    }
    return due;
}

// Once the line has taken what went, how fast it did. Only a frame of
// Timed_Frame_Bytes or more tells: the line is slow after two of them in a
// row went slowly (one alone may be a peer that paused), fast after one
// that went quickly.
void Text_Host::Time_The_Line(uint64_t now_us) {
    if (!on_line_since_) return;
    // A line that holds a frame this long is slow, whatever it does next.
    if (wire_.Backed_Up() && now_us < *on_line_since_ + Line_Timing_Limit_Us) return;
    const uint64_t took_us = now_us - *on_line_since_;
    on_line_since_.reset();
    if (on_line_bytes_ < Timed_Frame_Bytes) return;
    if (on_line_bytes_ * 1'000'000 >= Slow_Line_Bytes_Per_Second * took_us) {
        slow_frames_ = 0;
        slow_line_ = false;
    } else if (++slow_frames_ >= 2) {
        slow_line_ = true;
    }
}

void Text_Host::Run_Timers(uint64_t now_us) {
    Time_The_Line(now_us);
    // A pause can end an answer (rxvt-unicode's final Esc): the wire takes
    // it before its own deadlines count.
    std::vector<Input_Event> events;
    Decode_Time(decoder_, now_us, events);
    Decoded(events);
    wire_.Run_Timers(now_us);
}

void Text_Host::Finish(int code) {
    wire_.Finish(code);
}

}  // namespace frontends
