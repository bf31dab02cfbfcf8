// The terminal front end: the emulated PC shown in the terminal the program
// was started from, its keys and mouse from that terminal, its time the real
// time through the shared host loop.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

#include "frontends/ansi/key_decoder.h"
#include "frontends/ansi/screen_writer.h"
#include "frontends/front_end.h"
#include "frontends/shared/host_loop.h"
#include "frontends/shared/host_run.h"
#include "frontends/shared/pointer_tracker.h"
#include "frontends/shared/poll_until.h"
#include "frontends/shared/sound_output.h"
#include "frontends/shared/vga_timing.h"
#include "frontends/terminal/terminal_caps.h"
#include "frontends/terminal/terminal_palette.h"
#include "frontends/terminal/tty_modes.h"
#include "platform/bios_video.h"
#include "platform/clock.h"
#include "platform/halt.h"
#include "platform/machine.h"
#include "platform/speaker.h"
#include "platform/vga_palette.h"
#include "platform/video_memory.h"

namespace frontends {

namespace {

class Terminal_Io final : public Host_Io {
public:
    explicit Terminal_Io(const Options& options) : caps_(Probe_Terminal(Tty_Fd())) {
        mouse_on_ = options.machine.mouse;
        palette_mode_ = options.palette;
        if (options.charset) {
            // Said on the command line: the locale does not count.
            caps_.facts.charset = Charset_Named(*options.charset);
            caps_.codeset.clear();
        }
        profile_ = Local_Profile(caps_.facts);
        // Without colours there is nothing to ask for.
        if (profile_.depth == Colour_Depth::Mono) palette_mode_ = Palette_Mode::Cells;
        decoder_.profile = profile_;
        for (const auto& [bytes, key] : caps_.key_strings)
            Add_Key_String(decoder_, bytes, key);
        int cols = Page_Cols, rows = Page_Rows;
        Tty_Size(cols, rows);
        Writer_Reset(writer_, profile_, cols, rows);
    }

    Host_Loop& Loop() { return loop_; }
    const std::string& Refusal() const { return caps_.refusal; }
    // The locale's codeset when the screen was drawn with stand-ins.
    const std::string& Codeset() const { return caps_.codeset; }
    Tty_Modes Modes() const {
        return {caps_.keypad_on, caps_.keypad_off,          mouse_on_,
                profile_,        Palette_Restore(palette_), cursor_colour_back_};
    }
    // Sets the modes and asks the terminal for its colours; the first frames
    // colour the cells directly until the answer settles the mode.
    void Enter();

    // Host_Io
    bool Wait_Input(std::optional<uint64_t> deadline_us) override;
    void Read_Input() override;
    std::optional<uint64_t> Present(uint64_t now_us) override;
    std::optional<uint64_t> Timer_Due() override;
    void Run_Timers(uint64_t now_us) override;
    void Program_Looks() override;
    void Finish(int code) override;

private:
    bool Self_Blink() const { return !profile_.sgr_blink; }
    void Lose_Terminal();
    void Measure();
    void Suspend();
    void Deliver(const std::vector<Input_Event>& events);
    void Read_Tty();
    void Handle_Signals();
    void Take_Palette_Answer(bool settled);
    void Take_Reply(const std::string& reply);
    void Use_Facts();

    Terminal_Caps caps_;
    Terminal_Profile profile_;  // built from caps_.facts, again when an answer adds to them
    Palette_Mode palette_mode_ = Palette_Mode::Auto;
    Palette_Probe palette_;
    Key_Decoder decoder_;
    Screen_Writer writer_;
    Pointer_Tracker pointer_;
    Frame_Memo memo_;
    bool mouse_on_ = false;
    bool lost_ = false;          // the terminal is gone
    bool resumed_here_ = false;  // the coming SIGCONT ends our own suspend
    bool broken_ = false;        // Ctrl-Break (or SIGINT) ended the program
    short signal_events_ = 0, tty_events_ = 0;
    std::size_t speaker_seen_ = platform::Speaker_Timeline().size();
    std::string cursor_colour_back_;  // gives the terminal its own cursor colour back, once it said
    Host_Loop loop_{*this, Host_Sound()};
};

void Terminal_Io::Enter() {
    Tty_Enter(Modes());
    std::string question = Probe_Start(palette_, palette_mode_, loop_.Real_Us(), Current_Frame(true).colours);
    if (!Console_Parser(caps_.facts.term)) {
        question += Cursor_Colour_Question;
        question += Mode_Questions;
    }
    decoder_.awaiting_reply = palette_.asking;
    if (!question.empty() && !Tty_Write(question)) Lose_Terminal();
}

// An answer added to the facts: a new profile, and what puts the terminal
// back follows it.
void Terminal_Io::Use_Facts() {
    profile_ = Local_Profile(caps_.facts);
    decoder_.profile = profile_;
    Writer_Use_Profile(writer_, profile_);
    memo_.redraw = true;
    Tty_Set_Modes(Modes());
}

void Terminal_Io::Take_Palette_Answer(bool settled) {
    if (const std::string bytes = Probe_Take_Bytes(palette_); !bytes.empty()) {
        Tty_Set_Modes(Modes());
        if (!Tty_Write(bytes)) Lose_Terminal();
    }
    if (!settled) return;
    decoder_.awaiting_reply = false;
    if (!palette_.use_palette) return;
    caps_.facts.palette_settable = true;
    Use_Facts();
}

void Terminal_Io::Take_Reply(const std::string& reply) {
    if (Take_Mode_Answer(caps_.facts, reply)) {
        Use_Facts();
        return;
    }
    if (const std::optional<std::string> colour = Cursor_Colour_Answer(reply)) {
        // The first answer is the terminal's own colour.
        if (caps_.facts.cursor_answered) return;
        cursor_colour_back_ = Cursor_Colour_Setting(*colour);
        caps_.facts.cursor_answered = true;
        Use_Facts();
        return;
    }
    Take_Palette_Answer(Probe_Reply(palette_, reply));
}

void Terminal_Io::Lose_Terminal() {
    if (lost_) return;
    lost_ = true;
    Tty_Leave();
    loop_.Deliver_Stop(Exit_Hang_Up);
}

std::optional<uint64_t> Terminal_Io::Present(uint64_t now_us) {
    if (lost_) return std::nullopt;
    const bool phase = Text_Blink_On(now_us);
    std::string out;
    if (Frame_Due(memo_, phase, Self_Blink())) {
        const Screen_Frame frame = Current_Frame(phase);
        out = Write_Frame(writer_, frame);
        memo_ = Memo_Of(frame);
    }
    Append_Bells(out, speaker_seen_, loop_.Sound());
    if (!out.empty() && !Tty_Write(out)) Lose_Terminal();
    if (Self_Blink() && memo_.has_blink) return Next_Blink_Turn_Us(now_us, Text_Blink_Frames);
    return std::nullopt;
}

void Terminal_Io::Measure() {
    int cols = Page_Cols, rows = Page_Rows;
    Tty_Size(cols, rows);
    Writer_Resize(writer_, cols, rows);
    memo_.redraw = true;
}

void Terminal_Io::Suspend() {
    Tty_Suspend();
    resumed_here_ = true;
    Writer_Invalidate(writer_);
    Tracker_Forget_Position(pointer_);
    Measure();
}

void Terminal_Io::Deliver(const std::vector<Input_Event>& events) {
    for (Input_Event event : events) {
        // Behind the notice no one sees what a key or a click would do.
        const bool seen = !Page_Hidden(writer_);
        switch (event.kind) {
            case Input_Event::Kind::Key:
                if (seen) loop_.Deliver_Key(event.key, event.pasted);
                break;
            case Input_Event::Kind::Mouse:
                if (mouse_on_ && seen) {
                    const Cell_Report report{event.col, event.row + writer_.top - 1, event.button,
                                             event.down};
                    Apply_Pointer_Change(loop_,
                                         Track_Report(pointer_, report, Focus_Row(platform::Visible_Page())));
                }
                break;
            case Input_Event::Kind::Break:
                broken_ = true;
                loop_.Deliver_Break();
                break;
            case Input_Event::Kind::Suspend:
                Suspend();
                break;
            case Input_Event::Kind::Report:
                break;
        }
    }
}

void Terminal_Io::Read_Tty() {
    std::array<char, 4096> bytes;
    const ssize_t n = read(Tty_Fd(), bytes.data(), bytes.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
        Lose_Terminal();
        return;
    }
    std::vector<Input_Event> events;
    Decode_At(decoder_, std::string_view(bytes.data(), static_cast<std::size_t>(n)), loop_.Real_Us(), events);
    for (const std::string& reply : Take_Replies(decoder_))
        Take_Reply(reply);
    Deliver(events);
}

void Terminal_Io::Handle_Signals() {
    for (const int signal_number : Take_Signals()) {
        switch (signal_number) {
            case SIGTERM:
            case SIGHUP:
                loop_.Deliver_Stop(signal_number == SIGHUP ? Exit_Hang_Up : Exit_Terminated);
                break;
            case SIGINT:
                broken_ = true;
                loop_.Deliver_Break();
                break;
            case SIGWINCH:
                Measure();
                break;
            case SIGTSTP:
                Suspend();
                break;
            case SIGCONT:
                // Continued after a stop we did not arrange (SIGSTOP): the shell
                // may have reset the terminal meanwhile.
                if (resumed_here_) {
                    resumed_here_ = false;
                    break;
                }
                if (!lost_) Tty_Enter(Modes());
                Writer_Invalidate(writer_);
                Measure();
                break;
            default:
                break;
        }
    }
}

bool Terminal_Io::Wait_Input(std::optional<uint64_t> deadline_us) {
    std::array<pollfd, 2> fds = {{{Signal_Fd(), POLLIN, 0}, {lost_ ? -1 : Tty_Fd(), POLLIN, 0}}};
    const int ready = Poll_Until(fds.data(), fds.size(), deadline_us, loop_.Real_Us());
    signal_events_ = ready > 0 ? fds[0].revents : 0;
    tty_events_ = ready > 0 ? fds[1].revents : 0;
    return ready > 0;
}

void Terminal_Io::Read_Input() {
    if (signal_events_ & POLLIN) Handle_Signals();
    if (tty_events_ & (POLLIN | POLLHUP | POLLERR))
        Read_Tty();
    else if (tty_events_ & POLLNVAL)
        Lose_Terminal();
}

std::optional<uint64_t> Terminal_Io::Timer_Due() {
    std::optional<uint64_t> due;
    if (palette_.asking) due = palette_.deadline_us;
    if (const auto lone_esc = Decode_Due(decoder_); lone_esc && (!due || *lone_esc < *due)) due = lone_esc;
    return due;
}

void Terminal_Io::Run_Timers(uint64_t now_us) {
    // A pause can end an answer (rxvt-unicode's final Esc): it counts before
    // the deadline does.
    std::vector<Input_Event> events;
    Decode_Time(decoder_, now_us, events);
    for (const std::string& reply : Take_Replies(decoder_))
        Take_Reply(reply);
    Take_Palette_Answer(Probe_Time(palette_, now_us));
    Deliver(events);
}

void Terminal_Io::Program_Looks() {
    if (mouse_on_) Apply_Pointer_Change(loop_, Track_Look(pointer_));
}

void Terminal_Io::Finish(int /*code*/) {
    if (lost_) return;
    // The page stays above the prompt only when the program ended by itself;
    // after a signal or a break the prompt comes back on a line of its own.
    if (!loop_.Stopping())
        Tty_Leave(Final_Page(profile_, Current_Frame(true), writer_.cols));
    else
        Tty_Leave(broken_ ? "^C\r\n" : "");
}

}  // namespace

int Run_Terminal(const Options& options, Program program) {
    std::string reason;
    if (!Tty_Open(reason)) {
        Complain(reason);
        return Exit_Refused;
    }
    std::optional<Terminal_Io> io;
    return Run_On_Host(options, program, Host_Sound(),
                       {.make = [&]() -> platform::Host* {
                            io.emplace(options);
                            if (io->Refusal().empty()) return &io->Loop();
                            Complain(io->Refusal());
                            return nullptr;
                        },
                        .enter = [&] { io->Enter(); },
                        .leave =
                            [&] {
                                Tty_Close();
                                // Said once, after the run, where it is not lost in the screen.
                                if (io && !io->Codeset().empty()) Complain(Codeset_Advice(io->Codeset()));
                            },
                        .play = true});
}

}  // namespace frontends
