// The window front end: the emulated PC's VGA text display in an SDL window
// (720 x 400, scaled by whole numbers with square pixels), its keyboard and
// mouse from that window, the speaker on the audio device, its time the
// real time.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontends/front_end.h"
#include "frontends/shared/sound_output.h"
#include "frontends/shared/vga_renderer.h"
#include "frontends/window/frame_observer.h"
#include "frontends/window/sdl_keys.h"
#include "frontends/window/sdl_window.h"
#include "platform/clock.h"
#include "platform/halt.h"
#include "platform/host.h"
#include "platform/keyboard_buffer.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"

namespace frontends {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Failure_Exit_Code = 2;
// The busy loop may run this far ahead of real time before it sleeps.
constexpr uint64_t Busy_Lead_Us = 2'000;
// A click whose release comes at once is held this long, so the program's
// polling sees the button down.
constexpr uint64_t Click_Hold_Us = 50'000;
// While a sound plays, the device is fed at least this often.
constexpr uint64_t Sound_Slice_Us = 10'000;
constexpr int Mickeys_Per_Cell = 8;
// Room left around the window for its frame and the desktop's panels.
constexpr int Desktop_Margin = 64;
constexpr const char* Title = "appgen";
constexpr const char* Ended_Title = "appgen - ended: press a key or close the window";

Clock::time_point Start;
SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
SDL_Texture* Texture = nullptr;
Frame_Observer Observer = nullptr;

Key_Translator Keys;
bool Mouse_On = false;
bool Stop_Pending = false;  // a stop or break was handed to the program
bool Delivered = false;     // input reached the PC since the host call began
bool Closed = false;        // the window was closed

struct Mouse_Button_State {
    bool down = false;
    uint64_t pressed_us = 0;
    bool release_due = false;
};
std::array<Mouse_Button_State, 2> Buttons;
// The pointer's last place in mickeys, while it is over the focused window.
bool Pointer_Known = false;
int Pointer_X = 0, Pointer_Y = 0;

// What the last frame was made from, so an unchanged PC costs nothing.
bool Redraw = true;
Vga_Input Shown;
Blink_Phase Shown_Phase;
Vga_Pixels Pixels;

uint64_t Real_Us() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - Start).count());
}

bool Same_Phase(Blink_Phase a, Blink_Phase b) {
    return a.text_on == b.text_on && a.cursor_on == b.cursor_on;
}

void Present() {
    Vga_Input input = Capture_Vga();
    const Blink_Phase phase = Blink_Phase_At(Real_Us());
    const bool changed =
        Redraw || !(input == Shown) || (Vga_Flashes(input) && !Same_Phase(phase, Shown_Phase));
    if (!changed) return;
    Render_Vga(input, phase, Pixels);
    SDL_UpdateTexture(Texture, nullptr, Pixels.data(), Vga_Width * static_cast<int>(sizeof(uint32_t)));
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, Texture, nullptr, nullptr);
    if (Observer != nullptr) Observer(Renderer);
    SDL_RenderPresent(Renderer);
    Shown = std::move(input);
    Shown_Phase = phase;
    Redraw = false;
}

void Close() {
    Closed = true;
    platform::Ctrl_Break();
    Stop_Pending = Delivered = true;
}

void Deliver_Keys(const std::vector<Window_Key>& keys) {
    for (const Window_Key& key : keys) {
        if (key.kind == Window_Key::Kind::Break) {
            platform::Ctrl_Break();
            Stop_Pending = true;
        } else {
            // A full buffer drops the key, as the PC's does.
            platform::Keyboard_Push(key.key.character, key.key.scan);
        }
        Delivered = true;
    }
}

void Deliver_Motion(int x, int y) {
    if (!Mouse_On) return;
    const int mickey_x = x * Mickeys_Per_Cell / Cell_Width;
    const int mickey_y = y * Mickeys_Per_Cell / Cell_Height;
    if (Pointer_Known && (mickey_x != Pointer_X || mickey_y != Pointer_Y)) {
        platform::Mouse_Motion(mickey_x - Pointer_X, mickey_y - Pointer_Y);
        Delivered = true;
    }
    Pointer_Known = true;
    Pointer_X = mickey_x;
    Pointer_Y = mickey_y;
}

void Deliver_Button(uint8_t sdl_button, bool down) {
    if (!Mouse_On) return;
    int button = -1;
    if (sdl_button == SDL_BUTTON_LEFT) button = 0;
    if (sdl_button == SDL_BUTTON_RIGHT) button = 1;
    if (button < 0) return;
    Mouse_Button_State& state = Buttons[static_cast<std::size_t>(button)];
    if (down && !state.down) {
        platform::Mouse_Button(button, true);
        state = {true, Real_Us(), false};
        Delivered = true;
    } else if (!down && state.down) {
        state.release_due = true;
    }
}

void Release_Buttons() {
    const uint64_t now = Real_Us();
    for (std::size_t b = 0; b < Buttons.size(); ++b) {
        Mouse_Button_State& button = Buttons[b];
        if (button.release_due && now >= button.pressed_us + Click_Hold_Us) {
            platform::Mouse_Button(static_cast<int>(b), false);
            button = {};
            Delivered = true;
        }
    }
}

void Handle_Window_Event(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            Close();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            Redraw = true;
            break;
        case SDL_WINDOWEVENT_LEAVE:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Pointer_Known = false;
            break;
        default:
            break;
    }
}

void Handle(const SDL_Event& event) {
    std::vector<Window_Key> keys;
    switch (event.type) {
        case SDL_QUIT:
            Close();
            break;
        case SDL_WINDOWEVENT:
            Handle_Window_Event(event.window);
            break;
        case SDL_KEYDOWN:
            Key_Pressed(Keys, event.key.keysym.scancode, event.key.keysym.sym, event.key.keysym.mod, keys);
            break;
        case SDL_KEYUP:
            Key_Released(Keys, event.key.keysym.scancode, keys);
            break;
        case SDL_TEXTINPUT:
            Text_Typed(Keys, event.text.text, keys);
            break;
        case SDL_MOUSEMOTION:
            if (SDL_GetKeyboardFocus() == Window) Deliver_Motion(event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
            Deliver_Button(event.button.button, true);
            break;
        case SDL_MOUSEBUTTONUP:
            Deliver_Button(event.button.button, false);
            break;
        default:
            break;
    }
    Deliver_Keys(keys);
}

// The soonest moment a held click must be let go, as a wait from now, or `limit`.
int64_t Timer_Due_Us(int64_t limit) {
    const uint64_t now = Real_Us();
    int64_t due = limit;
    for (const Mouse_Button_State& button : Buttons) {
        if (!button.release_due) continue;
        const uint64_t at = button.pressed_us + Click_Hold_Us;
        const int64_t wait = at > now ? static_cast<int64_t>(at - now) : 0;
        if (due < 0 || wait < due) due = wait;
    }
    return due;
}

// One round of waiting: up to `timeout_us` (negative: until something
// comes) for an event or a timer.
void Service(int64_t timeout_us) {
    timeout_us = Timer_Due_Us(timeout_us);
    SDL_Event event;
    int got = 0;
    if (timeout_us < 0) {
        got = SDL_WaitEvent(&event);
    } else if (timeout_us == 0) {
        got = SDL_PollEvent(&event);
    } else {
        got = SDL_WaitEventTimeout(&event, static_cast<int>((timeout_us + 999) / 1000));
    }
    if (got) {
        Handle(event);
        while (SDL_PollEvent(&event))
            Handle(event);
    }
    Release_Buttons();
}

void Catch_Up_Clock() {
    platform::Set_Now_Us(std::max(platform::Now_Us(), Real_Us()));
}

class Window_Host final : public platform::Host {
public:
    void Wait_For_Input() override {
        Delivered = false;
        while (!Delivered && !Stop_Pending) {
            Present();
            // Nothing the program does can come before the wait ends.
            Sound_Update(std::max(platform::Now_Us(), Real_Us()));
            int64_t timeout = -1;
            const uint64_t real = Real_Us();
            if (Vga_Flashes(Shown)) timeout = static_cast<int64_t>(Next_Blink_Change_Us(real) - real);
            if (Sound_Active() && (timeout < 0 || timeout > static_cast<int64_t>(Sound_Slice_Us))) {
                timeout = static_cast<int64_t>(Sound_Slice_Us);
            }
            Service(timeout);
        }
        Catch_Up_Clock();
    }

    void Pass_Time(uint64_t until_us, bool is_delay) override {
        Delivered = false;
        const uint64_t now = platform::Now_Us();
        const uint64_t real_start = Real_Us();
        uint64_t target = until_us;
        if (is_delay) {
            // The whole delay, even when the emulated clock lags the real one.
            if (real_start > now) target += real_start - now;
            Present();
        } else if (until_us > real_start + Busy_Lead_Us) {
            Present();
        } else {
            target = 0;
        }
        for (uint64_t real = real_start; real < target && !Stop_Pending; real = Real_Us()) {
            Sound_Update(std::min(until_us, now + (real - real_start)));
            Service(static_cast<int64_t>(std::min(target - real, Sound_Slice_Us)));
        }
        platform::Set_Now_Us(until_us);
        Sound_Update(until_us);
    }

    void Poll() override {
        Delivered = false;
        Service(0);
    }

    void Shutdown(int /*code*/) override { Present(); }
};

int Largest_Scale() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    const int scale =
        std::min((usable.w - Desktop_Margin) / Vga_Width, (usable.h - Desktop_Margin) / Vga_Height);
    return std::max(scale, 1);
}

bool Open_Window(std::string& error) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; those
    // only when asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && (asked == nullptr || driver != asked)) {
        error = "cannot open a window: no display (DISPLAY or WAYLAND_DISPLAY is not set)";
        return false;
    }
    const int scale = Largest_Scale();
    Window = SDL_CreateWindow(Title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Vga_Width * scale,
                              Vga_Height * scale, SDL_WINDOW_RESIZABLE);
    if (Window != nullptr) Renderer = SDL_CreateRenderer(Window, -1, 0);
    if (Renderer != nullptr) {
        Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, Vga_Width,
                                    Vga_Height);
    }
    if (Texture == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(Window, Vga_Width, Vga_Height);
    SDL_RenderSetLogicalSize(Renderer, Vga_Width, Vga_Height);
    SDL_RenderSetIntegerScale(Renderer, SDL_TRUE);
    SDL_StartTextInput();
    // The first frame of a new window is slow to show: it comes before the
    // program's time starts.
    SDL_RenderClear(Renderer);
    SDL_RenderPresent(Renderer);
    return true;
}

void Close_Window() {
    if (Texture != nullptr) SDL_DestroyTexture(Texture);
    if (Renderer != nullptr) SDL_DestroyRenderer(Renderer);
    if (Window != nullptr) SDL_DestroyWindow(Window);
    Texture = nullptr;
    Renderer = nullptr;
    Window = nullptr;
    SDL_Quit();
}

// The program has ended but its last screen stays, as DOS left it, until
// the person has seen it.
void Hold_Final_Screen() {
    SDL_SetWindowTitle(Window, Ended_Title);
    Redraw = true;
    Present();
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
                Redraw = true;
                Present();
                break;
            default:
                break;
        }
    }
}

void Reset_State(const Options& options) {
    Keys = Key_Translator{};
    Mouse_On = options.machine.mouse;
    Stop_Pending = Delivered = Closed = false;
    Buttons = {};
    Pointer_Known = false;
    Redraw = true;
    Pixels.assign(static_cast<std::size_t>(Vga_Width * Vga_Height), 0);
}

}  // namespace

void Set_Frame_Observer(Frame_Observer observer) {
    Observer = observer;
}

int Run_Sdl_Window(const Options& options, Program program) {
    std::string error;
    if (!Open_Window(error)) {
        std::fprintf(stderr, "appgen: %s\n", error.c_str());
        Close_Window();
        return Failure_Exit_Code;
    }
    platform::Power_On(options.machine);
    Reset_State(options);
    if (!Sound_Start(options.audio_out, true, error)) {
        std::fprintf(stderr, "appgen: %s\n", error.c_str());
        Close_Window();
        return Failure_Exit_Code;
    }
    Start = Clock::now();

    Window_Host host;
    platform::Attach_Host(&host);
    const int code = platform::Run_Program(program);
    platform::Attach_Host(nullptr);
    if (!Sound_Finish(error)) std::fprintf(stderr, "appgen: %s\n", error.c_str());
    if (!Closed) Hold_Final_Screen();
    Close_Window();
    return code;
}

}  // namespace frontends
