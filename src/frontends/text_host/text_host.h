// A text terminal as the emulated PC's host: the key decoder, the screen
// writer and what the last frame was, the bells, the terminal's answers,
// the frames paced by the host loop and the front end's timers merged with
// the decoder's. A front end that shows the PC in a text terminal brings
// only its wire (a tty, a socket) and what it learns of the terminal, as a
// Text_Wire.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/ansi/key_decoder.h"
#include "frontends/ansi/screen_writer.h"
#include "frontends/shared/host_loop.h"

namespace frontends {

// What a front end does below its Text_Host: the bytes both ways, its
// signals and timers, and what it makes of the terminal's answers.
class Text_Wire {
public:
    virtual ~Text_Wire() = default;

    // Blocks until the wire or a signal has something, or until
    // `deadline_us` (none: no limit). True when something is ready.
    virtual bool Wait_Input(std::optional<uint64_t> deadline_us) = 0;
    // Takes what is ready: signals (through the host's Stop and Break), and
    // the terminal's bytes appended to `bytes`. Never blocks.
    virtual void Read_Input(std::string& bytes) = 0;
    // Bytes for the terminal.
    virtual void Send(std::string_view bytes) = 0;
    // The terminal has not taken the last bytes sent: the next frame waits,
    // and takes in every change made meanwhile once the wire drains.
    virtual bool Backed_Up() const { return false; }
    // The wire says how far the terminal has taken what was sent (a
    // socket's queue), so the host can time the line; a tty's output is
    // the kernel's to pace.
    virtual bool Paced() const { return false; }
    // Frames may go out (the terminal has said what it is, or has had its
    // time to); else the moment to ask again.
    virtual bool Ready(uint64_t /*now_us*/) { return true; }
    virtual std::optional<uint64_t> Ready_Due() const { return std::nullopt; }

    // One of the terminal's answers to the front end's questions, whole:
    // a report ("\x1b[=67;84;101;114;109;1;318c"), an OSC string's text
    // ("4;1;rgb:aaaa/0000/0000") or a mode's ("[?1036;2$y").
    virtual void Take_Answer(std::string_view answer) = 0;
    // A key the terminal sent: true when the front end took it itself,
    // false to hand it to the PC (unless the page is hidden).
    virtual bool Take_Key(const Input_Event& /*key*/) { return false; }
    virtual void Take_Mouse(const Input_Event& /*mouse*/) {}
    virtual void Suspend() {}

    // A frame is about to be written: what the front end paints over the
    // PC's cells (a warning) and the bytes that go ahead of the frame.
    virtual void Dress_Frame(Screen_Frame& /*frame*/, std::string& /*ahead*/) {}
    // A frame is wanted even when the PC's screen did not change.
    virtual bool Frame_Wanted() const { return false; }
    // The program's last screen stays on the terminal as the last frame
    // (else Finish leaves it there its own way).
    virtual bool Keeps_Last_Frame() const { return false; }

    virtual std::optional<uint64_t> Timer_Due() { return std::nullopt; }
    virtual void Run_Timers(uint64_t /*now_us*/) {}
    virtual void Program_Looks() {}
    // The program ended with `code` and its last frame has gone out as far
    // as the wire took it: put the terminal back.
    virtual void Finish(int code) = 0;
};

class Text_Host final : public Host_Io {
public:
    Text_Host(Text_Wire& wire, Sound_Output& sound, const Terminal_Profile& profile, int cols, int rows,
              Host_Clock clock = nullptr);

    Host_Loop& Loop() { return loop_; }
    const Host_Loop& Loop() const { return loop_; }
    Key_Decoder& Decoder() { return decoder_; }
    const Screen_Writer& Writer() const { return writer_; }
    const Terminal_Profile& Profile() const { return writer_.profile; }

    // The terminal is known better now: decoder and writer take the new
    // profile, and the next frame redraws.
    void Use_Profile(const Terminal_Profile& profile);
    void Resize(int cols, int rows);
    // The next frame redraws; after Invalidate, without trusting what the
    // terminal shows.
    void Redraw() { memo_.redraw = true; }
    void Invalidate();

    // A signal or the wire asks the program to stop with `code`, or to
    // break (Ctrl-Break).
    void Stop(int code) { loop_.Deliver_Stop(code); }
    void Break();
    bool Broken() const { return broken_; }
    // The terminal is gone: nothing more is written, and the program stops
    // with `code`.
    void Lose(int code);
    bool Lost() const { return lost_; }

    // Host_Io
    bool Wait_Input(std::optional<uint64_t> deadline_us) override;
    void Read_Input() override;
    std::optional<uint64_t> Present(uint64_t now_us) override;
    bool Frame_Held() const override { return held_ && !lost_; }
    bool Wants_Last_Frame() const override { return !lost_ && wire_.Keeps_Last_Frame(); }
    std::optional<uint64_t> Timer_Due() override;
    void Run_Timers(uint64_t now_us) override;
    void Program_Looks() override { wire_.Program_Looks(); }
    void Finish(int code) override;

    // While a frame is held for a backed-up wire, how often the wire is
    // asked whether it drained.
    static constexpr uint64_t Drain_Look_Us = 10'000;
    // On a slow line (one that took the last large frames at less than
    // Slow_Line_Bytes_Per_Second), and for a frame held for the wire once
    // it drains, a frame waits until the PC's screen has stood still this
    // long (a fade has run to its end), so that the line carries the screen
    // the PC stops at, not steps on the way; but never longer than
    // Merge_Limit_Us.
    static constexpr uint64_t Still_Us = 30'000;
    static constexpr uint64_t Merge_Limit_Us = 1'000'000;
    static constexpr uint64_t Slow_Line_Bytes_Per_Second = 12'000;
    static constexpr std::size_t Timed_Frame_Bytes = 1'000;
    // How long a frame on the line is timed (looked at every Drain_Look_Us).
    static constexpr uint64_t Line_Timing_Limit_Us = 2'000'000;

private:
    bool Self_Blink() const { return !writer_.profile.sgr_blink; }
    void Decoded(const std::vector<Input_Event>& events);
    void Time_The_Line(uint64_t now_us);

    Text_Wire& wire_;
    Key_Decoder decoder_;
    Screen_Writer writer_;
    Frame_Memo memo_;
    std::size_t speaker_seen_;
    bool held_ = false;                   // a frame waits for the wire to drain or the terminal to settle
    std::optional<uint64_t> held_since_;  // the moment a due frame first waited for the wire
    std::optional<uint64_t> still_due_;   // the moment the screen will have stood still long enough
    uint64_t pc_writes_ = 0;              // the PC's screen and colour writes, as last seen
    uint64_t changed_us_ = 0;             // the moment they were seen to change
    // The last frame is on the line: sent at this moment, of this size.
    std::optional<uint64_t> on_line_since_;
    std::size_t on_line_bytes_ = 0;
    int slow_frames_ = 0;  // large frames in a row that the line took slowly
    bool slow_line_ = false;
    bool lost_ = false;    // the terminal is gone
    bool broken_ = false;  // Ctrl-Break (or a break signal) ended the program
    Host_Loop loop_;
};

}  // namespace frontends
