// The telnet side of a caller's connection, through libtelnet: the options
// the program offers and asks for, the caller's window size and terminal
// type, the data bytes taken out of the protocol, and 255 escaped in what is
// sent. CR LF, CR NUL and a lone CR all come out as one CR (Enter).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct telnet_t;
union telnet_event_t;

namespace frontends {

// A caller's line ends: CR LF, CR NUL and a lone CR are each one CR, the
// Enter key; where a NUL starts a key (DoorWay mode) it is kept after a CR.
// `after_cr` carries a CR at the end of one read to the next.
void Take_Line_Ends(bool& after_cr, std::string_view bytes, std::string& data, bool nul_is_key = false);

class Telnet_Link {
public:
    // A subnegotiation longer than this (from IAC SB to IAC SE) is no
    // answer the program asked for: it is dropped whole.
    static constexpr std::size_t Subnegotiation_Limit = 1024;

    Telnet_Link();
    ~Telnet_Link();
    Telnet_Link(const Telnet_Link&) = delete;
    Telnet_Link& operator=(const Telnet_Link&) = delete;

    // The opening: WILL ECHO, WILL SUPPRESS-GO-AHEAD, WILL and DO BINARY,
    // DO NAWS, DO TTYPE. The bytes to send go to `wire`.
    void Open(std::string& wire);
    // Bytes from the caller: their data is appended to `data`, answers the
    // protocol needs to `wire`. A subnegotiation goes to the protocol only
    // once it is whole, so an overlong one never does.
    void Receive(std::string_view bytes, std::string& data, std::string& wire);
    // Data for the caller, escaped, appended to `wire`.
    void Send(std::string_view data, std::string& wire);

    // The caller's window from NAWS (0 x 0 until told) and terminal type
    // from TTYPE (empty until told).
    int Cols() const { return cols_; }
    int Rows() const { return rows_; }
    const std::string& Terminal_Type() const { return terminal_type_; }
    // True once NAWS and TTYPE are each answered or refused.
    bool Settled() const { return size_settled_ && type_settled_; }
    // The size changed since the last call.
    bool Take_Resize();
    // The protocol broke past repair (libtelnet's error).
    bool Broken() const { return broken_; }
    // A NUL starts a key (DoorWay mode), so it is never part of a line end.
    void Nul_Is_Key(bool on) { nul_is_key_ = on; }

private:
    static void Handler(telnet_t* telnet, telnet_event_t* event, void* user);
    void Filter(std::string_view bytes, std::string& pass);
    void Handle(const telnet_event_t& event);

    telnet_t* telnet_ = nullptr;
    std::string* data_ = nullptr;  // where the current call puts data
    std::string* wire_ = nullptr;  // and bytes to send
    int cols_ = 0, rows_ = 0;
    bool resized_ = false;
    std::string terminal_type_;
    bool size_settled_ = false, type_settled_ = false;
    bool after_cr_ = false;
    bool nul_is_key_ = false;
    bool broken_ = false;
    // Where the caller's bytes stand: data, after an IAC, after a command
    // that takes an option, inside a subnegotiation (held in `sub_`), after
    // an IAC inside it, or inside an overlong one being dropped.
    enum class Stream : uint8_t { Data, Iac, Option, Sub, Sub_Iac, Drop, Drop_Iac };
    Stream stream_ = Stream::Data;
    std::string sub_;
};

}  // namespace frontends
