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

void Take_Line_Ends(bool& after_cr, std::string_view bytes, std::string& data) {
    for (const char c : bytes) {
        const bool follows_cr = after_cr;
        after_cr = c == '\r';
        if (follows_cr && (c == '\n' || c == '\0')) continue;
        data += c;
    }
}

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
                Take_Line_Ends(after_cr_, std::string_view(event.data.buffer, event.data.size), *data_);
            break;
        case TELNET_EV_SEND:
            if (wire_ != nullptr) wire_->append(event.data.buffer, event.data.size);
            break;
        case TELNET_EV_WILL:
            if (event.neg.telopt == TELNET_TELOPT_TTYPE) telnet_ttype_send(telnet_);
            break;
        case TELNET_EV_WONT:
            if (event.neg.telopt == TELNET_TELOPT_NAWS) size_settled_ = true;
            if (event.neg.telopt == TELNET_TELOPT_TTYPE) type_settled_ = true;
            break;
        case TELNET_EV_SUBNEGOTIATION:
            if (event.sub.telopt == TELNET_TELOPT_NAWS && event.sub.size == 4) {
                const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(event.sub.buffer[i]); };
                const int cols = byte(0) << 8 | byte(1), rows = byte(2) << 8 | byte(3);
                if (cols <= Largest_Side && rows <= Largest_Side && (cols != cols_ || rows != rows_)) {
                    cols_ = cols;
                    rows_ = rows;
                    resized_ = true;
                }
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
            broken_ = true;
            break;
        default:
            break;
    }
}

void Telnet_Link::Open(std::string& wire) {
    wire_ = &wire;
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_NAWS);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_TTYPE);
    wire_ = nullptr;
}

void Telnet_Link::Receive(std::string_view bytes, std::string& data, std::string& wire) {
    if (broken_) return;
    data_ = &data;
    wire_ = &wire;
    telnet_recv(telnet_, bytes.data(), bytes.size());
    data_ = wire_ = nullptr;
}

void Telnet_Link::Send(std::string_view data, std::string& wire) {
    wire_ = &wire;
    telnet_send(telnet_, data.data(), data.size());
    wire_ = nullptr;
}

bool Telnet_Link::Take_Resize() {
    const bool resized = resized_;
    resized_ = false;
    return resized;
}

}  // namespace frontends
