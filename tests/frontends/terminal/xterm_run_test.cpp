// The built program in Debian's xterm, on an X display of the test's own
// (Xvfb), 80 x 25 and 256 colours: palette mode shows the VGA's exact
// colours on screen, the exit's fade is seen, and after Alt-X the xterm
// answers for its 16 colours as it did before the program ran.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool Installed(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Read_File(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Picture {
    int width = 0, height = 0;
    std::string rgb;  // 3 bytes a pixel, row by row
    uint32_t At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3;
        return static_cast<uint32_t>(static_cast<uint8_t>(rgb[i])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(rgb[i + 1])) << 8 |
               static_cast<uint8_t>(rgb[i + 2]);
    }
    // The most pixels of `colour` on any one line.
    int Widest_Line_Of(uint32_t colour) const {
        int widest = 0;
        for (int y = 0; y < height; ++y) {
            int count = 0;
            for (int x = 0; x < width; ++x)
                count += At(x, y) == colour;
            widest = std::max(widest, count);
        }
        return widest;
    }
    int Count_Of(uint32_t colour) const {
        int count = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                count += At(x, y) == colour;
        }
        return count;
    }
};

// Starts a program with no input or output; open descriptors stay open in it.
pid_t Spawn(const std::vector<std::string>& argv, const fs::path& dir) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// An Xvfb on a display it picks itself, and one xterm running a script.
class Xterm_Display {
public:
    Xterm_Display() {
        dir_ = fs::temp_directory_path() / ("appgen-xterm-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) return;
        xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(pipe_fds[1]), "-screen", "0", "1024x768x24",
                       "-nolisten", "tcp", "-noreset"},
                      {});
        close(pipe_fds[1]);
        std::string number;
        pollfd fd = {pipe_fds[0], POLLIN, 0};
        while (poll(&fd, 1, 10'000) > 0) {
            char c;
            if (read(pipe_fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(pipe_fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~Xterm_Display() {
        for (const pid_t pid : {xterm_, xvfb_}) {
            if (pid <= 0) continue;
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    Xterm_Display(const Xterm_Display&) = delete;
    Xterm_Display& operator=(const Xterm_Display&) = delete;

    bool Started() const { return !display_.empty(); }
    const fs::path& Dir() const { return dir_; }

    void Run(const std::string& script) {
        std::ofstream(dir_ / "run.sh") << script;
        xterm_ =
            Spawn({"xterm", "-display", display_, "-geometry", "80x25+0+0", "-fa", "Monospace", "-fs", "10",
                   "-tn", "xterm-256color", "-xrm", "XTerm*metaSendsEscape: true", "-e", "sh", "run.sh"},
                  dir_);
    }
    Picture Screenshot() const {
        Picture picture;
        FILE* pipe =
            popen(("xwd -root -silent -display " + display_ + " | xwdtopnm 2>/dev/null").c_str(), "r");
        if (pipe == nullptr) return picture;
        std::string ppm;
        char buffer[65536];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            ppm.append(buffer, n);
        pclose(pipe);
        int maxval = 0, used = 0;
        if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &picture.width, &picture.height, &maxval, &used) != 3 ||
            maxval != 255)
            return {};
        picture.rgb = ppm.substr(static_cast<std::size_t>(used) + 1);
        if (picture.rgb.size() < static_cast<std::size_t>(picture.width) * picture.height * 3) return {};
        return picture;
    }
    // Keys as a person types them, to the window under the pointer.
    void Keys(const std::string& keys) const {
        std::system(
            ("DISPLAY=" + display_ + " xdotool mousemove 300 200 key " + keys + " >/dev/null 2>&1").c_str());
    }
    bool Wait_For(const std::function<bool()>& done, std::chrono::milliseconds limit) const {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }
    bool Wait_File(const char* name, std::chrono::milliseconds limit = 15s) const {
        return Wait_For([&] { return !Read_File(dir_ / name).empty(); }, limit);
    }

private:
    fs::path dir_;
    std::string display_;
    pid_t xvfb_ = -1, xterm_ = -1;
};

// Asks the terminal for its 16 colours and keeps the answers in a file.
constexpr const char* Ask_Colours =
    "ask() { stty raw -echo min 0 time 5; i=0; while [ $i -lt 16 ]; do printf '\\033]4;%d;?\\033\\\\' $i; "
    "i=$((i+1)); done; cat > \"$1\"; stty sane; }\n";

// The PC's cyan (DAC entry 3) and the 256-colour cube's nearest to it.
constexpr uint32_t Vga_Cyan = 0x00AAAA, Cube_Cyan = 0x00AFAF;

TEST(Xterm_Run, Shows_The_Exact_Vga_Cyan_And_Gives_The_Xterm_Its_Own_Colours_Back_After_Alt_X) {
    for (const char* tool : {"Xvfb", "xterm", "xwd", "xwdtopnm", "xdotool"}) {
        if (!Installed(tool))
            GTEST_SKIP() << tool << " is not installed (tools/install-deps --tests installs it)";
    }
    Xterm_Display x;
    ASSERT_TRUE(x.Started()) << "Xvfb did not start";
    x.Run(std::string(Ask_Colours) + "ask before\n" + APPGEN_BINARY +
          "\necho $? > status\nask after\nsleep 60\n");
    ASSERT_TRUE(x.Wait_File("before")) << "xterm did not start";
    const std::string before = Read_File(x.Dir() / "before");
    ASSERT_NE(before.find("\x1b]4;15;rgb:"), std::string::npos) << "xterm did not answer for its colours";

    // The status row: a line of cyan across most of the 80 columns.
    Picture menu;
    const bool shown = x.Wait_For(
        [&] {
            menu = x.Screenshot();
            return menu.width > 0 && menu.Widest_Line_Of(Vga_Cyan) > 600;
        },
        15s);
    ASSERT_TRUE(shown) << "no line of the VGA's cyan 00AAAA on the screen (widest "
                       << (menu.width > 0 ? menu.Widest_Line_Of(Vga_Cyan) : -1)
                       << " pixels, the cube's 00AFAF " << (menu.width > 0 ? menu.Count_Of(Cube_Cyan) : -1)
                       << ")";
    EXPECT_EQ(menu.Count_Of(Cube_Cyan), 0) << "the 256-colour cube's cyan is on the screen";

    // The exit fades the palette: the status row is seen on its way to black.
    x.Keys("alt+x");
    const bool faded = x.Wait_For(
        [&] {
            const Picture step = x.Screenshot();
            for (uint32_t level = 0x10; level < 0xA0; ++level) {
                if (step.width > 0 && step.Widest_Line_Of(level << 8 | level) > 600) return true;
            }
            return false;
        },
        1s);
    EXPECT_TRUE(faded) << "no screenshot showed the status row's cyan dimmed";
    ASSERT_TRUE(x.Wait_File("status")) << "Alt-X did not end the program";
    EXPECT_EQ(std::atoi(Read_File(x.Dir() / "status").c_str()), 0);
    ASSERT_TRUE(x.Wait_File("after"));
    EXPECT_EQ(Read_File(x.Dir() / "after"), before) << "the xterm's colours are not its own again";
}

}  // namespace
