// The web page's front end: the emulated PC's VGA text display on the
// page's canvas, its keyboard and mouse from the browser's events, the
// speaker through Web Audio, its time the real time through the shared host
// loop. The program's waits yield to the browser (Asyncify), so the page
// stays responsive and an idle page does nothing. The page's script
// (page.js) calls the functions exported below and is called back through
// the Page_* imports.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/cp437.h"
#include "frontends/shared/host_loop.h"
#include "frontends/shared/host_run.h"
#include "frontends/shared/key_places.h"
#include "frontends/shared/pointer_tracker.h"
#include "frontends/shared/screen_reading.h"
#include "frontends/shared/vga_renderer.h"
#include "frontends/shared/vga_timing.h"
#include "frontends/web/page_reading.h"
#include "frontends/web/page_script.h"
#include "frontends/web/web_sound.h"
#include "platform/bios_video.h"
#include "platform/clock.h"
#include "platform/halt.h"
#include "platform/keyboard_buffer.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/trace.h"
#include "platform/vga_palette.h"
#include "platform/video_memory.h"
#include "shell/program.h"

// The page's side (page.js).
// clang-format off
EM_JS(void, Page_Wait, (double timeout_ms), {
    return Asyncify.handleSleep(function(wake) { Module.appgenPage.wait(timeout_ms, wake); });
});
EM_JS(void, Page_Draw, (const uint8_t* rgba, int first_line, int lines, int text_on, int cursor_on), {
    Module.appgenPage.draw(rgba, first_line, lines, text_on, cursor_on);
});
EM_JS(void, Page_File_Saved, (const char* name, const uint8_t* bytes, int size), {
    Module.appgenPage.fileSaved(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, Page_Snap, (), { Module.appgenPage.snap(); });
EM_JS(void, Page_Script_Done, (), { Module.appgenPage.scriptDone(); });
// clang-format on

namespace frontends {

namespace {

// From the page: what reached the canvas, in the order it came.
struct Page_Event {
    enum class Kind : uint8_t { Key, Break, Motion, Button, Point };
    Kind kind = Kind::Key;
    Pc_Key key;
    int dx = 0, dy = 0;    // Motion: mickeys
    int col = 0, row = 0;  // Point, Button: the cell under the pointer, from 0; -1 when locked or let go
    int button = 0;
    bool down = false;
    bool pasted = false;  // Key: one of a paste's
};

// The RGBA bytes a canvas takes, from the renderer's 0x00RRGGBB, for the
// pixels from `first` to `last`.
void To_Rgba(const Vga_Pixels& pixels, std::size_t first, std::size_t last, std::vector<uint8_t>& rgba) {
    rgba.resize(pixels.size() * 4);
    for (std::size_t i = first; i < last; ++i) {
        const uint32_t p = pixels[i];
        rgba[i * 4] = static_cast<uint8_t>(p >> 16);
        rgba[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
        rgba[i * 4 + 2] = static_cast<uint8_t>(p);
        rgba[i * 4 + 3] = 255;
    }
}

constexpr int Page_Rows = Vga_Height / Cell_Height;
// The pixels of one row of cells.
constexpr int Row_Pixels = Vga_Width * Cell_Height;

// The rows of cells whose pixels differ between `a` and `b`, first and
// past the last; both the same when none does.
std::pair<int, int> Changed_Rows(const Vga_Pixels& a, const Vga_Pixels& b) {
    const auto differs = [&](int row) {
        const auto from = static_cast<std::ptrdiff_t>(row * Row_Pixels);
        return !std::equal(a.begin() + from, a.begin() + from + Row_Pixels, b.begin() + from);
    };
    int first = 0, last = Page_Rows;
    while (first < last && !differs(first))
        ++first;
    while (last > first && !differs(last - 1))
        --last;
    return {first, last};
}

// The page is not shown (another tab, a minimised window): it shows no
// blink phases, so nothing wakes the loop for them.
bool Page_Hidden = false;

class Web_Io final : public Host_Io {
public:
    Host_Loop& Loop() { return loop_; }

    // The page's events.
    void Queue(const Page_Event& event) { events_.push_back(event); }
    void Start_Script(std::vector<Script_Item> items) {
        Script_Start(script_, std::move(items), loop_.Real_Us());
        script_pending_ = true;
    }

    // Host_Io
    bool Wait_Input(std::optional<uint64_t> deadline_us) override;
    void Read_Input() override;
    std::optional<uint64_t> Present(uint64_t now_us) override;
    void Program_Looks() override;
    void Program_Waiting(bool waiting) override { waiting_ = waiting; }
    void Finish(int code) override;

private:
    bool Program_Waits() const;
    bool Ready() const;
    void Deliver(const Page_Event& event);
    void Deliver(const Script_Item& item);
    void Track(const Page_Event& event);
    void Draw(bool whole);

    std::deque<Page_Event> events_;
    Page_Script script_;
    Pointer_Tracker pointer_;      // the pointer without the lock
    bool script_pending_ = false;  // a script was given and the page not yet told it is done
    bool waiting_ = false;         // the program waits for input
    Vga_Screen screen_;
    Vga_Pixels drawn_ = Vga_Pixels(Vga_Width * Vga_Height);  // what the canvas shows
    std::vector<uint8_t> rgba_;
    Host_Loop loop_{*this, Page_Sound()};
};

// The program waits for input and nothing is on its way to it: a script's
// next untimed token may go.
bool Web_Io::Program_Waits() const {
    const platform::Mouse_State mouse = platform::Mouse();
    return waiting_ && events_.empty() && !Tracker_Queued(pointer_) && platform::Keyboard_Count() == 0 &&
           loop_.Held_Keys() == 0 && !mouse.left && !mouse.right;
}

bool Web_Io::Ready() const {
    return !events_.empty() || Script_Ready(script_, loop_.Real_Us(), Program_Waits());
}

bool Web_Io::Wait_Input(std::optional<uint64_t> deadline_us) {
    if (script_pending_ && !Script_Running(script_) && Program_Waits()) {
        script_pending_ = false;
        Page_Script_Done();
    }
    if (Ready()) return true;
    if (const std::optional<uint64_t> due = Script_Due(script_); due && (!deadline_us || *due < *deadline_us))
        deadline_us = due;
    double timeout_ms = -1;
    if (deadline_us) {
        const uint64_t now = loop_.Real_Us();
        if (*deadline_us <= now) return false;
        timeout_ms = static_cast<double>(*deadline_us - now) / 1000.0;
    }
    Page_Wait(timeout_ms);
    return Ready();
}

void Web_Io::Read_Input() {
    if (std::optional<Script_Item> item = Script_Take(script_, loop_.Real_Us(), Program_Waits()))
        Deliver(*item);
    while (!events_.empty()) {
        Deliver(events_.front());
        events_.pop_front();
    }
}

// The pointer without the lock says which cell it is on, as a terminal's
// mouse does: a click chooses the menu entry under it, a drag moves the PC
// mouse cell for cell.
void Web_Io::Track(const Page_Event& event) {
    Cell_Report report{event.col + 1, event.row + 1};
    if (event.kind == Page_Event::Kind::Button) {
        report.button = event.button;
        report.down = event.down;
    }
    Apply_Pointer_Change(loop_, Track_Report(pointer_, report, Visible_Screen()));
}

void Web_Io::Program_Looks() {
    Apply_Pointer_Change(loop_, Track_Look(pointer_, Visible_Screen()));
}

void Web_Io::Deliver(const Page_Event& event) {
    switch (event.kind) {
        case Page_Event::Kind::Key:
            loop_.Deliver_Key(event.key, event.pasted);
            break;
        case Page_Event::Kind::Break:
            loop_.Deliver_Break();
            break;
        case Page_Event::Kind::Motion:
            loop_.Deliver_Motion(event.dx, event.dy);
            break;
        case Page_Event::Kind::Point:
            Track(event);
            break;
        case Page_Event::Kind::Button:
            // A press says where it is unless the pointer is locked; its
            // release goes the way the press went.
            if (event.down ? event.col >= 0 : Tracker_Held(pointer_, event.button))
                Track(event);
            else
                loop_.Deliver_Button(event.button, event.down);
            break;
    }
}

void Web_Io::Deliver(const Script_Item& item) {
    switch (item.kind) {
        case Script_Item::Kind::Key:
            loop_.Deliver_Key(item.key);
            break;
        case Script_Item::Kind::Mouse:
            loop_.Deliver_Motion(item.dx * Mickeys_Per_Cell, item.dy * Mickeys_Per_Cell);
            break;
        case Script_Item::Kind::Click:
            if (item.col > 0) {
                // A click on a cell, as the pointer gives one.
                Cell_Report report{.col = item.col, .row = item.row, .button = item.buttons == 2 ? 1 : 0};
                report.down = true;
                Apply_Pointer_Change(loop_, Track_Report(pointer_, report, Visible_Screen()));
                report.down = false;
                Apply_Pointer_Change(loop_, Track_Report(pointer_, report, Visible_Screen()));
                break;
            }
            for (int button = 0; button < 2; ++button) {
                if (!(item.buttons & (1 << button))) continue;
                loop_.Deliver_Button(button, true);
                loop_.Deliver_Button(button, false);
            }
            break;
        case Script_Item::Kind::Ctrl_Break:
            loop_.Deliver_Break();
            break;
        case Script_Item::Kind::Snap:
            Page_Snap();
            break;
        case Script_Item::Kind::Wait:
            break;
    }
}

std::optional<uint64_t> Web_Io::Present(uint64_t now_us) {
    const bool whole = screen_.redraw;
    if (Vga_Update(screen_, now_us)) Draw(whole);
    if (Page_Hidden) return std::nullopt;
    return Vga_Next_Change(screen_, now_us);
}

// Puts the rows of cells whose pixels changed on the canvas (a cursor's
// blink is one row), all of them after a redraw.
void Web_Io::Draw(bool whole) {
    const Vga_Pixels& pixels = screen_.pixels;
    const Blink_Phase phase = screen_.phase;
    const auto [first, last] = whole ? std::pair{0, Page_Rows} : Changed_Rows(pixels, drawn_);
    const auto from = static_cast<std::ptrdiff_t>(first * Row_Pixels);
    const auto to = static_cast<std::ptrdiff_t>(last * Row_Pixels);
    To_Rgba(pixels, static_cast<std::size_t>(from), static_cast<std::size_t>(to), rgba_);
    std::copy(pixels.begin() + from, pixels.begin() + to, drawn_.begin() + from);
    Page_Draw(rgba_.data(), first * Cell_Height, (last - first) * Cell_Height, phase.text_on,
              phase.cursor_on);
}

void Web_Io::Finish(int /*code*/) {
    // The last screen stays on the canvas, with blink and cursor shown on.
    screen_.redraw = true;
    Present(Vga_Frame_Start_Us(0));
}

Web_Io* Io = nullptr;
Key_Translator Keys;

// A saved file goes to the page as it was closed: its name and bytes.
std::optional<std::string> Saving;
void Watch_Files(const platform::Trace_Record& record) {
    if (record.ev == "file_create") {
        Saving = record.text;
    } else if (record.ev == "file_close" && Saving) {
        std::ifstream in(*Saving, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        Page_File_Saved(Saving->c_str(), bytes.data(), static_cast<int>(bytes.size()));
        Saving.reset();
    }
}

void Queue_Keys(const std::vector<Host_Key>& keys, bool pasted = false) {
    if (Io == nullptr) return;
    for (const Host_Key& key : keys) {
        Page_Event event;
        event.kind = key.kind == Host_Key::Kind::Break ? Page_Event::Kind::Break : Page_Event::Kind::Key;
        event.key = key.key;
        event.pasted = pasted;
        Io->Queue(event);
    }
}

// One character of text, as opposed to a key's name ("Enter", "ArrowUp").
bool Is_Text(std::string_view key) {
    std::size_t at = 0;
    return !key.empty() && data::Next_Code_Point(key, at) && at == key.size();
}

// What the page exports, by its bits: Shift, Ctrl, left Alt, Num Lock.
constexpr int Page_Shift = 1, Page_Ctrl = 2, Page_Alt = 4, Page_Num_Lock = 8;

}  // namespace

}  // namespace frontends

using namespace frontends;

extern "C" {

// Runs the program once, from power-on to its end; the exit code.
EMSCRIPTEN_KEEPALIVE int appgen_run() {
    // Emscripten starts with a umask that makes every new file unreadable;
    // the usual one of a login shell instead.
    umask(022);
    std::optional<Web_Io> io;
    const int code = Run_On_Host(Options{}, shell::Program_Entry, Page_Sound(),
                                 {.make = [&]() -> platform::Host* {
                                      io.emplace();
                                      Io = &*io;
                                      Keys = Key_Translator{};
                                      platform::Set_Trace_Sink(Watch_Files);
                                      return &io->Loop();
                                  },
                                  .leave =
                                      [] {
                                          platform::Set_Trace_Sink(nullptr);
                                          Io = nullptr;
                                      },
                                  .play = true});
    return code;
}

// A key pressed on the canvas: KeyboardEvent.code and .key, and the
// modifiers. True when the PC took it, so the browser must not act on it.
EMSCRIPTEN_KEEPALIVE int appgen_key_down(const char* code, const char* key, int modifiers) {
    uint8_t pc_modifiers = Mod_None;
    if (modifiers & Page_Shift) pc_modifiers |= Mod_Shift;
    if (modifiers & Page_Ctrl) pc_modifiers |= Mod_Ctrl;
    if (modifiers & Page_Alt) pc_modifiers |= Mod_Alt;
    const std::string_view name = key;
    std::optional<char> letter;
    if (name.size() == 1 && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')))
        letter = static_cast<char>(name[0] | 0x20);
    const Key_Place place = Key_Place_From_Code(code);
    std::vector<Host_Key> keys;
    Place_Pressed(Keys, place, letter, pc_modifiers, (modifiers & Page_Num_Lock) != 0, keys);
    const bool text = Is_Text(name);
    if (text) Text_Typed(Keys, name, keys);
    Queue_Keys(keys);
    // Alt alone would open the browser's menu; F-keys and Alt-keys the PC has no code for stay the PC's.
    const bool pc_key = place == Key_Place::Left_Alt || (pc_modifiers & Mod_Alt) ||
                        (place >= Key_Place::F1 && place <= Key_Place::F10);
    return !keys.empty() || text || pc_key;
}

EMSCRIPTEN_KEEPALIVE void appgen_key_up(const char* code) {
    std::vector<Host_Key> keys;
    Place_Released(Keys, Key_Place_From_Code(code), keys);
    Queue_Keys(keys);
}

// Text pasted on the screen, typed as a paste is: a line break is Enter, a
// tab Tab, and the rest of it is dropped at the first character the
// program refuses or a key typed meanwhile.
EMSCRIPTEN_KEEPALIVE void appgen_paste(const char* utf8) {
    std::vector<Host_Key> keys;
    const std::string_view text = utf8;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find_first_of("\n\t", at), text.size());
        Text_Typed(Keys, text.substr(at, end - at), keys);
        if (end < text.size()) keys.push_back({Host_Key::Kind::Key, Typed(text[end] == '\n' ? '\r' : '\t')});
        at = end + 1;
    }
    Queue_Keys(keys, true);
}

// Relative motion in mickeys (the pointer is locked to the canvas).
EMSCRIPTEN_KEEPALIVE void appgen_mouse_motion(int dx, int dy) {
    if (Io != nullptr) Io->Queue({.kind = Page_Event::Kind::Motion, .dx = dx, .dy = dy});
}

// The pointer dragged over cell (col, row) with a button down, unlocked.
EMSCRIPTEN_KEEPALIVE void appgen_mouse_point(int col, int row) {
    if (Io != nullptr) Io->Queue({.kind = Page_Event::Kind::Point, .col = col, .row = row});
}

// Button 0 left, 1 right; pressed at cell (col, row), or -1 when the
// pointer is locked; -1 for a release.
EMSCRIPTEN_KEEPALIVE void appgen_mouse_button(int button, int down, int col, int row) {
    if (Io != nullptr) {
        Io->Queue(
            {.kind = Page_Event::Kind::Button, .col = col, .row = row, .button = button, .down = down != 0});
    }
}

// Feeds a key script in the headless language; null, or the message that
// refuses it (then nothing of it is fed).
EMSCRIPTEN_KEEPALIVE const char* appgen_keys(const char* script) {
    static std::string message;
    Key_Script parsed = Parse_Key_Script(script);
    if (parsed.error) {
        message = Script_Error_Message(*parsed.error);
        return message.c_str();
    }
    if (Io == nullptr) {
        message = "appgen: the program is not running";
        return message.c_str();
    }
    Io->Start_Script(std::move(parsed.items));
    return nullptr;
}

// The visible page's 4000 bytes, the cursor (col, row, start, end, hidden)
// and the DAC's 768 components, for the page's script to copy.
EMSCRIPTEN_KEEPALIVE const uint8_t* appgen_cells() {
    return platform::Visible_Page().data();
}

EMSCRIPTEN_KEEPALIVE const int* appgen_cursor() {
    static int fields[5];
    const platform::Cursor_State cursor = platform::Cursor();
    fields[0] = cursor.col;
    fields[1] = cursor.row;
    fields[2] = cursor.start;
    fields[3] = cursor.end;
    fields[4] = cursor.hidden;
    return fields;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* appgen_palette() {
    return platform::Dac().data();
}

// The page is hidden (1) or shown again (0).
EMSCRIPTEN_KEEPALIVE void appgen_page_hidden(int hidden) {
    Page_Hidden = hidden != 0;
}

// What the screen says, for the page's screen reader text and its phone
// panel (Reading_Lines).
EMSCRIPTEN_KEEPALIVE const char* appgen_reading() {
    static std::string text;
    text = Reading_Lines(Read_Page(platform::Visible_Page(), platform::Cursor()));
    return text.c_str();
}
}
