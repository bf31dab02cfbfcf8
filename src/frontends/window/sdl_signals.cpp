/*
 * Blocked signals are read from a signalfd by a helper thread, which pushes each into SDL's queue
 * as a user event with the signal number as its code. Starting sets the mask, the descriptors and
 * the event type before the thread that uses them; stopping joins the thread before it drains and
 * closes them. One static record holds all this, so only one watch can run at a time.
 */
#include "frontends/window/sdl_signals.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <thread>

namespace frontends {

namespace {

constexpr std::array<int, 3> Watched = {SIGTERM, SIGHUP, SIGINT};

struct Watch {
    int signal_fd = -1, stop_fd = -1;
    Uint32 event_type = 0;
    sigset_t blocked{}, before{};
    std::thread thread;
};

Watch Signals;

void Take_Signals() {
    std::array<pollfd, 2> fds = {{{Signals.signal_fd, POLLIN, 0}, {Signals.stop_fd, POLLIN, 0}}};
    for (;;) {
        // An interrupted poll is simply tried again.
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        // The stop is looked at first; signals still pending then are left for Signals_Stop to
        // drop.
        if (fds[1].revents & POLLIN) return;
        signalfd_siginfo info{};
        // The descriptor does not block, so this takes all that is pending and then goes back to
        // poll.
        while (read(Signals.signal_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            SDL_Event event{};
            event.type = Signals.event_type;
            event.user.code = static_cast<Sint32>(info.ssi_signo);
            SDL_PushEvent(&event);
        }
    }
}

}  // namespace

bool Signals_Start() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sigemptyset(&Signals.blocked);
    for (const int signal_number : Watched)
        sigaddset(&Signals.blocked, signal_number);
    // The caller's old mask is kept in `before`, for Signals_Stop to put back.
    if (pthread_sigmask(SIG_BLOCK, &Signals.blocked, &Signals.before) != 0) return false;
    Signals.signal_fd = signalfd(-1, &Signals.blocked, SFD_NONBLOCK | SFD_CLOEXEC);
    Signals.stop_fd = eventfd(0, EFD_CLOEXEC);
    Signals.event_type = SDL_RegisterEvents(1);
    if (Signals.signal_fd < 0 || Signals.stop_fd < 0 || Signals.event_type == static_cast<Uint32>(-1)) {
        Signals_Stop();
        return false;
    }
    Signals.thread = std::thread(Take_Signals);
    return true;
}

std::optional<int> Signal_Of(const SDL_Event& event) {
    // Type 0 means that no watch is running, so no event can match.
    if (Signals.event_type == 0 || event.type != Signals.event_type) return std::nullopt;
    return event.user.code;
}

void Signals_Stop() {
    if (Signals.thread.joinable()) {
        const uint64_t one = 1;
        // An eventfd takes a write of 8 bytes; the added one makes it readable and wakes the poll.
        [[maybe_unused]] const ssize_t n = write(Signals.stop_fd, &one, sizeof one);
        Signals.thread.join();
    }
    // The program has its end already: a signal that came since does not change it.
    signalfd_siginfo info{};
    // This has to come before the old mask returns: a pending SIGTERM, once unblocked, would end
    // the process by its default action.
    while (Signals.signal_fd >= 0 && read(Signals.signal_fd, &info, sizeof info) > 0) {
    }
    for (int* fd : {&Signals.signal_fd, &Signals.stop_fd}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    pthread_sigmask(SIG_SETMASK, &Signals.before, nullptr);
    Signals.event_type = 0;
}

}  // namespace frontends
