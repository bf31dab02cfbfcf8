// The built program in Debian's terminals for X as a new user has them (no
// resources or settings: HOME is the test's own, the display has none), on
// an X display of the test's own (Xvfb). In xterm, 80 x 25 and 256 colours:
// Alt-X typed as xdotool types it ends the program, palette mode shows the
// VGA's exact colours on screen, the cursor is drawn in the field's colour,
// the exit's fade is seen, and afterwards the xterm answers for its 16
// colours, its cursor colour, its cursor's style and blink and its Alt
// setting as it did before the program ran. In a Latin-1 locale the program
// sends no UTF-8 and draws its boxes in the xterm's line-drawing set. In
// rxvt-unicode, st, mlterm, alacritty, kitty, zutty and xfce4-terminal, each
// with its own way of answering, the menu's bar starts on its first entry,
// the colours are the VGA's (zutty, which ignores palette settings: the
// cells coloured directly), Alt-X leaves and the terminal answers
// afterwards as it did before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/case_names.h"
#include "support/exec_args.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool Installed(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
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

// Starts a program with no input or output; open descriptors stay open in
// it; `prepare` runs in the child first.
pid_t Spawn(const std::vector<std::string>& argv, const fs::path& dir,
            const std::function<void()>& prepare = nullptr) {
    std::vector<std::string> words = argv;
    const std::vector<char*> args = test_support::Exec_Args(words);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // A group of its own, so that what it starts (dbus-run-session's bus)
    // ends with it.
    setpgid(0, 0);
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    if (prepare) prepare();
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvp(args[0], args.data());
    _exit(127);
}

// An Xvfb on a display it picks itself, and one terminal running a script.
class X_Display {
public:
    X_Display() {
        // A directory of its own each time: a terminal's script killed with
        // it may still be on its way out.
        static int displays = 0;
        dir_ = fs::temp_directory_path() /
               ("appgen-x-" + std::to_string(getpid()) + "-" + std::to_string(++displays));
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
    ~X_Display() {
        for (const pid_t pid : {xterm_, xvfb_}) {
            if (pid <= 0) continue;
            kill(-pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    X_Display(const X_Display&) = delete;
    X_Display& operator=(const X_Display&) = delete;

    bool Started() const { return !display_.empty(); }
    const std::string& Display() const { return display_; }
    const fs::path& Dir() const { return dir_; }

    // An xterm with no resources of a user's (none on the display, no
    // ~/.Xresources or ~/.Xdefaults), in `locale`, its bytes logged when asked.
    void Run(const std::string& script, const std::string& locale = "C.UTF-8", bool log = false) {
        std::vector<std::string> argv = {"xterm",     "-display", display_,        "-geometry",
                                         "80x25+0+0", "-fa",      "Monospace",     "-fs",
                                         "10",        "-tn",      "xterm-256color"};
        if (log) argv.insert(argv.end(), {"-l", "-lf", (dir_ / "xterm.log").string()});
        Run_In(argv, script, "-e", locale);
    }
    // `terminal` (its command, before the -e that runs the script) as it
    // comes, in a home of its own.
    void Run_In(std::vector<std::string> terminal, const std::string& script, const std::string& run = "-e",
                const std::string& locale = "C.UTF-8") {
        std::ofstream(dir_ / "run.sh") << script;
        terminal.insert(terminal.end(), {run, "sh", "run.sh"});
        const std::string home = dir_.string(), locales = (dir_ / "locales").string(), display = display_;
        xterm_ = Spawn(terminal, dir_, [&] {
            setenv("HOME", home.c_str(), 1);
            setenv("DISPLAY", display.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
            // No accessibility bus: GTK's would start a daemon that outlives the run.
            setenv("NO_AT_BRIDGE", "1", 1);
            setenv("GTK_A11Y", "none", 1);
            for (const char* name : {"XENVIRONMENT", "XAPPLRESDIR", "XUSERFILESEARCHPATH", "LC_ALL",
                                     "LC_CTYPE", "COLORTERM", "TMUX", "XDG_CONFIG_DIRS"})
                unsetenv(name);
            setenv("LANG", locale.c_str(), 1);
            if (fs::exists(locales)) {
                setenv("LOCPATH", locales.c_str(), 1);
                // The C library's newlocale keeps its copy of LOCPATH (glibc 2.36).
                setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            }
        });
    }
    // A Latin-1 locale of the test's own (LOCPATH), as a system has it once
    // generated; false when the locale sources are missing.
    bool Make_Latin_1_Locale() const {
        std::error_code ignored;
        fs::create_directories(dir_ / "locales", ignored);
        return std::system(("localedef -i en_US -f ISO-8859-1 " +
                            (dir_ / "locales" / "en_US.ISO-8859-1").string() + " >/dev/null 2>&1")
                               .c_str()) == 0;
    }
    // The screen as 8-bit RGB (xwd gives 16 bits a component while a window
    // of another visual, as alacritty opens, is up).
    Picture Screenshot() const {
        Picture picture;
        FILE* pipe = popen(
            ("xwd -root -silent -display " + display_ + " | xwdtopnm 2>/dev/null | pnmdepth 255").c_str(),
            "r");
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
    void Keys(std::string_view keys) const {
        std::system(("DISPLAY=" + display_ + " xdotool mousemove 300 200 key " + std::string(keys) +
                     " >/dev/null 2>&1")
                        .c_str());
    }
    bool Wait_For(const std::function<bool()>& done, std::chrono::milliseconds limit,
                  std::chrono::milliseconds every = 100ms) const {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(every);
        }
        return true;
    }
    bool Wait_File(const char* name, std::chrono::milliseconds limit = 15s) const {
        return Wait_For([&] { return !test_support::Read_File(dir_ / name).empty(); }, limit);
    }

private:
    fs::path dir_;
    std::string display_;
    pid_t xvfb_ = -1, xterm_ = -1;
};

// Asks the terminal for its 16 colours, its cursor colour, whether Alt
// sends Esc (DECRQM 1036), its cursor's blink (DECRQM 12) and style
// (DECRQSS), and keeps the answers in a file, which appears whole once
// they have all come. The answers end once the terminal has been silent
// for 2 s: a terminal on a busy machine can take longer than a moment to
// start answering.
constexpr const char* Ask_Colours =
    "ask() { stty raw -echo min 0 time 20; i=0; while [ $i -lt 16 ]; do printf '\\033]4;%d;?\\033\\\\' $i; "
    "i=$((i+1)); done; printf '\\033]12;?\\033\\\\\\033[?1036$p\\033[?12$p\\033P$q q\\033\\\\'; cat > "
    "\"$1.part\"; "
    "stty sane; mv \"$1.part\" \"$1\"; }\n";

// The PC's cyan (DAC entry 3) and the 256-colour cube's nearest to it.
constexpr uint32_t Vga_Cyan = 0x00AAAA, Cube_Cyan = 0x00AFAF;

constexpr uint32_t Vga_Blue = 0x0000AA, Cube_Blue = 0x0000AF, White = 0xFFFFFF;

// The main menu on the screen: its status row, a line of cyan across most
// of the 80 columns.
bool Wait_For_Menu(const X_Display& x, Picture& menu) {
    return x.Wait_For(
        [&] {
            menu = x.Screenshot();
            return menu.width > 0 && menu.Widest_Line_Of(Vga_Cyan) > 600;
        },
        15s);
}

bool Tools_Missing(std::string& which) {
    for (const char* tool : {"Xvfb", "xterm", "xwd", "xwdtopnm", "xdotool"}) {
        if (!Installed(tool)) {
            which = tool;
            return true;
        }
    }
    return false;
}

// The coder form: its first field in blue.
bool Wait_For_Form(const X_Display& x, Picture& form) {
    return x.Wait_For(
        [&] {
            form = x.Screenshot();
            // The field of 20 cells, not the menu's bar of 37.
            const int blue = form.width > 0 ? form.Widest_Line_Of(Vga_Blue) : 0;
            return blue > 120 && blue < 250;
        },
        5s);
}

// The cursor in the coder form's first field: xterm draws the underline in
// its cursor colour across the bottom of the field's first cell, which must
// be the field's white on its blue, not the xterm's own black. The white
// dots there and under the second cell.
struct Underline {
    bool field = false;
    int cell = 0;
    int first_cell = 0, second_cell = 0;
    bool Under_The_First_Cell() const { return field && cell >= 5 && first_cell >= 10 && second_cell == 0; }
};

Underline Cursor_In_The_Field(const Picture& form) {
    Underline underline;
    int left = form.width, bottom = -1;
    for (int y = 0; y < form.height; ++y) {
        for (int x = 0; x < form.width; ++x) {
            if (form.At(x, y) != Vga_Blue) continue;
            left = std::min(left, x);
            bottom = std::max(bottom, y);
        }
    }
    underline.field = bottom >= 0;
    // A cell is as wide as the xterm's font makes it: the field is 20 cells.
    underline.cell = form.Widest_Line_Of(Vga_Blue) / 20;
    if (!underline.field || underline.cell < 5) return underline;
    // The underline: the field's two bottom rows, in its first cell.
    for (int y = bottom - 1; y <= bottom; ++y) {
        for (int x = left; x < left + underline.cell - 1; ++x) {
            underline.first_cell += form.At(x, y) == White;
            underline.second_cell += form.At(x + underline.cell, y) == White;
        }
    }
    return underline;
}

// A line of one cyan darker than the VGA's (00xxxx, xx from 10h to 9Fh)
// across most of the 80 columns: the status row on its way to black.
bool Dimmed_Cyan_Line(const Picture& step) {
    for (int y = 0; y < step.height; ++y) {
        std::array<int, 0xA0> count{};
        for (int x = 0; x < step.width; ++x) {
            const uint32_t pixel = step.At(x, y);
            const uint32_t level = pixel & 0xFF;
            if (pixel >> 16 == 0 && (pixel >> 8 & 0xFF) == level && level >= 0x10 && level < 0xA0 &&
                ++count[level] > 600)
                return true;
        }
    }
    return false;
}

TEST(Xterm_Run, A_Stock_Xterm_Leaves_With_Alt_X_Shows_The_Vga_And_Gets_Its_Colours_And_Alt_Back) {
    std::string missing;
    if (Tools_Missing(missing))
        GTEST_SKIP() << missing << " is not installed (tools/install-deps installs it)";
    X_Display x;
    ASSERT_TRUE(x.Started()) << "Xvfb did not start";
    x.Run(std::string(Ask_Colours) + "ask before\n" + APPGEN_BINARY +
          "\necho $? > status\nask after\nsleep 60\n");
    ASSERT_TRUE(x.Wait_File("before")) << "xterm did not start";
    const std::string before = test_support::Read_File(x.Dir() / "before");
    ASSERT_NE(before.find("\x1b]4;15;rgb:"), std::string::npos) << "xterm did not answer for its colours";
    ASSERT_NE(before.find("\x1b]12;rgb:"), std::string::npos) << "xterm did not answer for its cursor colour";
    // As Debian's xterm comes: Alt sets the eighth bit, it does not send Esc.
    ASSERT_NE(before.find("\x1b[?1036;2$y"), std::string::npos)
        << "the xterm has metaSendsEscape set: resources reached it";

    Picture menu;
    const bool shown = Wait_For_Menu(x, menu);
    ASSERT_TRUE(shown) << "no line of the VGA's cyan 00AAAA on the screen (widest "
                       << (menu.width > 0 ? menu.Widest_Line_Of(Vga_Cyan) : -1)
                       << " pixels, the cube's 00AFAF " << (menu.width > 0 ? menu.Count_Of(Cube_Cyan) : -1)
                       << ")";
    EXPECT_EQ(menu.Count_Of(Cube_Cyan), 0) << "the 256-colour cube's cyan is on the screen";

    // The coder form: the cursor stands in its first field, once the form
    // is drawn (while it is, the cursor goes where the cells are written).
    x.Keys("Return");
    Picture form;
    ASSERT_TRUE(Wait_For_Form(x, form)) << "the coder form did not open";
    x.Wait_For(
        [&] {
            form = x.Screenshot();
            return Cursor_In_The_Field(form).Under_The_First_Cell();
        },
        5s);
    const Underline underline = Cursor_In_The_Field(form);
    ASSERT_TRUE(underline.field) << "no field on the screen";
    ASSERT_GE(underline.cell, 5) << "the field is narrower than 20 cells";
    EXPECT_GE(underline.first_cell, 10) << "no white underline under the field's first cell";
    EXPECT_EQ(underline.second_cell, 0) << "the underline is not where the cursor stands";

    // Alt-X as xdotool types it: the exit fades the palette, the status row
    // is seen on its way to black.
    // Looked for until the program has ended.
    x.Keys("alt+x");
    bool faded = false;
    x.Wait_For(
        [&] {
            faded = Dimmed_Cyan_Line(x.Screenshot());
            return faded || !test_support::Read_File(x.Dir() / "status").empty();
        },
        15s, 1ms);
    EXPECT_TRUE(faded) << "no screenshot showed the status row's cyan dimmed";
    ASSERT_TRUE(x.Wait_File("status")) << "Alt-X did not end the program";
    EXPECT_EQ(std::atoi(test_support::Read_File(x.Dir() / "status").c_str()), 0);
    ASSERT_TRUE(x.Wait_File("after")) << "the answers after the program never ended; so far: "
                                      << test_support::Read_File(x.Dir() / "after.part");
    EXPECT_EQ(test_support::Read_File(x.Dir() / "after"), before)
        << "the xterm's colours, cursor colour or Alt setting are not its own again";
}

TEST(Xterm_Run, In_A_Latin_1_Locale_Sends_No_Utf_8_Draws_Boxes_In_Line_Drawing_And_Says_So_After) {
    std::string missing;
    if (Tools_Missing(missing))
        GTEST_SKIP() << missing << " is not installed (tools/install-deps installs it)";
    X_Display x;
    ASSERT_TRUE(x.Started()) << "Xvfb did not start";
    ASSERT_TRUE(x.Make_Latin_1_Locale()) << "localedef could not make en_US.ISO-8859-1 (the locales package)";
    x.Run(std::string("locale charmap > charmap\n") + APPGEN_BINARY +
              " 2> stderr\necho $? > status\nsleep 60\n",
          "en_US.ISO-8859-1", true);
    ASSERT_TRUE(x.Wait_File("charmap")) << "xterm did not start";
    ASSERT_EQ(test_support::Read_File(x.Dir() / "charmap"), "ISO-8859-1\n");
    Picture menu;
    ASSERT_TRUE(Wait_For_Menu(x, menu)) << "the menu never showed";
    // A handle typed in Latin-1 arrives as the PC's characters and is saved so.
    x.Keys("Return");
    Picture form;
    ASSERT_TRUE(Wait_For_Form(x, form)) << "the coder form did not open";
    std::system(("DISPLAY=" + x.Display() + " xdotool type Zo >/dev/null 2>&1").c_str());
    // The e acute is on no key of the server's keymap: xdotool binds a spare
    // key to it for the moment of the press, and a busy xterm can read the
    // key after that binding is undone and get nothing. It is typed again
    // until it is drawn in the field (as Latin-1's e acute), a few times at most.
    bool drawn = false;
    for (int attempt = 0; attempt < 4 && !drawn; ++attempt) {
        std::system(("DISPLAY=" + x.Display() + " xdotool type \u00e9 >/dev/null 2>&1").c_str());
        drawn = x.Wait_For(
            [&] { return test_support::Read_File(x.Dir() / "xterm.log").find('\xe9') != std::string::npos; },
            3s);
    }
    ASSERT_TRUE(drawn) << "the typed e acute never reached the field";
    x.Keys("F10");
    const bool saved = x.Wait_File("Zo\u00e9-cod.zor", 5s);
    std::string files;
    for (const auto& entry : fs::directory_iterator(x.Dir()))
        files += entry.path().filename().string() + " ";
    ASSERT_TRUE(saved) << "the coder's application was not saved: " << files;
    EXPECT_TRUE(test_support::Read_File(x.Dir() / "Zo\u00e9-cod.zor").starts_with("Zo\x82\r\n"))
        << "the e acute is not code 82h";
    x.Keys("alt+x");
    ASSERT_TRUE(x.Wait_File("status")) << "Alt-X did not end the program";
    EXPECT_EQ(std::atoi(test_support::Read_File(x.Dir() / "status").c_str()), 0);

    // What the xterm was sent: Latin-1 only (UTF-8 would need bytes 80h-9Fh
    // for the boxes and blocks), the line-drawing set switched on and off.
    const std::string sent = test_support::Read_File(x.Dir() / "xterm.log");
    ASSERT_FALSE(sent.empty()) << "xterm logged nothing";
    const auto c1 = std::count_if(sent.begin(), sent.end(), [](char c) {
        const auto byte = static_cast<uint8_t>(c);
        return byte >= 0x80 && byte < 0xA0;
    });
    EXPECT_EQ(c1, 0) << "bytes of UTF-8 sequences (80h-9Fh) were sent";
    EXPECT_NE(sent.find("\x1b(0"), std::string::npos) << "the line-drawing set was never used";
    EXPECT_GT(sent.rfind("\x1b(B"), sent.rfind("\x1b(0")) << "the line-drawing set was left on";
    const std::string said = test_support::Read_File(x.Dir() / "stderr");
    EXPECT_NE(said.find("ISO-8859-1"), std::string::npos) << said;
    EXPECT_NE(said.find("UTF-8 locale"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "said once: " << said;
}

// Terminals that answer in their own ways: rxvt-unicode ends its answers
// with an Esc alone and says nothing of its cursor's style; st answers with
// BEL, takes only the first entry of a many-entry setting and answers no
// question about a mode; mlterm sends the eighth bit for Alt until told
// otherwise and knows no mode 12; alacritty took none of a 16-entry setting;
// kitty's cursor blinks; zutty answers for its colours and ignores settings;
// VTE has Alt send Esc already and its cursor style is its default (0).
struct Live_Terminal {
    const char* name;
    const char* binary;                // the terminal's own program
    std::vector<std::string> command;  // up to the option that runs the script
    const char* run = "-e";            // that option
    // Alt-X as xdotool can type it there: alacritty under Xvfb does not see
    // xdotool's Alt, so it gets the Esc and X alacritty sends for Alt-X.
    const char* alt_x = "alt+x";
    // It answers for its colours but ignores settings, and says it has 256
    // colours: the cells are in the cube's nearest (0000AF, 00AFAF).
    bool cells_256 = false;
};

class X_Terminals : public ::testing::TestWithParam<Live_Terminal> {};

TEST_P(X_Terminals, Start_On_The_First_Entry_Colour_The_Screen_Right_Leave_With_Alt_X_And_Answer_As_Before) {
    const Live_Terminal& terminal = GetParam();
    std::string missing;
    if (Tools_Missing(missing))
        GTEST_SKIP() << missing << " is not installed (tools/install-deps --tests installs it)";
    if (!Installed(terminal.binary) || !Installed(terminal.command[0].c_str()))
        GTEST_SKIP() << terminal.command[0] << " or " << terminal.binary
                     << " is not installed (tools/install-deps --tests installs them)";
    X_Display x;
    ASSERT_TRUE(x.Started()) << "Xvfb did not start";
    x.Run_In(terminal.command,
             std::string(Ask_Colours) + "ask before\n" + APPGEN_BINARY +
                 "\necho $? > status\nask after\nsleep 60\n",
             terminal.run);
    ASSERT_TRUE(x.Wait_File("before", 30s)) << terminal.name << " did not start";
    const std::string before = test_support::Read_File(x.Dir() / "before");
    ASSERT_NE(before.find("\x1b]4;15;rgb:"), std::string::npos)
        << terminal.name << " did not answer for its colours";

    // The menu: its bar in the VGA's blue, its status row in the VGA's cyan
    // (or the cube's, coloured directly), and the same picture twice (the
    // bar stands still).
    const uint32_t blue_shown = terminal.cells_256 ? Cube_Blue : Vga_Blue;
    const uint32_t cyan_shown = terminal.cells_256 ? Cube_Cyan : Vga_Cyan;
    Picture menu;
    int bar = 0;
    const bool shown = x.Wait_For(
        [&] {
            menu = x.Screenshot();
            const int blue = menu.width > 0 ? menu.Widest_Line_Of(blue_shown) : 0;
            const bool steady = blue > 150 && blue == bar && menu.Widest_Line_Of(cyan_shown) > 300;
            bar = blue;
            return steady;
        },
        30s);
    ASSERT_TRUE(shown) << "no menu in the blue and cyan expected (widest blue " << bar << " pixels)";
    if (terminal.cells_256) {
        EXPECT_EQ(menu.Count_Of(Vga_Cyan), 0) << "the VGA's cyan from a palette that ignores settings";
    } else {
        EXPECT_EQ(menu.Count_Of(Cube_Cyan), 0) << "the 256-colour cube's cyan is on the screen";
    }

    // Enter on the bar as the menu starts opens the coder form: its first
    // field, 20 cells of blue against the bar's 37.
    x.Keys("Return");
    const bool opened = x.Wait_For(
        [&] {
            const Picture form = x.Screenshot();
            const int blue = form.width > 0 ? form.Widest_Line_Of(blue_shown) : 0;
            return blue > bar * 4 / 10 && blue < bar * 7 / 10;
        },
        10s);
    ASSERT_TRUE(opened) << "Enter did not open the coder form"
                        << (test_support::Read_File(x.Dir() / "status").empty() ? "" : ": the program ended");

    // Alt-X; typed again should a busy terminal have let its two bytes
    // arrive apart.
    bool ended = false;
    for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
        x.Keys(terminal.alt_x);
        ended = x.Wait_File("status", 5s);
    }
    ASSERT_TRUE(ended) << "Alt-X did not end the program";
    EXPECT_EQ(std::atoi(test_support::Read_File(x.Dir() / "status").c_str()), 0);
    ASSERT_TRUE(x.Wait_File("after")) << "the answers after the program never ended; so far: "
                                      << test_support::Read_File(x.Dir() / "after.part");
    EXPECT_EQ(test_support::Read_File(x.Dir() / "after"), before)
        << "the colours, cursor or Alt setting are not the terminal's own again";
}

INSTANTIATE_TEST_SUITE_P(
    Debian, X_Terminals,
    ::testing::Values(
        Live_Terminal{
            .name = "Rxvt_Unicode", .binary = "urxvt", .command = {"urxvt", "-geometry", "80x25+0+0"}},
        Live_Terminal{.name = "St", .binary = "stterm", .command = {"stterm", "-g", "80x25+0+0"}},
        Live_Terminal{.name = "Mlterm", .binary = "mlterm", .command = {"mlterm", "-g", "80x25+0+0"}},
        Live_Terminal{.name = "Alacritty",
                      .binary = "alacritty",
                      .command = {"alacritty", "-o", "window.dimensions.columns=80", "-o",
                                  "window.dimensions.lines=25"},
                      .alt_x = "--delay 0 Escape x"},
        // Its first window is smaller than 80 x 24 cells.
        Live_Terminal{
            .name = "Kitty",
            .binary = "kitty",
            .command = {"kitty", "-o", "initial_window_width=82c", "-o", "initial_window_height=26c"}},
        // zutty takes no setting of its palette; it needs xfonts-base's 9x18.
        Live_Terminal{.name = "Zutty", .binary = "zutty", .command = {"zutty"}, .cells_256 = true},
        // VTE's: on a session bus of its own, runs its command after -x.
        Live_Terminal{
            .name = "Xfce4_Terminal",
            .binary = "xfce4-terminal",
            .command = {"dbus-run-session", "xfce4-terminal", "--disable-server", "--geometry", "80x25"},
            .run = "-x"}),
    test_support::Case_Name());

}  // namespace
