// The session front end: one BBS caller over a socket or standard input and
// output, in code page 437 ANSI-BBS (or UTF-8 for a terminal that says so),
// telnet when asked, SyncTERM's font and palette when the caller has it,
// its time the real time through the shared host loop.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "frontends/ansi/key_decoder.h"
#include "frontends/ansi/screen_writer.h"
#include "frontends/front_end.h"
#include "frontends/session/drop_file.h"
#include "frontends/session/session_log.h"
#include "frontends/session/syncterm.h"
#include "frontends/session/telnet_link.h"
#include "frontends/shared/host_loop.h"
#include "frontends/shared/host_run.h"
#include "frontends/shared/poll_until.h"
#include "frontends/shared/vga_timing.h"
#include "platform/bios_video.h"
#include "platform/clock.h"
#include "platform/halt.h"
#include "platform/machine.h"
#include "platform/speaker.h"
#include "platform/vga_palette.h"
#include "platform/video_memory.h"

namespace frontends {

namespace {

// How long the first frame waits for the caller's answers (size, terminal
// type, device attributes); a terminal that answers nothing gets the
// defaults then.
constexpr uint64_t Settle_Us = 400'000;
// The last bytes (colours and cursor back) get this long to leave.
constexpr int Farewell_Ms = 1'000;
// The caller's time is nearly up: shown on the prompt row a minute before
// the session ends through the exit screen.
constexpr std::string_view Time_Warning = "Your time on the board ends in one minute - save with F10 now";
constexpr int Warning_Row = 24;
constexpr uint8_t Warning_Attribute = 0x4E;  // yellow on red

// The warning over the prompt row, centred, for as long as it stands.
void Put_Warning(platform::Text_Page& cells) {
    const std::size_t row = static_cast<std::size_t>(Warning_Row - 1) * Page_Cols;
    const std::size_t start = (Page_Cols - Time_Warning.size()) / 2;
    for (std::size_t col = 0; col < static_cast<std::size_t>(Page_Cols); ++col) {
        const bool text = col >= start && col < start + Time_Warning.size();
        cells[(row + col) * 2] = text ? static_cast<uint8_t>(Time_Warning[col - start]) : uint8_t{' '};
        cells[(row + col) * 2 + 1] = Warning_Attribute;
    }
}

struct Connection {
    int in_fd = STDIN_FILENO, out_fd = STDOUT_FILENO;
    bool telnet = false;
    Drop_File drop;
};

class Session_Io final : public Host_Io {
public:
    Session_Io(const Options& options, const Connection& connection, int signal_fd, Session_Log& log);

    Host_Loop& Loop() { return loop_; }
    void Start();

    // Host_Io
    bool Wait_Input(std::optional<uint64_t> deadline_us) override;
    void Read_Input() override;
    std::optional<uint64_t> Present(uint64_t now_us) override;
    std::optional<uint64_t> Timer_Due() override;
    void Run_Timers(uint64_t now_us) override;
    void Finish(int code) override;

private:
    void Lose(const std::string& why, int code = Exit_Hang_Up);
    void Send(std::string_view data);
    void Flush();
    void Drain();
    void Settle();
    void Use_Profile();
    void Apply_Size();
    void Read_Connection();
    void Handle_Signals();
    void Deliver(const std::vector<Input_Event>& events);
    std::optional<uint64_t> Warn_At() const;

    Connection connection_;
    Session_Log& log_;
    int signal_fd_;
    Caller_Facts facts_;  // what the caller's terminal profile is built from
    uint64_t stall_us_;
    std::optional<uint64_t> end_at_us_;  // the caller's time runs out
    bool warned_ = false, time_up_ = false;
    Telnet_Link link_;
    Key_Decoder decoder_;
    Screen_Writer writer_;
    Syncterm syncterm_;
    Frame_Memo memo_;
    std::string wire_;            // bytes the connection has not taken yet
    uint64_t wire_since_us_ = 0;  // the last time it took some
    bool settled_ = false;
    bool attributes_seen_ = false;  // the terminal answered the device attributes query
    bool raw_after_cr_ = false;     // without telnet: the last byte read was a CR
    bool lost_ = false;
    short in_events_ = 0, out_events_ = 0, signal_events_ = 0;
    std::size_t speaker_seen_ = platform::Speaker_Timeline().size();
    Host_Loop loop_{*this};
};

Session_Io::Session_Io(const Options& options, const Connection& connection, int signal_fd, Session_Log& log)
    : connection_(connection),
      log_(log),
      signal_fd_(signal_fd),
      stall_us_(static_cast<uint64_t>(options.stall_seconds) * 1'000'000) {
    if (connection.drop.minutes_left > 0) {
        end_at_us_ = static_cast<uint64_t>(connection.drop.minutes_left) *
                     static_cast<uint64_t>(options.minute_seconds) * 1'000'000;
    }
    if (options.charset) facts_.charset = Charset_Named(*options.charset);
    decoder_.profile = Caller_Profile(facts_);
    Writer_Reset(writer_, decoder_.profile, Page_Cols, Page_Rows);
    Apply_Size();
}

void Session_Io::Start() {
    std::string opening;
    if (connection_.telnet) link_.Open(opening);
    opening += Device_Attributes_Query;
    wire_ = opening;
    wire_since_us_ = loop_.Real_Us();
    Flush();
}

void Session_Io::Lose(const std::string& why, int code) {
    if (lost_) return;
    lost_ = true;
    wire_.clear();
    log_.Line("end: " + why);
    loop_.Deliver_Stop(code);
}

void Session_Io::Send(std::string_view data) {
    if (wire_.empty()) wire_since_us_ = loop_.Real_Us();
    if (connection_.telnet)
        link_.Send(data, wire_);
    else
        wire_.append(data);
}

void Session_Io::Flush() {
    while (!wire_.empty() && !lost_) {
        const ssize_t n = send(connection_.out_fd, wire_.data(), wire_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        const ssize_t written =
            n < 0 && errno == ENOTSOCK ? write(connection_.out_fd, wire_.data(), wire_.size()) : n;
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (written <= 0) {
            Lose(errno == ECONNRESET ? "the connection was reset" : "the caller hung up");
            return;
        }
        wire_.erase(0, static_cast<std::size_t>(written));
        wire_since_us_ = loop_.Real_Us();
    }
}

// The caller's window: NAWS when telnet told it, the drop file's page
// length, else the PC's 80 x 25.
void Session_Io::Apply_Size() {
    int cols = Page_Cols, rows = Page_Rows;
    if (connection_.drop.page_length > 0) rows = connection_.drop.page_length;
    if (connection_.telnet && link_.Cols() > 0 && link_.Rows() > 0) {
        cols = link_.Cols();
        rows = link_.Rows();
    }
    Writer_Resize(writer_, cols, rows);
    memo_.redraw = true;
}

// The facts grew: the writer and the decoder take the profile they make
// now, when it differs from the one they have.
void Session_Io::Use_Profile() {
    const Terminal_Profile profile = Caller_Profile(facts_);
    if (profile == writer_.profile) return;
    decoder_.profile = profile;
    Writer_Use_Profile(writer_, profile);
}

void Session_Io::Settle() {
    settled_ = true;
    facts_.terminal_type = link_.Terminal_Type();
    Use_Profile();
    memo_.redraw = true;
}

std::optional<uint64_t> Session_Io::Present(uint64_t now_us) {
    if (lost_) return std::nullopt;
    if (!settled_) {
        const bool answered = (!connection_.telnet || link_.Settled()) && attributes_seen_ &&
                              (!syncterm_.cterm || syncterm_.slot);
        if (!answered && now_us < Settle_Us) return Settle_Us;
        Settle();
    }
    // What the connection has not taken yet holds the frame back; the next
    // one, once it drains, brings the caller to the latest screen at once.
    if (!wire_.empty()) Flush();
    if (!wire_.empty() || lost_) return std::nullopt;
    std::string out;
    if (Frame_Due(memo_, true, false) || syncterm_.cterm) {
        Screen_Frame frame = Current_Frame();
        if (warned_) Put_Warning(frame.cells);
        out = Syncterm_Update(syncterm_);
        out += Write_Frame(writer_, frame);
        memo_ = Memo_Of(frame);
    }
    Append_Bells(out, speaker_seen_);
    if (!out.empty()) {
        Send(out);
        Flush();
    }
    return std::nullopt;
}

void Session_Io::Deliver(const std::vector<Input_Event>& events) {
    for (const Input_Event& event : events) {
        switch (event.kind) {
            case Input_Event::Kind::Key:
                // Behind the size notice nobody sees what a key would do.
                if (!Page_Hidden(writer_)) loop_.Deliver_Key(event.key, event.pasted);
                break;
            case Input_Event::Kind::Break:
                loop_.Deliver_Break();
                break;
            case Input_Event::Kind::Report:
                attributes_seen_ = attributes_seen_ || event.report.ends_with('c');
                if (Is_Cterm_Attributes(event.report) && !syncterm_.cterm) {
                    // The cells in the terminal's 16 colours, set to the PC's.
                    syncterm_.cterm = true;
                    facts_.cterm = true;
                    Use_Profile();
                    Send(Font_State_Query);
                    Flush();
                } else if (const auto slot = Free_Font_Slot(event.report); slot && !syncterm_.slot) {
                    syncterm_.slot = slot;
                    memo_.redraw = true;
                }
                break;
            case Input_Event::Kind::Mouse:
            case Input_Event::Kind::Suspend:
                break;
        }
    }
}

void Session_Io::Read_Connection() {
    std::array<char, 4096> bytes;
    const ssize_t n = read(connection_.in_fd, bytes.data(), bytes.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
        Lose(n < 0 && errno == ECONNRESET ? "the connection was reset" : "the caller hung up");
        return;
    }
    const std::string_view got(bytes.data(), static_cast<std::size_t>(n));
    std::string data;
    if (connection_.telnet) {
        std::string answers;
        link_.Receive(got, data, answers);
        if (!answers.empty()) {
            if (wire_.empty()) wire_since_us_ = loop_.Real_Us();
            wire_ += answers;
            Flush();
        }
        if (link_.Broken()) {
            Lose("the telnet protocol broke");
            return;
        }
        if (link_.Take_Resize()) Apply_Size();
    } else {
        Take_Line_Ends(raw_after_cr_, got, data);
    }
    std::vector<Input_Event> events;
    Decode_At(decoder_, data, loop_.Real_Us(), events);
    Deliver(events);
}

void Session_Io::Handle_Signals() {
    signalfd_siginfo info{};
    while (read(signal_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (info.ssi_signo == SIGHUP) Lose("hang-up signal");
        if (info.ssi_signo == SIGTERM) Lose("terminate signal", Exit_Terminated);
        if (info.ssi_signo == SIGINT) loop_.Deliver_Break();
    }
}

bool Session_Io::Wait_Input(std::optional<uint64_t> deadline_us) {
    // Without a connection there is nothing to wait for: the program ends.
    if (lost_) return false;
    const bool one_fd = connection_.in_fd == connection_.out_fd;
    const short out_wanted = wire_.empty() || lost_ ? short{0} : short{POLLOUT};
    std::array<pollfd, 3> fds = {{
        {signal_fd_, POLLIN, 0},
        {lost_ ? -1 : connection_.in_fd, static_cast<short>(POLLIN | (one_fd ? out_wanted : 0)), 0},
        {lost_ || one_fd ? -1 : connection_.out_fd, out_wanted, 0},
    }};
    const int ready = Poll_Until(fds.data(), fds.size(), deadline_us, loop_.Real_Us());
    signal_events_ = ready > 0 ? fds[0].revents : 0;
    in_events_ = ready > 0 ? fds[1].revents : 0;
    out_events_ = ready > 0 ? static_cast<short>(one_fd ? fds[1].revents & ~POLLIN : fds[2].revents) : 0;
    return ready > 0;
}

void Session_Io::Read_Input() {
    if (signal_events_ & POLLIN) Handle_Signals();
    if (!lost_ && (in_events_ & (POLLIN | POLLHUP | POLLERR))) Read_Connection();
    if (!lost_ && (in_events_ & POLLNVAL)) Lose("the connection closed");
    if (!lost_ && (out_events_ & (POLLOUT | POLLERR | POLLHUP))) {
        Flush();
        // Drained: the caller gets the screen as it is now.
        if (wire_.empty()) Present(loop_.Real_Us());
    }
}

std::optional<uint64_t> Session_Io::Timer_Due() {
    std::optional<uint64_t> due;
    const auto sooner = [&](uint64_t at) {
        if (!due || at < *due) due = at;
    };
    if (const auto lone_esc = Decode_Due(decoder_)) sooner(*lone_esc);
    if (!wire_.empty() && !lost_) sooner(wire_since_us_ + stall_us_);
    if (const auto warn = Warn_At(); warn && !warned_ && !time_up_) sooner(*warn);
    if (end_at_us_ && !time_up_) sooner(*end_at_us_);
    return due;
}

std::optional<uint64_t> Session_Io::Warn_At() const {
    if (!end_at_us_) return std::nullopt;
    const uint64_t minute = *end_at_us_ / static_cast<uint64_t>(connection_.drop.minutes_left);
    return *end_at_us_ - minute;
}

void Session_Io::Run_Timers(uint64_t now_us) {
    std::vector<Input_Event> events;
    Decode_Time(decoder_, now_us, events);
    Deliver(events);
    if (!wire_.empty() && !lost_ && now_us >= wire_since_us_ + stall_us_)
        Lose("the caller took nothing for " + std::to_string(stall_us_ / 1'000'000) + " s");
    if (const auto warn = Warn_At(); warn && !warned_ && !time_up_ && now_us >= *warn) {
        warned_ = true;
        memo_.redraw = true;
        log_.Line("one minute left");
    }
    // Out of time: the program leaves as on Alt-X, through its exit screen.
    if (end_at_us_ && !time_up_ && now_us >= *end_at_us_) {
        time_up_ = true;
        warned_ = false;
        memo_.redraw = true;
        log_.Line("the caller's time is up");
        if (const auto alt_x = Alt_Key('x')) loop_.Deliver_Key(*alt_x);
    }
}

// Waits up to Farewell_Ms for the connection to take what is left.
void Session_Io::Drain() {
    for (int waited = 0; !wire_.empty() && !lost_ && waited < Farewell_Ms; waited += 10) {
        Flush();
        if (!wire_.empty()) poll(nullptr, 0, 10);
    }
}

void Session_Io::Finish(int code) {
    if (lost_) return;
    // The last screen stays with the caller, in the terminal's own font and
    // colours from here on.
    Drain();
    settled_ = true;
    Present(loop_.Real_Us());
    std::string out = Syncterm_Restore(syncterm_);
    out += Profile_Reset_Bytes(writer_.profile);
    Send(out);
    Drain();
    log_.Line("end: the program ended with status " + std::to_string(code));
}

// The connection of the command line: a DOOR32.SYS socket, or standard
// input and output.
bool Open_Connection(const Options& options, Connection& connection, std::string& message) {
    connection.telnet = options.telnet;
    if (!options.door_file) return true;
    if (!Read_Drop_File(*options.door_file, connection.drop, message)) return false;
    if (connection.drop.handle >= 0) connection.in_fd = connection.out_fd = connection.drop.handle;
    return true;
}

// Where a network caller comes from, for the log: "from 192.0.2.7:51234".
std::string Peer_Of(int fd) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return {};
    char host[INET6_ADDRSTRLEN] = {};
    int port = 0;
    if (address.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
        port = ntohs(in->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
        port = ntohs(in6->sin6_port);
    } else {
        return {};
    }
    return std::string(" from ") + host + ":" + std::to_string(port);
}

int Signal_Fd(sigset_t& blocked) {
    sigemptyset(&blocked);
    for (const int signal_number : {SIGHUP, SIGTERM, SIGINT, SIGPIPE})
        sigaddset(&blocked, signal_number);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    sigset_t caught = blocked;
    sigdelset(&caught, SIGPIPE);
    return signalfd(-1, &caught, SFD_NONBLOCK | SFD_CLOEXEC);
}

}  // namespace

int Run_Session(const Options& options, Program program) {
    Connection connection;
    std::string message;
    if (!Open_Connection(options, connection, message)) {
        Complain(message);
        return Exit_Refused;
    }
    // A local caller in DOOR32.SYS is the terminal the board runs in.
    if (options.door_file && connection.drop.comm == Comm_Type::Local && !options.stdio)
        return Run_Terminal(options, program);

    Session_Log log;
    if (!log.Open(options.log_file.value_or(""), connection.out_fd, message)) {
        Complain(message);
        return Exit_Refused;
    }
    sigset_t blocked;
    const int signal_fd = Signal_Fd(blocked);
    const int in_flags = fcntl(connection.in_fd, F_GETFL);
    const int out_flags = fcntl(connection.out_fd, F_GETFL);
    fcntl(connection.in_fd, F_SETFL, in_flags | O_NONBLOCK);
    fcntl(connection.out_fd, F_SETFL, out_flags | O_NONBLOCK);

    std::string start = "start" + Peer_Of(connection.in_fd);
    if (options.door_file) {
        start += " node " + std::to_string(connection.drop.node) + " alias " + connection.drop.alias;
    }
    log.Line(start);
    log.Watch_Saves();

    // The caller hears the speaker as bells; --audio-out records it as well.
    std::optional<Session_Io> io;
    const int code = Run_On_Host(options, program,
                                 {.make = [&]() -> platform::Host* {
                                      io.emplace(options, connection, signal_fd, log);
                                      return &io->Loop();
                                  },
                                  .enter = [&] { io->Start(); }});
    io.reset();
    fcntl(connection.in_fd, F_SETFL, in_flags);
    fcntl(connection.out_fd, F_SETFL, out_flags);
    close(signal_fd);
    // The signals stay blocked: a SIGPIPE pending from a write to a closed
    // connection would end the process before it returns its status.
    return code;
}

}  // namespace frontends
