// The wire to a caller: the connection's bytes in and out (through telnet
// when it speaks it), what waits to go out, the descriptors to poll, and the
// stall rule. What it holds is bounded whatever the client does: while more
// than Queue_Limit bytes wait to go out, nothing more is read from the
// caller, so a client that floods and never reads fills its own buffers,
// not the session's memory.
#pragma once

#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/session/telnet_link.h"

namespace frontends {

class Caller_Wire {
public:
    // What may wait to go out before reading stops: a few full screens.
    static constexpr std::size_t Queue_Limit = 64 * 1024;
    // What the kernel holds of the caller's input, when it is a socket.
    static constexpr std::size_t Receive_Buffer = 64 * 1024;
    // While output waits, how often the connection is asked whether it drained.
    static constexpr uint64_t Look_Us = 500'000;

    // `in_fd` and `out_fd` non-blocking (they may be one socket); `stall_us`
    // the time output may stand still before the caller is dropped.
    Caller_Wire(int in_fd, int out_fd, bool telnet, uint64_t stall_us);

    // The opening: telnet's offers (when it speaks telnet), then `data`.
    void Open(std::string_view data, uint64_t now_us);
    // Data for the caller, escaped for telnet, sent as far as the
    // connection takes it now; the rest waits.
    void Send(std::string_view data, uint64_t now_us);
    // Sends what waits, as far as the connection takes it.
    void Flush();
    // Nothing waits on the session's side (the kernel may still hold some).
    bool Empty() const { return queue_.empty(); }
    std::size_t Waiting() const { return queue_.size(); }
    // The caller has taken all that was sent: nothing waits here, nor in
    // the kernel where it says.
    bool Taken() const { return queue_.empty() && Kernel_Waiting() == 0; }
    // Up to `limit_ms` for what waits to go, at the end.
    void Drain(int limit_ms);

    // The wire's entries for a poll: `fds[0]` the input, `fds[1]` the
    // output when it is a descriptor of its own (else fd -1).
    void Poll_Set(pollfd fds[2]) const;
    // After the poll: reads what came (data bytes, line ends as one CR, to
    // `data`; the protocol's answers go out), writes what waits, notices a
    // hang-up. A hang-up ends the wire at once, whatever input is queued.
    void Serve(const pollfd fds[2], std::string& data, uint64_t now_us);

    // The soonest moment the stall rule needs a look, and that look: output
    // that stood still for the stall time (nothing taken by the caller, in
    // the session's queue or the kernel's) loses the connection.
    std::optional<uint64_t> Due() const;
    void Check(uint64_t now_us);

    // Why the connection is lost (hang-up, reset, write error, stall, a
    // broken protocol); empty while it stands.
    const std::string& Lost() const { return lost_; }
    bool Is_Lost() const { return !lost_.empty(); }
    const Telnet_Link& Telnet() const { return link_; }
    bool Speaks_Telnet() const { return telnet_; }
    // A NUL starts a key (DoorWay mode), so it is never part of a line end.
    void Nul_Is_Key(bool on) {
        nul_is_key_ = on;
        link_.Nul_Is_Key(on);
    }
    // The caller's window changed (NAWS) since the last call.
    bool Take_Resize() { return link_.Take_Resize(); }

private:
    void Lose(std::string why);
    void Read(std::string& data, uint64_t now_us);
    std::size_t Kernel_Waiting() const;
    void Note_Progress(uint64_t now_us);

    int in_fd_, out_fd_;
    bool telnet_;
    unsigned long unsent_request_ = 0;  // the ioctl that tells what the kernel still holds
    uint64_t stall_us_;
    Telnet_Link link_;
    std::string queue_;            // bytes the connection has not taken yet
    std::size_t kernel_seen_ = 0;  // the kernel's unsent bytes at the last look
    uint64_t drained_at_ = 0;      // output last moved (or nothing waited)
    uint64_t next_look_ = 0;
    bool raw_after_cr_ = false;  // without telnet: the last byte read was a CR
    bool nul_is_key_ = false;
    std::string lost_;
};

}  // namespace frontends
