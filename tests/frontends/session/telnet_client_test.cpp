// Debian's telnet client in a tmux window of 80 x 25, connected over
// loopback to the program that socat starts for each connection: what the
// window shows is the headless snapshot of the same keys, the application
// lands in the save directory, and Alt-X closes the connection.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "bbs_client.h"
#include "e2e/appgen_run.h"
#include "support/files.h"

namespace session_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs a command through the shell and returns what it printed. If it cannot be started the result
// is empty, and its exit status is not passed on, so callers judge by the text alone.
std::string Run_Output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    std::size_t n = 0;
    // Reads blocks of up to 4096 bytes until none come. The length is given to append because the
    // buffer has no terminating zero.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// socat listening on 127.0.0.1, one program per connection, which gets the
// connection itself as standard input and output (nofork), as from inetd.
// socat takes a port the kernel picks and says which once it listens.
class Telnet_Service {
public:
    explicit Telnet_Service(const fs::path& save_dir) {
        const std::string listen = "TCP-LISTEN:0,bind=127.0.0.1,reuseaddr,fork";
        const std::string program = std::string("EXEC:") + APPGEN_BINARY + " --stdio --telnet --save-dir " +
                                    save_dir.string() + " --log " + (save_dir / "log.txt").string() +
                                    ",nofork";
        const fs::path said = save_dir / "socat.txt";
        pid_ = fork();
        if (pid_ == 0) {
            const int err = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0) dup2(err, STDERR_FILENO);
            execlp("socat", "socat", "-d", "-d", listen.c_str(), program.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        constexpr std::string_view Listening = "listening on AF=2 127.0.0.1:";
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (port_ == 0 && std::chrono::steady_clock::now() < until) {
            const std::string text = test_support::Read_File(said);
            const std::size_t at = text.find(Listening);
            if (at != std::string::npos && text.find('\n', at) != std::string::npos)
                port_ = std::atoi(text.c_str() + at + Listening.size());
            else
                std::this_thread::sleep_for(20ms);
        }
    }
    ~Telnet_Service() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    // 0 when socat did not come up.
    int Port() const { return port_; }

private:
    int port_ = 0;
    pid_t pid_ = -1;
};

// A tmux server of its own running telnet in one window.
class Telnet_Window {
public:
    // The process id in the socket name gives each test program a tmux server of its own, apart
    // from a user's running one.
    explicit Telnet_Window(int port) : socket_("appgen-telnet-" + std::to_string(getpid())) {
        // The sleep keeps the window open after telnet has ended. Without it tmux would close the
        // window, and the last screen could not be read.
        Tmux("new-session -d -x 80 -y 25 -s caller 'telnet 127.0.0.1 " + std::to_string(port) +
             "; sleep 60'");
    }
    ~Telnet_Window() { Tmux("kill-server"); }
    void Tmux(const std::string& arguments) const {
        // The empty configuration keeps a user's tmux settings out, and -u makes tmux treat the
        // terminal as UTF-8.
        std::system(("tmux -u -L " + socket_ + " -f /dev/null " + arguments + " >/dev/null 2>&1").c_str());
    }
    void Keys(const std::string& keys) const { Tmux("send-keys -t caller " + keys); }
    std::vector<std::string> Rows() const {
        std::istringstream text(Run_Output("tmux -u -L " + socket_ + " capture-pane -p -t caller"));
        std::vector<std::string> rows;
        for (std::string line; std::getline(text, line);)
            rows.push_back(Trimmed(line));
        // Pads or cuts to 25 rows, so callers can index rows 1 to 25 even when the capture gave
        // fewer or failed.
        rows.resize(25);
        return rows;
    }
    // Brings both sides of a comparison to one form: a no-break space, two bytes in UTF-8, becomes
    // a plain space, and blanks at the end go. The headless rows pass through here as well.
    static std::string Trimmed(std::string line) {
        for (std::size_t at = line.find("\xc2\xa0"); at != std::string::npos; at = line.find("\xc2\xa0"))
            line.replace(at, 2, " ");
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        return line;
    }
    // Waits until row `row` shows `text` (up to `limit`).
    bool Wait_For(int row, const std::string& text, std::chrono::milliseconds limit = 10s) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            // Rows are counted from 1, as in the snapshots, while the vector starts at 0. Each
            // look captures the window afresh.
            if (Rows()[static_cast<std::size_t>(row - 1)].find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // For text whose row is not known beforehand, such as the line telnet itself prints when the
    // connection closes.
    bool Wait_For_Anywhere(const std::string& text, std::chrono::milliseconds limit) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            for (const std::string& row : Rows()) {
                if (row.find(text) != std::string::npos) return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

private:
    std::string socket_;
};

// Lists the rows that differ, with both texts, and returns an empty string when all 25 agree, so a
// failed check shows where.
std::string Differences(const std::vector<std::string>& rows, const e2e::Json& snap) {
    std::string out;
    for (int row = 1; row <= 25; ++row) {
        const std::string want = Telnet_Window::Trimmed(e2e::Row(snap, row));
        if (rows[static_cast<std::size_t>(row - 1)] != want)
            out += "row " + std::to_string(row) + ": '" + rows[static_cast<std::size_t>(row - 1)] +
                   "' not '" + want + "'\n";
    }
    return out;
}

// The differences from `snap` once the window has drawn it, or as they
// stand at the limit; row `own_row`, when given, is the session's own and
// left out.
std::string Settled_Differences(const Telnet_Window& window, const e2e::Json& snap, int own_row = 0) {
    const auto rows = [&] {
        std::vector<std::string> shown = window.Rows();
        if (own_row > 0)
            shown[static_cast<std::size_t>(own_row - 1)] = Telnet_Window::Trimmed(e2e::Row(snap, own_row));
        return shown;
    };
    const auto until = std::chrono::steady_clock::now() + 10s;
    std::string out = Differences(rows(), snap);
    while (!out.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(100ms);
        out = Differences(rows(), snap);
    }
    return out;
}

TEST(Telnet_Client, Fills_In_And_Saves_An_Application) {
    ASSERT_EQ(std::system("command -v telnet socat tmux >/dev/null"), 0)
        << "tools/install-deps --tests installs them";
    const fs::path dir = Fresh_Dir("telnet-client");
    const e2e::Run menu =
        e2e::Run_Script("Snap Enter Snap \"SHADOW\" Tab \"ZOR\" Snap F10 Wait:500 Snap Alt-X");
    Telnet_Service service(dir);
    ASSERT_GT(service.Port(), 0) << "socat did not listen:\n" << test_support::Read_File(dir / "socat.txt");
    Telnet_Window window(service.Port());

    ASSERT_TRUE(window.Wait_For(25, "[ALT-X] = EXiT")) << Differences(window.Rows(), menu.Snap(1));
    EXPECT_EQ(Settled_Differences(window, menu.Snap(1)), "");
    window.Keys("Enter");
    ASSERT_TRUE(window.Wait_For(25, "[F10] SAVE"));
    EXPECT_EQ(Settled_Differences(window, menu.Snap(2)), "");
    window.Keys("-l SHADOW");
    window.Keys("Tab");
    window.Keys("-l ZOR");
    EXPECT_EQ(Settled_Differences(window, menu.Snap(3)), "");
    window.Keys("F10");
    ASSERT_TRUE(window.Wait_For(25, "[ALT-X] = EXiT"));
    // The menu, with the name the file was saved under over its prompt row.
    ASSERT_TRUE(window.Wait_For(24, "Your application is saved as SHAD-cod.zor")) << window.Rows()[23];
    EXPECT_EQ(Settled_Differences(window, menu.Snap(4), 24), "");
    window.Keys("M-x");
    // The exit screen stays, and telnet says the program closed the connection.
    EXPECT_TRUE(window.Wait_For_Anywhere("Connection closed by foreign host.", 5s));
    const std::vector<std::string> rows = window.Rows();
    for (int row = 1; row <= 12; ++row)
        EXPECT_EQ(rows[static_cast<std::size_t>(row - 1)],
                  Telnet_Window::Trimmed(e2e::Row(menu.Final(), row)));

    std::ifstream log(dir / "log.txt");
    std::string first_line;
    std::getline(log, first_line);
    EXPECT_NE(first_line.find("] start from 127.0.0.1:"), std::string::npos) << first_line;

    EXPECT_EQ(test_support::Read_File(dir / "SHAD-cod.zor"), menu.File("SHAD-cod.zor"));
}

}  // namespace
}  // namespace session_test
