// What is known of a caller's terminal and what follows from it. The facts
// come as they are learnt: the charset of the command line, the drop file's
// page length, telnet's window size and terminal type, the answers to the
// device attributes query (CTerm's among them) and to CTerm's font state
// query. What follows: the terminal's profile (for the screen writer and
// the key decoder both) and its size, SyncTERM's extras, the queries still
// to send, and whether the first frame may go (every answer in, or the wait
// over).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/ansi/screen_writer.h"
#include "frontends/ansi/terminal_profile.h"
#include "frontends/session/syncterm.h"
#include "frontends/shared/pc_keys.h"

namespace frontends {

class Caller_Terminal {
public:
    // How long the first frame waits for the caller's answers; a terminal
    // that answers nothing gets the defaults then.
    static constexpr uint64_t Settle_Us = 400'000;

    // `charset` from the command line (none: from the terminal type);
    // `telnet` when the connection speaks it (its answers are then awaited);
    // `page_length` the drop file's rows (0: not given).
    Caller_Terminal(std::optional<Charset> charset, bool telnet, int page_length);

    // The queries that open the session.
    static std::string Opening_Queries();
    // What telnet has learnt: whether NAWS and TTYPE are each answered or
    // refused, the type, the window (0 x 0 until told).
    void Take_Telnet(bool settled, std::string_view type, int cols, int rows);
    // An answer from the key decoder; a query it calls for goes to `reply`.
    void Take_Report(std::string_view report, std::string& reply);

    // The first frame may go: every answer is in, or `now_us` is past the
    // wait. From the settling on, the terminal type counts for the charset.
    bool Settle(uint64_t now_us);
    bool Settled() const { return settled_; }
    // When the wait for answers ends (none once settled).
    std::optional<uint64_t> Settle_Due() const;

    // The profile the facts make now (a new one after each answer that
    // changes it), and the window's size.
    Terminal_Profile Profile() const { return Caller_Profile(facts_); }
    int Cols() const { return cols_; }
    int Rows() const { return rows_; }
    // SyncTERM's font, palette and tones, for a CTerm caller.
    Syncterm& Syncterm_Extras() { return syncterm_; }
    const Syncterm& Syncterm_Extras() const { return syncterm_; }
    // The terminal keeps Alt-X (and Alt-D) for its own dialogs: SyncTERM,
    // known by its answer as CTerm or by its telnet terminal type.
    bool Keeps_Alt_X() const;

private:
    Caller_Facts facts_;
    bool telnet_;
    int page_length_;
    int cols_, rows_;
    bool telnet_settled_ = false;
    std::string type_;              // told by telnet; a fact from the settling on
    bool attributes_seen_ = false;  // the terminal answered the device attributes query
    bool settled_ = false;
    Syncterm syncterm_;
};

// The keys a caller types for the Alt keys a BBS terminal may keep for
// itself: Ctrl-X for Alt-X, Ctrl-D for Alt-D, Ctrl-E for Alt-E. Control
// codes every terminal sends and telnet passes, which the program takes
// for nothing else (a field takes characters from 32 up). None for any
// other character.
std::optional<Pc_Key> Alt_Stand_In(uint8_t character);

}  // namespace frontends
