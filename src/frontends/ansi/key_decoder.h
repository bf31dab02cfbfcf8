// Terminal input as the PC would have seen it: bytes from the terminal in,
// keys (as the BIOS stores them) and mouse reports out. Pure: it keeps the
// bytes of an unfinished sequence between calls, and the caller tells it
// when a pause has made a lone Esc final. The terminal's answers to the
// front end's questions (OSC and DCS strings, the states of modes) come out
// as replies, never as keys, in every form terminals end them with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontends/ansi/terminal_profile.h"
#include "frontends/shared/pc_keys.h"

namespace frontends {

// How long a lone Esc waits for the rest of a sequence or an Alt prefix.
constexpr int Esc_Timeout_Ms = 40;

struct Input_Event {
    // Report (BBS terminals): the terminal's answer to a query, ESC [ = ...
    // c or n or ESC [ ? ... c (device attributes), whole in `report`.
    enum class Kind : uint8_t { Key, Mouse, Break, Suspend, Report };
    Kind kind = Kind::Key;
    Pc_Key key;            // Key
    bool pasted = false;   // Key: came inside a bracketed paste
    int col = 0, row = 0;  // Mouse: the pointer's cell, from 1
    int button = -1;       // Mouse: 0 left, 1 right changed; -1 the position alone
    bool down = false;     // Mouse: pressed (true) or released
    std::string report;    // Report
    bool operator==(const Input_Event&) const = default;
};

struct Key_Decoder {
    // The terminal's family and charset (a byte from 80h up is a code page
    // 437 character, or UTF-8); replaced whole when a later answer changes it.
    Terminal_Profile profile;
    // Key strings of this terminal that the built-in forms do not know.
    std::vector<std::pair<std::string, Pc_Key>> extra_strings;
    std::string pending;  // an unfinished sequence or character
    bool in_paste = false;
    bool paste_after_cr = false;  // a pasted CR LF is one Enter
    // A reply to a question is still to come: an Esc, or the start of an
    // OSC string, waits for the rest however long the pause.
    bool awaiting_reply = false;
    // What is dropped up to its end: the rest of a reply too long to keep,
    // or of a sequence too long to be a key.
    enum class Skipping : uint8_t { None, Reply_Rest, Sequence_Rest };
    Skipping skipping = Skipping::None;
    bool after_final_esc = false;  // the last reply was ended by a pause after its Esc
    // The OSC strings' texts ("4;1;rgb:aaaa/0000/0000"), the DCS strings'
    // ("P1$r2 q") and the answers about modes ("[?1036;2$y") not yet taken,
    // the latest few dozen.
    std::vector<std::string> replies;
    uint64_t held_since_us = 0;  // the read that left bytes held, for Decode_Due
};

// A key string (from terminfo) for the table; ignored when it does not start
// with Esc or when the built-in forms already decode it.
void Add_Key_String(Key_Decoder& decoder, std::string_view bytes, Pc_Key key);

// Decodes `bytes` after what is pending; complete events go to `out`.
void Decode(Key_Decoder& decoder, std::string_view bytes, std::vector<Input_Event>& out);

// The terminal's replies decoded so far, in order; the decoder keeps none.
std::vector<std::string> Take_Replies(Key_Decoder& decoder);

// True while bytes are held that a pause would settle (a lone Esc, half a
// sequence or character); not the start of a reply that is awaited.
bool Decode_Waiting(const Key_Decoder& decoder);

// No byte came for Esc_Timeout_Ms: what is held is final (a lone Esc is the
// Esc key, Esc and O is Alt-O, half a sequence is dropped).
void Decode_Timeout(Key_Decoder& decoder, std::vector<Input_Event>& out);

// For a front end on a host clock: Decode for the bytes of one read at
// `now_us`; the moment what is held becomes final, if anything is held; and
// Decode_Timeout once `now_us` has reached that moment.
void Decode_At(Key_Decoder& decoder, std::string_view bytes, uint64_t now_us, std::vector<Input_Event>& out);
std::optional<uint64_t> Decode_Due(const Key_Decoder& decoder);
void Decode_Time(Key_Decoder& decoder, uint64_t now_us, std::vector<Input_Event>& out);

}  // namespace frontends
