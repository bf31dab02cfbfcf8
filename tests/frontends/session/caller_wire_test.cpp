// The wire to a caller over pipes: data in with its line ends, the hang-up
// heard at once whatever input is still queued, output that waits when the
// connection is full, reading held back while too much waits, and the stall
// rule counting from when output stopped draining, full buffer or not.
#include "frontends/session/caller_wire.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

namespace frontends {
namespace {

constexpr uint64_t Stall_Us = 2'000'000;

// A caller's end: `to_program` is what the caller writes, `from_program`
// what it reads; the program's ends are non-blocking, as a session sets them.
struct Pipes {
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    Pipes(int out_size = 0) {
        EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
        fcntl(in[0], F_SETFL, O_NONBLOCK);
        fcntl(out[1], F_SETFL, O_NONBLOCK);
        if (out_size > 0) fcntl(out[1], F_SETPIPE_SZ, out_size);
    }
    ~Pipes() {
        for (const int fd : {in[0], in[1], out[0], out[1]})
            if (fd >= 0) close(fd);
    }
    void Caller_Writes(std::string_view bytes) const {
        ASSERT_EQ(write(in[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    std::string Caller_Reads() const {
        fcntl(out[0], F_SETFL, O_NONBLOCK);
        std::string got;
        char bytes[4096];
        for (ssize_t n; (n = read(out[0], bytes, sizeof bytes)) > 0;)
            got.append(bytes, static_cast<std::size_t>(n));
        return got;
    }
    void Caller_Hangs_Up() {
        close(in[1]);
        in[1] = -1;
    }
};

// One poll of the wire's descriptors (no wait) and its service.
std::string Serve(Caller_Wire& wire, uint64_t now_us) {
    pollfd fds[2];
    wire.Poll_Set(fds);
    poll(fds, 2, 0);
    std::string data;
    wire.Serve(fds, data, now_us);
    return data;
}

TEST(Caller_Wire, Data_In_With_Each_Enter_One_Cr) {
    Pipes pipes;
    Caller_Wire wire(pipes.in[0], pipes.out[1], false, Stall_Us);
    wire.Open("\x1b[c", 0);
    EXPECT_EQ(pipes.Caller_Reads(), "\x1b[c");
    pipes.Caller_Writes(std::string("ab\r\ncd\r\0e\r", 10));
    EXPECT_EQ(Serve(wire, 10), std::string("ab\rcd\re\r"));
    pipes.Caller_Writes("\nf");
    EXPECT_EQ(Serve(wire, 20), "f") << "the LF of a CR LF split across reads";
    EXPECT_FALSE(wire.Is_Lost());
}

TEST(Caller_Wire, Telnet_Opening_And_Answers_Go_Out) {
    Pipes pipes;
    Caller_Wire wire(pipes.in[0], pipes.out[1], true, Stall_Us);
    wire.Open("\x1b[c", 0);
    const std::string opening = pipes.Caller_Reads();
    EXPECT_TRUE(opening.starts_with("\xff\xfb\x01")) << "WILL ECHO first";
    EXPECT_TRUE(opening.ends_with("\x1b[c"));
    // The caller asks for an option nobody offers: refused.
    pipes.Caller_Writes("\xff\xfd\x05x\xff\xffy");
    EXPECT_EQ(Serve(wire, 10), "x\xffy");
    EXPECT_EQ(pipes.Caller_Reads(), "\xff\xfc\x05");
}

TEST(Caller_Wire, Hang_Up_Ends_It_Whatever_Input_Is_Queued) {
    Pipes pipes;
    Caller_Wire wire(pipes.in[0], pipes.out[1], false, Stall_Us);
    pipes.Caller_Writes(std::string(30'000, '\0'));
    pipes.Caller_Hangs_Up();
    EXPECT_EQ(Serve(wire, 10), "");
    EXPECT_EQ(wire.Lost(), "the caller hung up");
    pollfd fds[2];
    wire.Poll_Set(fds);
    EXPECT_EQ(fds[0].fd, -1) << "nothing left to wait for";
}

TEST(Caller_Wire, Output_Waits_For_Room_And_Holds_Reading_Back) {
    Pipes pipes(4096);
    Caller_Wire wire(pipes.in[0], pipes.out[1], false, Stall_Us);
    wire.Send(std::string(Caller_Wire::Queue_Limit + 4096 + 1, 'x'), 0);
    EXPECT_GT(wire.Waiting(), Caller_Wire::Queue_Limit);
    pollfd fds[2];
    wire.Poll_Set(fds);
    EXPECT_FALSE(fds[0].events & POLLIN) << "no input taken while this much waits";
    EXPECT_TRUE(fds[0].events & POLLRDHUP) << "a hang-up is still heard";
    EXPECT_TRUE(fds[1].events & POLLOUT);
    // The caller reads: the rest goes as room comes.
    std::string got;
    for (int round = 0; round < 100 && !wire.Empty(); ++round) {
        got += pipes.Caller_Reads();
        Serve(wire, 10);
    }
    got += pipes.Caller_Reads();
    EXPECT_TRUE(wire.Empty());
    EXPECT_EQ(got.size(), Caller_Wire::Queue_Limit + 4096 + 1);
    EXPECT_FALSE(wire.Is_Lost());
}

// Nothing of a small frame is read by the caller: the buffer is far from
// full, and still the stall time counts from the moment it was sent.
TEST(Caller_Wire, Stall_Counts_From_When_Output_Stopped_Draining) {
    for (const bool caller_reads_once : {false, true}) {
        Pipes pipes;
        Caller_Wire wire(pipes.in[0], pipes.out[1], false, Stall_Us);
        wire.Open("", 0);
        wire.Send(std::string(500, 'x'), 1'000'000);
        EXPECT_TRUE(wire.Empty()) << "the kernel took it";
        ASSERT_TRUE(wire.Due());
        uint64_t now = 1'000'000;
        for (; now < 10'000'000 && !wire.Is_Lost(); now += 100'000) {
            if (caller_reads_once && now == 2'500'000) {
                pipes.Caller_Reads();
                wire.Send(std::string(500, 'y'), now);
            }
            wire.Check(now);
        }
        EXPECT_TRUE(wire.Is_Lost()) << caller_reads_once;
        EXPECT_EQ(wire.Lost(), "the caller took nothing for 2 s");
        const uint64_t stopped = caller_reads_once ? 2'500'000 : 1'000'000;
        EXPECT_GE(now, stopped + Stall_Us) << caller_reads_once;
        EXPECT_LE(now, stopped + Stall_Us + Caller_Wire::Look_Us + 100'000) << caller_reads_once;
    }
}

TEST(Caller_Wire, Output_Taken_Leaves_Nothing_Due) {
    Pipes pipes;
    Caller_Wire wire(pipes.in[0], pipes.out[1], false, Stall_Us);
    wire.Open("", 0);
    wire.Send("frame", 0);
    pipes.Caller_Reads();
    wire.Check(Caller_Wire::Look_Us);
    EXPECT_FALSE(wire.Due());
    wire.Check(10 * Stall_Us);
    EXPECT_FALSE(wire.Is_Lost());
}

TEST(Caller_Wire, Write_Error_Loses_The_Connection) {
    signal(SIGPIPE, SIG_IGN);  // as a session has it blocked
    Pipes pipes;
    Caller_Wire wire(pipes.in[0], pipes.out[1], false, Stall_Us);
    close(pipes.out[0]);
    pipes.out[0] = -1;
    wire.Send("frame", 0);
    EXPECT_EQ(wire.Lost(), "the caller hung up");
}

}  // namespace
}  // namespace frontends
