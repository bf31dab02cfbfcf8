// A private X display for the window's tests: Xvfb on a display number of
// its own choosing (so parallel tests do not meet), stopped with the object.
#pragma once

#include <sys/types.h>

#include <string>

namespace window_test {

class Xvfb_Display {
public:
    Xvfb_Display() = default;
    Xvfb_Display(const Xvfb_Display&) = delete;
    Xvfb_Display& operator=(const Xvfb_Display&) = delete;
    ~Xvfb_Display();

    // False, with the reason, when Xvfb is missing or does not come up.
    bool Start(std::string& why_not);
    // ":N", for DISPLAY.
    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace window_test
