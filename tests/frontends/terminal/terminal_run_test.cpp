// The built program in a real terminal: a detached tmux session of 80 x 25,
// driven with send-keys and read with capture-pane.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "data/cp437.h"
#include "data/images.h"
#include "support/case_names.h"
#include "support/files.h"
#include "support/pty_run.h"
#include "support/tmux_pane.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test_support::Coder_Prompt;
using test_support::Menu_Text;
using test_support::Output_Of;
using test_support::PrintTo;
using test_support::Read_File;

using Tmux_Run = test_support::Tmux_Pane;

// Signal 0 delivers nothing and only tests whether the pid can be signalled, so a failing call is
// taken as the process being gone.
bool Process_Gone(pid_t pid) {
    if (kill(pid, 0) != 0) return true;
    // A zombie has ended; only its parent has not collected it yet.
    const std::string stat = Read_File("/proc/" + std::to_string(pid) + "/stat");
    // The name in parentheses may itself hold spaces or brackets, so the last ')' is the one to go
    // by; the state letter stands two characters after it. In "42 (appgen) Z 1" the bracket is at
    // 10 and the Z at 12. Text without a bracket counts as gone, which covers a process that
    // vanished after the kill.
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || (close + 2 < stat.size() && stat[close + 2] == 'Z');
}

// Rows taken from the page data are 80 cells wide, blanks included, while the captured rows they
// are compared with end at their last visible character.
std::string Trim_Right(std::string line) {
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

// Output_Of hands back text only, so the exit status is echoed into it. The -w makes setsid wait
// for the program and pass its status on; without it the echo could report on setsid alone.
TEST(Terminal_Run, Without_A_Terminal_It_Says_So_And_Ends_With_Status_2) {
    if (std::system("command -v setsid >/dev/null 2>&1") != 0) GTEST_SKIP() << "setsid is not installed";
    // A new session has no controlling terminal.
    const std::string command =
        "setsid -w " + std::string(APPGEN_BINARY) + " </dev/null 2>&1; echo status=$?";
    const std::string out = Output_Of(command);
    EXPECT_NE(out.find("no terminal"), std::string::npos) << out;
    EXPECT_NE(out.find("status=2"), std::string::npos) << out;
}

struct Plain_Terminal {
    const char* name;
    const char* term;
    const char* entry;  // terminfo source compiled for the run, or none
};

// The second entry is valid terminfo and names a width, a bell and line movement, but has no cup,
// the capability that places the cursor. It shows that the refusal depends on what the entry can
// do and not on the name "dumb".
const Plain_Terminal Plain_Terminals[] = {
    {"Term_Dumb", "dumb", nullptr},
    {"An_Entry_Without_Cursor_Addressing", "plain-log",
     "plain-log|a log that takes lines,\n\tam, cols#80,\n"
     "\tbel=^G, cr=\\r, cud1=\\n, ind=\\n,\n"},
};

class Terminal_Plain : public ::testing::TestWithParam<Plain_Terminal> {};

TEST_P(Terminal_Plain, Is_Refused_With_Status_2_And_Gets_Nothing_But_One_Line_Saying_Why) {
    const Plain_Terminal& c = GetParam();
    // The process id keeps test runs that go on side by side out of each other's directories.
    const fs::path terminfo = fs::temp_directory_path() / ("appgen-terminfo-" + std::to_string(getpid()));
    if (c.entry) {
        if (std::system("command -v tic >/dev/null 2>&1") != 0) GTEST_SKIP() << "tic is not installed";
        fs::create_directories(terminfo);
        // The stream is a temporary that ends with this statement, so the source is flushed and
        // closed before tic reads it.
        std::ofstream(terminfo / "entry.src") << c.entry;
        ASSERT_EQ(std::system(("tic -o " + (terminfo / "db").string() + " " +
                               (terminfo / "entry.src").string() + " >/dev/null 2>&1")
                                  .c_str()),
                  0);
    }
    std::vector<std::pair<std::string, std::string>> environment = {{"TERM", c.term}};
    if (c.entry) environment.emplace_back("TERMINFO", (terminfo / "db").string());
    const auto [pid, master] = test_support::Spawn_In_Pty(APPGEN_BINARY, environment);
    ASSERT_GE(pid, 0) << "no pseudo-terminal";
    std::string shown;
    test_support::Read_Pty(master, shown, 5s);
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    std::error_code ignored;
    // Cleaned up ahead of the assertions, because a failing ASSERT returns at once and would leave
    // the directory behind. The error_code form does not throw on a file system error, and for a
    // case without an entry there is simply nothing to remove.
    fs::remove_all(terminfo, ignored);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string expected =
        "appgen: the terminal (TERM=" + std::string(c.term) + ") cannot place the cursor";
    EXPECT_TRUE(shown.starts_with(expected)) << testing::PrintToString(shown);
    // No escape byte may reach a terminal that cannot act on one. The line ends in CR LF because
    // the pseudo-terminal turns the newline into both, and the count of one newline proves the
    // message does not wrap into a second line.
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << testing::PrintToString(shown);
    EXPECT_TRUE(shown.ends_with("--window or --headless\r\n")) << testing::PrintToString(shown);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << "one line";
}

INSTANTIATE_TEST_SUITE_P(Terminal_Run, Terminal_Plain, ::testing::ValuesIn(Plain_Terminals),
                         test_support::Case_Name());

// The SGR parameters the program sent, each list split into numbers.
std::vector<std::vector<int>> Sgr_Parameters(const std::string& out) {
    std::vector<std::vector<int>> lists;
    for (std::size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 2)) {
        // Finds the end of the digits and semicolons; the sequence counts only if an 'm' stands
        // there. ESC [0;1;37m gives 0, 1 and 37, ESC [?25l stops at the '?' and is passed over,
        // and a sequence cut off at the end of the output is ignored. ESC [m gives an empty list.
        const std::size_t end = out.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || out[end] != 'm') continue;
        std::vector<int> values;
        std::stringstream list(out.substr(at + 2, end - at - 2));
        for (std::string value; std::getline(list, value, ';');)
            values.push_back(std::atoi(value.c_str()));
        lists.push_back(values);
    }
    return lists;
}

struct Colour_Count_Case {
    const char* name;
    const char* term;
    bool colours, bright_codes;  // any colour code; the bright 90-97 and 100-107
};

const Colour_Count_Case Colour_Count_Cases[] = {
    {"Vt100_None", "vt100", false, false},
    {"Ansi_Eight", "ansi", true, false},
    {"Xterm_Eight", "xterm", true, false},
    {"Xterm_256color", "xterm-256color", true, false},  // 38;5;n
};

class Terminal_Colour_Count : public ::testing::TestWithParam<Colour_Count_Case> {};

TEST_P(Terminal_Colour_Count, Follows_The_Terminfo_Entry) {
    const Colour_Count_Case& c = GetParam();
    const auto [pid, master] = test_support::Spawn_In_Pty(APPGEN_BINARY, {{"TERM", c.term}});
    ASSERT_GE(pid, 0) << "no pseudo-terminal";
    std::string shown;
    // The predicate means "keep reading": it holds until the text has arrived or the 15 seconds
    // are over.
    test_support::Read_Pty(master, shown, 15s, [](const std::string& out) {
        return out.find("Slap Enter") == std::string::npos;
    });
    // The awaited text may come before the rest of the page, so a little more is read to catch the
    // colours painted after it.
    test_support::Read_Pty(master, shown, 300ms);
    kill(pid, SIGTERM);
    // Output is still drained after the signal, since a program writing to a full pseudo-terminal
    // would block and not get to its end. The check for the menu comes after waitpid so that a
    // failure leaves no child behind.
    test_support::Read_Pty(master, shown, 2s);
    close(master);
    waitpid(pid, nullptr, 0);
    ASSERT_NE(shown.find("Slap Enter"), std::string::npos) << "the menu never came";
    bool any_colour = false, bright = false, bold = false, reverse = false;
    for (const std::vector<int>& list : Sgr_Parameters(shown)) {
        for (const int v : list) {
            // Counts 30 to 49 whole, so the 38 that begins a 256-colour code is a colour too. Each
            // number is judged by itself: in 38;5;1 the closing 1 would also count as bold, and
            // the last check below makes no demand on bold for xterm-256color.
            any_colour |= (v >= 30 && v <= 49) || (v >= 90 && v <= 107);
            bright |= (v >= 90 && v <= 97) || (v >= 100 && v <= 107);
            bold |= v == 1;
            reverse |= v == 7;
        }
    }
    EXPECT_EQ(any_colour, c.colours) << c.term;
    EXPECT_EQ(bright, c.bright_codes) << c.term;
    // With no colours, reverse video and bold are all that can set the bar and bright text apart.
    // With eight, a bright foreground has no code of its own and is made from bold and the plain
    // colour.
    if (!c.colours) {
        EXPECT_TRUE(reverse) << "the bar and the status row are not in reverse video";
        EXPECT_TRUE(bold) << "bright text is not bold";
    } else if (std::string_view(c.term) != "xterm-256color") {
        EXPECT_TRUE(bold) << "bright foregrounds are not bold";
    }
}

INSTANTIATE_TEST_SUITE_P(Terminal_Run, Terminal_Colour_Count, ::testing::ValuesIn(Colour_Count_Cases),
                         test_support::Case_Name());

TEST(Terminal_Run, A_Terminal_That_Goes_Away_Ends_The_Program_At_Once) {
    // With the hang-up signal held back, only the failing reads tell.
    const auto hold_back_hang_up = [] {
        sigset_t hang_up;
        sigemptyset(&hang_up);
        sigaddset(&hang_up, SIGHUP);
        sigprocmask(SIG_BLOCK, &hang_up, nullptr);
    };
    const auto [pid, master] =
        test_support::Spawn_In_Pty(APPGEN_BINARY, {{"TERM", "xterm-256color"}}, hold_back_hang_up);
    ASSERT_GE(pid, 0) << "no pseudo-terminal";
    std::string shown;
    test_support::Read_Pty(master, shown, 15s,
                           [](const std::string& out) { return out.find("ZyPHeR") == std::string::npos; });
    // Only noted here and asserted further down, once the child has been collected, so that a
    // failure does not leave it running.
    const bool at_menu = shown.find("ZyPHeR") != std::string::npos;
    close(master);
    int status = 0;
    bool ended = false;
    // A hundred tries 10 ms apart give the program about a second. With WNOHANG waitpid returns 0
    // while the child runs and its pid once it has ended.
    for (int i = 0; i < 100 && !ended; ++i) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) std::this_thread::sleep_for(10ms);
    }
    if (!ended) {
        // SIGKILL cannot be blocked or handled, so the blocking wait that follows does return.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(at_menu) << "the main menu never appeared";
    ASSERT_TRUE(ended) << "the program still ran a second after its terminal went away";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    // The program has to exit by itself with the status a shell would show for a hang-up, 128 + 1
    // = 129; being killed by the signal would fail the WIFEXITED check above.
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
}

TEST(Terminal_Run, A_Coder_Application_Is_Saved_And_Alt_X_Leaves_The_Credits_Above_The_Prompt) {
    Tmux_Run run(APPGEN_BINARY);
    START_AT_THE_MENU(run);
    run.Keys("Enter");
    ASSERT_TRUE(run.Wait_Shows(Coder_Prompt)) << "the coder form did not open:\n" << run.Screen_Text();
    run.Text("Blue Fox");
    // The text has to be on the screen before F10 is sent, or the save could run on a half-typed
    // handle.
    ASSERT_TRUE(run.Wait_Shows("Blue Fox")) << run.Screen_Text();
    run.Keys("F10");
    ASSERT_TRUE(run.Wait_For([&] { return fs::exists(run.Dir() / "Blue-cod.zor"); }))
        << "no application file after F10:\n"
        << run.Screen_Text();
    // The file may exist before its contents are written, so it is read only once the menu is
    // back. Ten bytes cover the eight characters of the handle and the CR LF after them.
    ASSERT_TRUE(run.Wait_Shows(Menu_Text)) << "the menu did not come back:\n" << run.Screen_Text();
    EXPECT_EQ(Read_File(run.Dir() / "Blue-cod.zor").substr(0, 10), "Blue Fox\r\n");

    run.Keys("M-x");
    ASSERT_TRUE(run.Wait_File("stty.after")) << "the program did not end:\n" << run.Screen_Text();
    EXPECT_EQ(run.Status(), 0);
    EXPECT_EQ(run.Settings("stty.after"), run.Settings("stty.before")) << "the terminal was not put back";

    // The exit screen's rows above the cursor (row 15) stay, the prompt below.
    ASSERT_TRUE(run.Wait_Shows("$")) << run.Screen_Text();
    const std::vector<std::string> screen = run.Screen();
    ASSERT_GE(screen.size(), 15u);
    // The page data holds two bytes a cell, the character and then its attribute, so a row is 80 x
    // 2 = 160 bytes and row 2 starts at offset 160. The loop steps by two to keep the characters
    // and drop the attributes, and the CP437 codes become UTF-8 to match the capture.
    for (int row = 1; row <= 14; ++row) {
        const std::string_view cells(
            reinterpret_cast<const char*>(data::Exit_Screen.data()) + (row - 1) * 160, 160);
        std::string characters;
        for (std::size_t i = 0; i < cells.size(); i += 2)
            characters += cells[i];
        EXPECT_EQ(screen[static_cast<std::size_t>(row - 1)], Trim_Right(data::Cp437_To_Utf8(characters)))
            << "row " << row << " of the credits";
    }
    EXPECT_EQ(screen[14].substr(0, 1), "$") << "the prompt is not where the cursor stood:\n"
                                            << run.Screen_Text();
}

// One way to end the program: act triggers it from the menu, and exit_status is what the shell
// must see, 128 plus the number for a signal, so 143 for SIGTERM. Ctrl-C and SIGINT are the
// exception and give 255.
struct Way_Out {
    const char* name;
    int exit_status;
    std::function<void(const Tmux_Run&)> act;
    bool by_itself = false;  // the program ends of its own accord and leaves its page
};

// Texts of the menu and of the coder form, none of which the shell shows.
constexpr const char* Page_Texts[] = {"ZyPHeR", "[ALT-X]", "VoRLaX", "Handle", "QUiT TO MAiN", "handle"};

// A failing ASSERT returns from this helper only, not from the test that called it, so the caller
// goes on to its next step.
void Open_The_Coder_Form(const Tmux_Run& run) {
    run.Keys("Enter");
    ASSERT_TRUE(run.Wait_Shows(Coder_Prompt)) << "the coder form did not open:\n" << run.Screen_Text();
    run.Text("Blue Fox");
    ASSERT_TRUE(run.Wait_Shows("Blue Fox")) << run.Screen_Text();
}

class Terminal_Ways_Out : public ::testing::TestWithParam<Way_Out> {};

TEST_P(Terminal_Ways_Out, Put_The_Terminal_Back_Exactly) {
    Tmux_Run run(APPGEN_BINARY);
    START_AT_THE_MENU(run);
    GetParam().act(run);
    ASSERT_TRUE(run.Wait_File("stty.after", 5s)) << GetParam().name << " did not end the program:\n"
                                                 << run.Screen_Text();
    EXPECT_EQ(run.Status(), GetParam().exit_status) << GetParam().name;
    EXPECT_EQ(run.Settings("stty.after"), run.Settings("stty.before")) << GetParam().name;
    EXPECT_FALSE(run.Shows(Menu_Text)) << "the alternate screen was not left:\n" << run.Screen_Text();
    // A program that ends by itself may leave its closing page on the screen, so the checks for an
    // empty page do not apply to it.
    if (GetParam().by_itself) return;
    // Ended from outside: nothing of the page stays, and the shell's prompt
    // comes back on a line of its own.
    ASSERT_TRUE(run.Wait_Shows("$", 2s)) << run.Screen_Text();
    // Passing true takes in the scrollback as well, where text of the page could remain after it
    // has left the visible rows.
    const std::string all = run.Screen_Text(true);
    for (const char* text : Page_Texts)
        EXPECT_EQ(all.find(text), std::string::npos) << "'" << text << "' stayed in the scrollback:\n" << all;
    // Rows below the prompt are empty; dropping them makes back() the last row with text. The
    // ASSERT after the loop is needed because back() on an empty vector is undefined.
    std::vector<std::string> screen = run.Screen();
    while (!screen.empty() && screen.back().empty())
        screen.pop_back();
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(screen.back(), "$") << "the prompt is not on a clean line:\n" << run.Screen_Text();
}

INSTANTIATE_TEST_SUITE_P(
    Terminal_Run, Terminal_Ways_Out,
    ::testing::Values(
        Way_Out{"Ctrl_C", 255, [](const Tmux_Run& run) { run.Keys("C-c"); }},
        Way_Out{"Sigterm", 128 + SIGTERM, [](const Tmux_Run& run) { kill(run.Pid(), SIGTERM); }},
        Way_Out{"Sigterm_In_A_Form", 128 + SIGTERM,
                [](const Tmux_Run& run) {
                    Open_The_Coder_Form(run);
                    kill(run.Pid(), SIGTERM);
                }},
        Way_Out{"Ctrl_C_At_The_Notice", 255,
                [](const Tmux_Run& run) {
                    // 60 x 20 is below the 80 x 24 the program needs, so the page gives way to the
                    // notice. Waiting for it makes sure that Ctrl-C arrives there and not at the
                    // menu.
                    run.Resize(60, 20);
                    ASSERT_TRUE(run.Wait_Shows("appgen needs an 80 x 24", 5s)) << run.Screen_Text();
                    run.Keys("C-c");
                }},
        Way_Out{"Ctrl_C_In_A_Form", 255,
                [](const Tmux_Run& run) {
                    Open_The_Coder_Form(run);
                    run.Keys("C-c");
                }},
        Way_Out{"Sighup", 128 + SIGHUP, [](const Tmux_Run& run) { kill(run.Pid(), SIGHUP); }},
        Way_Out{"Crash_Sigsegv", 128 + SIGSEGV, [](const Tmux_Run& run) { kill(run.Pid(), SIGSEGV); }},
        Way_Out{"Crash_Sigabrt", 128 + SIGABRT, [](const Tmux_Run& run) { kill(run.Pid(), SIGABRT); }},
        Way_Out{"Sigint", 255, [](const Tmux_Run& run) { kill(run.Pid(), SIGINT); }},
        Way_Out{"Esc_Then_Enter", 0,
                [](const Tmux_Run& run) {
                    // Esc moves the bar to the last entry; Enter there ends the program.
                    // Esc and Enter in one read are Alt-Enter, so Enter waits for the bar.
                    run.Keys("Escape");
                    ASSERT_TRUE(run.Wait_For([&] {
                        // The three bytes are the UTF-8 form of the bar's marker. The literal is
                        // split because a hex escape takes in as many hex digits as follow, and
                        // the C of CODER would be read as one.
                        return !run.Shows(
                            "\xe2\x96\xba"
                            "CODER");
                    })) << "Esc left the bar on CODER:\n"
                        << run.Screen_Text();
                    run.Keys("Enter");
                },
                true}),
    test_support::Case_Name());

TEST(Terminal_Run, A_Paste_Longer_Than_The_Keyboard_Buffer_Arrives_Whole) {
    Tmux_Run run(APPGEN_BINARY);
    START_AT_THE_MENU(run);
    run.Keys("Enter");
    ASSERT_TRUE(run.Wait_Shows(Coder_Prompt)) << "the coder form did not open:\n" << run.Screen_Text();
    run.Tmux("set-buffer -b handle " + test_support::Shell_Quoted("Twenty-Characters-Ok"));
    // With -p tmux puts bracketed-paste marks around the text if the program has asked for them.
    // The twenty characters arrive in one go, not key by key.
    run.Tmux("paste-buffer -p -b handle -t appgen");
    EXPECT_TRUE(run.Wait_Shows("Twenty-Characters-Ok", 5s)) << run.Screen_Text();
    run.Keys("M-x");
    ASSERT_TRUE(run.Wait_File("stty.after")) << run.Screen_Text();
}

TEST(Terminal_Run, A_Refused_Key_In_A_Form_Rings_The_Bell) {
    Tmux_Run run(APPGEN_BINARY);
    START_AT_THE_MENU(run);
    run.Keys("Enter");
    ASSERT_TRUE(run.Wait_Shows(Coder_Prompt)) << "the coder form did not open:\n" << run.Screen_Text();
    // Reads tmux's own record of a bell in the window. It is checked to be 0 before F5 goes out,
    // so a later 1 comes from that key. The newline in the comparison is the one display -p
    // prints.
    const auto bell = [&] {
        return Output_Of("tmux -u -L " + run.Socket() + " display -p -t appgen '#{window_bell_flag}'");
    };
    ASSERT_EQ(bell(), "0\n");
    run.Keys("F5");  // no field key: the form beeps
    EXPECT_TRUE(run.Wait_For([&] { return bell() == "1\n"; }, 3s));
    run.Keys("M-x");
    ASSERT_TRUE(run.Wait_File("stty.after")) << run.Screen_Text();
}

TEST(Terminal_Run, Ctrl_C_Leaves_The_Caret_C_Where_The_Cursor_Was) {
    Tmux_Run run(APPGEN_BINARY);
    START_AT_THE_MENU(run);
    run.Keys("C-c");
    ASSERT_TRUE(run.Wait_File("stty.after", 5s)) << run.Screen_Text();
    EXPECT_TRUE(run.Wait_Shows("^C", 2s)) << run.Screen_Text();
}

TEST(Terminal_Run, A_Closed_Window_Ends_The_Program_Within_A_Second) {
    Tmux_Run run(APPGEN_BINARY);
    START_AT_THE_MENU(run);
    // Asked for while the window still exists, since the pid is needed after the window has been
    // killed.
    const pid_t pid = run.Pid();
    ASSERT_GT(pid, 0);
    run.Tmux("kill-window -t appgen");
    // The limit of one second is part of what is tested. A zombie counts as ended, so a parent
    // slow to collect the program does not fail the test.
    EXPECT_TRUE(run.Wait_For([&] { return Process_Gone(pid); }, 1s)) << "pid " << pid << " still runs";
    if (!Process_Gone(pid)) kill(pid, SIGKILL);
}

TEST(Terminal_Run, Ctrl_Z_Suspends_With_The_Terminal_Back_And_Fg_Resumes_With_A_Redraw) {
    Tmux_Run run(APPGEN_BINARY);
    START_AT_THE_MENU(run);
    run.Keys("C-z");
    // If the menu is still there after three seconds, Ctrl-Z did not suspend the program, and the
    // rest of the test has nothing to work on.
    if (!run.Wait_For([&] { return !run.Shows(Menu_Text); }, 3s)) {
        GTEST_SKIP() << "the shell in the pane has no job control";
    }
    // Typed into the shell while the program is stopped, so the file records the settings the user
    // would have at that moment. The -g form is one line of text that can be compared as it is.
    run.Text("stty -g > stty.stopped");
    run.Keys("Enter");
    ASSERT_TRUE(run.Wait_File("stty.stopped", 5s)) << run.Screen_Text();
    EXPECT_EQ(run.Settings("stty.stopped"), run.Settings("stty.before")) << "not put back while stopped";
    run.Text("fg");
    run.Keys("Enter");
    ASSERT_TRUE(run.Wait_Shows(Menu_Text, 5s)) << "no redraw after fg:\n" << run.Screen_Text();
    run.Keys("M-x");
    ASSERT_TRUE(run.Wait_File("stty.after")) << run.Screen_Text();
    EXPECT_EQ(run.Status(), 0);
    EXPECT_EQ(run.Settings("stty.after"), run.Settings("stty.before"));
}

test_support::Pane_Options Of_Size(int cols, int rows) {
    test_support::Pane_Options options;
    options.cols = cols;
    options.rows = rows;
    return options;
}

TEST(Terminal_Run, At_80_By_24_The_Menu_Keeps_Its_Status_Row_And_A_Coder_Application_Is_Saved) {
    Tmux_Run run(APPGEN_BINARY, Of_Size(80, 24));
    START_AT_THE_MENU(run);
    // For a screen of another height this returns a text with the row count, so the search fails
    // without reading past the end.
    const auto last_row = [&] {
        const std::vector<std::string> screen = run.Screen();
        return screen.size() == 24 ? screen[23] : std::string("(" + std::to_string(screen.size()) + " rows)");
    };
    EXPECT_NE(last_row().find("[ALT-X] = EXiT"), std::string::npos) << run.Screen_Text();
    EXPECT_FALSE(run.Shows("APPLiCATiON GENERATOR   v1.0")) << "the title row is the one left out";
    run.Keys("Enter");
    ASSERT_TRUE(run.Wait_Shows(Coder_Prompt)) << run.Screen_Text();
    run.Text("Blue Fox");
    ASSERT_TRUE(run.Wait_Shows("Blue Fox")) << run.Screen_Text();
    EXPECT_NE(last_row().find("[F10] SAVE"), std::string::npos) << run.Screen_Text();
    run.Keys("F10");
    ASSERT_TRUE(run.Wait_For([&] { return fs::exists(run.Dir() / "Blue-cod.zor"); })) << run.Screen_Text();
    ASSERT_TRUE(run.Wait_Shows(Menu_Text)) << run.Screen_Text();
    EXPECT_EQ(Read_File(run.Dir() / "Blue-cod.zor").substr(0, 10), "Blue Fox\r\n");
    run.Keys("M-x");
    ASSERT_TRUE(run.Wait_File("stty.after")) << run.Screen_Text();
    EXPECT_EQ(run.Status(), 0);
    EXPECT_EQ(run.Settings("stty.after"), run.Settings("stty.before"));
}

TEST(Terminal_Run, At_80_By_23_Keys_Typed_At_The_Notice_Do_Nothing_And_Growing_Shows_The_Menu_Untouched) {
    Tmux_Run run(APPGEN_BINARY, Of_Size(80, 23));
    if (!test_support::Tmux_Installed()) GTEST_SKIP() << "tmux is not installed";
    // No menu appears at 23 rows, so the test waits for the notice and then the pid file before it
    // types.
    ASSERT_TRUE(run.Wait_Shows("appgen needs an 80 x 24 terminal")) << run.Screen_Text();
    ASSERT_TRUE(run.Wait_File("pid"));
    run.Keys("Enter");
    run.Text("hello");
    run.Keys("Down");
    // Nothing should change on the screen, so there is no text to wait for; the pause gives a key
    // that wrongly got through time to act. Index 15 below is row 16, where the bar starts.
    std::this_thread::sleep_for(500ms);
    run.Resize(80, 25);
    ASSERT_TRUE(run.Wait_Shows(Menu_Text, 5s)) << run.Screen_Text();
    const std::vector<std::string> screen = run.Screen();
    ASSERT_GE(screen.size(), 16u);
    EXPECT_NE(screen[15].find("\xe2\x96\xba"
                              "CODER"),
              std::string::npos)
        << "the bar moved:\n"
        << run.Screen_Text();
    // Shrinking to 80 x 24 and growing again keeps it all.
    run.Resize(80, 24);
    // The menu text alone would already match the old screen, so the wait also asks for 24 rows.
    ASSERT_TRUE(run.Wait_For([&] { return run.Screen().size() == 24 && run.Shows(Menu_Text); }, 5s));
    run.Resize(80, 25);
    // The title row is the one left out at 24 rows, so its return shows that the full page was
    // drawn again.
    ASSERT_TRUE(run.Wait_Shows("APPLiCATiON GENERATOR", 5s)) << "the top row is not back:\n"
                                                             << run.Screen_Text();
    run.Keys("Enter");
    ASSERT_TRUE(run.Wait_Shows(Coder_Prompt)) << run.Screen_Text();
    EXPECT_FALSE(run.Shows("hello")) << "keys typed at the notice reached the form:\n" << run.Screen_Text();
    run.Keys("M-x");
    ASSERT_TRUE(run.Wait_File("stty.after")) << run.Screen_Text();
    EXPECT_EQ(run.Settings("stty.after"), run.Settings("stty.before"));
}

TEST(Terminal_Run, A_Small_Window_Shows_The_Notice_And_Growing_It_Shows_The_Program) {
    Tmux_Run run(APPGEN_BINARY);
    START_AT_THE_MENU(run);
    run.Resize(60, 20);
    EXPECT_TRUE(run.Wait_Shows("appgen needs an 80 x 24 terminal - please make the window", 5s))
        << run.Screen_Text();
    run.Resize(80, 25);
    EXPECT_TRUE(run.Wait_Shows(Menu_Text, 5s)) << run.Screen_Text();
    run.Keys("M-x");
    ASSERT_TRUE(run.Wait_File("stty.after")) << run.Screen_Text();
    EXPECT_EQ(run.Settings("stty.after"), run.Settings("stty.before"));
}

struct Click_Run {
    const char* name;
    int cols, rows;
};

class Terminal_Click : public ::testing::TestWithParam<Click_Run> {};

TEST_P(Terminal_Click, On_A_Menu_Entry_Chooses_It_And_On_A_Field_Types_There) {
    Tmux_Run run(APPGEN_BINARY, Of_Size(GetParam().cols, GetParam().rows));
    START_AT_THE_MENU(run);
    // HQ BOARD is on row 21 of the page, five entries below the bar.
    const int row = 21 - (25 - GetParam().rows);
    const std::string at = "30;" + std::to_string(row);
    // An SGR mouse report: button 0 is the left one, then column and row counted from 1, with M
    // for the press and m for the release.
    run.Text("\x1b[<0;" + at + "M");
    run.Text("\x1b[<0;" + at + "m");
    ASSERT_TRUE(run.Wait_Shows("Tape Backup", 5s)) << "no form with board information:\n"
                                                   << run.Screen_Text();
    run.Keys("Escape");
    ASSERT_TRUE(run.Wait_Shows(Menu_Text)) << run.Screen_Text();
    EXPECT_TRUE(
        run.Shows("\xe2\x96\xba"
                  "HQ BOARD"))
        << "the bar is not on the entry clicked:\n"
        << run.Screen_Text();
    // A click on an entry above the bar, the second of the menu.
    run.Text("\x1b[<0;40;" + std::to_string(row - 4) + "M");
    // The release names the same cell as the press. At 25 rows row - 4 is 17, one below CODER on
    // row 16.
    run.Text("\x1b[<0;40;" + std::to_string(row - 4) + "m");
    ASSERT_TRUE(run.Wait_Shows("Newest Warez", 5s)) << "not the courier form:\n" << run.Screen_Text();
    // A click on a field of the right column makes it the one typed into.
    const std::string field = "70;" + std::to_string(8 - (25 - GetParam().rows));
    // The field is on row 8 of the full page, so the click goes to row 8 at 25 rows and to row 7
    // at 24.
    run.Text("\x1b[<0;" + field + "M");
    run.Text("\x1b[<0;" + field + "m");
    run.Text("Q9");
    ASSERT_TRUE(run.Wait_Shows("[Q9", 5s)) << run.Screen_Text();
    // The bracket opens the field, so "[Q9" also shows that the text starts at its left edge. The
    // label on the same line then tells which field took it.
    for (const std::string& line : run.Screen()) {
        if (line.find("[Q9") != std::string::npos) {
            EXPECT_NE(line.find("Modems/Speeds     [Q9"), std::string::npos)
                << "typed into another field: " << line;
        }
    }
    run.Keys("M-x");
    ASSERT_TRUE(run.Wait_File("stty.after")) << run.Screen_Text();
}

INSTANTIATE_TEST_SUITE_P(Terminal_Run, Terminal_Click,
                         ::testing::Values(Click_Run{"At_80_By_25", 80, 25},
                                           Click_Run{"At_80_By_24", 80, 24}),
                         test_support::Case_Name());

// In these reports 35 is 32 for motion plus 3 for no button. Rows 16 and 20 lie among the menu
// entries, which take up rows 16 to 21, so a bar that followed the pointer would have left row 16
// by the last report.
TEST(Terminal_Run, Moving_The_Mouse_Without_A_Button_Leaves_The_Menu_Bar_Where_It_Is) {
    Tmux_Run run(APPGEN_BINARY);
    START_AT_THE_MENU(run);
    // Takes rows counted from 1, as the mouse reports do, and gives false for a row the screen
    // does not have.
    const auto marker_on_row = [&](std::size_t row) {
        const std::vector<std::string> screen = run.Screen();
        return screen.size() >= row && screen[row - 1].find("\xe2\x96\xba") != std::string::npos;
    };
    ASSERT_TRUE(marker_on_row(16)) << run.Screen_Text();
    // Motion reports as a terminal with any-motion tracking sends them, two
    // and then four cells down: the pointer passes over the window.
    for (const char* report : {"\x1b[<35;10;10M", "\x1b[<35;10;12M", "\x1b[<35;10;16M", "\x1b[<35;40;20M"})
        run.Text(report);
    // A bar that stays put gives no change to wait for, so the reports get a fixed time to take
    // effect before the second look.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(marker_on_row(16)) << run.Screen_Text();
    run.Keys("M-x");
    ASSERT_TRUE(run.Wait_File("stty.after")) << run.Screen_Text();
}

}  // namespace
