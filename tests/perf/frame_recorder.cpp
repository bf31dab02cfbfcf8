/*
 * Runs the program in the test's own process against a host that feeds it a fixed list of keys and
 * keeps the terminal bytes each picture costs. The program calls the host whenever it waits for
 * input or passes time; the host gathers page, colours and cursor into a frame and stores what the
 * screen writer returns for it. One writer serves the whole run, so the frames are a sequence and
 * must be kept in order.
 */
#include "frame_recorder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "data/images.h"
#include "frontends/shared/key_script.h"
#include "frontends/terminal/terminal_caps.h"
#include "platform/bios_video.h"
#include "platform/clock.h"
#include "platform/halt.h"
#include "platform/host.h"
#include "platform/keyboard_buffer.h"
#include "platform/machine.h"
#include "platform/vga_palette.h"
#include "platform/video_memory.h"
#include "shell/program.h"

namespace perf {

namespace {

// Exit code of a run stopped for lack of keys; a program that ends by itself reports its own, such
// as 0 after Alt-X.
constexpr int Keys_Used_Up = 124;

frontends::Screen_Frame Current_Frame() {
    frontends::Screen_Frame frame;
    frame.cells = platform::Visible_Page();
    for (uint8_t c = 0; c < 16; ++c)
        frame.colours[c] = platform::Text_Colour(c);
    frame.blink_enabled = platform::Blink_Enabled();
    frame.cursor = platform::Cursor();
    return frame;
}

class Recorder final : public platform::Host {
public:
    Recorder(const frontends::Terminal_Profile& options, const std::vector<frontends::Pc_Key>& keys,
             Recorded_Run& run)
        : keys_(keys), run_(run) {
        frontends::Writer_Reset(writer_, options, frontends::Page_Cols, frontends::Page_Rows);
    }

    // Presents before pushing the key, so a key's effect is filed under that key. With two keys,
    // the three waits present under 0, 1 and 2, and the third stops the run.
    void Wait_For_Input() override {
        Present();
        if (next_ == keys_.size()) {
            platform::Request_Stop(Keys_Used_Up);
            return;
        }
        platform::Keyboard_Push(keys_[next_].character, keys_[next_].scan);
        ++next_;
    }

    // The clock jumps straight to the target, so a delay takes no real time.
    void Pass_Time(uint64_t until_us, bool is_delay) override {
        if (is_delay) Present();
        platform::Set_Now_Us(until_us);
    }

    void Shutdown(int) override {}

private:
    void Present() {
        const frontends::Screen_Frame screen = Current_Frame();
        std::string bytes = frontends::Write_Frame(writer_, screen);
        // An empty result adds no frame, so a key that changes nothing leaves no entry.
        if (bytes.empty()) return;
        run_.frames.push_back(
            {std::move(bytes), screen, next_, platform::Visible_Page() == data::Exit_Screen});
    }

    const std::vector<frontends::Pc_Key>& keys_;
    Recorded_Run& run_;
    frontends::Screen_Writer writer_;
    std::size_t next_ = 0;
};

}  // namespace

// Joins several frames when delays followed the key; empty if there were none.
std::string Recorded_Run::After_Key(std::size_t n) const {
    std::string bytes;
    for (const Recorded_Frame& frame : frames) {
        if (frame.after_key == n) bytes += frame.bytes;
    }
    return bytes;
}

frontends::Terminal_Profile Xterm_256_Options(bool truecolor) {
    const char* colorterm = std::getenv("COLORTERM");
    // Copied, because the setenv calls below may invalidate getenv's pointer.
    const std::optional<std::string> saved_colorterm =
        colorterm ? std::optional<std::string>(colorterm) : std::nullopt;
    const char* term = std::getenv("TERM");
    const std::optional<std::string> saved_term = term ? std::optional<std::string>(term) : std::nullopt;
    setenv("TERM", "xterm-256color", 1);
    if (truecolor)
        setenv("COLORTERM", "truecolor", 1);
    else
        unsetenv("COLORTERM");
    const int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    const frontends::Terminal_Profile options = frontends::Local_Profile(frontends::Probe_Terminal(fd).facts);
    if (fd >= 0) close(fd);
    if (saved_term)
        setenv("TERM", saved_term->c_str(), 1);
    else
        unsetenv("TERM");
    if (saved_colorterm)
        setenv("COLORTERM", saved_colorterm->c_str(), 1);
    else
        unsetenv("COLORTERM");
    return options;
}

std::vector<frontends::Pc_Key> Keys(const std::vector<std::string>& names) {
    std::vector<frontends::Pc_Key> keys;
    for (const std::string& name : names) {
        // A quoted name becomes one key per character: "abc" in quotes counts as three in
        // after_key.
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
            for (const char c : name.substr(1, name.size() - 2))
                keys.push_back(frontends::Typed(static_cast<uint8_t>(c)));
        } else if (const auto key = frontends::Script_Key(name)) {
            keys.push_back(*key);
        } else {
            // The name is skipped, so later keys move down one place.
            ADD_FAILURE() << "no key is called " << name;
        }
    }
    return keys;
}

Recorded_Run Record_Run(const frontends::Terminal_Profile& options,
                        const std::vector<frontends::Pc_Key>& keys) {
    Recorded_Run run;
    Recorder recorder(options, keys, run);
    platform::Power_On({});
    platform::Attach_Host(&recorder);
    run.exit_code = platform::Run_Program(shell::Program_Entry);
    // The recorder is local, so it is detached before it goes out of scope.
    platform::Attach_Host(nullptr);
    return run;
}

}  // namespace perf
