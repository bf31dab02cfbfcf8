/*
 * Collects a terminal's answers as they arrive and holds the first frame until they suffice or
 * time runs out. Take_Telnet and Take_Report fill the state that Settle weighs. The answers form a
 * chain: the opening query's reply may reveal CTerm, which triggers the font query, whose reply
 * supplies the slot Settle then also requires.
 */
#include "frontends/session/caller_terminal.h"

#include <algorithm>
#include <cctype>

namespace frontends {

Caller_Terminal::Caller_Terminal(std::optional<Charset> charset, bool telnet, int page_length)
    : facts_{.charset = charset},
      telnet_(telnet),
      page_length_(page_length),
      cols_(Page_Cols),
      rows_(page_length > 0 ? page_length : Page_Rows) {}

std::string Caller_Terminal::Opening_Queries() {
    return std::string(Device_Attributes_Query);
}

void Caller_Terminal::Take_Telnet(bool settled, std::string_view type, int cols, int rows) {
    telnet_settled_ = settled;
    type_ = type;
    // Tests the member settled_, not the parameter: an earlier type stays in type_ until Settle
    // copies it.
    if (settled_) facts_.terminal_type = type_;
    // The caller's window: NAWS when telnet told it, the drop file's page
    // length, else the PC's 80 x 25.
    int new_cols = Page_Cols, new_rows = page_length_ > 0 ? page_length_ : Page_Rows;
    // Both must be positive, so 132 x 0 falls back whole, never mixing sources.
    if (cols > 0 && rows > 0) {
        new_cols = cols;
        new_rows = rows;
    }
    cols_ = new_cols;
    rows_ = new_rows;
}

void Caller_Terminal::Take_Report(std::string_view report, std::string& reply) {
    attributes_seen_ = attributes_seen_ || report.ends_with('c');
    // Only the first CTerm answer enters here, so the font query goes out once.
    if (Is_Cterm_Attributes(report) && !syncterm_.cterm) {
        // The cells in the terminal's 16 colours, set to the PC's, painted in
        // CTerm's own terms, DoorWay mode, and from its revision the tones.
        syncterm_.cterm = facts_.cterm = true;
        facts_.cterm_revision = Cterm_Revision_Of(report).value_or(Cterm_Revision{});
        reply += Font_State_Query;
    } else if (const auto slot = Free_Font_Slot(report); slot && !syncterm_.slot) {
        syncterm_.slot = slot;
    }
}

bool Caller_Terminal::Settle(uint64_t now_us) {
    if (settled_) return true;
    const bool answered =
        (!telnet_ || telnet_settled_) && attributes_seen_ && (!syncterm_.cterm || syncterm_.slot);
    // Settle_Us is a moment on the clock of now_us, not a span from the first call: unanswered,
    // 399'999 still waits and 400'000 settles.
    if (!answered && now_us < Settle_Us) return false;
    settled_ = true;
    facts_.terminal_type = type_;
    return true;
}

std::optional<uint64_t> Caller_Terminal::Settle_Due() const {
    if (settled_) return std::nullopt;
    return Settle_Us;
}

bool Caller_Terminal::Keeps_Alt_X() const {
    constexpr std::string_view Syncterm_Type = "syncterm";
    // A prefix match ignoring case; the size test keeps std::equal inside type_.
    const bool named =
        type_.size() >= Syncterm_Type.size() &&
        std::equal(Syncterm_Type.begin(), Syncterm_Type.end(), type_.begin(),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    return syncterm_.cterm || named;
}

std::optional<Pc_Key> Alt_Stand_In(uint8_t character) {
    // A control code is the letter's low five bits: 'x' is 0x78, giving 0x18.
    switch (character) {
        case 0x18:
            return Alt_Key('x');
        case 0x04:
            return Alt_Key('d');
        case 0x05:
            return Alt_Key('e');
        default:
            return std::nullopt;
    }
}

}  // namespace frontends
