/*
 * Runs a program inside a private tmux server, so a test can type at it, resize its terminal and
 * read its screen as text. The constructor writes a small script into a temporary directory and
 * starts it in a detached session; the script leaves the program's pid, exit status and terminal
 * settings there as files. The other methods either send tmux commands through the shell or read
 * those files. Since the pane runs on its own, tests poll with the waiting methods before relying
 * on a result.
 */
#include "support/tmux_pane.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/files.h"

namespace test_support {

namespace fs = std::filesystem;

namespace {

std::string Trimmed(std::string line) {
    // tmux shows the code page's no-break space (FFh) as a no-break space.
    for (std::size_t at = line.find("\xc2\xa0"); at != std::string::npos; at = line.find("\xc2\xa0"))
        line.replace(at, 2, " ");
    // capture-pane and stty end their lines with padding or a newline that would upset
    // comparisons.
    while (!line.empty() && (line.back() == ' ' || line.back() == '\n'))
        line.pop_back();
    return line;
}

bool Gone(pid_t pid) {
    if (kill(pid, 0) != 0) return true;
    // A zombie has ended; only its parent has not collected it yet.
    const std::string stat = test_support::Read_File("/proc/" + std::to_string(pid) + "/stat");
    // The command name stands in parentheses and may contain a ')' itself, so the search starts
    // from the end. The state letter follows after one space: in "12 (a) b) Z 1" it is the Z.
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || (close + 2 < stat.size() && stat[close + 2] == 'Z');
}

}  // namespace

bool Tmux_Installed() {
    return std::system("tmux -V >/dev/null 2>&1") == 0;
}

// Inside single quotes the shell leaves everything alone but the quote itself, which is closed,
// escaped and reopened: it's becomes 'it'\''s'.
std::string Shell_Quoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Output_Of(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    for (std::size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

Tmux_Pane::Tmux_Pane(const std::string& program, const Pane_Options& options) {
    static int counter = 0;
    // The process id and the counter keep panes apart, both between test processes and within one;
    // the name serves for the socket and the directory.
    socket_ = "appgen-pane-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    dir_ = fs::temp_directory_path() / socket_;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "tmux.conf") << "set -g status off\n";
    // The inner sh writes its own pid and then execs, so the pid file names the process that
    // becomes the command. The outer script lives on to record the status and, last of all, the
    // settings. Its relative file names need the session to start in dir_.
    std::ofstream(dir_ / "run.sh") << "ulimit -c 0\n"
                                      "printf '\\033[H\\033[2J'\n"
                                      "stty -g > stty.before\n"
                                      "sh -c 'echo $$ > pid; exec \"$@\"' sh \"$@\"\n"
                                      "echo $? > status\n"
                                      "stty -g > stty.after\n";
    std::string command = "sh run.sh ";
    // The prefix stays unquoted so that the shell splits it into words, which run.sh receives
    // ahead of the program.
    if (!options.prefix.empty()) command += options.prefix + " ";
    command += Shell_Quoted(program);
    const std::string pane_command = options.shell ? "env PS1='$ ' sh" : command;
    started_ =
        Tmux("new-session -d -x " + std::to_string(options.cols) + " -y " + std::to_string(options.rows) +
             " -s appgen -c " + Shell_Quoted(dir_.string()) + " " + Shell_Quoted(pane_command)) == 0;
    // With a shell in the pane, the command is typed at its prompt, so the shell is still there
    // when the program ends.
    if (options.shell) {
        Text(command);
        Keys("Enter");
    }
}

Tmux_Pane::~Tmux_Pane() {
    const pid_t pid = Pid();
    // Pid gives 0 when no pid was written, and kill with 0 would signal the test's own process
    // group.
    if (pid > 0 && !Gone(pid)) kill(pid, SIGKILL);
    Tmux("kill-server");
    // The error_code overload does not throw on a failed removal, which in a destructor would end
    // the test process.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

int Tmux_Pane::Tmux(const std::string& arguments) const {
    return std::system(("tmux -u -L " + socket_ + " -f " + Shell_Quoted((dir_ / "tmux.conf").string()) + " " +
                        arguments + " >/dev/null 2>&1")
                           .c_str());
}

// The keys go unquoted, so one call can send several names, as in "Up Enter".
void Tmux_Pane::Keys(const std::string& keys) const {
    Tmux("send-keys -t appgen " + keys);
}

// With -l tmux sends the text literally, so the word Enter is typed and not pressed.
void Tmux_Pane::Text(const std::string& text) const {
    Tmux("send-keys -t appgen -l " + Shell_Quoted(text));
}

void Tmux_Pane::Resize(int cols, int rows) const {
    Tmux("resize-window -t appgen -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

std::vector<std::string> Tmux_Pane::Screen(bool with_scrollback) const {
    std::vector<std::string> lines;
    // "-S -" starts the capture at the beginning of the history instead of the top visible line.
    std::istringstream text(Output_Of("tmux -u -L " + socket_ + " capture-pane -p " +
                                      (with_scrollback ? "-S - " : "") + "-t appgen"));
    for (std::string line; std::getline(text, line);)
        lines.push_back(Trimmed(line));
    return lines;
}

std::string Tmux_Pane::Screen_Text(bool with_scrollback) const {
    std::string out;
    for (const std::string& line : Screen(with_scrollback))
        out += line + "\n";
    return out;
}

bool Tmux_Pane::Shows(std::string_view text) const {
    return Screen_Text().find(text) != std::string::npos;
}

// The condition is tried before the clock, so it is checked at least once even with a limit of
// zero.
bool Tmux_Pane::Wait_For(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool Tmux_Pane::Wait_Shows(std::string_view text, std::chrono::milliseconds limit) const {
    return Wait_For([&] { return Shows(text); }, limit);
}

bool Tmux_Pane::Wait_File(const char* name, std::chrono::milliseconds limit) const {
    return Wait_For([&] { return !test_support::Read_File(dir_ / name).empty(); }, limit);
}

pid_t Tmux_Pane::Pid() const {
    return static_cast<pid_t>(std::atoi(test_support::Read_File(dir_ / "pid").c_str()));
}

// A missing or empty file also reads as 0, so wait for "status" with Wait_File before taking 0 as
// success.
int Tmux_Pane::Status() const {
    return std::atoi(test_support::Read_File(dir_ / "status").c_str());
}

std::string Tmux_Pane::Settings(const char* name) const {
    return Trimmed(test_support::Read_File(dir_ / name));
}

// Finds the terminal through the running process's standard input; read_symlink throws when that
// process is gone.
std::string Tmux_Pane::Settings_Now() const {
    const fs::path tty = fs::read_symlink("/proc/" + std::to_string(Pid()) + "/fd/0");
    return Trimmed(Output_Of("stty -g < " + Shell_Quoted(tty.string())));
}

}  // namespace test_support
