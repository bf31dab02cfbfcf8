// The window front end itself, in the SDL module (and, for tests, linked
// straight into them): frontends::Run_Window reaches it through the module.
#pragma once

#include "frontends/front_end.h"

namespace frontends {

int Run_Sdl_Window(const Options& options, Program program);

}  // namespace frontends
