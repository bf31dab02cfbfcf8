// The terminal front end: the emulated PC shown in the terminal the program
// was started from, its keys and mouse from that terminal, its time the real
// time.
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <vector>

#include "frontends/front_end.h"
#include "frontends/shared/sound_output.h"
#include "frontends/terminal/key_decoder.h"
#include "frontends/terminal/pointer_tracker.h"
#include "frontends/terminal/screen_writer.h"
#include "frontends/terminal/terminal_caps.h"
#include "frontends/terminal/tty_session.h"
#include "platform/bios_video.h"
#include "platform/clock.h"
#include "platform/halt.h"
#include "platform/host.h"
#include "platform/keyboard_buffer.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/speaker.h"
#include "platform/vga_palette.h"
#include "platform/video_memory.h"

namespace frontends {

namespace {

using Clock = std::chrono::steady_clock;

// The VGA blinks text at about 1.9 Hz.
constexpr uint64_t Blink_Half_Period_Us = 266'667;
// The busy loop may run this far ahead of real time before it sleeps.
constexpr uint64_t Busy_Lead_Us = 2'000;
// While a sound plays, the audio device is fed at least this often.
constexpr int64_t Sound_Slice_Us = 10'000;
constexpr uint64_t Esc_Timeout_Us = Esc_Timeout_Ms * 1'000;
constexpr std::size_t Paste_Limit = 1 << 16;
// Exit codes as the shell gives them for a hang-up and a terminate signal;
// a lost terminal counts as a hang-up.
constexpr int Exit_Hang_Up = 128 + SIGHUP;
constexpr int Exit_Terminated = 128 + SIGTERM;

Clock::time_point Start;
Terminal_Caps Caps;
Key_Decoder Decoder;
Screen_Writer Writer;
bool Mouse_On = false;

// Keys that wait for room in the 16-slot keyboard buffer (a paste).
std::deque<Pc_Key> Pending_Keys;
uint64_t Decoder_Since_Us = 0;  // the last byte the decoder still holds
bool Lost = false;              // the terminal is gone
bool Stop_Pending = false;      // a stop or break was handed to the program
bool Delivered = false;         // input reached the PC since the host call began
bool Resumed_Here = false;      // the coming SIGCONT ends our own suspend

Pointer_Tracker Pointer;

// What the last frame was made from, so an unchanged PC costs nothing.
bool Redraw = true;
uint64_t Frame_Page_Writes = 0, Frame_Dac_Writes = 0;
platform::Cursor_State Frame_Cursor;
bool Frame_Blink_Shown = true;
bool Frame_Has_Blink = false;
std::size_t Speaker_Seen = 0;

uint64_t Real_Us() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - Start).count());
}

bool Self_Blink() {
    return !Writer.options.sgr_blink;
}
bool Blink_Phase() {
    return Real_Us() / Blink_Half_Period_Us % 2 == 0;
}

bool Same_Cursor(const platform::Cursor_State& a, const platform::Cursor_State& b) {
    return a.col == b.col && a.row == b.row && a.start == b.start && a.end == b.end && a.hidden == b.hidden;
}

Screen_Frame Current_Frame(bool blink_shown) {
    Screen_Frame frame;
    frame.cells = platform::Visible_Page();
    for (uint8_t c = 0; c < 16; ++c)
        frame.colours[c] = platform::Text_Colour(c);
    frame.blink_enabled = platform::Blink_Enabled();
    frame.blink_shown = blink_shown;
    frame.cursor = platform::Cursor();
    return frame;
}

Tty_Modes Modes() {
    return {Caps.keypad_on, Caps.keypad_off, Mouse_On, Caps.writer.cursor_shape};
}

void Lose_Terminal() {
    if (Lost) return;
    Lost = true;
    Tty_Leave();
    platform::Request_Stop(Exit_Hang_Up);
    Stop_Pending = true;
}

// Bells for the tones the speaker started since the last frame.
void Append_Bells(std::string& out) {
    const auto& timeline = platform::Speaker_Timeline();
    if (Speaker_Seen > timeline.size()) Speaker_Seen = 0;
    // An audio device plays the speaker itself.
    if (Sound_Playing()) Speaker_Seen = timeline.size();
    for (; Speaker_Seen < timeline.size(); ++Speaker_Seen) {
        if (timeline[Speaker_Seen].kind == platform::Speaker_Event::Kind::Sound) out += '\a';
    }
}

void Present() {
    if (Lost) return;
    const bool phase = Blink_Phase();
    const platform::Cursor_State cursor = platform::Cursor();
    const bool changed = Redraw || platform::Page_Write_Count() != Frame_Page_Writes ||
                         platform::Dac_Write_Count() != Frame_Dac_Writes ||
                         !Same_Cursor(cursor, Frame_Cursor) ||
                         (Self_Blink() && Frame_Has_Blink && phase != Frame_Blink_Shown);
    std::string out;
    if (changed) {
        const Screen_Frame frame = Current_Frame(phase);
        out = Write_Frame(Writer, frame);
        Frame_Page_Writes = platform::Page_Write_Count();
        Frame_Dac_Writes = platform::Dac_Write_Count();
        Frame_Cursor = cursor;
        Frame_Blink_Shown = phase;
        Frame_Has_Blink = Frame_Blinks(frame);
        Redraw = false;
    }
    Append_Bells(out);
    if (!out.empty() && !Tty_Write(out)) Lose_Terminal();
}

void Measure() {
    int cols = Page_Cols, rows = Page_Rows;
    Tty_Size(cols, rows);
    Writer_Resize(Writer, cols, rows);
    Redraw = true;
}

void Feed_Pending() {
    while (!Pending_Keys.empty() && platform::Keyboard_Count() < platform::Keyboard_Slots) {
        platform::Keyboard_Push(Pending_Keys.front().character, Pending_Keys.front().scan);
        Pending_Keys.pop_front();
        Delivered = true;
    }
}

void Suspend() {
    Tty_Suspend();
    Resumed_Here = true;
    Writer_Invalidate(Writer);
    Tracker_Forget_Position(Pointer);
    Measure();
}

void Deliver_Key(const Input_Event& event) {
    if (event.pasted || !Pending_Keys.empty()) {
        if (Pending_Keys.size() < Paste_Limit) Pending_Keys.push_back(event.key);
    } else {
        // A full buffer drops the key, as the PC's does.
        platform::Keyboard_Push(event.key.character, event.key.scan);
    }
    Delivered = true;
}

void Apply(const Pointer_Change& change) {
    if (change.dx != 0 || change.dy != 0) {
        platform::Mouse_Motion(change.dx, change.dy);
        Delivered = true;
    }
    for (const auto& [button, down] : change.buttons) {
        platform::Mouse_Button(button, down);
        Delivered = true;
    }
}

void Deliver_Mouse(const Input_Event& event) {
    if (Mouse_On) Apply(Track_Report(Pointer, event, Real_Us()));
}

void Deliver(const std::vector<Input_Event>& events) {
    for (const Input_Event& event : events) {
        switch (event.kind) {
            case Input_Event::Kind::Key:
                Deliver_Key(event);
                break;
            case Input_Event::Kind::Mouse:
                Deliver_Mouse(event);
                break;
            case Input_Event::Kind::Break:
                Pending_Keys.clear();
                platform::Ctrl_Break();
                Stop_Pending = true;
                Delivered = true;
                break;
            case Input_Event::Kind::Suspend:
                Suspend();
                break;
        }
    }
    Feed_Pending();
}

void Read_Input() {
    std::array<char, 4096> bytes;
    const ssize_t n = read(Tty_Fd(), bytes.data(), bytes.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
        Lose_Terminal();
        return;
    }
    std::vector<Input_Event> events;
    Decode(Decoder, std::string_view(bytes.data(), static_cast<std::size_t>(n)), events);
    if (Decode_Waiting(Decoder)) Decoder_Since_Us = Real_Us();
    Deliver(events);
}

void Handle_Signals() {
    for (const int signal_number : Take_Signals()) {
        switch (signal_number) {
            case SIGTERM:
            case SIGHUP:
                platform::Request_Stop(signal_number == SIGHUP ? Exit_Hang_Up : Exit_Terminated);
                Stop_Pending = true;
                break;
            case SIGINT:
                Pending_Keys.clear();
                platform::Ctrl_Break();
                Stop_Pending = true;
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
                if (Resumed_Here) {
                    Resumed_Here = false;
                    break;
                }
                if (!Lost) Tty_Enter(Modes());
                Writer_Invalidate(Writer);
                Measure();
                break;
            default:
                break;
        }
    }
}

// The soonest moment a timer of the front end needs a look, in microseconds
// from now, or `limit`.
int64_t Timer_Due_Us(int64_t limit) {
    const uint64_t now = Real_Us();
    int64_t due = limit;
    const auto sooner = [&](uint64_t at) {
        const int64_t wait = at > now ? static_cast<int64_t>(at - now) : 0;
        if (due < 0 || wait < due) due = wait;
    };
    if (Decode_Waiting(Decoder)) sooner(Decoder_Since_Us + Esc_Timeout_Us);
    if (const auto release = Tracker_Due_Us(Pointer)) sooner(*release);
    return due;
}

void Run_Timers() {
    if (Decode_Waiting(Decoder) && Real_Us() >= Decoder_Since_Us + Esc_Timeout_Us) {
        std::vector<Input_Event> events;
        Decode_Timeout(Decoder, events);
        Deliver(events);
    }
    if (Mouse_On) Apply(Track_Time(Pointer, Real_Us()));
}

// One round of waiting: up to `timeout_us` (negative: until something
// comes) for input, a signal or a timer.
void Service(int64_t timeout_us) {
    timeout_us = Timer_Due_Us(timeout_us);
    std::array<pollfd, 2> fds = {{{Signal_Fd(), POLLIN, 0}, {Lost ? -1 : Tty_Fd(), POLLIN, 0}}};
    timespec timeout{};
    if (timeout_us >= 0) {
        timeout.tv_sec = static_cast<time_t>(timeout_us / 1'000'000);
        timeout.tv_nsec = static_cast<long>(timeout_us % 1'000'000 * 1'000);
    }
    const int ready = ppoll(fds.data(), fds.size(), timeout_us >= 0 ? &timeout : nullptr, nullptr);
    if (ready > 0) {
        if (fds[0].revents & POLLIN) Handle_Signals();
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR))
            Read_Input();
        else if (fds[1].revents & POLLNVAL)
            Lose_Terminal();
    }
    Run_Timers();
}

void Catch_Up_Clock() {
    platform::Set_Now_Us(std::max(platform::Now_Us(), Real_Us()));
}

class Terminal_Host final : public platform::Host {
public:
    void Wait_For_Input() override {
        Delivered = false;
        Feed_Pending();
        while (!Delivered && !Stop_Pending && !Lost) {
            Present();
            int64_t timeout = -1;
            if (Self_Blink() && Frame_Has_Blink) {
                timeout = static_cast<int64_t>(Blink_Half_Period_Us - Real_Us() % Blink_Half_Period_Us);
            }
            // Sound: nothing the program does can come before the wait ends.
            Sound_Update(std::max(platform::Now_Us(), Real_Us()));
            if (Sound_Active() && (timeout < 0 || timeout > Sound_Slice_Us)) timeout = Sound_Slice_Us;
            Service(timeout);
        }
        Catch_Up_Clock();
    }

    void Pass_Time(uint64_t until_us, bool is_delay) override {
        Delivered = false;
        const uint64_t now = platform::Now_Us();
        uint64_t target = until_us;
        if (is_delay) {
            // The whole delay, even when the emulated clock lags the real one.
            const uint64_t real = Real_Us();
            if (real > now) target += real - now;
            Present();
        } else if (until_us > Real_Us() + Busy_Lead_Us) {
            Present();
        } else {
            target = 0;
        }
        const uint64_t real_start = Real_Us();
        for (uint64_t real = real_start; real < target && !Stop_Pending; real = Real_Us()) {
            // Sound: the program is held within the delay or busy loop.
            Sound_Update(std::min(until_us, now + (real - real_start)));
            Service(std::min(static_cast<int64_t>(target - real), Sound_Slice_Us));
        }
        Feed_Pending();
        platform::Set_Now_Us(until_us);
        Sound_Update(until_us);
    }

    void Poll() override {
        Delivered = false;
        Service(0);
        Feed_Pending();
    }

    void Shutdown(int /*code*/) override {
        if (Lost) return;
        const Screen_Frame frame = Current_Frame(true);
        Tty_Leave(Final_Page(Writer.options, frame, Writer.cols));
    }
};

void Reset_State() {
    Decoder = Key_Decoder{};
    Decoder.family = Caps.family;
    for (const auto& [bytes, key] : Caps.key_strings)
        Add_Key_String(Decoder, bytes, key);
    Pending_Keys.clear();
    Lost = Stop_Pending = Delivered = Resumed_Here = false;
    Pointer = Pointer_Tracker{};
    Redraw = true;
    Speaker_Seen = platform::Speaker_Timeline().size();
    Frame_Has_Blink = false;
}

}  // namespace

int Run_Terminal(const Options& options, Program program) {
    std::string reason;
    if (!Tty_Open(reason)) {
        std::fprintf(stderr, "appgen: %s\n", reason.c_str());
        return 2;
    }
    Caps = Probe_Terminal(Tty_Fd());
    platform::Power_On(options.machine);
    Start = Clock::now();
    Mouse_On = options.machine.mouse;
    Reset_State();
    int cols = Page_Cols, rows = Page_Rows;
    Tty_Size(cols, rows);
    Writer_Reset(Writer, Caps.writer, cols, rows);

    // Sound: the audio device (when one opens) and the --audio-out file.
    if (!Sound_Start(options.audio_out, true, reason)) {
        std::fprintf(stderr, "appgen: %s\n", reason.c_str());
        Tty_Close();
        return 2;
    }
    Tty_Enter(Modes());
    Terminal_Host host;
    platform::Attach_Host(&host);
    const int code = platform::Run_Program(program);
    platform::Attach_Host(nullptr);
    Tty_Close();
    if (!Sound_Finish(reason)) std::fprintf(stderr, "appgen: %s\n", reason.c_str());
    return code;
}

}  // namespace frontends
