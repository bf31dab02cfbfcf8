// The terminal front end: the emulated PC shown in the terminal the program
// was started from, its keys and mouse from that terminal, its time the real
// time through the shared host loop.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>

#include "frontends/front_end.h"
#include "frontends/shared/host_run.h"
#include "frontends/shared/pointer_tracker.h"
#include "frontends/shared/poll_until.h"
#include "frontends/shared/sound_output.h"
#include "frontends/terminal/terminal_caps.h"
#include "frontends/terminal/terminal_palette.h"
#include "frontends/terminal/tty_modes.h"
#include "frontends/text_host/text_host.h"

namespace frontends {

namespace {

// The terminal the program was started from, below the text host: the tty,
// the signals, and what terminfo and the terminal's answers say it is.
class Terminal_Io final : public Text_Wire {
public:
    explicit Terminal_Io(const Options& options);

    Host_Loop& Loop() { return host_.Loop(); }
    const std::string& Refusal() const { return caps_.refusal; }
    // The locale's codeset when the screen was drawn with stand-ins.
    const std::string& Codeset() const { return caps_.codeset; }
    Tty_Modes Modes() const {
        return {caps_.keypad_on, caps_.keypad_off,          mouse_on_,
                host_.Profile(), Palette_Restore(palette_), cursor_colour_back_};
    }
    // Sets the modes and asks the terminal for its colours; the first frames
    // colour the cells directly until the answer settles the mode.
    void Enter();

    // Text_Wire
    bool Wait_Input(std::optional<uint64_t> deadline_us) override;
    void Read_Input(std::string& bytes) override;
    void Send(std::string_view bytes) override;
    void Take_Answer(std::string_view answer) override;
    void Take_Mouse(const Input_Event& mouse) override;
    void Suspend() override;
    std::optional<uint64_t> Timer_Due() override;
    void Run_Timers(uint64_t now_us) override;
    void Program_Looks() override;
    void Finish(int code) override;

private:
    void Lose_Terminal();
    void Measure();
    void Read_Tty(std::string& bytes);
    void Handle_Signals();
    void Take_Palette_Answer(bool settled);
    void Use_Facts();

    Terminal_Caps caps_;
    Palette_Mode palette_mode_ = Palette_Mode::Auto;
    Palette_Probe palette_;
    Pointer_Tracker pointer_;
    bool mouse_on_ = false;
    bool resumed_here_ = false;  // the coming SIGCONT ends our own suspend
    short signal_events_ = 0, tty_events_ = 0;
    std::string cursor_colour_back_;  // gives the terminal its own cursor colour back, once it said
    Text_Host host_;
};

Terminal_Caps Caps_Of(const Options& options) {
    Terminal_Caps caps = Probe_Terminal(Tty_Fd());
    if (options.charset) {
        // Said on the command line: the locale does not count.
        caps.facts.charset = Charset_Named(*options.charset);
        caps.codeset.clear();
    }
    return caps;
}

std::pair<int, int> Tty_Cells() {
    int cols = Page_Cols, rows = Page_Rows;
    Tty_Size(cols, rows);
    return {cols, rows};
}

Terminal_Io::Terminal_Io(const Options& options)
    : caps_(Caps_Of(options)),
      host_(*this, Host_Sound(), Local_Profile(caps_.facts), Tty_Cells().first, Tty_Cells().second) {
    mouse_on_ = options.machine.mouse;
    palette_mode_ = options.palette;
    // Without colours there is nothing to ask for.
    if (host_.Profile().depth == Colour_Depth::Mono) palette_mode_ = Palette_Mode::Cells;
    for (const auto& [bytes, key] : caps_.key_strings)
        Add_Key_String(host_.Decoder(), bytes, key);
}

void Terminal_Io::Enter() {
    Tty_Enter(Modes());
    std::string question =
        Probe_Start(palette_, palette_mode_, Loop().Real_Us(), Current_Frame(true).colours);
    if (!Console_Parser(caps_.facts.term)) {
        question += Cursor_Colour_Question;
        question += Mode_Questions;
    }
    host_.Decoder().awaiting_reply = palette_.asking;
    if (!question.empty()) Send(question);
}

// An answer added to the facts: a new profile, and what puts the terminal
// back follows it.
void Terminal_Io::Use_Facts() {
    host_.Use_Profile(Local_Profile(caps_.facts));
    Tty_Set_Modes(Modes());
}

void Terminal_Io::Take_Palette_Answer(bool settled) {
    if (const std::string bytes = Probe_Take_Bytes(palette_); !bytes.empty()) {
        Tty_Set_Modes(Modes());
        Send(bytes);
    }
    if (!settled) return;
    host_.Decoder().awaiting_reply = false;
    if (!palette_.use_palette) return;
    caps_.facts.palette_settable = true;
    Use_Facts();
}

void Terminal_Io::Take_Answer(std::string_view answer) {
    const std::string reply(answer);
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
    if (host_.Lost()) return;
    Tty_Leave();
    host_.Lose(Exit_Hang_Up);
}

void Terminal_Io::Send(std::string_view bytes) {
    if (!host_.Lost() && !Tty_Write(bytes)) Lose_Terminal();
}

void Terminal_Io::Measure() {
    const auto [cols, rows] = Tty_Cells();
    host_.Resize(cols, rows);
    host_.Redraw();
}

void Terminal_Io::Suspend() {
    Tty_Suspend();
    resumed_here_ = true;
    host_.Invalidate();
    Tracker_Forget_Position(pointer_);
    Measure();
}

void Terminal_Io::Take_Mouse(const Input_Event& mouse) {
    if (!mouse_on_) return;
    const Cell_Report report{mouse.col, mouse.row + host_.Writer().top - 1, mouse.button, mouse.down};
    Apply_Pointer_Change(Loop(), Track_Report(pointer_, report, Visible_Screen()));
}

void Terminal_Io::Read_Tty(std::string& bytes) {
    std::array<char, 4096> read_bytes;
    const ssize_t n = read(Tty_Fd(), read_bytes.data(), read_bytes.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
        Lose_Terminal();
        return;
    }
    bytes.append(read_bytes.data(), static_cast<std::size_t>(n));
}

void Terminal_Io::Handle_Signals() {
    for (const int signal_number : Take_Signals()) {
        switch (signal_number) {
            case SIGTERM:
            case SIGHUP:
                host_.Stop(signal_number == SIGHUP ? Exit_Hang_Up : Exit_Terminated);
                break;
            case SIGINT:
                host_.Break();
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
                if (!host_.Lost()) Tty_Enter(Modes());
                host_.Invalidate();
                Measure();
                break;
            default:
                break;
        }
    }
}

bool Terminal_Io::Wait_Input(std::optional<uint64_t> deadline_us) {
    std::array<pollfd, 2> fds = {{{Signal_Fd(), POLLIN, 0}, {host_.Lost() ? -1 : Tty_Fd(), POLLIN, 0}}};
    const int ready = Poll_Until(fds.data(), fds.size(), deadline_us, Loop().Real_Us());
    signal_events_ = ready > 0 ? fds[0].revents : 0;
    tty_events_ = ready > 0 ? fds[1].revents : 0;
    return ready > 0;
}

void Terminal_Io::Read_Input(std::string& bytes) {
    if (signal_events_ & POLLIN) Handle_Signals();
    if (tty_events_ & (POLLIN | POLLHUP | POLLERR))
        Read_Tty(bytes);
    else if (tty_events_ & POLLNVAL)
        Lose_Terminal();
}

std::optional<uint64_t> Terminal_Io::Timer_Due() {
    if (palette_.asking) return palette_.deadline_us;
    return std::nullopt;
}

void Terminal_Io::Run_Timers(uint64_t now_us) {
    Take_Palette_Answer(Probe_Time(palette_, now_us));
}

void Terminal_Io::Program_Looks() {
    if (mouse_on_) Apply_Pointer_Change(Loop(), Track_Look(pointer_, Visible_Screen()));
}

void Terminal_Io::Finish(int /*code*/) {
    if (host_.Lost()) return;
    // The page stays above the prompt only when the program ended by itself;
    // after a signal or a break the prompt comes back on a line of its own.
    if (!Loop().Stopping())
        Tty_Leave(Final_Page(host_.Profile(), Current_Frame(true), host_.Writer().cols));
    else
        Tty_Leave(host_.Broken() ? "^C\r\n" : "");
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
