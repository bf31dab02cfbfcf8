// The built program in a real terminal: a tmux server of its own with one
// pane, driven with send-keys and read with capture-pane. The pane runs a
// script in a fresh directory that keeps the terminal's settings before and
// after (stty.before, stty.after), the program's pid and its exit status.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

struct Pane_Options {
    int cols = 80, rows = 25;
    // With a shell, the script runs as a job of an interactive shell (job
    // control; the prompt "$ " is left after it); without, the pane runs
    // the script itself and ends with it.
    bool shell = true;
    // Put before the program on its command line: "env TERM=dumb".
    std::string prefix;
};

bool Tmux_Installed();
// A word for sh, quoted.
std::string Shell_Quoted(std::string_view text);
std::string Output_Of(const std::string& command);

class Tmux_Pane {
public:
    // Starts `program` in the pane at once.
    explicit Tmux_Pane(const std::string& program, const Pane_Options& options = {});
    ~Tmux_Pane();
    Tmux_Pane(const Tmux_Pane&) = delete;
    Tmux_Pane& operator=(const Tmux_Pane&) = delete;

    bool Started() const { return started_; }
    const std::string& Socket() const { return socket_; }
    const std::filesystem::path& Dir() const { return dir_; }

    int Tmux(const std::string& arguments) const;
    void Keys(const std::string& keys) const;  // tmux key names
    void Text(const std::string& text) const;  // typed as it is
    void Resize(int cols, int rows) const;

    // The visible rows, trailing blanks removed (the code page's no-break
    // space as a blank); with the scrollback above them when asked.
    std::vector<std::string> Screen(bool with_scrollback = false) const;
    std::string Screen_Text(bool with_scrollback = false) const;
    bool Shows(std::string_view text) const;

    static bool Wait_For(const std::function<bool()>& done,
                         std::chrono::milliseconds limit = std::chrono::seconds(15));
    bool Wait_Shows(std::string_view text, std::chrono::milliseconds limit = std::chrono::seconds(15)) const;
    bool Wait_File(const char* name, std::chrono::milliseconds limit = std::chrono::seconds(15)) const;

    pid_t Pid() const;
    int Status() const;
    std::string Settings(const char* name) const;
    // The pane's terminal settings as they are now, read from outside.
    std::string Settings_Now() const;

private:
    std::string socket_;
    std::filesystem::path dir_;
    bool started_ = false;
};

// The row of the main menu's first entry, and the text that says it is up.
inline constexpr const char* Menu_Text = "Apply as a ZyPHeR Coder";
inline constexpr const char* Coder_Prompt = "Enter your handle right there";

}  // namespace test_support

// The pane shows the main menu and the program's pid is known, or the test
// fails; `pane` is a Tmux_Pane.
#define START_AT_THE_MENU(pane)                                                                           \
    if (!test_support::Tmux_Installed()) GTEST_SKIP() << "tmux is not installed";                         \
    ASSERT_TRUE((pane).Started()) << "tmux did not start";                                                \
    ASSERT_TRUE((pane).Wait_Shows(test_support::Menu_Text)) << "no main menu:\n" << (pane).Screen_Text(); \
    ASSERT_TRUE((pane).Wait_File("pid"))
