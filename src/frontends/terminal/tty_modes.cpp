/*
 * Puts the controlling terminal into full-screen raw mode and makes sure its old state comes back,
 * whether the run ends normally, by a stop or by a crash. Tty_Open saves the settings, Tty_Enter
 * changes them, and Tty_Leave or Tty_Close undoes the change. One mode table yields both the entry
 * and the leaving bytes, and the latter are also kept in a fixed buffer that the crash and exit
 * path can write without allocating. Ordinary signals are not acted on in their handler: they go
 * as bytes through a pipe that the main loop polls and empties with Take_Signals. The state is
 * global because signal handlers take no context.
 */
#include "frontends/terminal/tty_modes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace frontends {

namespace {

int Tty = -1;
// The settings found by Tty_Open. They are not read again on a later Tty_Enter, so raw settings
// are never taken for the user's own.
termios Saved{};
// The modes last prepared, which Tty_Leave undoes and Tty_Suspend sets again.
Tty_Modes Modes;
// Set by the first write that fails for good; later writes then fail at once until Tty_Open clears
// it.
bool Gone = false;
std::array<int, 2> Signal_Pipe = {-1, -1};

// Read by the signal handlers, so fixed storage only.
volatile sig_atomic_t Active = 0;
std::array<char, 2048> Restore_Bytes{};
std::size_t Restore_Length = 0;

constexpr std::array<int, 6> Forwarded_Signals = {SIGTERM, SIGHUP, SIGINT, SIGWINCH, SIGTSTP, SIGCONT};
constexpr std::array<int, 6> Crash_Signals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT};
std::array<struct sigaction, Forwarded_Signals.size()> Old_Forwarded{};
std::array<struct sigaction, Crash_Signals.size()> Old_Crash{};
bool Handlers_Set = false;
// A stack overflow must still reach the crash handler.
alignas(16) std::array<char, 65536> Alternate_Stack{};

constexpr std::string_view Colours_Reset = "\x1b[0m";  // on entry
constexpr std::string_view Clear_Screen = "\x1b[H\x1b[2J";

// What the program changes in the terminal besides the profile's modes:
// each with what sets it on entry and what undoes it on the way out (an
// empty `set` leaves it to the screen writer, which changes it as it runs).
// In the order they are set; they are undone in the reverse order.
std::vector<Terminal_Mode> Modes_Of(const Tty_Modes& modes) {
    // Set first and therefore undone last, so the other modes are reset before the shell's screen
    // returns.
    std::vector<Terminal_Mode> table = {
        {"\x1b[?1049h", "\x1b[?1049l", "the program's screen comes and goes without touching the shell's"},
    };
    const std::vector<Terminal_Mode> profile_modes = Profile_Modes(modes.profile);
    table.insert(table.end(), profile_modes.begin(), profile_modes.end());
    if (!modes.colours_back.empty())
        table.push_back(
            {"", modes.colours_back, "in palette mode the writer sets the terminal's 16 colours"});
    if (!modes.cursor_colour_back.empty())
        table.push_back({"", modes.cursor_colour_back, "the writer draws the cursor in the PC's colour"});
    table.push_back({modes.keypad_on, modes.keypad_off, "the keypad's keys send the strings terminfo gives"});
    if (modes.mouse) {
        table.push_back(
            {"\x1b[?1002h", "\x1b[?1002l", "clicks, and motion while a button is held, are reported"});
        table.push_back({"\x1b[?1006h", "\x1b[?1006l", "reports in decimal, each release with its button"});
    }
    table.push_back({"\x1b[?2004h", "\x1b[?2004l", "a paste is told from typing"});
    return table;
}

}  // namespace

std::string Tty_Enter_Bytes(const Tty_Modes& modes) {
    std::string bytes = Modes_Set_Bytes(Modes_Of(modes));
    bytes += Colours_Reset;
    bytes += Clear_Screen;
    return bytes;
}

std::string Tty_Leave_Bytes(const Tty_Modes& modes) {
    return Modes_Reset_Bytes(Modes_Of(modes));
}

namespace {

// With ISIG and IXON off, Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-Q arrive as plain bytes; with ICRNL off,
// Enter stays a carriage return. Without OPOST a line feed no longer returns to column one, so
// text written in this mode needs "\r\n". VMIN 1 and VTIME 0 let a read return as soon as one byte
// is there.
termios Raw_Of(const termios& saved) {
    termios raw = saved;
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

// Async-signal-safe: write, tcsetattr and tcflush only.
void Emergency_Restore() {
    if (!Active) return;
    // Cleared before the work, so a crash in here or a later exit does not restore twice.
    Active = 0;
    std::size_t done = 0;
    while (done < Restore_Length) {
        const ssize_t n = write(Tty, Restore_Bytes.data() + done, Restore_Length - done);
        if (n <= 0 && errno != EINTR) break;
        if (n > 0) done += static_cast<std::size_t>(n);
    }
    tcsetattr(Tty, TCSANOW, &Saved);
    tcflush(Tty, TCIFLUSH);
}

// The terminal is restored first, then the signal is raised again with its default action, so the
// parent still sees the process die of it.
void On_Crash(int signal_number) {
    Emergency_Restore();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void On_Signal(int signal_number) {
    const int saved_errno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal_number);
    // The pipe does not block: when it is full the byte is dropped rather than hanging the
    // handler. errno is put back for the code that was interrupted.
    [[maybe_unused]] const ssize_t n = write(Signal_Pipe[1], &byte, 1);
    errno = saved_errno;
}

void Set_Handlers() {
    // Tty_Enter runs again after each suspend; a second pass would save our own handlers as the
    // old ones.
    if (Handlers_Set) return;
    stack_t stack{};
    stack.ss_sp = Alternate_Stack.data();
    stack.ss_size = Alternate_Stack.size();
    sigaltstack(&stack, nullptr);

    struct sigaction forward {};
    forward.sa_handler = On_Signal;
    sigemptyset(&forward.sa_mask);
    for (std::size_t i = 0; i < Forwarded_Signals.size(); ++i)
        sigaction(Forwarded_Signals[i], &forward, &Old_Forwarded[i]);

    struct sigaction crash {};
    crash.sa_handler = On_Crash;
    sigemptyset(&crash.sa_mask);
    // SA_NODEFER lets the raise in On_Crash take effect at once, and SA_RESETHAND gives a second
    // fault of the same kind the default action.
    crash.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    for (std::size_t i = 0; i < Crash_Signals.size(); ++i)
        sigaction(Crash_Signals[i], &crash, &Old_Crash[i]);
    Handlers_Set = true;
}

void Reset_Handlers() {
    if (!Handlers_Set) return;
    for (std::size_t i = 0; i < Forwarded_Signals.size(); ++i)
        sigaction(Forwarded_Signals[i], &Old_Forwarded[i], nullptr);
    for (std::size_t i = 0; i < Crash_Signals.size(); ++i)
        sigaction(Crash_Signals[i], &Old_Crash[i], nullptr);
    Handlers_Set = false;
}

// Writes everything or reports the terminal lost. A short write goes on from where it stopped: if
// 300 of 1000 bytes were taken, the next call offers the other 700.
bool Write_All(std::string_view bytes) {
    if (Tty < 0 || Gone) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(Tty, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            // The output is full: wait up to 100 ms for room, then try again whatever poll says.
            pollfd out = {Tty, POLLOUT, 0};
            poll(&out, 1, 100);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            Gone = true;
            return false;
        }
    }
    return true;
}

// What a crash handler writes, made while no handler can be reading it.
void Prepare_Restore(const Tty_Modes& modes) {
    // While this is 0 a crash skips the restore instead of writing a half-copied buffer. The
    // fences keep the compiler from moving the copy outside that window, and the earlier value
    // returns at the end, so a first Tty_Enter stays inactive here.
    const sig_atomic_t active = Active;
    Active = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    Modes = modes;
    const std::string restore = Tty_Leave_Bytes(modes);
    Restore_Length = std::min(restore.size(), Restore_Bytes.size());
    std::memcpy(Restore_Bytes.data(), restore.data(), Restore_Length);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    Active = active;
}

}  // namespace

bool Tty_Open(std::string& reason) {
    // Opened by name, so keys and screen work even when standard input or output is redirected.
    Tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (Tty < 0) {
        reason = std::string("no terminal to run in (") + std::strerror(errno) + "); try --headless";
        return false;
    }
    if (tcgetattr(Tty, &Saved) != 0) {
        reason = std::string("cannot read the terminal's settings (") + std::strerror(errno) + ")";
        close(Tty);
        Tty = -1;
        return false;
    }
    if (pipe2(Signal_Pipe.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
        reason = std::string("cannot make a pipe (") + std::strerror(errno) + ")";
        close(Tty);
        Tty = -1;
        return false;
    }
    Gone = false;
    // A static, so opening the terminal again does not register the exit handler twice.
    static const bool at_exit = [] { return std::atexit(Emergency_Restore) == 0; }();
    (void)at_exit;
    return true;
}

int Tty_Fd() {
    return Tty;
}

void Tty_Enter(const Tty_Modes& modes) {
    Prepare_Restore(modes);
    Set_Handlers();
    const termios raw = Raw_Of(Saved);
    // Keys typed ahead stay: the PC would have kept them in its buffer.
    tcsetattr(Tty, TCSADRAIN, &raw);
    // Set before the entry bytes go out, so a crash halfway through them is still undone.
    Active = 1;
    Write_All(Tty_Enter_Bytes(modes));
}

void Tty_Set_Modes(const Tty_Modes& modes) {
    // A mode an answer has let the program change is set now.
    std::string newly_set;
    if (Active) {
        const std::vector<Terminal_Mode> before = Modes_Of(Modes);
        for (const Terminal_Mode& mode : Modes_Of(modes)) {
            // Modes are matched by their set string. Entries with an empty one add nothing to send
            // and matter only for the new restore bytes.
            const bool was_set = std::any_of(before.begin(), before.end(),
                                             [&](const Terminal_Mode& old) { return old.set == mode.set; });
            if (!was_set) newly_set += mode.set;
        }
    }
    Prepare_Restore(modes);
    if (!newly_set.empty()) Write_All(newly_set);
}

// `then` is written after the resets, so it lands on the shell's screen, but before the saved
// settings return, so it is still raw output. Does nothing when the terminal is not entered.
void Tty_Leave(std::string_view then) {
    if (!Active) return;
    std::string bytes = Tty_Leave_Bytes(Modes);
    bytes += then;
    Write_All(bytes);
    tcdrain(Tty);
    tcsetattr(Tty, TCSADRAIN, &Saved);
    // Unread input, such as a late answer from the terminal, would otherwise reach the shell as
    // typing.
    tcflush(Tty, TCIFLUSH);
    Active = 0;
}

void Tty_Suspend() {
    Tty_Leave();
    struct sigaction stop {};
    struct sigaction ours {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    // On_Signal would only queue the signal; the default action is what stops the process. Process
    // group 0 is our own, so the whole job stops together.
    sigaction(SIGTSTP, &stop, &ours);
    kill(0, SIGTSTP);  // returns once the shell continues the job
    sigaction(SIGTSTP, &ours, nullptr);
    Tty_Enter(Modes);
}

void Tty_Close() {
    // The order matters: leaving needs the open terminal, and the handlers must be gone before the
    // pipe they write to is closed.
    Tty_Leave();
    Reset_Handlers();
    for (int& fd : Signal_Pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    if (Tty >= 0) close(Tty);
    Tty = -1;
}

bool Tty_Size(int& cols, int& rows) {
    winsize size{};
    // A size of zero counts as unknown. On failure `cols` and `rows` keep the caller's values,
    // which serve as defaults.
    if (Tty < 0 || ioctl(Tty, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
    cols = size.ws_col;
    rows = size.ws_row;
    return true;
}

bool Tty_Write(std::string_view bytes) {
    return Write_All(bytes);
}

int Signal_Fd() {
    return Signal_Pipe[0];
}

// Reads until the non-blocking pipe is empty. Signals come in the order they arrived, repeats
// included.
std::vector<int> Take_Signals() {
    std::vector<int> signals;
    std::array<unsigned char, 64> bytes{};
    for (;;) {
        const ssize_t n = read(Signal_Pipe[0], bytes.data(), bytes.size());
        if (n <= 0) break;
        signals.insert(signals.end(), bytes.begin(), bytes.begin() + n);
    }
    return signals;
}

}  // namespace frontends
