// A real-time front end's wait for its descriptors, with a deadline on the
// host loop's clock.
#pragma once

#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace frontends {

// ppoll until one of `fds` is ready or `deadline_us` (none: no limit)
// passes, `now_us` being the time now on the same clock. The count ready,
// as ppoll answers.
int Poll_Until(pollfd* fds, std::size_t count, std::optional<uint64_t> deadline_us, uint64_t now_us);

}  // namespace frontends
