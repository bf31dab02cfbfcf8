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

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "frontends/front_end.h"
#include "frontends/session/caller_terminal.h"
#include "frontends/session/caller_wire.h"
#include "frontends/session/door_clock.h"
#include "frontends/session/drop_file.h"
#include "frontends/session/prompt_row.h"
#include "frontends/session/session_log.h"
#include "frontends/session/syncterm.h"
#include "frontends/shared/host_run.h"
#include "frontends/shared/poll_until.h"
#include "frontends/shared/sound_output.h"
#include "frontends/text_host/text_host.h"
#include "platform/files.h"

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

// A caller's session below the text host: the wire, the caller's terminal
// and the door's clock.
class Session_Io final : public Text_Wire {
public:
    Session_Io(const Options& options, const Connection& connection, int signal_fd, Session_Log& log,
               Sound_Output& sound);

    Host_Loop& Loop() { return host_.Loop(); }
    void Start();

    // Text_Wire
    bool Wait_Input(std::optional<uint64_t> deadline_us) override;
    void Read_Input(std::string& bytes) override;
    void Send(std::string_view data) override;
    bool Backed_Up() const override { return !wire_.Taken(); }
    bool Paced() const override { return true; }
    bool Ready(uint64_t now_us) override;
    std::optional<uint64_t> Ready_Due() const override { return terminal_.Settle_Due(); }
    void Take_Answer(std::string_view answer) override;
    bool Take_Key(const Input_Event& event) override;
    void Dress_Frame(Screen_Frame& frame, std::string& ahead) override;
    bool Frame_Wanted() const override;
    bool Keeps_Last_Frame() const override { return true; }
    std::optional<uint64_t> Timer_Due() override;
    void Run_Timers(uint64_t now_us) override;
    void Finish(int code) override;

    // The caller's terminal plays the speaker's tones itself (CTerm's audio
    // APCs): those up to emulated time `until_us` go out, and whether one
    // still sounds.
    bool Plays_Tones() const { return host_.Profile().audio_apc; }
    void Play_Tones(uint64_t until_us);
    bool Tones_Sounding() { return Plays_Tones() && Syncterm_Sounding(terminal_.Syncterm_Extras()); }
    // An application was saved under `name`: the caller is told.
    void Saved(const std::string& name);

private:
    void Lose(const std::string& why, int code = Exit_Hang_Up);
    void Note_Lost();
    void Follow_Terminal();
    void Handle_Signals();
    void Key_Typed();
    void Run_Clock(uint64_t now_us);

    Session_Log& log_;
    int signal_fd_;
    Caller_Wire wire_;
    Caller_Terminal terminal_;
    Door_Clock clock_;
    Prompt_Row prompt_;
    std::string prompt_line_;  // what the last frame showed on the prompt row over the PC's
    std::array<pollfd, 3> fds_{};
    int ready_ = 0;
    std::string held_tones_;       // the sweep's tones so far, for one write
    uint64_t sweep_start_us_ = 0;  // the emulated moment its first tone was over

    Text_Host host_;
};

// The caller's speaker, the one sound output of a session's run: the
// --audio-out WAV as everywhere, and the tones themselves for a terminal
// that plays them.
class Caller_Sound final : public Sound_Output {
public:
    void Hear(Session_Io& session) { session_ = &session; }
    bool Start(const std::optional<std::string>& wav_path, bool play, std::string& error) override {
        return Host_Sound().Start(wav_path, play, error);
    }
    bool Playing() const override { return (session_ && session_->Plays_Tones()) || Host_Sound().Playing(); }
    void Update(uint64_t until_us) override {
        Host_Sound().Update(until_us);
        if (session_) session_->Play_Tones(until_us);
    }
    bool Active() const override { return Host_Sound().Active() || (session_ && session_->Tones_Sounding()); }
    bool Finish(std::string& error) override { return Host_Sound().Finish(error); }

private:
    Session_Io* session_ = nullptr;
};

Session_Io::Session_Io(const Options& options, const Connection& connection, int signal_fd, Session_Log& log,
                       Sound_Output& sound)
    : log_(log),
      signal_fd_(signal_fd),
      wire_(connection.in_fd, connection.out_fd, connection.telnet,
            static_cast<uint64_t>(options.stall_seconds) * 1'000'000),
      terminal_(options.charset ? Charset_Named(*options.charset) : std::nullopt, connection.telnet,
                connection.drop.page_length),
      clock_(Limits_Of(options, connection.drop), 0),
      host_(*this, sound, terminal_.Profile(), terminal_.Cols(), terminal_.Rows()) {
    Loop().Set_Held_Key_Limit(Caller_Held_Keys);
}

void Session_Io::Start() {
    wire_.Open(Caller_Terminal::Opening_Queries(), Loop().Real_Us());
    Note_Lost();
}

void Session_Io::Lose(const std::string& why, int code) {
    if (host_.Lost()) return;
    // Ended while the connection stands (a signal, a program that would not
    // leave): the caller's terminal gets its own font, colours and modes
    // back for the board, as far as the connection takes them at once.
    if (!wire_.Is_Lost())
        Send(Syncterm_Restore(terminal_.Syncterm_Extras()) + Profile_Reset_Bytes(host_.Profile()));
    log_.Line("end: " + why);
    host_.Lose(code);
}

// The wire lost the connection: the program ends.
void Session_Io::Note_Lost() {
    if (wire_.Is_Lost()) Lose(wire_.Lost());
}

void Session_Io::Send(std::string_view data) {
    wire_.Send(data, Loop().Real_Us());
    Note_Lost();
}

// The caller's terminal grew: the writer and the decoder take the profile
// it makes now, when it differs from the one they have, and its size.
void Session_Io::Follow_Terminal() {
    if (const Terminal_Profile profile = terminal_.Profile(); !(profile == host_.Profile())) {
        host_.Use_Profile(profile);
        wire_.Nul_Is_Key(profile.doorway);
    }
    prompt_.Keeps_Alt_X(terminal_.Keeps_Alt_X(), Loop().Real_Us());
    host_.Resize(terminal_.Cols(), terminal_.Rows());
}

bool Session_Io::Ready(uint64_t now_us) {
    if (terminal_.Settled()) return true;
    if (!terminal_.Settle(now_us)) return false;
    Follow_Terminal();
    host_.Redraw();
    return true;
}

// A CTerm caller's palette goes with every frame; the prompt row's notes
// change by themselves.
bool Session_Io::Frame_Wanted() const {
    return terminal_.Syncterm_Extras().cterm ||
           prompt_.Line(clock_.Warning(), host_.Loop().Real_Us()) != prompt_line_;
}

void Session_Io::Dress_Frame(Screen_Frame& frame, std::string& ahead) {
    const uint64_t now_us = Loop().Real_Us();
    prompt_.Look(frame.cells, now_us);
    prompt_line_ = prompt_.Line(clock_.Warning(), now_us);
    if (!prompt_line_.empty()) Paint_Prompt_Row(frame.cells, prompt_line_);
    ahead += Syncterm_Update(terminal_.Syncterm_Extras());
}

void Session_Io::Play_Tones(uint64_t until_us) {
    // From the terminal's answer on, before the first frame too: the
    // start-up's first chirp is over before the page goes.
    if (host_.Lost() || !Plays_Tones()) return;
    // The tones of one sweep go together once it is over (or has gone on
    // for Longest_Tone_Us): sent one by one, each would reach the terminal
    // as the one before ended, and it would play gaps between them.
    const std::string tones = Syncterm_Sound(terminal_.Syncterm_Extras(), until_us);
    if (!tones.empty() && held_tones_.empty()) sweep_start_us_ = until_us;
    held_tones_ += tones;
    if (Tones_Sounding() && until_us < sweep_start_us_ + Longest_Tone_Us) return;
    Send(held_tones_);
    held_tones_.clear();
}

void Session_Io::Saved(const std::string& name) {
    prompt_.Saved(name, Loop().Real_Us());
}

void Session_Io::Take_Answer(std::string_view answer) {
    std::string reply;
    terminal_.Take_Report(answer, reply);
    Follow_Terminal();
    Send(reply);
}

// A key puts the idle time back, and takes its warning away.
void Session_Io::Key_Typed() {
    if (clock_.Idle_Warned()) host_.Redraw();
    clock_.Key_Typed(Loop().Real_Us());
}

bool Session_Io::Take_Key(const Input_Event& event) {
    Key_Typed();
    prompt_.Key(event.key.character, event.pasted, Loop().Real_Us());
    // Behind the size notice nobody sees what a key would do.
    if (Page_Hidden(host_.Writer())) return true;
    Pc_Key key = event.key;
    if (const auto alt = Alt_Stand_In(key.character); alt && !event.pasted) key = *alt;
    // The way out never waits behind typing.
    if (key == Alt_Key('x'))
        Loop().Deliver_Ahead(key);
    else
        Loop().Deliver_Key(key, event.pasted);
    return true;
}

void Session_Io::Handle_Signals() {
    signalfd_siginfo info{};
    while (read(signal_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (info.ssi_signo == SIGHUP) Lose("hang-up signal");
        if (info.ssi_signo == SIGTERM) Lose("terminate signal", Exit_Terminated);
        if (info.ssi_signo == SIGINT) Loop().Deliver_Break();
    }
}

bool Session_Io::Wait_Input(std::optional<uint64_t> deadline_us) {
    // Without a connection there is nothing to wait for: the program ends.
    if (host_.Lost()) return false;
    fds_[0] = {signal_fd_, POLLIN, 0};
    wire_.Poll_Set(&fds_[1]);
    ready_ = Poll_Until(fds_.data(), fds_.size(), deadline_us, Loop().Real_Us());
    return ready_ > 0;
}

void Session_Io::Read_Input(std::string& bytes) {
    if (ready_ <= 0) return;
    if (fds_[0].revents & POLLIN) Handle_Signals();
    if (host_.Lost()) return;
    wire_.Serve(&fds_[1], bytes, Loop().Real_Us());
    Note_Lost();
    if (host_.Lost()) return;
    if (wire_.Speaks_Telnet()) {
        const Telnet_Link& link = wire_.Telnet();
        terminal_.Take_Telnet(link.Settled(), link.Terminal_Type(), link.Cols(), link.Rows());
        if (wire_.Take_Resize()) Follow_Terminal();
    }
}

std::optional<uint64_t> Session_Io::Timer_Due() {
    std::optional<uint64_t> due;
    const auto sooner = [&](std::optional<uint64_t> at) {
        if (at && (!due || *at < *due)) due = at;
    };
    sooner(wire_.Due());
    sooner(clock_.Due());
    sooner(prompt_.Due());
    return due;
}

void Session_Io::Run_Clock(uint64_t now_us) {
    for (Door_Event event = clock_.Run(now_us); event != Door_Event::None; event = clock_.Run(now_us)) {
        host_.Redraw();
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
                if (const auto alt_x = Alt_Key('x')) Loop().Deliver_Ahead(*alt_x);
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
    wire_.Check(now_us);
    Note_Lost();
    if (!host_.Lost()) Run_Clock(now_us);
    if (prompt_.Run(now_us)) host_.Redraw();
}

void Session_Io::Finish(int code) {
    if (host_.Lost()) return;
    // The last screen stays with the caller, in the terminal's own font and
    // colours from here on.
    std::string out = std::exchange(held_tones_, {});
    out += Syncterm_Restore(terminal_.Syncterm_Extras());
    out += Profile_Reset_Bytes(host_.Profile());
    Send(out);
    wire_.Drain(Farewell_Ms);
    Note_Lost();
    if (host_.Lost()) return;
    // Ctrl-Break from the caller's keys (a signal's is no key of theirs).
    if (host_.Broken() && code == Ctrl_Break_Status)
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

    // The caller hears the speaker as bells or CTerm's tones; --audio-out
    // records it as well.
    Caller_Sound sound;
    const int code = Run_On_Host(options, program, sound,
                                 {.make = [&]() -> platform::Host* {
                                      io.emplace(options, connection, signal_fd, log, sound);
                                      sound.Hear(*io);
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
