// SDL and the libraries under it (the display and sound client libraries,
// the GL drivers) report what they try and fail on standard error and
// through SDL's log, over the terminal the program was started in. The
// window says itself what went wrong, so their words are kept off.
#pragma once

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

namespace frontends {

// Runs `call` with standard error going nowhere; SDL's log stays off from then on.
template <typename F>
void Quietly(F call) {
    SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
    const int saved = dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    call();
    if (saved >= 0 && null >= 0) dup2(saved, STDERR_FILENO);
    if (null >= 0) close(null);
    if (saved >= 0) close(saved);
}

}  // namespace frontends
