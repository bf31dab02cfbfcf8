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
#include "frontends/session/caller_terminal.h"
#include "frontends/session/caller_wire.h"
#include "frontends/session/door_clock.h"
#include "frontends/session/drop_file.h"
#include "frontends/session/prompt_row.h"
#include "frontends/session/session_log.h"
#include "frontends/session/syncterm.h"
#include "frontends/shared/host_loop.h"
#include "frontends/shared/host_run.h"
#include "frontends/shared/poll_until.h"
#include "frontends/shared/sound_output.h"
#include "frontends/shared/vga_timing.h"
#include "platform/bios_video.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/halt.h"
#include "platform/machine.h"
#include "platform/speaker.h"
#include "platform/vga_palette.h"
#include "platform/video_memory.h"

namespace frontends {

namespace {

// The last bytes (colours and cursor back) get this long to leave.
constexpr int Farewell_Ms = 1'000;
// Keys held beyond the PC's 16 for a caller: with the buffer, about as
// many as a field refusing each with its tone takes in a few seconds; the
// rest of a flood is dropped as a full keyboard buffer drops it.
constexpr std::size_t Caller_Held_Keys = 8;
// The PC's status after Ctrl-Break.
constexpr int Ctrl_Break_Status = 255;

struct Connection {
    int in_fd = STDIN_FILENO, out_fd = STDOUT_FILENO;
    bool telnet = false;
    Drop_File drop;
};

Door_Limits Limits_Of(const Options& options, const Drop_File& drop) {
    Door_Limits limits;
    limits.minute_us = static_cast<uint64_t>(options.minute_seconds) * 1'000'000;
    if (drop.minutes_left > 0)
        limits.time_left_us = static_cast<uint64_t>(drop.minutes_left) * limits.minute_us;
    if (options.idle_seconds > 0) limits.idle_us = static_cast<uint64_t>(options.idle_seconds) * 1'000'000;
    return limits;
}

// A caller's session on the host loop: the wire, the caller's terminal and
// the door's clock, the frames and keys between them and the PC.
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

    // The caller's terminal plays the speaker's tones itself (CTerm's audio
    // APCs): those up to emulated time `until_us` go out, and whether one
    // still sounds.
    bool Plays_Tones() const { return writer_.profile.audio_apc; }
    void Play_Tones(uint64_t until_us);
    bool Tones_Sounding() { return Plays_Tones() && Syncterm_Sounding(terminal_.Syncterm_Extras()); }
    // An application was saved under `name`: the caller is told.
    void Saved(const std::string& name);

private:
    void Lose(const std::string& why, int code = Exit_Hang_Up);
    void Note_Lost();
    void Send(std::string_view data);
    void Follow_Terminal();
    void Handle_Signals();
    void Key_Typed();
    void Deliver_Key(const Input_Event& event);
    void Deliver(const std::vector<Input_Event>& events);
    void Run_Clock(uint64_t now_us);

    Session_Log& log_;
    int signal_fd_;
    Caller_Wire wire_;
    Caller_Terminal terminal_;
    Door_Clock clock_;
    Key_Decoder decoder_;
    Screen_Writer writer_;
    Frame_Memo memo_;
    bool lost_ = false;
    bool caller_break_ = false;  // the caller pressed Ctrl-C
    Prompt_Row prompt_;
    std::string prompt_line_;  // what the last frame showed on the prompt row over the PC's
    std::array<pollfd, 3> fds_{};
    int ready_ = 0;
    std::size_t speaker_seen_ = platform::Speaker_Timeline().size();

    // The caller's speaker: the --audio-out WAV as everywhere, and the
    // tones themselves for a terminal that plays them.
    class Caller_Sound final : public Sound_Output {
    public:
        explicit Caller_Sound(Session_Io& session) : session_(session) {}
        bool Start(const std::optional<std::string>& wav_path, bool play, std::string& error) override {
            return Host_Sound().Start(wav_path, play, error);
        }
        bool Playing() const override { return session_.Plays_Tones() || Host_Sound().Playing(); }
        void Update(uint64_t until_us) override {
            Host_Sound().Update(until_us);
            session_.Play_Tones(until_us);
        }
        bool Active() const override { return Host_Sound().Active() || session_.Tones_Sounding(); }
        bool Finish(std::string& error) override { return Host_Sound().Finish(error); }

    private:
        Session_Io& session_;
    };
    Caller_Sound sound_{*this};
    Host_Loop loop_{*this, sound_};
};

Session_Io::Session_Io(const Options& options, const Connection& connection, int signal_fd, Session_Log& log)
    : log_(log),
      signal_fd_(signal_fd),
      wire_(connection.in_fd, connection.out_fd, connection.telnet,
            static_cast<uint64_t>(options.stall_seconds) * 1'000'000),
      terminal_(options.charset ? Charset_Named(*options.charset) : std::nullopt, connection.telnet,
                connection.drop.page_length),
      clock_(Limits_Of(options, connection.drop), 0) {
    decoder_.profile = terminal_.Profile();
    Writer_Reset(writer_, decoder_.profile, terminal_.Cols(), terminal_.Rows());
    loop_.Set_Held_Key_Limit(Caller_Held_Keys);
}

void Session_Io::Start() {
    wire_.Open(Caller_Terminal::Opening_Queries(), loop_.Real_Us());
    Note_Lost();
}

void Session_Io::Lose(const std::string& why, int code) {
    if (lost_) return;
    lost_ = true;
    // Ended while the connection stands (a signal, a program that would not
    // leave): the caller's terminal gets its own font, colours and modes
    // back for the board, as far as the connection takes them at once.
    if (!wire_.Is_Lost())
        Send(Syncterm_Restore(terminal_.Syncterm_Extras()) + Profile_Reset_Bytes(writer_.profile));
    log_.Line("end: " + why);
    loop_.Deliver_Stop(code);
}

// The wire lost the connection: the program ends.
void Session_Io::Note_Lost() {
    if (wire_.Is_Lost()) Lose(wire_.Lost());
}

void Session_Io::Send(std::string_view data) {
    wire_.Send(data, loop_.Real_Us());
    Note_Lost();
}

// The caller's terminal grew: the writer and the decoder take the profile
// it makes now, when it differs from the one they have, and its size.
void Session_Io::Follow_Terminal() {
    if (const Terminal_Profile profile = terminal_.Profile(); !(profile == writer_.profile)) {
        decoder_.profile = profile;
        Writer_Use_Profile(writer_, profile);
        wire_.Nul_Is_Key(profile.doorway);
        memo_.redraw = true;
    }
    prompt_.Keeps_Alt_X(terminal_.Keeps_Alt_X(), loop_.Real_Us());
    if (terminal_.Cols() != writer_.cols || terminal_.Rows() != writer_.rows) {
        Writer_Resize(writer_, terminal_.Cols(), terminal_.Rows());
        memo_.redraw = true;
    }
}

std::optional<uint64_t> Session_Io::Present(uint64_t now_us) {
    if (lost_) return std::nullopt;
    if (!terminal_.Settled()) {
        if (!terminal_.Settle(now_us)) return terminal_.Settle_Due();
        Follow_Terminal();
        memo_.redraw = true;
    }
    // What the connection has not taken yet holds the frame back; the next
    // one, once it drains, brings the caller to the latest screen at once.
    if (!wire_.Empty() || lost_) return std::nullopt;
    Syncterm& syncterm = terminal_.Syncterm_Extras();
    std::string out;
    if (prompt_.Line(clock_.Warning(), now_us) != prompt_line_) memo_.redraw = true;
    if (Frame_Due(memo_, true, false) || syncterm.cterm) {
        Screen_Frame frame = Current_Frame();
        prompt_.Look(frame.cells, now_us);
        prompt_line_ = prompt_.Line(clock_.Warning(), now_us);
        if (!prompt_line_.empty()) Paint_Prompt_Row(frame.cells, prompt_line_);
        out = Syncterm_Update(syncterm);
        out += Write_Frame(writer_, frame);
        memo_ = Memo_Of(frame);
    }
    // A terminal that plays tones has them from Play_Tones; others ring the
    // bell for each.
    Append_Bells(out, speaker_seen_, loop_.Sound());
    Send(out);
    return std::nullopt;
}

void Session_Io::Play_Tones(uint64_t until_us) {
    // From the terminal's answer on, before the first frame too: the
    // start-up's first chirp is over before the page goes.
    if (lost_ || !writer_.profile.audio_apc) return;
    Send(Syncterm_Sound(terminal_.Syncterm_Extras(), until_us));
}

void Session_Io::Saved(const std::string& name) {
    prompt_.Saved(name, loop_.Real_Us());
}

void Session_Io::Deliver(const std::vector<Input_Event>& events) {
    for (const Input_Event& event : events) {
        switch (event.kind) {
            case Input_Event::Kind::Key:
                Deliver_Key(event);
                break;
            case Input_Event::Kind::Break:
                caller_break_ = true;
                loop_.Deliver_Break();
                break;
            case Input_Event::Kind::Report: {
                std::string reply;
                terminal_.Take_Report(event.report, reply);
                Follow_Terminal();
                Send(reply);
                break;
            }
            case Input_Event::Kind::Mouse:
            case Input_Event::Kind::Suspend:
                break;
        }
    }
}

// A key puts the idle time back, and takes its warning away.
void Session_Io::Key_Typed() {
    if (clock_.Idle_Warned()) memo_.redraw = true;
    clock_.Key_Typed(loop_.Real_Us());
}

void Session_Io::Deliver_Key(const Input_Event& event) {
    Key_Typed();
    prompt_.Key(event.key.character, event.pasted, loop_.Real_Us());
    // Behind the size notice nobody sees what a key would do.
    if (Page_Hidden(writer_)) return;
    Pc_Key key = event.key;
    if (const auto alt = Alt_Stand_In(key.character); alt && !event.pasted) key = *alt;
    // The way out never waits behind typing.
    if (key == Alt_Key('x'))
        loop_.Deliver_Ahead(key);
    else
        loop_.Deliver_Key(key, event.pasted);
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
    fds_[0] = {signal_fd_, POLLIN, 0};
    wire_.Poll_Set(&fds_[1]);
    ready_ = Poll_Until(fds_.data(), fds_.size(), deadline_us, loop_.Real_Us());
    return ready_ > 0;
}

void Session_Io::Read_Input() {
    if (ready_ <= 0) return;
    if (fds_[0].revents & POLLIN) Handle_Signals();
    if (lost_) return;
    const bool drained_before = wire_.Empty();
    std::string data;
    wire_.Serve(&fds_[1], data, loop_.Real_Us());
    Note_Lost();
    if (lost_) return;
    if (wire_.Speaks_Telnet()) {
        const Telnet_Link& link = wire_.Telnet();
        terminal_.Take_Telnet(link.Settled(), link.Terminal_Type(), link.Cols(), link.Rows());
        if (wire_.Take_Resize()) Follow_Terminal();
    }
    std::vector<Input_Event> events;
    Decode_At(decoder_, data, loop_.Real_Us(), events);
    Deliver(events);
    // Drained: the caller gets the screen as it is now.
    if (!drained_before && wire_.Empty()) Present(loop_.Real_Us());
}

std::optional<uint64_t> Session_Io::Timer_Due() {
    std::optional<uint64_t> due;
    const auto sooner = [&](std::optional<uint64_t> at) {
        if (at && (!due || *at < *due)) due = at;
    };
    sooner(Decode_Due(decoder_));
    sooner(wire_.Due());
    sooner(clock_.Due());
    sooner(prompt_.Due());
    return due;
}

void Session_Io::Run_Clock(uint64_t now_us) {
    for (Door_Event event = clock_.Run(now_us); event != Door_Event::None; event = clock_.Run(now_us)) {
        memo_.redraw = true;
        switch (event) {
            case Door_Event::Time_Warning:
                log_.Line("one minute left");
                break;
            case Door_Event::Idle_Warning:
                log_.Line("no key for a while: the door closes soon");
                break;
            case Door_Event::Time_Up:
            case Door_Event::Idle_Up:
                // The program leaves as on Alt-X, through its exit screen.
                log_.Line(event == Door_Event::Time_Up ? "the caller's time is up"
                                                       : "the caller typed nothing too long");
                if (const auto alt_x = Alt_Key('x')) loop_.Deliver_Ahead(*alt_x);
                break;
            case Door_Event::Overdue:
                Lose("the program did not leave");
                break;
            case Door_Event::None:
                break;
        }
    }
}

void Session_Io::Run_Timers(uint64_t now_us) {
    std::vector<Input_Event> events;
    Decode_Time(decoder_, now_us, events);
    Deliver(events);
    wire_.Check(now_us);
    Note_Lost();
    if (!lost_) Run_Clock(now_us);
    if (prompt_.Run(now_us)) memo_.redraw = true;
}

void Session_Io::Finish(int code) {
    if (lost_) return;
    // The last screen stays with the caller, in the terminal's own font and
    // colours from here on.
    wire_.Drain(Farewell_Ms);
    terminal_.Settle(Caller_Terminal::Settle_Us);
    Follow_Terminal();
    Present(loop_.Real_Us());
    std::string out = Syncterm_Restore(terminal_.Syncterm_Extras());
    out += Profile_Reset_Bytes(writer_.profile);
    Send(out);
    wire_.Drain(Farewell_Ms);
    Note_Lost();
    if (lost_) return;
    if (caller_break_ && code == Ctrl_Break_Status)
        log_.Line("end: the caller pressed Ctrl-C (Ctrl-Break)");
    else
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

bool Local_Door(const Options& options) {
    if (!options.door_file || options.stdio) return false;
    Drop_File drop;
    std::string message;
    return Read_Drop_File(*options.door_file, drop, message) && drop.comm == Comm_Type::Local;
}

int Run_Session(const Options& options, Program program) {
    Connection connection;
    std::string message;
    if (!Open_Connection(options, connection, message)) {
        Complain(message);
        return Exit_Refused;
    }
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
    std::optional<Session_Io> io;
    log.Watch_Saves([&io](const std::string& name) {
        if (io) io->Saved(name);
    });
    // One directory holds every caller's applications: none replaces another.
    platform::Keep_Existing_Files(true);

    // The caller hears the speaker as bells; --audio-out records it as well.
    const int code = Run_On_Host(options, program, Host_Sound(),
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
