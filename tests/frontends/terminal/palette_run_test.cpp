// The built program on a pseudo-terminal that answers for its 16 colours,
// its cursor colour, its cursor's style and blink and its Alt setting as
// xterm does and keeps them as xterm would: palette mode is taken, the
// cursor takes the PC's colour, Alt sends Esc, and every way out leaves the
// terminal's own colours, cursor and Alt setting, as it does its modes.
// Fake terminals that behave as others were seen to (one that takes only
// the first entry of a many-entry setting, one that answers for its colours
// and ignores every setting, one that answers nothing) each get the PC's
// colours or their cells coloured directly, and their own state back. A
// small job-control shell runs the program, so Ctrl-Z really stops it.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/case_names.h"
#include "support/files.h"
#include "support/tmux_pane.h"

namespace {

using namespace std::chrono_literals;
using test_support::PrintTo;

// xterm's own 16 colours, as it answers for them.
const std::array<std::string, 16> Xterm_Own = {
    "rgb:0000/0000/0000", "rgb:cdcd/0000/0000", "rgb:0000/cdcd/0000", "rgb:cdcd/cdcd/0000",
    "rgb:0000/0000/eeee", "rgb:cdcd/0000/cdcd", "rgb:0000/cdcd/cdcd", "rgb:e5e5/e5e5/e5e5",
    "rgb:7f7f/7f7f/7f7f", "rgb:ffff/0000/0000", "rgb:0000/ffff/0000", "rgb:ffff/ffff/0000",
    "rgb:5c5c/5c5c/ffff", "rgb:ffff/0000/ffff", "rgb:0000/ffff/ffff", "rgb:ffff/ffff/ffff"};

// xterm's cursor colour in a black-on-white xterm, and its steady block.
const std::string Own_Cursor = "rgb:0000/0000/0000";
const std::string Own_Style = "2";

// The PC's cyan (DAC entry 3) in ANSI entry 6.
constexpr std::string_view Pc_Cyan = "rgb:00/aa/aa";

// The shell: runs the program as a job in its own process group, says
// "[job N]", "[stopped]" (then waits for a line before continuing the job)
// and "[status N]" with the shell's 128 + signal for a signal.
[[noreturn]] void Job_Shell(const char* palette) {
    // The shell later calls tcsetpgrp from a background group, and so may the child. By default
    // SIGTTOU would stop the caller there.
    signal(SIGTTOU, SIG_IGN);
    const pid_t job = fork();
    if (job == 0) {
        // Child and shell both set the group and hand over the terminal, so whichever runs first,
        // neither goes on before the job is in the foreground.
        setpgid(0, 0);
        tcsetpgrp(STDIN_FILENO, getpid());
        // An ignored signal stays ignored across exec, so the default is put back for the program.
        // It must come after tcsetpgrp, which would otherwise stop this child.
        signal(SIGTTOU, SIG_DFL);
        // The environment is pinned, so the colour depth the program picks does not depend on
        // where the tests are run.
        setenv("TERM", "xterm-256color", 1);
        unsetenv("COLORTERM");
        unsetenv("TMUX");
        execl(APPGEN_BINARY, APPGEN_BINARY, "--palette", palette, static_cast<char*>(nullptr));
        // Reached only when execl fails, and then shown as "[status 127]". _exit keeps the forked
        // copy from running the test program's exit handlers.
        _exit(127);
    }
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    // The job's pid is also its process group id, so the reader of this text can signal the whole
    // group with it.
    const std::string started = "[job " + std::to_string(job) + "]";
    [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, started.data(), started.size());
    for (;;) {
        int status = 0;
        // WUNTRACED makes waitpid return for a stop as well as for an end. Without it Ctrl-Z would
        // leave the shell waiting here.
        if (waitpid(job, &status, WUNTRACED) != job) _exit(126);
        if (WIFSTOPPED(status)) {
            // The shell takes the terminal back before it reads, because a read from a background
            // group brings SIGTTIN.
            tcsetpgrp(STDIN_FILENO, getpgrp());
            n = write(STDOUT_FILENO, "[stopped]", 9);
            char line[64];
            n = read(STDIN_FILENO, line, sizeof line);
            // The terminal goes back before SIGCONT, so the program is already in the foreground
            // when it wakes and sets its modes and colours again.
            tcsetpgrp(STDIN_FILENO, job);
            kill(-job, SIGCONT);
            continue;
        }
        // An exit code passes as it is, and a signal has 128 added: SIGTERM, 15, becomes "[status
        // 143]".
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        const std::string ended = "[status " + std::to_string(code) + "]";
        n = write(STDOUT_FILENO, ended.data(), ended.size());
        _exit(0);
    }
}

// What a fake terminal does with what it is sent.
struct Fake_Ways {
    bool answers = true;  // answers for its colours (OSC 4, OSC 12)
    // Takes every entry of an OSC 4 setting, only the first (st), or none
    // (konsole and zutty answer for their colours and ignore settings).
    enum class Takes : uint8_t { All, First_Entry, None };
    Takes takes = Takes::All;
    bool answers_modes = true;  // answers DECRQM 1036 and 12 and DECRQSS for the cursor
};

class Fake_Xterm {
public:
    explicit Fake_Xterm(const char* palette = "auto", Fake_Ways ways = {}) : ways_(ways) {
        for (int entry = 0; entry < 16; ++entry)
            colours_[entry] = Xterm_Own[static_cast<std::size_t>(entry)];
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        shell_ = forkpty(&master_, nullptr, nullptr, &size);
        if (shell_ == 0) Job_Shell(palette);
    }
    ~Fake_Xterm() {
        if (job_ > 0) kill(-job_, SIGKILL);
        if (shell_ > 0) {
            kill(shell_, SIGKILL);
            waitpid(shell_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    Fake_Xterm(const Fake_Xterm&) = delete;
    Fake_Xterm& operator=(const Fake_Xterm&) = delete;

    bool Started() const { return shell_ > 0 && master_ >= 0; }
    pid_t Job() const { return job_; }
    const std::string& Output() const { return output_; }
    // Typed keys and the terminal's answers take this same path, so the program reads both from
    // one input stream.
    void Send(std::string_view bytes) const {
        [[maybe_unused]] ssize_t n = write(master_, bytes.data(), bytes.size());
    }
    // Closing the master hangs up the program's terminal. The -1 keeps the destructor from closing
    // the descriptor again and makes a later Pump_Until give up.
    void Hang_Up() {
        close(master_);
        master_ = -1;
    }

    // Reads and answers until `done` holds or the time is up.
    bool Pump_Until(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until || master_ < 0) return false;
            pollfd fd = {master_, POLLIN, 0};
            if (poll(&fd, 1, 20) <= 0) continue;
            char buffer[65536];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) return done();
            output_.append(buffer, static_cast<std::size_t>(n));
            Follow();
        }
        return true;
    }
    bool Shows(std::string_view text) const { return output_.find(text) != std::string::npos; }
    // The terminal's 16 colours, cursor colour, cursor style and blink and
    // Alt setting as they were before the program ran.
    bool Own_Colours() const {
        for (int entry = 0; entry < 16; ++entry) {
            if (colours_.at(entry) != Xterm_Own[static_cast<std::size_t>(entry)]) return false;
        }
        return cursor_ == Own_Cursor && !meta_ && cursor_style_ == Own_Style && !cursor_blinks_;
    }
    // The cursor colour the program set, and whether Alt sends Esc.
    const std::string& Cursor_Colour() const { return cursor_; }
    bool Meta_Sends_Escape() const { return meta_; }
    // The palette is the PC's: cyan where the PC has it, and no entry but
    // black (the same in both) left as the terminal's own.
    bool Pc_Colours() const {
        for (int entry = 1; entry < 16; ++entry) {
            if (colours_.at(entry) == Xterm_Own[static_cast<std::size_t>(entry)]) return false;
        }
        return colours_.at(6) == Pc_Cyan;
    }
    int Settings() const { return settings_; }
    std::string Colours() const {
        std::string text = "cursor=" + cursor_ + " style=" + cursor_style_ +
                           (cursor_blinks_ ? " blinking" : "") + (meta_ ? " meta " : " ");
        for (const auto& [entry, colour] : colours_)
            text += std::to_string(entry) + "=" + colour + " ";
        return text;
    }
    int Status() const {
        const std::size_t at = output_.rfind("[status ");
        return at == std::string::npos ? -1 : std::atoi(output_.c_str() + at + 8);
    }

private:
    // The sequences written since the last look: questions about modes,
    // modes set and reset, the cursor's style; OSC strings (answers for a
    // query, entries set by OSC 4, entries reset by OSC 104).
    void Follow() {
        if (job_ <= 0) {
            const std::size_t at = output_.find("[job ");
            if (at != std::string::npos) job_ = static_cast<pid_t>(std::atoi(output_.c_str() + at + 5));
        }
        Follow_Csi();
        for (;;) {
            const std::size_t start = output_.find_first_of("\x1b", followed_);
            if (start == std::string::npos || start + 1 >= output_.size()) {
                followed_ = start == std::string::npos ? output_.size() : start;
                return;
            }
            const char kind = output_[start + 1];
            if (kind != ']' && kind != 'P') {
                followed_ = start + 1;
                continue;
            }
            const std::size_t end = output_.find("\x1b\\", start);
            if (end == std::string::npos) {
                followed_ = start;
                return;
            }
            const std::string text = output_.substr(start + 2, end - start - 2);
            if (kind == ']') Osc(text);
            if (kind == 'P' && text == "$q q" && ways_.answers_modes)
                Send("\x1bP1$r" + cursor_style_ + " q\x1b\\");
            followed_ = end + 2;
        }
    }
    void Follow_Csi() {
        for (std::size_t at; (at = output_.find("\x1b[", followed_csi_)) != std::string::npos;) {
            const std::size_t final = output_.find_first_not_of("0123456789;? $", at + 2);
            if (final == std::string::npos) return;
            const std::string body = output_.substr(at + 2, final - at - 2);
            const char what = output_[final];
            followed_csi_ = final + 1;
            if (what == 'p' && (body == "?1036$" || body == "?12$") && ways_.answers_modes) {
                const bool on = body == "?1036$" ? meta_ : cursor_blinks_;
                Send("\x1b[" + body.substr(0, body.size() - 1) + (on ? ";1$y" : ";2$y"));
            }
            if ((what == 'h' || what == 'l') && body == "?1036") meta_ = what == 'h';
            if ((what == 'h' || what == 'l') && body == "?12") cursor_blinks_ = what == 'h';
            if (what == 'q' && body.size() == 2 && body[1] == ' ') cursor_style_ = body.substr(0, 1);
        }
    }
    void Osc(const std::string& text) {
        std::vector<std::string> parts;
        std::size_t from = 0;
        for (std::size_t semicolon; (semicolon = text.find(';', from)) != std::string::npos;
             from = semicolon + 1)
            parts.push_back(text.substr(from, semicolon - from));
        parts.push_back(text.substr(from));
        if (parts[0] == "104") {
            for (int entry = 0; entry < 16; ++entry) {
                if (parts.size() == 1) colours_[entry] = Xterm_Own[static_cast<std::size_t>(entry)];
            }
            for (std::size_t i = 1; i < parts.size(); ++i) {
                const int entry = std::atoi(parts[i].c_str());
                colours_[entry] = Xterm_Own[static_cast<std::size_t>(entry)];
            }
            return;
        }
        if (parts[0] == "12" && parts.size() == 2) {
            if (parts[1] == "?" && ways_.answers)
                Send("\x1b]12;" + cursor_ + "\x1b\\");
            else if (parts[1] != "?")
                cursor_ = parts[1];
            return;
        }
        if (parts[0] == "112") cursor_ = Own_Cursor;
        if (parts[0] != "4") return;
        for (std::size_t i = 1; i + 1 < parts.size(); i += 2) {
            const int entry = std::atoi(parts[i].c_str());
            if (entry < 0 || entry > 15) continue;
            if (parts[i + 1] == "?") {
                if (ways_.answers) Send("\x1b]4;" + parts[i] + ";" + colours_[entry] + "\x1b\\");
                continue;
            }
            ++settings_;
            const bool takes = ways_.takes == Fake_Ways::Takes::All ||
                               (ways_.takes == Fake_Ways::Takes::First_Entry && i == 1);
            if (takes) colours_[entry] = parts[i + 1];
        }
    }

    Fake_Ways ways_;
    int master_ = -1;
    pid_t shell_ = -1, job_ = -1;
    std::string output_;
    std::size_t followed_ = 0, followed_csi_ = 0;
    std::map<int, std::string> colours_;
    int settings_ = 0;
    std::string cursor_ = Own_Cursor;
    bool meta_ = false;  // as xterm comes: Alt sets the eighth bit
    std::string cursor_style_ = Own_Style;
    bool cursor_blinks_ = false;
};

constexpr std::string_view Menu_Text = "ZyPHeR";

// At the menu, in palette mode once the answer came.
void Start_At_The_Menu(Fake_Xterm& xterm) {
    ASSERT_TRUE(xterm.Started()) << "no pseudo-terminal";
    ASSERT_TRUE(xterm.Pump_Until([&] { return xterm.Shows(Menu_Text) && xterm.Job() > 0; }))
        << "the main menu never appeared";
    ASSERT_TRUE(xterm.Pc_Colours()) << "palette mode was not taken: " << xterm.Colours();
    // The condition never holds, so this simply reads and answers for 200 ms. The false it returns
    // is expected and not looked at.
    xterm.Pump_Until([] { return false; }, 200ms);
    // The menu hides the cursor; the colour it is given shows in a form.
    ASSERT_TRUE(xterm.Meta_Sends_Escape()) << "Alt was not made to send Esc";
}

// True when an SGR sequence picks one of the 16 indexed colours (30-37,
// 40-47, 90-97, 100-107), as opposed to 38;5;n or 38;2;r;g;b.
bool Uses_Indexed_Colours(std::string_view out) {
    for (std::size_t at = out.find("\x1b["); at != std::string_view::npos; at = out.find("\x1b[", at + 2)) {
        const std::size_t end = out.find_first_not_of("0123456789;", at + 2);
        // Other control sequences, such as cursor moves, end in another letter, and private ones
        // stop at their "?". Neither carries colours.
        if (end == std::string_view::npos || out[end] != 'm') continue;
        std::vector<int> values;
        // Each round reads one number and jumps to its separator, which the loop's step passes:
        // "0;38;5;130" gives 0, 38, 5, 130. An empty parameter counts as 0.
        for (std::size_t from = at + 2; from <= end; ++from) {
            values.push_back(std::atoi(std::string(out.substr(from, end - from)).c_str()));
            from = out.find_first_of(";m", from);
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            const int v = values[i];
            if (v == 38 || v == 48) {
                // Jumps over the operands of a direct colour, two for 38;5;n and four for
                // 38;2;r;g;b. Otherwise the 34 in 38;5;34 would pass for an indexed blue.
                i += i + 1 < values.size() && values[i + 1] == 5 ? 2 : 4;
                continue;
            }
            if ((v >= 30 && v <= 37) || (v >= 40 && v <= 47) || (v >= 90 && v <= 97) ||
                (v >= 100 && v <= 107))
                return true;
        }
    }
    return false;
}

struct Way_Out {
    const char* name;
    // The number expected in "[status N]": an exit code, or 128 plus the signal.
    int status;
    std::function<void(Fake_Xterm&)> act;
};

class Palette_Ways_Out : public ::testing::TestWithParam<Way_Out> {};

TEST_P(Palette_Ways_Out, Leave_The_Terminal_Its_Own_Colours) {
    Fake_Xterm xterm;
    Start_At_The_Menu(xterm);
    // In the coder form the cursor stands in the first field, white on blue.
    xterm.Send("\r");
    // The cursor colour must really have changed first, or the check for the own colours at the
    // end would prove nothing about it.
    ASSERT_TRUE(xterm.Pump_Until([&] { return xterm.Cursor_Colour() == "rgb:ff/ff/ff"; }, 5s))
        << "the cursor did not take the field's colour: " << xterm.Colours();
    GetParam().act(xterm);
    // The shell writes the status only after the program has ended, so whatever the program wrote
    // to restore the terminal stands before it and has been followed by then.
    ASSERT_TRUE(xterm.Pump_Until([&] { return xterm.Status() >= 0; }, 10s))
        << GetParam().name << " did not end the program";
    EXPECT_EQ(xterm.Status(), GetParam().status);
    EXPECT_TRUE(xterm.Own_Colours()) << GetParam().name << " left " << xterm.Colours();
}

// Ctrl-C and SIGINT are expected to end in exit code 255. The other signals show as 128 plus their
// number, for example 139 for SIGSEGV.
INSTANTIATE_TEST_SUITE_P(
    Palette_Run, Palette_Ways_Out,
    ::testing::Values(
        Way_Out{"Alt_X", 0, [](Fake_Xterm& xterm) { xterm.Send("\x1bx"); }},
        Way_Out{"Ctrl_C", 255, [](Fake_Xterm& xterm) { xterm.Send("\x03"); }},
        Way_Out{"Sigterm", 128 + SIGTERM, [](Fake_Xterm& xterm) { kill(xterm.Job(), SIGTERM); }},
        Way_Out{"Sighup", 128 + SIGHUP, [](Fake_Xterm& xterm) { kill(xterm.Job(), SIGHUP); }},
        Way_Out{"Sigint", 255, [](Fake_Xterm& xterm) { kill(xterm.Job(), SIGINT); }},
        Way_Out{"Crash_Sigsegv", 128 + SIGSEGV, [](Fake_Xterm& xterm) { kill(xterm.Job(), SIGSEGV); }},
        Way_Out{"Crash_Sigabrt", 128 + SIGABRT, [](Fake_Xterm& xterm) { kill(xterm.Job(), SIGABRT); }},
        Way_Out{"Ctrl_Z_Then_Alt_X", 0,
                [](Fake_Xterm& xterm) {
                    xterm.Send("\x1a");
                    ASSERT_TRUE(xterm.Pump_Until([&] { return xterm.Shows("[stopped]"); }, 5s))
                        << "Ctrl-Z did not stop the program";
                    // The own colours must be back before the stop, since the shell has the
                    // terminal from then on.
                    EXPECT_TRUE(xterm.Own_Colours()) << "while stopped: " << xterm.Colours();
                    // Taken while the program is still stopped, so any higher count later comes
                    // from the resumed program.
                    const int before = xterm.Settings();
                    // The shell only waits for a line; its words are not looked at.
                    xterm.Send("fg\n");
                    EXPECT_TRUE(
                        xterm.Pump_Until([&] { return xterm.Settings() > before && xterm.Pc_Colours(); }, 5s))
                        << "the colours were not set again on resume: " << xterm.Colours();
                    // Sent only after the colours were set again, so this exit too has something
                    // to put back.
                    xterm.Send("\x1bx");
                }}),
    test_support::Case_Name());

TEST(Palette_Run, The_Normal_Exit_Prints_The_Credits_In_Direct_Colours_After_The_Own_Colours) {
    Fake_Xterm xterm;
    Start_At_The_Menu(xterm);
    xterm.Send("\x1bx");
    ASSERT_TRUE(xterm.Pump_Until([&] { return xterm.Status() >= 0; }, 10s));
    const std::string& out = xterm.Output();
    // The last setting of entry 0 to xterm's own four-digit black marks the restore.
    const std::size_t restored = out.rfind("\x1b]4;0;rgb:0000/0000/0000");
    ASSERT_NE(restored, std::string::npos) << "the own colours were not put back";
    // Searched from the restore onwards, so the alternate screen must be left after the colours
    // are back.
    const std::size_t left = out.find("\x1b[?1049l", restored);
    ASSERT_NE(left, std::string::npos);
    const std::string credits = out.substr(left);
    std::string text;  // the credits without their SGR sequences
    for (std::size_t i = 0; i < credits.size(); ++i) {
        // Moves to the sequence's last letter, which the loop's step then passes. Of the leading
        // ESC [?1049l only ESC [? is dropped; the rest stays in the text, where the search below
        // can ignore it.
        if (credits.compare(i, 2, "\x1b[") == 0)
            i = credits.find_first_not_of("0123456789;", i + 2);
        else
            text += credits[i];
    }
    EXPECT_NE(text.find("CODED BY:     Nexus Nine / CoRE-DuMP"), std::string::npos) << text;
    EXPECT_NE(credits.find("38;5;"), std::string::npos) << "the credits' colours are not direct ones";
    EXPECT_FALSE(Uses_Indexed_Colours(credits)) << "an indexed colour would show the own palette";
    EXPECT_EQ(credits.find("\x1b]"), std::string::npos) << "no palette setting after the restore";
}

// True when the program sent a DECSCUSR (ESC [ n SP q).
bool Sets_Cursor_Style(std::string_view out) {
    for (std::size_t at = out.find(" q"); at != std::string_view::npos; at = out.find(" q", at + 1)) {
        if (at >= 3 && out.substr(at - 3, 2) == "\x1b[") return true;
    }
    return false;
}

struct Fake_Case {
    const char* name;
    Fake_Ways ways;
    bool palette;  // palette mode is taken
};

class Fake_Terminals : public ::testing::TestWithParam<Fake_Case> {};

TEST_P(Fake_Terminals, Get_The_Pcs_Colours_Or_Cells_Coloured_Directly_And_Their_Own_State_Back) {
    const Fake_Case& c = GetParam();
    Fake_Xterm terminal("auto", c.ways);
    ASSERT_TRUE(terminal.Started());
    ASSERT_TRUE(terminal.Pump_Until([&] { return terminal.Shows(Menu_Text) && terminal.Job() > 0; }));
    if (c.palette) {
        ASSERT_TRUE(terminal.Pump_Until([&] { return terminal.Pc_Colours(); }, 5s))
            << "the palette is not the PC's: " << terminal.Colours();
    } else if (c.ways.answers) {
        // The check's entry set, read back as the terminal's own, and put back.
        ASSERT_TRUE(terminal.Pump_Until([&] { return terminal.Settings() >= 2; }, 5s))
            << "the setting was not checked and put back";
    }
    const std::size_t decided = terminal.Output().size();
    terminal.Send("\r");  // the coder form, with its cursor in a field
    ASSERT_TRUE(terminal.Pump_Until(
        [&] { return terminal.Output().find("GENERAT", decided) != std::string::npos; }, 5s))
        << "the form did not open";
    terminal.Send("\x1bx");
    ASSERT_TRUE(terminal.Pump_Until([&] { return terminal.Status() >= 0; }, 10s))
        << "Alt-X did not end the program";
    EXPECT_EQ(terminal.Status(), 0);
    const std::string after = terminal.Output().substr(decided);
    const std::string frames = after.substr(0, after.rfind("\x1b[?1049l"));
    EXPECT_EQ(Uses_Indexed_Colours(frames), c.palette) << "the cells' colours are not what the palette says";
    if (!c.palette) {
        EXPECT_NE(frames.find("38;5;"), std::string::npos) << "the cells are not coloured directly";
    }
    EXPECT_TRUE(terminal.Own_Colours()) << "left " << terminal.Colours();
    if (!c.ways.answers_modes) {
        EXPECT_EQ(terminal.Output().find("\x1b[?1036h"), std::string::npos)
            << "Alt's mode set without an answer";
        EXPECT_EQ(terminal.Output().find("\x1b[?1036l"), std::string::npos)
            << "Alt's mode reset without an answer";
        EXPECT_FALSE(Sets_Cursor_Style(terminal.Output())) << "the cursor's style changed without an answer";
        for (const char* blink : {"\x1b[?12h", "\x1b[?12l"})
            EXPECT_EQ(terminal.Output().find(blink), std::string::npos) << "the cursor's blink changed";
    } else {
        EXPECT_TRUE(Sets_Cursor_Style(terminal.Output())) << "the cursor never took the PC's shape";
    }
    if (!c.ways.answers) {
        EXPECT_EQ(terminal.Settings(), 0) << "colours set without an answer";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Palette_Run, Fake_Terminals,
    ::testing::Values(
        Fake_Case{"Takes_Only_The_First_Entry_Of_A_Message", {.takes = Fake_Ways::Takes::First_Entry}, true},
        Fake_Case{"Answers_For_Its_Colours_But_Ignores_Settings", {.takes = Fake_Ways::Takes::None}, false},
        Fake_Case{"Answers_Nothing", {.answers = false, .answers_modes = false}, false},
        Fake_Case{"Answers_For_Its_Colours_But_Not_Its_Modes", {.answers_modes = false}, true}),
    test_support::Case_Name());

TEST(Palette_Run, Cells_Mode_Asks_Nothing_And_Set_Mode_Sets_Without_An_Answer) {
    {
        Fake_Xterm xterm("cells");
        ASSERT_TRUE(xterm.Pump_Until([&] { return xterm.Shows(Menu_Text) && xterm.Job() > 0; }));
        EXPECT_EQ(xterm.Output().find("\x1b]4;"), std::string::npos) << "--palette cells asked or set";
        xterm.Send("\x1bx");
        ASSERT_TRUE(xterm.Pump_Until([&] { return xterm.Status() >= 0; }, 10s));
    }
    Fake_Xterm xterm("set", {.answers = false});
    ASSERT_TRUE(xterm.Pump_Until([&] { return xterm.Shows(Menu_Text) && xterm.Job() > 0; }));
    EXPECT_TRUE(xterm.Pc_Colours()) << "--palette set did not set: " << xterm.Colours();
    xterm.Send("\x1bx");
    ASSERT_TRUE(xterm.Pump_Until([&] { return xterm.Status() >= 0; }, 10s));
    EXPECT_TRUE(xterm.Own_Colours()) << "OSC 104 puts back what was not read: " << xterm.Colours();
}

TEST(Palette_Run, Inside_Tmux_The_Unanswered_Question_Leaves_Today_Way) {
    test_support::Tmux_Pane pane(APPGEN_BINARY);
    START_AT_THE_MENU(pane);
    std::this_thread::sleep_for(500ms);  // past the question's deadline
    // The cells' colours as tmux keeps them: 256-colour ones, none of the 16 indexed.
    const std::string cells =
        test_support::Output_Of("tmux -u -L " + pane.Socket() + " capture-pane -p -e -t appgen");
    // The capture's -e keeps the colour sequences in the text; without it there would be nothing
    // to search for.
    EXPECT_NE(cells.find("38;5;"), std::string::npos) << cells;
    EXPECT_FALSE(Uses_Indexed_Colours(cells)) << "palette mode inside tmux";
    // tmux's name for Alt-X.
    pane.Keys("M-x");
    ASSERT_TRUE(pane.Wait_File("stty.after")) << pane.Screen_Text();
    EXPECT_EQ(pane.Status(), 0);
}

TEST(Palette_Run, A_Terminal_That_Goes_Away_In_Palette_Mode_Ends_The_Program_At_Once) {
    Fake_Xterm xterm;
    Start_At_The_Menu(xterm);
    const pid_t job = xterm.Job();
    xterm.Hang_Up();
    // Gone, or a zombie that only waits to be collected.
    const auto ended = [&] {
        // With the terminal closed no status can be read any more, so the process itself is
        // watched through /proc.
        const std::string text = test_support::Read_File("/proc/" + std::to_string(job) + "/stat");
        // The state letter follows the name in brackets, as in "1234 (name) Z". The last bracket
        // is taken because the name may hold brackets itself. A text without one counts as gone.
        const std::size_t close = text.rfind(')');
        return close == std::string::npos || (close + 2 < text.size() && text[close + 2] == 'Z');
    };
    bool gone = false;
    // At most 100 looks 10 ms apart, about one second.
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = ended();
        if (!gone) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(gone) << "the program still ran a second after its terminal went away";
}

}  // namespace
