// For tests of the window: a look at each frame it presents, while the
// renderer still holds it (SDL_RenderReadPixels reads it back). The observer
// runs on the program's thread and may push SDL events.
#pragma once

#include <SDL.h>

namespace frontends {

using Frame_Observer = void (*)(SDL_Renderer* renderer);

// Null: none.
void Set_Frame_Observer(Frame_Observer observer);

}  // namespace frontends
