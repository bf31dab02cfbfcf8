#include "frontends/session/caller_wire.h"

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace frontends {

namespace {

// At most this much is read from the caller in one pass.
constexpr std::size_t Read_Limit = 64 * 1024;

std::string Why_Lost(int error) {
    return error == ECONNRESET ? "the connection was reset" : "the caller hung up";
}

}  // namespace

Caller_Wire::Caller_Wire(int in_fd, int out_fd, bool telnet, uint64_t stall_us)
    : in_fd_(in_fd), out_fd_(out_fd), telnet_(telnet), stall_us_(stall_us) {
    struct stat status {};
    if (fstat(out_fd, &status) == 0) {
        // A socket and a terminal say what they have not sent yet; a pipe
        // what its reader has not read.
        if (S_ISSOCK(status.st_mode) || S_ISCHR(status.st_mode)) unsent_request_ = TIOCOUTQ;
        if (S_ISFIFO(status.st_mode)) unsent_request_ = FIONREAD;
    }
    // A caller types keys: a small receive buffer keeps what a flood can
    // queue ahead of a hang-up small as well.
    const int receive_buffer = static_cast<int>(Receive_Buffer);
    setsockopt(in_fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
}

void Caller_Wire::Lose(std::string why) {
    if (Is_Lost()) return;
    lost_ = std::move(why);
    std::string().swap(queue_);
}

// Bytes written but not yet taken by the caller, as far as the kernel says:
// 0 where it cannot say.
std::size_t Caller_Wire::Kernel_Waiting() const {
    int waiting = 0;
    if (unsent_request_ == 0 || ioctl(out_fd_, unsent_request_, &waiting) != 0 || waiting < 0) return 0;
    return static_cast<std::size_t>(waiting);
}

// Output moved when the kernel holds less than it was given, or nothing
// waits anywhere.
void Caller_Wire::Note_Progress(uint64_t now_us) {
    const std::size_t kernel = Kernel_Waiting();
    if (kernel < kernel_seen_ || (kernel == 0 && queue_.empty())) drained_at_ = now_us;
    kernel_seen_ = kernel;
}

void Caller_Wire::Open(std::string_view data, uint64_t now_us) {
    drained_at_ = now_us;
    if (telnet_) link_.Open(queue_);
    Send(data, now_us);
}

void Caller_Wire::Send(std::string_view data, uint64_t now_us) {
    if (Is_Lost() || data.empty()) return;
    // Output that starts to wait counts its stall from now.
    if (queue_.empty() && kernel_seen_ == 0) drained_at_ = now_us;
    if (telnet_)
        link_.Send(data, queue_);
    else
        queue_.append(data);
    Flush();
}

void Caller_Wire::Flush() {
    while (!queue_.empty() && !Is_Lost()) {
        const ssize_t n = send(out_fd_, queue_.data(), queue_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        const ssize_t written = n < 0 && errno == ENOTSOCK ? write(out_fd_, queue_.data(), queue_.size()) : n;
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (written <= 0) {
            Lose(Why_Lost(written < 0 ? errno : 0));
            return;
        }
        queue_.erase(0, static_cast<std::size_t>(written));
        kernel_seen_ += static_cast<std::size_t>(written);
    }
}

void Caller_Wire::Drain(int limit_ms) {
    for (int waited = 0; !queue_.empty() && !Is_Lost() && waited < limit_ms; waited += 10) {
        Flush();
        if (!queue_.empty()) poll(nullptr, 0, 10);
    }
}

void Caller_Wire::Poll_Set(pollfd fds[2]) const {
    const bool one_fd = in_fd_ == out_fd_;
    const short out = queue_.empty() ? short{0} : short{POLLOUT};
    // A hang-up is always heard; input is taken only while there is room
    // for what it may call for.
    const short in = static_cast<short>(POLLRDHUP | (queue_.size() <= Queue_Limit ? POLLIN : 0));
    fds[0] = {Is_Lost() ? -1 : in_fd_, static_cast<short>(in | (one_fd ? out : 0)), 0};
    fds[1] = {Is_Lost() || one_fd ? -1 : out_fd_, out, 0};
}

void Caller_Wire::Serve(const pollfd fds[2], std::string& data, uint64_t now_us) {
    if (Is_Lost()) return;
    const short in = fds[0].revents;
    const short out = fds[1].fd >= 0 ? fds[1].revents : static_cast<short>(in & ~(POLLIN | POLLRDHUP));
    if (in & POLLNVAL) return Lose("the connection closed");
    if (in & (POLLRDHUP | POLLHUP | POLLERR)) {
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(in_fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = 0;
        return Lose(Why_Lost(error));
    }
    if ((in & POLLIN) && queue_.size() <= Queue_Limit) Read(data, now_us);
    if (!Is_Lost() && (out & (POLLOUT | POLLERR | POLLHUP))) Flush();
    if (!Is_Lost()) Note_Progress(now_us);
}

void Caller_Wire::Read(std::string& data, uint64_t now_us) {
    std::array<char, 4096> bytes;
    for (std::size_t taken = 0; taken < Read_Limit && queue_.size() <= Queue_Limit;) {
        const ssize_t n = read(in_fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) return Lose(Why_Lost(n < 0 ? errno : 0));
        taken += static_cast<std::size_t>(n);
        const std::string_view got(bytes.data(), static_cast<std::size_t>(n));
        if (!telnet_) {
            Take_Line_Ends(raw_after_cr_, got, data, nul_is_key_);
            continue;
        }
        // The protocol's answers wait with the rest of the output.
        if (queue_.empty() && kernel_seen_ == 0) drained_at_ = now_us;
        link_.Receive(got, data, queue_);
        if (link_.Broken()) return Lose("the telnet protocol broke");
    }
    Flush();
}

std::optional<uint64_t> Caller_Wire::Due() const {
    if (Is_Lost() || (queue_.empty() && kernel_seen_ == 0)) return std::nullopt;
    return std::min(next_look_, drained_at_ + stall_us_);
}

void Caller_Wire::Check(uint64_t now_us) {
    if (Is_Lost() || (queue_.empty() && kernel_seen_ == 0)) return;
    if (now_us < next_look_ && now_us < drained_at_ + stall_us_) return;
    Flush();
    if (Is_Lost()) return;
    Note_Progress(now_us);
    next_look_ = now_us + Look_Us;
    if ((!queue_.empty() || kernel_seen_ > 0) && now_us >= drained_at_ + stall_us_)
        Lose("the caller took nothing for " + std::to_string(stall_us_ / 1'000'000) + " s");
}

}  // namespace frontends
