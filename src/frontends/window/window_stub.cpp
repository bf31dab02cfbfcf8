// Stands in for the window front end in builds without SDL2.
#include <cstdio>

#include "frontends/front_end.h"

namespace frontends {

bool Window_Built() {
    return false;
}

int Run_Window(const Options&, Program) {
    std::fputs("appgen: this build has no window (SDL2 was not found)\n", stderr);
    return 2;
}

}  // namespace frontends
