// SDL2 stays out of the program unless a window or an audio device is
// wanted: the program does not need it at start, runs that want neither
// load neither the SDL module nor SDL2 (the dynamic loader's own log says
// what it loaded), and the window says so when the module is missing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

#ifdef APPGEN_SDL_MODULE_BUILT
constexpr bool Module_Built = true;
#else
constexpr bool Module_Built = false;
#endif

// Standard output of a shell command; nothing when it could not run.
std::string Output_Of(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    pclose(pipe);
    return out;
}

// The shared libraries an ELF file names as needed, one a line.
std::string Needed(const std::string& file) {
    std::string needed;
    std::istringstream lines(Output_Of("readelf -d '" + file + "' 2>/dev/null"));
    for (std::string line; std::getline(lines, line);) {
        const auto open = line.find("(NEEDED)");
        const auto name = line.find('[');
        if (open != std::string::npos && name != std::string::npos)
            needed += line.substr(name + 1, line.find(']', name) - name - 1) + "\n";
    }
    return needed;
}

bool Sound_Card_Here() {
    std::error_code failed;
    for (fs::directory_iterator entry("/dev/snd", failed), end; !failed && entry != end;
         entry.increment(failed)) {
        const std::string name = entry->path().filename().string();
        if (name.starts_with("pcmC") && name.ends_with("p")) return true;
    }
    return false;
}

// The environment of a run that has no sound server, no named SDL audio
// driver and no display, with the dynamic loader logging each file it loads.
constexpr const char* Quiet_Env =
    "env -u PULSE_SERVER -u SDL_AUDIODRIVER -u XDG_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY "
    "-u SDL_VIDEODRIVER LD_DEBUG=files LD_DEBUG_OUTPUT=ld";

class Sdl_Loading : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("appgen-sdl-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The exit status of `command` run in the test's directory.
    int Run(const std::string& command) {
        const int status = std::system(("cd '" + dir.string() + "' && " + command).c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Everything the dynamic loader logged in the test's directory.
    std::string Loader_Log() {
        std::string log;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().filename().string().starts_with("ld."))
                log += test_support::Read_File(entry.path());
        }
        return log;
    }

    // A file mapped, not merely looked for, is logged as "generating link map".
    static bool Loaded_Sdl(const std::string& log) {
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("generating link map") == std::string::npos) continue;
            if (line.find("appgen_sdl") != std::string::npos || line.find("libSDL2") != std::string::npos)
                return true;
        }
        return false;
    }

    fs::path dir;
};

TEST_F(Sdl_Loading, Program_Does_Not_Need_Sdl2_At_Start) {
    const std::string needed = Needed(APPGEN_BINARY);
    if (needed.empty()) GTEST_SKIP() << "readelf is not here to read " << APPGEN_BINARY;
    EXPECT_EQ(needed.find("libSDL2"), std::string::npos) << "the program needs:\n" << needed;
    if (Module_Built) {
        const std::string module = (fs::path(APPGEN_BINARY).parent_path() / "appgen_sdl.so").string();
        EXPECT_NE(Needed(module).find("libSDL2"), std::string::npos) << "the module needs:\n"
                                                                     << Needed(module);
    }
}

struct Headless_Case {
    const char* what;
    const char* env;  // added to the quiet environment
    const char* args;
};

constexpr Headless_Case Headless_Cases[] = {
    {"no sound server", "", "--headless --keys Alt-X"},
    {"a sound server and an SDL driver named", "PULSE_SERVER=unix:/nowhere SDL_AUDIODRIVER=dummy",
     "--headless --keys Alt-X --audio-out run.wav"},
};

TEST_F(Sdl_Loading, Headless_Run_Never_Loads_Sdl) {
    for (const Headless_Case& c : Headless_Cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(dir))
            fs::remove_all(entry.path());
        const int status = Run(std::string(Quiet_Env) + " " + c.env + " " + APPGEN_BINARY + " " + c.args +
                               " >out.txt 2>err.txt");
        EXPECT_EQ(status, 0) << test_support::Read_File(dir / "err.txt");
        const std::string log = Loader_Log();
        if (log.find("libc.so") == std::string::npos) GTEST_SKIP() << "the dynamic loader keeps no log here";
        EXPECT_FALSE(Loaded_Sdl(log)) << log;
    }
}

// The terminal front end in a tmux session of its own, up to its menu.
TEST_F(Sdl_Loading, Terminal_Loads_Sdl_Only_When_An_Audio_Device_Is_Wanted) {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not here";
    struct Terminal_Case {
        const char* what;
        const char* env;
        bool loads;
    };
    const Terminal_Case cases[] = {
        {"an SDL audio driver named", "SDL_AUDIODRIVER=dummy", Module_Built},
        {"no audio device", "", false},
    };
    int session = 0;
    for (const Terminal_Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A server of its own for each: one just killed may still be going.
        const std::string tmux = "tmux -L appgen-sdl-" + std::to_string(getpid()) + "-" +
                                 std::to_string(++session) + " -f /dev/null ";
        if (!c.loads && Sound_Card_Here())
            GTEST_SKIP() << "a sound card is here: a device is plausibly there";
        for (const auto& entry : fs::directory_iterator(dir))
            fs::remove_all(entry.path());
        const std::string line =
            std::string(Quiet_Env) + " TERM=xterm-256color " + c.env + " " + APPGEN_BINARY;
        ASSERT_EQ(Run(tmux + "new-session -d -x 80 -y 25 -c '" + dir.string() + "' \"" + line + "\""), 0);
        std::string screen;
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (screen.find("EXiT") == std::string::npos && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(100ms);
            screen = Output_Of(tmux + "capture-pane -p 2>/dev/null");
        }
        Run(tmux + "kill-server >/dev/null 2>&1");
        ASSERT_NE(screen.find("EXiT"), std::string::npos) << "the menu never showed:\n" << screen;
        const std::string log = Loader_Log();
        if (log.find("libc.so") == std::string::npos) GTEST_SKIP() << "the dynamic loader keeps no log here";
        EXPECT_EQ(Loaded_Sdl(log), c.loads) << log;
    }
}

TEST_F(Sdl_Loading, Window_Fails_With_Its_Reason_And_Status_2) {
    // A copy of the program with no module beside it.
    fs::copy_file(APPGEN_BINARY, dir / "alone");
    struct Window_Case {
        const char* what;
        std::string binary;
        const char* says;
    };
    const Window_Case cases[] = {
        {"the module beside the program", APPGEN_BINARY,
         Module_Built ? "no display" : "appgen: the window front end is not available: "},
        {"no module", (dir / "alone").string(), "appgen: the window front end is not available: "},
    };
    for (const Window_Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int status = Run(std::string(Quiet_Env) + " " + c.binary + " --window >out.txt 2>err.txt");
        EXPECT_EQ(status, 2);
        EXPECT_NE(test_support::Read_File(dir / "err.txt").find(c.says), std::string::npos)
            << test_support::Read_File(dir / "err.txt");
    }
}

}  // namespace
