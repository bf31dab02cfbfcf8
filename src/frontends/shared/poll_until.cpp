/*
 * Turns an absolute microsecond deadline into the relative timeout ppoll takes; a deadline already
 * past gives zero, so the call returns at once, and no deadline passes null.
 */
#include "frontends/shared/poll_until.h"

#include <time.h>

namespace frontends {

int Poll_Until(pollfd* fds, std::size_t count, std::optional<uint64_t> deadline_us, uint64_t now_us) {
    timespec timeout{};
    if (deadline_us) {
        const uint64_t wait = *deadline_us > now_us ? *deadline_us - now_us : 0;
        timeout.tv_sec = static_cast<time_t>(wait / 1'000'000);
        timeout.tv_nsec = static_cast<long>(wait % 1'000'000 * 1'000);
    }
    return ppoll(fds, static_cast<nfds_t>(count), deadline_us ? &timeout : nullptr, nullptr);
}

}  // namespace frontends
