/*
 * Stands between a caller's raw bytes and libtelnet. Receive passes the bytes through Filter,
 * which holds each subnegotiation back until it is whole, and then to the library, whose events
 * come back through Handler to Handle before the call returns. Handle writes to the strings that
 * data_ and wire_ point at, which are set only while a call runs. The parsing state outlives each
 * call, so a sequence may be split between reads.
 */
#include "frontends/session/telnet_link.h"

#include <libtelnet.h>

#include <array>

namespace frontends {

namespace {

// What each side does, for libtelnet's answers to the caller's requests:
// the program echoes and suppresses go-ahead, both sides may go binary, and
// the caller is welcome to report its size and type.
constexpr std::array<telnet_telopt_t, 6> Options = {{
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
}};

// A window larger than this is no caller's screen.
constexpr int Largest_Side = 1000;

}  // namespace

// The flag is updated before the skip, so just one byte after a CR can be dropped: CR LF LF gives
// CR LF, and a LF with no CR before it is kept.
void Take_Line_Ends(bool& after_cr, std::string_view bytes, std::string& data, bool nul_is_key) {
    for (const char c : bytes) {
        const bool follows_cr = after_cr;
        after_cr = c == '\r';
        if (follows_cr && (c == '\n' || (c == '\0' && !nul_is_key))) continue;
        data += c;
    }
}

// The library keeps `this` as the handler's user pointer, so the object must stay at its address.
Telnet_Link::Telnet_Link() : telnet_(telnet_init(Options.data(), Handler, 0, this)) {}

Telnet_Link::~Telnet_Link() {
    if (telnet_ != nullptr) telnet_free(telnet_);
}

void Telnet_Link::Handler(telnet_t* /*telnet*/, telnet_event_t* event, void* user) {
    static_cast<Telnet_Link*>(user)->Handle(*event);
}

void Telnet_Link::Handle(const telnet_event_t& event) {
    switch (event.type) {
        case TELNET_EV_DATA:
            if (data_ != nullptr)
                Take_Line_Ends(after_cr_, std::string_view(event.data.buffer, event.data.size), *data_,
                               nul_is_key_);
            break;
        case TELNET_EV_SEND:
            if (wire_ != nullptr) wire_->append(event.data.buffer, event.data.size);
            break;
        case TELNET_EV_WILL:
            // WILL only says that the caller can tell its type. The request goes out here, and the
            // type is settled when the answer comes.
            if (event.neg.telopt == TELNET_TELOPT_TTYPE) telnet_ttype_send(telnet_);
            break;
        case TELNET_EV_WONT:
            if (event.neg.telopt == TELNET_TELOPT_NAWS) size_settled_ = true;
            if (event.neg.telopt == TELNET_TELOPT_TTYPE) type_settled_ = true;
            break;
        case TELNET_EV_SUBNEGOTIATION:
            if (event.sub.telopt == TELNET_TELOPT_NAWS && event.sub.size == 4) {
                // The cast stops a byte above 127 from turning negative where char is signed, as
                // the 132 of a 132-column window would.
                const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(event.sub.buffer[i]); };
                // High byte first: 0, 80, 0, 25 is 80 by 25, and 1, 44 is 300.
                const int cols = byte(0) << 8 | byte(1), rows = byte(2) << 8 | byte(3);
                if (cols <= Largest_Side && rows <= Largest_Side && (cols != cols_ || rows != rows_)) {
                    cols_ = cols;
                    rows_ = rows;
                    resized_ = true;
                }
                // A size that is too large is ignored but still counts as an answer, so nobody
                // waits for another.
                size_settled_ = true;
            }
            break;
        case TELNET_EV_TTYPE:
            if (event.ttype.cmd == TELNET_TTYPE_IS) {
                terminal_type_ = event.ttype.name != nullptr ? event.ttype.name : "";
                type_settled_ = true;
            }
            break;
        case TELNET_EV_ERROR:
            // Nothing clears this: from here on Receive drops what the caller sends.
            broken_ = true;
            break;
        default:
            break;
    }
}

void Telnet_Link::Open(std::string& wire) {
    // Each telnet_negotiate call raises send events, which Handle would drop without a target.
    wire_ = &wire;
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_NAWS);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_TTYPE);
    wire_ = nullptr;
}

// Copies bytes to `pass` unless they belong to an unfinished or overlong subnegotiation. A window
// report, IAC SB NAWS, four size bytes, IAC SE, adds nothing for eight bytes and then comes out as
// nine at once.
void Telnet_Link::Filter(std::string_view bytes, std::string& pass) {
    constexpr char Iac = static_cast<char>(TELNET_IAC), Sb = static_cast<char>(TELNET_SB),
                   Se = static_cast<char>(TELNET_SE);
    for (const char c : bytes) {
        switch (stream_) {
            case Stream::Data:
                // An IAC waits for what follows: it may open a subnegotiation.
                if (c == Iac)
                    stream_ = Stream::Iac;
                else
                    pass += c;
                break;
            case Stream::Iac:
                if (c == Sb) {
                    sub_.assign({Iac, Sb});
                    stream_ = Stream::Sub;
                    break;
                }
                // The IAC was held back while its successor was unknown, so it goes out first.
                pass += Iac;
                pass += c;
                // WILL, WONT, DO and DONT (251 to 254) take an option byte, which gets its own
                // state so that it is not read as a command. A second 255 is an escaped data byte.
                stream_ = static_cast<uint8_t>(c) >= TELNET_WILL && c != Iac ? Stream::Option : Stream::Data;
                break;
            case Stream::Option:
                pass += c;
                stream_ = Stream::Data;
                break;
            case Stream::Sub:
            case Stream::Sub_Iac:
                sub_ += c;
                if (stream_ == Stream::Sub_Iac && c != Iac) {
                    // IAC SE ends it; libtelnet makes of another command what it does.
                    pass += sub_;
                    sub_.clear();
                    stream_ = Stream::Data;
                    break;
                }
                // An IAC doubled inside the subnegotiation is a data byte, so the state goes back
                // to Sub.
                stream_ = stream_ == Stream::Sub && c == Iac ? Stream::Sub_Iac : Stream::Sub;
                if (sub_.size() > Subnegotiation_Limit) {
                    // The swap gives the buffer's memory back, where clear would usually keep it.
                    std::string().swap(sub_);
                    stream_ = Stream::Drop;
                }
                break;
            case Stream::Drop:
                if (c == Iac) stream_ = Stream::Drop_Iac;
                break;
            case Stream::Drop_Iac:
                // A doubled IAC goes back to Drop, so in 255 255 240 the 240 does not end the
                // dropping.
                stream_ = c == Se ? Stream::Data : Stream::Drop;
                break;
        }
    }
}

void Telnet_Link::Receive(std::string_view bytes, std::string& data, std::string& wire) {
    if (broken_) return;
    std::string pass;
    Filter(bytes, pass);
    // Empty when all the bytes were held or dropped, such as the first half of a split
    // subnegotiation.
    if (pass.empty()) return;
    data_ = &data;
    wire_ = &wire;
    telnet_recv(telnet_, pass.data(), pass.size());
    // The strings belong to the caller, so the pointers must not outlive the call.
    data_ = wire_ = nullptr;
}

void Telnet_Link::Send(std::string_view data, std::string& wire) {
    // telnet_send hands back its escaped output as send events, so the target is set first.
    wire_ = &wire;
    telnet_send(telnet_, data.data(), data.size());
    wire_ = nullptr;
}

// Reading clears the flag. Several changes between two calls count as one, and Cols and Rows hold
// the latest size.
bool Telnet_Link::Take_Resize() {
    const bool resized = resized_;
    resized_ = false;
    return resized;
}

}  // namespace frontends
