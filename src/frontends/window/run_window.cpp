// The window front end: the emulated PC's VGA text display in an SDL window
// (720 x 400, scaled by whole numbers with square pixels), its keyboard and
// mouse from that window, the speaker on the audio device, its time the
// real time.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "frontends/front_end.h"
#include "frontends/shared/host_loop.h"
#include "frontends/shared/host_run.h"
#include "frontends/shared/pointer_tracker.h"
#include "frontends/shared/sound_output.h"
#include "frontends/shared/vga_renderer.h"
#include "frontends/window/frame_observer.h"
#include "frontends/window/sdl_keys.h"
#include "frontends/window/sdl_quiet.h"
#include "frontends/window/sdl_signals.h"
#include "frontends/window/sdl_window.h"
#include "platform/clock.h"
#include "platform/halt.h"
#include "platform/machine.h"

namespace frontends {

namespace {

// Room left around the window for its frame and the desktop's panels.
constexpr int Desktop_Margin = 64;
constexpr const char* Title = "appgen";
constexpr const char* Ended_Title = "appgen - ended: press a key or close the window";

struct Sdl_Display {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
};

Frame_Observer Observer = nullptr;

// Whole-number scales with square pixels while the window holds the screen
// at least once; a smaller window shows all of it scaled down, rather than
// the middle of it cropped.
void Fit_Scale(SDL_Renderer* renderer) {
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) return;
    const bool whole = width >= Vga_Width && height >= Vga_Height;
    if (static_cast<bool>(SDL_RenderGetIntegerScale(renderer)) != whole)
        SDL_RenderSetIntegerScale(renderer, whole ? SDL_TRUE : SDL_FALSE);
}

class Window_Io final : public Host_Io {
public:
    Window_Io(const Options& options, Sdl_Display display)
        : display_(display), mouse_on_(options.machine.mouse) {}

    Host_Loop& Loop() { return loop_; }
    bool Closed() const { return closed_; }
    // The program has ended but its last screen stays, as DOS left it,
    // until the person has seen it.
    void Hold_Final_Screen();

    // Host_Io
    bool Wait_Input(std::optional<uint64_t> deadline_us) override;
    void Read_Input() override;
    std::optional<uint64_t> Present(uint64_t now_us) override;
    void Finish(int /*code*/) override { Present(loop_.Real_Us()); }
    void Program_Looks() override { Apply_Pointer_Change(loop_, Track_Look(pointer_, Visible_Screen())); }

private:
    void Close();
    void Deliver_Motion(int x, int y);
    void Deliver_Button(uint8_t sdl_button, bool down, int x, int y);
    void Handle_Window_Event(const SDL_WindowEvent& event);
    void Handle(const SDL_Event& event);

    Sdl_Display display_;
    Key_Translator keys_;
    bool mouse_on_ = false;
    bool closed_ = false;  // the window was closed
    // The pointer's last place in mickeys, while it is over the focused window.
    bool pointer_known_ = false;
    int pointer_x_ = 0, pointer_y_ = 0;
    // A click says which cell it is on: it chooses the menu entry or the
    // field under it.
    Pointer_Tracker pointer_;
    // What the last frame was made from, so an unchanged PC costs nothing.
    Vga_Screen screen_;
    Host_Loop loop_{*this, Host_Sound()};
};

std::optional<uint64_t> Window_Io::Present(uint64_t now_us) {
    if (Vga_Update(screen_, now_us)) {
        SDL_UpdateTexture(display_.texture, nullptr, screen_.pixels.data(),
                          Vga_Width * static_cast<int>(sizeof(uint32_t)));
        Fit_Scale(display_.renderer);
        SDL_SetRenderDrawColor(display_.renderer, 0, 0, 0, 255);
        SDL_RenderClear(display_.renderer);
        SDL_RenderCopy(display_.renderer, display_.texture, nullptr, nullptr);
        if (Observer != nullptr) Observer(display_.renderer);
        SDL_RenderPresent(display_.renderer);
    }
    return Vga_Next_Change(screen_, now_us);
}

void Window_Io::Close() {
    closed_ = true;
    loop_.Deliver_Break();
}

void Window_Io::Deliver_Motion(int x, int y) {
    if (!mouse_on_) return;
    const int mickey_x = x * Mickeys_Per_Cell / Cell_Width;
    const int mickey_y = y * Mickeys_Per_Cell / Cell_Height;
    if (pointer_known_) loop_.Deliver_Motion(mickey_x - pointer_x_, mickey_y - pointer_y_);
    pointer_known_ = true;
    pointer_x_ = mickey_x;
    pointer_y_ = mickey_y;
}

void Window_Io::Deliver_Button(uint8_t sdl_button, bool down, int x, int y) {
    if (!mouse_on_) return;
    const int button = sdl_button == SDL_BUTTON_LEFT ? 0 : sdl_button == SDL_BUTTON_RIGHT ? 1 : -1;
    if (button < 0) return;
    const Cell_Report report{.col = std::clamp(x / Cell_Width + 1, 1, Vga_Width / Cell_Width),
                             .row = std::clamp(y / Cell_Height + 1, 1, Vga_Height / Cell_Height),
                             .button = button,
                             .down = down};
    Apply_Pointer_Change(loop_, Track_Report(pointer_, report, Visible_Screen()));
}

void Window_Io::Handle_Window_Event(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            Close();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            screen_.redraw = true;
            break;
        case SDL_WINDOWEVENT_LEAVE:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            pointer_known_ = false;
            break;
        default:
            break;
    }
}

void Window_Io::Handle(const SDL_Event& event) {
    if (const std::optional<int> signal_number = Signal_Of(event)) {
        // An interrupt is the PC's Ctrl-Break; the others end the program
        // with their own status. Neither leaves the last screen up.
        closed_ = true;
        if (*signal_number == SIGINT)
            loop_.Deliver_Break();
        else
            loop_.Deliver_Stop(*signal_number == SIGHUP ? Exit_Hang_Up : Exit_Terminated);
        return;
    }
    std::vector<Window_Key> keys;
    switch (event.type) {
        case SDL_QUIT:
            Close();
            break;
        case SDL_WINDOWEVENT:
            Handle_Window_Event(event.window);
            break;
        case SDL_KEYDOWN:
            Key_Pressed(keys_, event.key.keysym.scancode, event.key.keysym.sym, event.key.keysym.mod, keys);
            break;
        case SDL_KEYUP:
            Key_Released(keys_, event.key.keysym.scancode, keys);
            break;
        case SDL_TEXTINPUT:
            Text_Typed(keys_, event.text.text, keys);
            break;
        case SDL_MOUSEMOTION:
            if (SDL_GetKeyboardFocus() == display_.window) Deliver_Motion(event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
            Deliver_Button(event.button.button, true, event.button.x, event.button.y);
            break;
        case SDL_MOUSEBUTTONUP:
            Deliver_Button(event.button.button, false, event.button.x, event.button.y);
            break;
        default:
            break;
    }
    for (const Window_Key& key : keys) {
        if (key.kind == Window_Key::Kind::Break)
            loop_.Deliver_Break();
        else
            loop_.Deliver_Key(key.key);
    }
}

bool Window_Io::Wait_Input(std::optional<uint64_t> deadline_us) {
    if (!deadline_us) return SDL_WaitEvent(nullptr) != 0;
    const uint64_t now = loop_.Real_Us();
    if (*deadline_us <= now) return SDL_PollEvent(nullptr) != 0;
    return SDL_WaitEventTimeout(nullptr, static_cast<int>((*deadline_us - now + 999) / 1000)) != 0;
}

void Window_Io::Read_Input() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Handle(event);
}

int Largest_Scale() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    const int scale =
        std::min((usable.w - Desktop_Margin) / Vga_Width, (usable.h - Desktop_Margin) / Vga_Height);
    return std::max(scale, 1);
}

// Why no window opened, when SDL found no display to open it on.
std::string No_Display_Text() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::vector<std::string> named;
    if (x != nullptr && *x != '\0') named.push_back("the X display '" + std::string(x) + "' (DISPLAY)");
    if (wayland != nullptr && *wayland != '\0')
        named.push_back("the Wayland display '" + std::string(wayland) + "' (WAYLAND_DISPLAY)");
    if (named.empty()) return "no display (DISPLAY or WAYLAND_DISPLAY is not set)";
    if (named.size() == 1) return named[0] + " could not be opened";
    return "neither " + named[0] + " nor " + named[1] + " could be opened";
}

bool Open_Window(Sdl_Display& display, std::string& error) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    bool ready = false;
    Quietly([&] { ready = SDL_Init(SDL_INIT_VIDEO) == 0; });
    // Without a display SDL falls back to drivers that show nothing; those
    // only when asked for by name.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool by_name = asked != nullptr && *asked != '\0';
    const std::string driver = ready ? SDL_GetCurrentVideoDriver() : "";
    if (!ready || ((driver == "offscreen" || driver == "dummy") && (!by_name || driver != asked))) {
        error =
            "cannot open a window: " + (by_name && !ready ? std::string(SDL_GetError()) : No_Display_Text());
        return false;
    }
    const int scale = Largest_Scale();
    Quietly([&] {
        display.window = SDL_CreateWindow(Title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          Vga_Width * scale, Vga_Height * scale, SDL_WINDOW_RESIZABLE);
        if (display.window != nullptr) display.renderer = SDL_CreateRenderer(display.window, -1, 0);
    });
    if (display.renderer != nullptr) {
        display.texture = SDL_CreateTexture(display.renderer, SDL_PIXELFORMAT_RGB888,
                                            SDL_TEXTUREACCESS_STREAMING, Vga_Width, Vga_Height);
    }
    if (display.texture == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(display.window, Vga_Width / 4, Vga_Height / 4);
    SDL_RenderSetLogicalSize(display.renderer, Vga_Width, Vga_Height);
    SDL_RenderSetIntegerScale(display.renderer, SDL_TRUE);
    SDL_StartTextInput();
    // The first frame of a new window is slow to show: it comes before the
    // program's time starts.
    SDL_RenderClear(display.renderer);
    SDL_RenderPresent(display.renderer);
    return true;
}

void Close_Window(Sdl_Display& display) {
    if (display.texture != nullptr) SDL_DestroyTexture(display.texture);
    if (display.renderer != nullptr) SDL_DestroyRenderer(display.renderer);
    if (display.window != nullptr) SDL_DestroyWindow(display.window);
    display = {};
    SDL_Quit();
}

void Window_Io::Hold_Final_Screen() {
    SDL_SetWindowTitle(display_.window, Ended_Title);
    screen_.redraw = true;
    Present(loop_.Real_Us());
    SDL_Event event;
    while (SDL_WaitEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
            case SDL_MOUSEBUTTONDOWN:
                return;
            case SDL_KEYDOWN:
                // A key still held from the last thing the program read repeats.
                if (!event.key.repeat) return;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) return;
                screen_.redraw = true;
                Present(loop_.Real_Us());
                break;
            default:
                if (Signal_Of(event)) return;
                break;
        }
    }
}

}  // namespace

void Set_Frame_Observer(Frame_Observer observer) {
    Observer = observer;
}

int Run_Sdl_Window(const Options& options, Program program) {
    std::string error;
    Sdl_Display display;
    // Before SDL starts a thread, so that none of them takes the signals.
    Signals_Start();
    if (!Open_Window(display, error)) {
        Complain(error);
        Close_Window(display);
        Signals_Stop();
        return Exit_Refused;
    }
    std::optional<Window_Io> io;
    bool ran = false;
    const int code = Run_On_Host(options, program, Host_Sound(),
                                 {.make = [&]() -> platform::Host* {
                                      io.emplace(options, display);
                                      return &io->Loop();
                                  },
                                  .enter = [&] { ran = true; },
                                  .play = true});
    if (ran && options.hold_last_screen && !io->Closed()) io->Hold_Final_Screen();
    Close_Window(display);
    Signals_Stop();
    return code;
}

}  // namespace frontends
