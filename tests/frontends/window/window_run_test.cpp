// The window front end on a private X display, run in this process with the
// real program: what it shows, keys and the mouse sent as SDL events from
// the frame observer, and the ways it ends.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "forms/form_catalogue.h"
#include "forms/form_viewer.h"
#include "frontends/front_end.h"
#include "frontends/shared/snapshot.h"
#include "frontends/shared/vga_renderer.h"
#include "frontends/window/frame_observer.h"
#include "frontends/window/sdl_window.h"
#include "platform/mouse_driver.h"
#include "platform/video_memory.h"
#include "shell/program.h"
#include "xvfb_display.h"

// The X and SDL libraries keep some memory until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by its C name, so it must not be mangled. Each line
    // names a pattern, and a leak with a match in its call stack is not reported.
    return "leak:libX11\nleak:libxcb\nleak:libX\nleak:libSDL2\nleak:libdbus\nleak:libGLX\nleak:libGL\n";
}

namespace {

using frontends::Capture_Vga;
using frontends::Render_Vga;

constexpr auto Time_Limit = std::chrono::seconds(40);
// Counted from 1, as Attr expects: a cell in the menu's first entry, with the second entry one row
// below.
constexpr int Menu_Col = 23, Menu_Row = 16;

uint8_t Attr(int col, int row) {
    // A cell is two bytes, the character and then its attribute, in rows of 80. Column 23, row 16
    // is cell 15 * 80 + 22 = 1222, whose attribute is at byte 2445.
    return platform::Visible_Page()[static_cast<std::size_t>(((row - 1) * 80 + (col - 1)) * 2 + 1)];
}

// The menu counts as shown once the styled font is in, row 25 starts with '[' and the first two
// entries differ in attribute, which means the bar is on one of them.
bool Menu_Shown() {
    const auto& page = platform::Visible_Page();
    return frontends::Font_Name() == "styled" && page[24 * 160] == '[' &&
           Attr(Menu_Col, Menu_Row) != Attr(Menu_Col, Menu_Row + 1);
}

// What the observer saw and did; reset for each test.
struct Observed {
    // The step the observer has reached. It is called for frame after frame, so each step moves
    // the stage on to keep its events from being pushed twice. The numbers mean something
    // different in each test.
    int stage = 0;
    // Also counts the tries while a test waits for the focus or for a new window size.
    int frames = 0;
    int width = 0, height = 0;
    bool frame_matches = false;
    // The attribute of the selected entry or field, kept to recognise it in another place.
    uint8_t highlight = 0;
    std::string title;
    platform::Mouse_State mouse_before, mouse_after;
    float scale_x = 0, scale_y = 0;  // the renderer's, at the size asked for
    bool whole_scale = false;
};
// Global because the observers are lambdas without captures, and the test reads it after the run.
Observed Seen;

// The frame the renderer holds is the display as the renderer draws it,
// with the cursor in either of its phases.
void Check_Frame(SDL_Renderer* renderer) {
    // The size is stored before the early return, so a test can report a wrong one; frame_matches
    // then stays false.
    SDL_GetRendererOutputSize(renderer, &Seen.width, &Seen.height);
    if (Seen.width != frontends::Vga_Width || Seen.height != frontends::Vga_Height) return;
    std::vector<uint32_t> pixels(static_cast<std::size_t>(Seen.width * Seen.height));
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), Seen.width * 4);
    // The top byte of this pixel format is unused and may hold anything, so it is cleared before
    // the comparison.
    for (uint32_t& pixel : pixels)
        pixel &= 0xFFFFFF;
    const frontends::Vga_Input input = Capture_Vga();
    // The cursor's phase at the moment of the frame is not known, so either picture will do.
    // Blinking text is expected in its lit phase in both.
    Seen.frame_matches = pixels == Render_Vga(input, {.text_on = true, .cursor_on = true}) ||
                         pixels == Render_Vga(input, {.text_on = true, .cursor_on = false});
}

// Fills in the event as SDL would for a real key. SDL_PushEvent copies it into the queue, so the
// local may go out of scope.
void Push_Key(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t modifiers, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

void Push_Window_Event(SDL_Renderer* renderer, SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    event.window.windowID = SDL_GetWindowID(SDL_RenderGetWindow(renderer));
    SDL_PushEvent(&event);
}

// Gives the place in window pixels only; the relative fields stay 0.
void Push_Motion(SDL_Renderer* renderer, int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDL_GetWindowID(SDL_RenderGetWindow(renderer));
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

// Pushes SDL_QUIT if a run takes too long, so a hang fails instead of
// blocking the suite.
class Watchdog {
public:
    // The thread sleeps until the destructor sets done_ or the time limit passes, whichever is
    // first.
    Watchdog()
        : thread_([this] {
              std::unique_lock lock(mutex_);
              // The predicate deals with false wake-ups and with done_ having been set before the
              // wait began. A false result means that the time ran out with the run still going.
              if (!done_cv_.wait_for(lock, Time_Limit, [this] { return done_; })) {
                  fired = true;
                  SDL_Event quit{};
                  quit.type = SDL_QUIT;
                  // SDL allows events to be pushed from any thread, so the quit reaches the
                  // window's loop from here.
                  SDL_PushEvent(&quit);
              }
          }) {}
    ~Watchdog() {
        {
            // done_ is set under the lock so that the thread cannot miss it between its test and
            // its sleep. The inner block frees the lock before the join, as the thread needs it to
            // wake.
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        thread_.join();
    }
    // Atomic because the test reads it while the thread is still alive.
    std::atomic<bool> fired = false;

private:
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    // Must stay the last member: the thread starts in the constructor and uses the mutex, the
    // condition variable and both flags at once.
    std::thread thread_;
};

// Shares one X display among all its tests. Each test sets an observer, runs the front end to its
// end in this process, and then judges what the observer left in Seen.
class Window_Run : public testing::Test {
protected:
    static void SetUpTestSuite() {
        display = new window_test::Xvfb_Display;
        if (!display->Start(why_not)) return;
        // The environment has to be set before SDL starts, as it picks its drivers from it; the 1
        // replaces values already there.
        setenv("DISPLAY", display->Name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Mesa's software OpenGL leaves memory behind in code it unloads,
        // where the leak check cannot name it: no OpenGL at all.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    }
    static void TearDownTestSuite() {
        delete display;
        display = nullptr;
    }
    void SetUp() override {
        // When the display did not start its name is empty, and each test is skipped with the
        // reason.
        if (display->Name().empty()) GTEST_SKIP() << why_not;
        Seen = Observed{};
    }
    // Takes the observer away even after a failure, so that it is not called in a later run.
    void TearDown() override { frontends::Set_Frame_Observer(nullptr); }

    // Runs the menu program with default options and returns its exit code. The observer is set
    // first so that it sees the run from the first frame, and the watchdog lives until the run has
    // returned.
    int Run(frontends::Frame_Observer observer) {
        frontends::Set_Frame_Observer(observer);
        Watchdog watchdog;
        const int code = frontends::Run_Sdl_Window(frontends::Options{}, shell::Program_Entry);
        EXPECT_FALSE(watchdog.fired) << "the run hung at stage " << Seen.stage;
        return code;
    }

    static window_test::Xvfb_Display* display;
    static std::string why_not;
};

window_test::Xvfb_Display* Window_Run::display = nullptr;
std::string Window_Run::why_not;

TEST_F(Window_Run, Shows_The_Menu_Takes_A_Key_And_Closes_As_Ctrl_Break) {
    const int code = Run([](SDL_Renderer* renderer) {
        ++Seen.frames;
        if (Seen.stage == 0 && Menu_Shown()) {
            Check_Frame(renderer);
            // Keeps the bar's attribute; when the entry below takes it on, Down has reached the
            // program and the bar has moved.
            Seen.highlight = Attr(Menu_Col, Menu_Row);
            Push_Key(SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, true);
            Push_Key(SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, false);
            Seen.stage = 1;
        } else if (Seen.stage == 1 && Attr(Menu_Col, Menu_Row + 1) == Seen.highlight) {
            Push_Window_Event(renderer, SDL_WINDOWEVENT_CLOSE);
            Seen.stage = 2;
        }
    });
    EXPECT_EQ(code, 255) << "closing the window is Ctrl-Break";
    EXPECT_EQ(Seen.stage, 2) << "the menu was not shown, or Down did not move its bar";
    EXPECT_EQ(Seen.width, frontends::Vga_Width) << "720 x 400 fits the 1024 x 768 display once";
    EXPECT_EQ(Seen.height, frontends::Vga_Height);
    EXPECT_TRUE(Seen.frame_matches) << "the window does not show the menu in its colours";
}

TEST_F(Window_Run, Alt_X_Ends_With_0_And_The_Last_Screen_Stays_Until_A_Key) {
    const int code = Run([](SDL_Renderer* renderer) {
        if (Seen.stage == 0 && Menu_Shown()) {
            // Alt goes down before X and up after it, and both X events carry the Alt modifier, as
            // from a real keyboard.
            Push_Key(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, true);
            Push_Key(SDL_SCANCODE_X, SDLK_x, KMOD_LALT, true);
            Push_Key(SDL_SCANCODE_X, SDLK_x, KMOD_LALT, false);
            Push_Key(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE, false);
            Seen.stage = 1;
        } else if (Seen.stage == 1 && frontends::Font_Name() == "standard") {
            // The standard font marks the exit screen, and the title changes from plain "appgen"
            // once that screen is held. Only then is the frame compared.
            Seen.title = SDL_GetWindowTitle(SDL_RenderGetWindow(renderer));
            if (Seen.title == "appgen") return;  // still fading in
            Check_Frame(renderer);
            // The press alone must be enough to let go of the held screen; no release is sent.
            Push_Key(SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, true);
            Seen.stage = 2;
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Seen.stage, 2) << "the exit screen was not held";
    EXPECT_NE(Seen.title.find("ended"), std::string::npos) << Seen.title;
    EXPECT_TRUE(Seen.frame_matches) << "the held frame is not the exit screen";
}

// A reviewer opens many: Esc closes the viewer's window with no key more.
TEST_F(Window_Run, The_Viewer_Shows_An_Application_And_Esc_Closes_The_Window_At_Once) {
    forms::Application application;
    application.name = "Blue-cod.zor";
    application.form = &forms::Coder_Definition;
    application.answers = std::vector<std::string>(13, "Blue");
    forms::Set_Applications({application});
    // Does by hand what Run does, since this test needs its own options and the viewer's entry
    // point.
    frontends::Set_Frame_Observer([](SDL_Renderer* renderer) {
        const auto& page = platform::Visible_Page();
        // Row 8, column 15 counted from 1, which is byte 1148 of the page: the 'B' of the first
        // answer, "Blue".
        if (Seen.stage == 0 && frontends::Font_Name() == "styled" && page[(7 * 80 + 14) * 2] == 'B') {
            Check_Frame(renderer);
            Push_Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, true);
            Push_Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, false);
            Seen.stage = 1;
        }
    });
    frontends::Options options;
    // Without this the window would hold the last screen for another key, as in the Alt-X test.
    options.hold_last_screen = false;
    Watchdog watchdog;
    const int code = frontends::Run_Sdl_Window(options, shell::Viewer_Entry);
    EXPECT_FALSE(watchdog.fired) << "the window stayed after Esc, at stage " << Seen.stage;
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Seen.stage, 1) << "the application was not shown";
    EXPECT_TRUE(Seen.frame_matches) << "the window does not show the form in its colours";
}

TEST_F(Window_Run, Mouse_Moves_The_Pointer_By_Eight_Mickeys_A_Cell) {
    const int code = Run([](SDL_Renderer* renderer) {
        SDL_Window* window = SDL_RenderGetWindow(renderer);
        if (Seen.stage == 0 && Menu_Shown()) {
            SDL_SetWindowInputFocus(window);
            Seen.highlight = Attr(Menu_Col, Menu_Row);
            Seen.stage = 1;
        }
        if (Seen.stage == 1) {
            // The focus arrives some time after it is asked for. Up to 500 expose events keep
            // frames coming meanwhile; after that only the watchdog is left to end the run.
            if (SDL_GetKeyboardFocus() != window) {
                // Another frame once the focus has had time to come.
                if (++Seen.frames < 500) Push_Window_Event(renderer, SDL_WINDOWEVENT_EXPOSED);
                return;
            }
            // One cell right and down: within the menu's threshold, so the
            // pointer stays where it went.
            Seen.mouse_before = platform::Mouse();
            // Forget where the X server's pointer came in: start from here.
            Push_Window_Event(renderer, SDL_WINDOWEVENT_LEAVE);
            // The first motion only sets the starting point. The second goes 9 pixels right and 16
            // down, one cell each way, as 720 / 80 is 9 and 400 / 25 is 16.
            Push_Motion(renderer, 100, 100);
            Push_Motion(renderer, 100 + 9, 100 + 16);
            // Queued behind the motions to bring another frame, in which stage 2 reads the
            // pointer.
            Push_Window_Event(renderer, SDL_WINDOWEVENT_EXPOSED);
            Seen.stage = 2;
        } else if (Seen.stage == 2) {
            Seen.mouse_after = platform::Mouse();
            // Two more cells down: past the threshold, a Down for the menu.
            Push_Motion(renderer, 100 + 9, 100 + 16 + 32);
            Seen.stage = 3;
        } else if (Seen.stage == 3 && Attr(Menu_Col, Menu_Row + 1) == Seen.highlight) {
            Push_Window_Event(renderer, SDL_WINDOWEVENT_CLOSE);
            Seen.stage = 4;
        }
    });
    EXPECT_EQ(code, 255);
    // Both mouse states are filled in only by stage 3, so comparing them earlier would mean
    // nothing.
    ASSERT_GE(Seen.stage, 3) << "the window never had the focus";
    EXPECT_EQ(Seen.mouse_after.x - Seen.mouse_before.x, 8);
    EXPECT_EQ(Seen.mouse_after.y - Seen.mouse_before.y, 8);
    EXPECT_EQ(Seen.stage, 4) << "the menu's bar did not follow the mouse down";
}

// Pushes one half of a left click at a place in window pixels; a full click takes a call with down
// true and another with false.
void Push_Button(SDL_Renderer* renderer, int x, int y, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = SDL_GetWindowID(SDL_RenderGetWindow(renderer));
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

TEST_F(Window_Run, A_Click_On_A_Field_Makes_It_The_One_Edited) {
    const int code = Run([](SDL_Renderer* renderer) {
        if (Seen.stage == 0 && Menu_Shown()) {
            Push_Key(SDL_SCANCODE_RETURN, SDLK_RETURN, 0, true);
            Push_Key(SDL_SCANCODE_RETURN, SDLK_RETURN, 0, false);
            Seen.stage = 1;
        } else if (Seen.stage == 1 && platform::Cursor().row == 8 && Attr(15, 8) == 0x1F) {
            // The coder's form, on its handle: a click on the middle of
            // cell 66, 11, the right column's fourth field.
            Push_Button(renderer, 65 * 9 + 4, 10 * 16 + 8, true);
            Push_Button(renderer, 65 * 9 + 4, 10 * 16 + 8, false);
            Seen.stage = 2;
        } else if (Seen.stage == 2 && platform::Cursor().row == 11) {
            Seen.highlight = Attr(66, 11);
            Push_Window_Event(renderer, SDL_WINDOWEVENT_CLOSE);
            Seen.stage = 3;
        } else if (Seen.stage > 0) {
            // Asks for a further frame while waiting, so that the observer is called again even if
            // nothing else makes the window draw.
            Push_Window_Event(renderer, SDL_WINDOWEVENT_EXPOSED);
        }
    });
    EXPECT_EQ(code, 255);
    EXPECT_EQ(Seen.stage, 3) << "the click did not reach the field, at stage " << Seen.stage;
    EXPECT_EQ(Seen.highlight, 0x1F) << "the field clicked is not the one edited";
}

// Serves both as the size asked for with what is expected, and as what was measured there.
struct Window_Size {
    int width, height;
    float scale;  // the screen's, both ways
    bool whole;   // scaled by whole numbers
};

TEST_F(Window_Run, Made_Smaller_Than_720_By_400_Shows_The_Whole_Screen_Scaled_Down) {
    // The scale is the smaller of width / 720 and height / 400: 540 x 400 gives 0.75 and 1, so
    // 0.75. Static, so the lambda can use the table without a capture.
    static constexpr Window_Size sizes[] = {
        {360, 200, 0.5f, false}, {540, 400, 0.75f, false}, {720, 400, 1.0f, true}, {1440, 800, 2.0f, true}};
    static std::vector<Window_Size> seen;
    // A static list outlives the test, so a repeated run in the same process would otherwise start
    // with the old entries.
    seen.clear();
    const int code = Run([](SDL_Renderer* renderer) {
        SDL_Window* window = SDL_RenderGetWindow(renderer);
        // The stage is the index of the next size to ask for. With four sizes, stage 4 measures
        // the last one and closes the window, and stage 5 ignores the frames that follow.
        if ((Seen.stage == 0 && !Menu_Shown()) || Seen.stage > static_cast<int>(std::size(sizes))) return;
        const std::size_t at = static_cast<std::size_t>(Seen.stage);
        if (at > 0) {
            // The frame at the size asked for last.
            int width = 0, height = 0;
            SDL_GetRendererOutputSize(renderer, &width, &height);
            // A resize takes effect only after the X server has handled it, so frames of the old
            // size are passed over. The 500 tries are shared by all the sizes, as the count is not
            // reset.
            if (width != sizes[at - 1].width || height != sizes[at - 1].height) {
                if (++Seen.frames < 500) Push_Window_Event(renderer, SDL_WINDOWEVENT_EXPOSED);
                return;
            }
            float x = 0, y = 0;
            SDL_RenderGetScale(renderer, &x, &y);
            // Unequal scales are stored as -1, which matches no expected scale, so a stretched
            // picture fails.
            seen.push_back(
                {width, height, x == y ? x : -1.0f, SDL_RenderGetIntegerScale(renderer) == SDL_TRUE});
        }
        if (at == std::size(sizes)) {
            Push_Window_Event(renderer, SDL_WINDOWEVENT_CLOSE);
            Seen.stage = static_cast<int>(at) + 1;  // done: the frames until the close change nothing
            return;
        }
        SDL_SetWindowSize(window, sizes[at].width, sizes[at].height);
        Push_Window_Event(renderer, SDL_WINDOWEVENT_EXPOSED);
        Seen.stage = static_cast<int>(at) + 1;
    });
    EXPECT_EQ(code, 255);
    // Has to be an ASSERT: with sizes missing, the loop below would pass over them in silence.
    ASSERT_EQ(seen.size(), std::size(sizes)) << "a size was never reached";
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_FLOAT_EQ(seen[i].scale, sizes[i].scale) << sizes[i].width << " x " << sizes[i].height;
        EXPECT_EQ(seen[i].whole, sizes[i].whole) << sizes[i].width << " x " << sizes[i].height;
    }
}

}  // namespace
