// The window front end as the program sees it: the SDL module, loaded when
// a window is asked for, runs it.
#include <cstdio>
#include <string>

#include "frontends/front_end.h"
#include "frontends/shared/sdl_module.h"

namespace frontends {

bool Window_Built() {
    return !Sdl_Module_Path().empty();
}

int Run_Window(const Options& options, Program program) {
    std::string error;
    const Sdl_Module* module = Load_Sdl_Module(error);
    if (module == nullptr) {
        std::fprintf(stderr, "appgen: the window front end is not available: %s\n", error.c_str());
        return Exit_Refused;
    }
    return module->run_window(&options, program);
}

}  // namespace frontends
