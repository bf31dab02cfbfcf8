/*
 * Plays the caller's side of a BBS session and judges what the program under test draws there.
 * Start_Session runs the binary on one end of a socket; a client owns the other end, and its read
 * calls are what move data: bytes pass through telnet when that is on, then into a libvterm
 * screen, and device queries among them are answered on the spot. The screen can then be compared
 * with a JSON snapshot of the page. Once the connection is closed, reads and writes do nothing.
 */
#include "bbs_client.h"

#include <fcntl.h>
#include <libtelnet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <thread>

#include "data/cp437.h"
#include "support/child_wait.h"
#include "support/exec_args.h"

namespace session_test {

namespace {

using Clock = std::chrono::steady_clock;

// The bytes a BBS terminal acts on; every other byte is a glyph.
bool Acted_On(uint8_t byte) {
    // Feed passes these on as they are and turns the other control bytes but NUL into glyphs: 0x0E
    // is a note on a BBS screen, while libvterm would take it as a charset shift.
    return byte == 0x07 || byte == 0x08 || byte == 0x09 || byte == 0x0A || byte == 0x0D || byte == 0x1A ||
           byte == 0x1B;
}

// The glyph the program draws for a cell's character on a code page 437
// wire: the acted-on bytes go as a near glyph.
uint8_t Wire_Glyph(uint8_t c) {
    // Must match the program's own substitutes, since Differences takes its expected characters
    // from here. For example 0x0A, which would move the cursor, is expected as the full block
    // 0xDB.
    switch (c) {
        case 0x00:
            return 0x20;
        case 0x07:
            return 0xF9;
        case 0x08:
        case 0x0A:
            return 0xDB;
        case 0x09:
            return 'o';
        case 0x0D:
            return 0x0E;
        case 0x1A:
            return 0x10;
        case 0x1B:
            return 0x11;
        default:
            return c;
    }
}

// The PC's colour (1 blue) as an ANSI one (1 red).
int Ansi(int colour) {
    // Swaps bits 0 and 2 and keeps bits 1 and 3, so brightness survives: 1 gives 4, 3 gives 6 and
    // 12 gives 9.
    return (colour & 0x0A) | (colour & 1) << 2 | (colour & 4) >> 2;
}

// libtelnet reads each row as option, our side, their side. It keeps the pointer rather than a
// copy, so the table must outlive every client, and the -1 row ends it.
constexpr std::array<telnet_telopt_t, 6> Client_Options_Table = {{
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_NAWS, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
}};

// Both ends of one TCP connection on 127.0.0.1, through a listener on a
// port the kernel picks.
bool Tcp_Pair(int pair[2]) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bool ok = listener >= 0 && bind(listener, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
              listen(listener, 1) == 0 &&
              getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    pair[0] = ok ? socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
    // One thread can connect before it accepts, because the kernel completes the handshake into
    // the listen backlog.
    ok = ok && pair[0] >= 0 && connect(pair[0], reinterpret_cast<sockaddr*>(&address), size) == 0;
    pair[1] = ok ? accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    if (listener >= 0) close(listener);
    return ok && pair[1] >= 0;
}

}  // namespace

Bbs_Screen::Bbs_Screen(bool cp437, int rows) : vt_(vterm_new(rows, 80)), cp437_(cp437), rows_(rows) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
}

Bbs_Screen::~Bbs_Screen() {
    vterm_free(vt_);
}

void Bbs_Screen::Feed(std::string_view bytes) {
    if (!cp437_) {
        vterm_input_write(vt_, bytes.data(), bytes.size());
        return;
    }
    // APC strings (SyncTERM's audio) are the terminal's business, never
    // text: dropped here up to their ST, an Esc at the end held for the
    // next bytes.
    std::string input = held_esc_ ? "\x1b" : "";
    held_esc_ = false;
    input += bytes;
    std::string text;
    for (std::size_t at = 0; at < input.size(); ++at) {
        const char c = input[at];
        const auto byte = static_cast<uint8_t>(c);
        if (in_apc_) {
            // An ST may be split between two reads. The held Esc is put in front of the next
            // bytes, so the look back at input[at - 1] still finds it.
            if (c == '\x1b' && at + 1 == input.size()) held_esc_ = true;
            in_apc_ = !(c == '\\' && at > 0 && input[at - 1] == '\x1b');
            continue;
        }
        // After a DoorWay NUL an Esc is a glyph, so it must not start a sequence here.
        if (c == '\x1b' && !after_nul_) {
            if (at + 1 == input.size()) {
                held_esc_ = true;
                break;
            }
            if (input[at + 1] == '_') {
                in_apc_ = true;
                ++at;
                continue;
            }
        }
        // DoorWay mode (CSI = 255 h ... l): NUL and a byte show that byte's glyph.
        recent_ += c;
        // Seven is the length of both mode sequences. recent_ outlives the call, so a sequence
        // split between reads is still recognised.
        if (recent_.size() > 7) recent_.erase(0, recent_.size() - 7);
        // doorway_seen_ is not cleared along with doorway_: Differences uses it to choose the
        // expected glyphs even after the mode has ended.
        if (recent_ == "\x1b[=255h") doorway_ = doorway_seen_ = true;
        if (recent_ == "\x1b[=255l") doorway_ = false;
        if (after_nul_) {
            after_nul_ = false;
            data::Append_Utf8(text, data::Cp437_Unicode[byte]);
        } else if (byte == 0 && doorway_) {
            after_nul_ = true;
        } else if ((byte >= 0x20 && byte < 0x7F) || byte == 0 || Acted_On(byte)) {
            text += c;
        } else {
            data::Append_Utf8(text, data::Cp437_Unicode[byte]);
        }
    }
    vterm_input_write(vt_, text.data(), text.size());
}

std::string Bbs_Screen::Row_Text(int row) const {
    std::string text;
    for (int col = 0; col < 80; ++col) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, col}, &cell);
        data::Append_Utf8(text, cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]));
    }
    return text;
}

// Compares the screen with the page in snap, 80 by 25 cells of four hex digits each, character
// then attribute. An empty result means they agree; otherwise positions are given in page
// coordinates from 1.
std::string Bbs_Screen::Differences(const nlohmann::json& snap) const {
    const std::string cells = snap.at("cells").get<std::string>();
    std::ostringstream out;
    int shown = 0;
    // A shorter screen shows the bottom of the page: with 24 rows first is 80, so page row 2 is
    // compared with the screen's top row.
    const int first = (25 - rows_) * 80;  // the page's cells the screen leaves out
    for (int i = first; i < 2000; ++i) {
        const auto c =
            static_cast<uint8_t>(std::stoi(cells.substr(static_cast<std::size_t>(i) * 4, 2), nullptr, 16));
        const auto a = static_cast<uint8_t>(
            std::stoi(cells.substr(static_cast<std::size_t>(i) * 4 + 2, 2), nullptr, 16));
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{(i - first) / 80, i % 80}, &cell);
        const char32_t want = data::Cp437_Unicode[doorway_seen_ && c != 0 ? c : Wire_Glyph(c)];
        const char32_t got = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
        // Blanks show no foreground, so beyond the character only their background is compared,
        // and a space or no-break space will do.
        const bool blank = c == 0x00 || c == 0x20 || c == 0xFF;
        std::string problem;
        if (got != want && !(blank && (got == U' ' || got == U'\u00A0'))) problem += " character";
        // Attribute 0x1E, for instance, gives foreground 14, which becomes 11, and background 1,
        // which becomes 4. The top bit is left out of the background since it means blink.
        const int fg = Ansi(a & 0x0F), bg = Ansi(a >> 4 & 7);
        // A bright foreground is bold in ANSI-BBS, 90-97 to CTerm; SGR 0 gives
        // a BBS terminal's light grey.
        const int fg_index = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? 7
                             : VTERM_COLOR_IS_INDEXED(&cell.fg)  ? cell.fg.indexed.idx
                                                                 : -1;
        const bool bright = cell.attrs.bold || fg_index >= 8;
        // Index 3 with bold and index 11 both satisfy a wanted 11. An RGB colour has index -1 and
        // fails on any cell that is not blank.
        if (!blank && (fg_index < 0 || fg_index % 8 != fg % 8 || bright != (fg >= 8)))
            problem += " foreground";
        const bool default_black = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) && bg == 0;
        if (!default_black && (!VTERM_COLOR_IS_INDEXED(&cell.bg) || cell.bg.indexed.idx != bg))
            problem += " background";
        if (!blank && static_cast<bool>(cell.attrs.blink) != ((a & 0x80) != 0)) problem += " blink";
        if (!problem.empty() && shown++ < 12) {
            std::string want_text, got_text;
            data::Append_Utf8(want_text, want);
            data::Append_Utf8(got_text, got);
            out << "col " << i % 80 + 1 << " row " << i / 80 + 1 << ":" << problem << " (want '" << want_text
                << "' attr " << std::hex << int{a} << std::dec << ", got '" << got_text << "')\n";
        }
    }
    if (shown > 12) out << "... " << shown << " cells differ\n";
    return out.str();
}

// Takes over fd. The screen holds at most 25 rows, though the window size sent by telnet is the
// full options.rows. libtelnet is given this, so the client must stay at its address.
Bbs_Client::Bbs_Client(int fd, const Client_Options& options)
    : fd_(fd), options_(options), screen_(options.cp437, std::min(options.rows, 25)) {
    if (options.telnet) telnet_ = telnet_init(Client_Options_Table.data(), Handler, 0, this);
}

Bbs_Client::~Bbs_Client() {
    if (telnet_ != nullptr) telnet_free(telnet_);
    if (fd_ >= 0) close(fd_);
}

void Bbs_Client::Handler(telnet_t* /*telnet*/, telnet_event_t* event, void* user) {
    auto* self = static_cast<Bbs_Client*>(user);
    switch (event->type) {
        case TELNET_EV_DATA:
            self->Take_Data(std::string_view(event->data.buffer, event->data.size));
            break;
        case TELNET_EV_SEND:
            // These bytes are already in telnet form, so they go to Write; Send would escape them
            // again.
            self->Write(std::string_view(event->data.buffer, event->data.size));
            break;
        case TELNET_EV_DO:
            if (event->neg.telopt == TELNET_TELOPT_NAWS) {
                // Two bytes each, high one first: 80 columns go as 0, 80 and 300 as 1, 44.
                const char size[4] = {static_cast<char>(self->options_.cols >> 8),
                                      static_cast<char>(self->options_.cols & 0xFF),
                                      static_cast<char>(self->options_.rows >> 8),
                                      static_cast<char>(self->options_.rows & 0xFF)};
                telnet_subnegotiation(self->telnet_, TELNET_TELOPT_NAWS, size, sizeof size);
            }
            break;
        case TELNET_EV_TTYPE:
            if (event->ttype.cmd == TELNET_TTYPE_SEND)
                telnet_ttype_is(self->telnet_, self->options_.terminal_type.c_str());
            break;
        default:
            break;
    }
}

void Bbs_Client::Write(std::string_view bytes) {
    while (!bytes.empty() && !closed_) {
        // MSG_NOSIGNAL turns a write to a vanished session into an error return instead of a
        // SIGPIPE that would kill the test. After a short send the loop goes on with the rest.
        const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            closed_ = true;
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void Bbs_Client::Take_Data(std::string_view bytes) {
    data_ += bytes;
    screen_.Feed(bytes);
    Answer_Queries();
}

// Answers the device attributes query as SyncTERM does (with its font
// state after), or as a plain VT100 terminal.
void Bbs_Client::Answer_Queries() {
    // Searches from answered_, so a query is answered once. An Esc [ at the end without its third
    // byte leaves answered_ alone and is looked at again with the next data.
    for (std::size_t at = data_.find("\x1b[", answered_); at != std::string::npos && at + 3 <= data_.size();
         at = data_.find("\x1b[", at + 1)) {
        answered_ = at + 1;
        const std::string_view rest = std::string_view(data_).substr(at);
        if (rest.starts_with("\x1b[c"))
            Send(options_.cterm ? "\x1b[=67;84;101;114;109;1;330c" : "\x1b[?1;0c");
        else if (rest.starts_with("\x1b[=1n") && options_.cterm)
            Send("\x1b[=1;46;99;0;0;0;0n");
    }
}

void Bbs_Client::Send(std::string_view bytes) {
    if (telnet_ != nullptr)
        telnet_send(telnet_, bytes.data(), bytes.size());
    else
        Write(bytes);
}

// The quiet time starts anew with each read, while limit_ms covers the whole call. The limit is
// looked at between reads, so the call may run past it by up to quiet_ms.
void Bbs_Client::Read_Until_Quiet(int quiet_ms, int limit_ms) {
    const auto limit = Clock::now() + std::chrono::milliseconds(limit_ms);
    while (!closed_ && Clock::now() < limit) {
        pollfd fd{fd_, POLLIN, 0};
        if (poll(&fd, 1, quiet_ms) == 0) return;
        char bytes[65536];
        const ssize_t n = recv(fd_, bytes, sizeof bytes, 0);
        if (n <= 0) {
            closed_ = true;
            return;
        }
        wire_bytes_ += static_cast<std::size_t>(n);
        if (telnet_ != nullptr)
            telnet_recv(telnet_, bytes, static_cast<std::size_t>(n));
        else
            Take_Data(std::string_view(bytes, static_cast<std::size_t>(n)));
    }
}

void Bbs_Client::Read_Paced(int bytes_per_second, int quiet_ms, int limit_ms) {
    const auto limit = Clock::now() + std::chrono::milliseconds(limit_ms);
    // One slice each 10 ms: 2400 bytes a second make 24 bytes a slice. Below 100 it stays at one
    // byte.
    const std::size_t slice = static_cast<std::size_t>(std::max(1, bytes_per_second / 100));
    auto last_data = Clock::now();
    while (!closed_ && Clock::now() < limit &&
           Clock::now() - last_data < std::chrono::milliseconds(quiet_ms)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        char bytes[65536];
        const ssize_t n = recv(fd_, bytes, std::min(slice, sizeof bytes), MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) {
            closed_ = true;
            return;
        }
        last_data = Clock::now();
        wire_bytes_ += static_cast<std::size_t>(n);
        if (telnet_ != nullptr)
            telnet_recv(telnet_, bytes, static_cast<std::size_t>(n));
        else
            Take_Data(std::string_view(bytes, static_cast<std::size_t>(n)));
    }
}

void Bbs_Client::Hang_Up() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    closed_ = true;
}

Session_Process Start_Session(const std::filesystem::path& dir, const std::vector<std::string>& args,
                              int door_handle, int send_buffer, bool tcp,
                              const std::vector<std::string>& wrapper) {
    int pair[2];
    if (!(tcp ? Tcp_Pair(pair) : socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0)) return {};
    if (send_buffer > 0) setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &send_buffer, sizeof send_buffer);
    Session_Process process;
    process.dir = dir;
    process.err = dir / "stderr.txt";
    // The wrapper's words come first, so when there is one it is what execv runs, with the binary
    // and its arguments as its own.
    std::vector<std::string> argv_text = wrapper;
    argv_text.push_back(APPGEN_BINARY);
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    const std::vector<char*> argv = test_support::Exec_Args(argv_text);
    const std::string err = process.err.string();
    const std::string where = dir.string();
    const pid_t pid = fork();
    if (pid == 0) {
        // Opened before chdir, so that a relative dir is still resolved from the parent's
        // directory.
        const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (chdir(where.c_str()) != 0 || err_fd < 0) _exit(127);
        if (door_handle >= 0) {
            dup2(pair[1], door_handle);
            fcntl(door_handle, F_SETFD, 0);  // inherited even when it was the pair's own number
            const int null_fd = open("/dev/null", O_RDWR);
            dup2(null_fd, STDIN_FILENO);
            dup2(null_fd, STDOUT_FILENO);
        } else {
            dup2(pair[1], STDIN_FILENO);
            dup2(pair[1], STDOUT_FILENO);
        }
        dup2(err_fd, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // While the parent held this end open, it would never see end of file when the session exits.
    close(pair[1]);
    process.pid = pid;
    process.fd = pair[0];
    return process;
}

// A linger time of zero makes close send a TCP reset instead of an orderly end, which needs a
// session started with tcp. The descriptor is gone afterwards, so its holder must not close it
// too.
void Reset_Connection(int fd) {
    const linger reset{.l_onoff = 1, .l_linger = 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(fd);
}

int Wait_Exit(Session_Process& process, int limit_ms) {
    const std::optional<int> status =
        test_support::Wait_Child(process.pid, std::chrono::milliseconds(limit_ms));
    process.pid = -1;
    return status.value_or(-1);
}

// Spaces separate names, and text in double quotes goes out as it stands: Alt-X "hi" Enter gives
// three elements. The Alt-D and Alt-E strings are split because a d or e right after \x1b would be
// read as another hex digit.
std::vector<std::string> Wire_Keys(std::string_view script) {
    static const std::map<std::string, std::string, std::less<>> keys = {
        {"Enter", "\r"},
        {"Esc", "\x1b"},
        {"Tab", "\t"},
        {"Backspace", "\x7f"},
        {"Up", "\x1b[A"},
        {"Down", "\x1b[B"},
        {"Right", "\x1b[C"},
        {"Left", "\x1b[D"},
        {"Home", "\x1b[H"},
        {"End", "\x1b[K"},
        {"F1", "\x1b[11~"},
        {"F10", "\x1b[21~"},
        {"Alt-X", "\x1bx"},
        {"Ctrl-X", "\x18"},
        {"PgUp", "\x1b[V"},
        {"PgDn", "\x1b[U"},
        {"Space", " "},
        {"Alt-D",
         "\x1b"
         "d"},
        {"Alt-E",
         "\x1b"
         "e"},
        {"Ctrl-D", "\x04"},
        {"Ctrl-E", "\x05"},
        {"Ctrl-C", "\x03"},
    };
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < script.size()) {
        if (script[at] == ' ') {
            ++at;
            continue;
        }
        if (script[at] == '"') {
            const std::size_t end = script.find('"', at + 1);
            out.emplace_back(script.substr(at + 1, end - at - 1));
            at = end + 1;
            continue;
        }
        const std::size_t end = std::min(script.find(' ', at), script.size());
        const auto key = keys.find(script.substr(at, end - at));
        out.push_back(key == keys.end() ? std::string("?") : key->second);
        at = end;
    }
    return out;
}

// Waits for the output to settle after each element, so that a lone Esc does not run into the next
// key and form an Alt key or a sequence.
void Type(Bbs_Client& client, std::string_view keys) {
    for (const std::string& bytes : Wire_Keys(keys)) {
        client.Send(bytes);
        client.Read_Until_Quiet(Key_Quiet_Ms);
    }
}

// The process id keeps test processes running at the same time apart. Within one process, using a
// name again wipes what the first use left there.
std::filesystem::path Fresh_Dir(const std::string& name) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("appgen-session-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace session_test
