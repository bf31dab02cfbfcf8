// The terminate, hang-up and interrupt signals as events of the window's
// queue: a thread of its own takes them (they are blocked everywhere else,
// from before SDL starts any thread) and pushes one event each, which wakes
// the window's wait. SDL's own handlers, which would make every signal a
// closed window, stay off.
#pragma once

#include <SDL.h>

#include <optional>

namespace frontends {

// Blocks the signals and starts the thread; false when it cannot (then
// the signals keep their default actions).
bool Signals_Start();
// The signal an event of the queue carries, if it is one of these.
std::optional<int> Signal_Of(const SDL_Event& event);
// Ends the thread, drops signals still pending and unblocks them.
void Signals_Stop();

}  // namespace frontends
