// A caller's side of a session, for tests: the program started on one end
// of a socket pair (as standard input and output, or as a DOOR32.SYS
// handle), and a scripted client on the other that speaks telnet through
// libtelnet when asked and reads the code page 437 ANSI-BBS stream into a
// screen of cells (bytes mapped to Unicode, then libvterm).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

struct telnet_t;
union telnet_event_t;
struct VTerm;
struct VTermScreen;

namespace session_test {

// 80 x 25 cells (or fewer rows) as a BBS terminal shows a byte stream.
class Bbs_Screen {
public:
    explicit Bbs_Screen(bool cp437 = true, int rows = 25);
    ~Bbs_Screen();
    Bbs_Screen(const Bbs_Screen&) = delete;
    Bbs_Screen& operator=(const Bbs_Screen&) = delete;

    void Feed(std::string_view bytes);
    // What differs from a headless snapshot, cell by cell (character,
    // colours, blink); empty when the screens match. A screen of 24 rows
    // shows the page from its second row.
    std::string Differences(const nlohmann::json& snap) const;
    std::string Row_Text(int row) const;

private:
    VTerm* vt_;
    VTermScreen* screen_;
    bool cp437_;
    int rows_;
    std::string recent_;  // the last bytes, for DoorWay's CSI = 255 h and l
    bool doorway_ = false, doorway_seen_ = false, after_nul_ = false;
    bool in_apc_ = false, held_esc_ = false;
};

struct Client_Options {
    bool telnet = true;
    int cols = 80, rows = 25;  // told through NAWS
    std::string terminal_type = "ANSI";
    bool cterm = false;  // answers the device attributes as SyncTERM does
    bool cp437 = true;   // how the screen reads the stream
};

class Bbs_Client {
public:
    Bbs_Client(int fd, const Client_Options& options);
    ~Bbs_Client();
    Bbs_Client(const Bbs_Client&) = delete;
    Bbs_Client& operator=(const Bbs_Client&) = delete;

    // Keys as the terminal sends them (escaped for telnet when it speaks it).
    void Send(std::string_view bytes);
    // Reads until nothing came for `quiet_ms` (or the program closed the
    // connection, or `limit_ms` passed).
    void Read_Until_Quiet(int quiet_ms, int limit_ms = 15'000);
    // The same on a slow line: at most `bytes_per_second` taken, a
    // hundredth of it every 10 ms.
    void Read_Paced(int bytes_per_second, int quiet_ms, int limit_ms = 30'000);
    void Hang_Up();

    bool Closed() const { return closed_; }
    const Bbs_Screen& Screen() const { return screen_; }
    const std::string& Data() const { return data_; }  // every byte of data so far
    std::size_t Wire_Bytes() const { return wire_bytes_; }

private:
    static void Handler(telnet_t* telnet, telnet_event_t* event, void* user);
    void Take_Data(std::string_view bytes);
    void Answer_Queries();
    void Write(std::string_view bytes);

    int fd_;
    Client_Options options_;
    telnet_t* telnet_ = nullptr;
    Bbs_Screen screen_;
    std::string data_;
    std::size_t answered_ = 0;  // data_ scanned for queries up to here
    std::size_t wire_bytes_ = 0;
    bool closed_ = false;
};

// The program started in `dir` with `args`, its connection one end of a
// socket pair; the other end is `fd`. With `door_handle`, the program's end
// is that descriptor number (for a DOOR32.SYS) instead of its standard
// input and output. `send_buffer` bytes, when given, is all the program's
// end holds. With `tcp`, the two ends are a TCP connection over loopback
// instead (a client can then reset it). A `wrapper` runs the program: its
// words, then the program's.
struct Session_Process {
    pid_t pid = -1;
    int fd = -1;
    std::filesystem::path dir;
    std::filesystem::path err;  // the program's standard error
};
Session_Process Start_Session(const std::filesystem::path& dir, const std::vector<std::string>& args,
                              int door_handle = -1, int send_buffer = 0, bool tcp = false,
                              const std::vector<std::string>& wrapper = {});
// Closes the client's end with a reset (RST) instead of a FIN.
void Reset_Connection(int fd);
// The exit status, or -1 when it did not end within `limit_ms` (it is
// then killed).
int Wait_Exit(Session_Process& process, int limit_ms);

// The bytes a terminal sends for a key script's tokens (Enter, Esc, Tab,
// the cursor keys, F1-F10, Alt-X, Alt-D, Alt-E, Ctrl-X, Ctrl-D, Ctrl-E,
// Ctrl-C and "text").
std::vector<std::string> Wire_Keys(std::string_view script);

// The program's first screen comes after its start-up delays (750 ms
// each); later screens follow a key at once.
constexpr int First_Quiet_Ms = 1'200;
constexpr int Key_Quiet_Ms = 500;

// Each key of the script sent as a caller types it, the screen read
// until it is quiet after each.
void Type(Bbs_Client& client, std::string_view keys);

// A fresh directory for one test's files.
std::filesystem::path Fresh_Dir(const std::string& name);

}  // namespace session_test
