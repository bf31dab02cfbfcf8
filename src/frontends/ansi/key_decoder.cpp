#include "frontends/ansi/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>

#include "data/cp437.h"

namespace frontends {

namespace {

constexpr char Esc = '\x1b';
constexpr std::string_view Paste_End = "\x1b[201~";
// A sequence longer than this is noise, not a key.
constexpr std::size_t Longest_Sequence = 48;
// Nor is a reply longer than this one the front end asked for.
constexpr std::size_t Longest_Reply = 512;
// Replies not yet taken are kept up to this many, the oldest dropped first,
// so a terminal (or a caller) that sends answers nobody asked for is held
// to a few kilobytes.
constexpr std::size_t Most_Replies = 64;

void Keep_Reply(Key_Decoder& decoder, std::string_view text) {
    if (decoder.replies.size() >= Most_Replies) decoder.replies.erase(decoder.replies.begin());
    decoder.replies.emplace_back(text);
}

// A byte from 80h up is a code page 437 character rather than part of UTF-8.
bool Cp437_Input(const Key_Decoder& decoder) {
    return decoder.profile.charset == Charset::Cp437;
}

// In a locale of one byte a character (Latin-1), a byte from 80h up is that
// locale's character: its code page 437 code, or none when the PC has none.
const Narrow_Charset* Narrow_Input(const Key_Decoder& decoder) {
    const Terminal_Profile& profile = decoder.profile;
    return profile.charset == Charset::Narrow && profile.narrow && profile.narrow->single_byte
               ? profile.narrow.get()
               : nullptr;
}

std::optional<uint8_t> Narrow_Typed(const Narrow_Charset& narrow, uint8_t byte) {
    const int16_t code = narrow.typed[byte - 0x80u];
    if (code < 0x20) return std::nullopt;
    return static_cast<uint8_t>(code);
}

// What a sequence names, before the BIOS rules pick the stored key: modifiers
// can still be added (an Esc prefix is Alt) and resolve against the key's row.
struct Key_Hit {
    enum class Kind : uint8_t { Named, Function, Direct };
    Kind kind = Kind::Direct;
    Key_Name name = Key_Name::Enter;
    int number = 0;
    std::optional<Pc_Key> direct;
    uint8_t modifiers = Mod_None;
};

Key_Hit Named(Key_Name name, uint8_t modifiers = Mod_None) {
    return {Key_Hit::Kind::Named, name, 0, std::nullopt, modifiers};
}
Key_Hit Function(int number, uint8_t modifiers = Mod_None) {
    return {Key_Hit::Kind::Function, Key_Name::Enter, number, std::nullopt, modifiers};
}
Key_Hit Direct(std::optional<Pc_Key> key) {
    return {Key_Hit::Kind::Direct, Key_Name::Enter, 0, key, Mod_None};
}

std::optional<Pc_Key> Resolve(const Key_Hit& hit) {
    switch (hit.kind) {
        case Key_Hit::Kind::Named:
            return Named_Key(hit.name, hit.modifiers);
        case Key_Hit::Kind::Function:
            return Function_Key(hit.number, hit.modifiers);
        case Key_Hit::Kind::Direct:
            return hit.modifiers == Mod_None ? hit.direct : std::nullopt;
    }
    return std::nullopt;
}

void Emit_Key(std::vector<Input_Event>& out, std::optional<Pc_Key> key, bool pasted = false) {
    if (!key) return;
    Input_Event event;
    event.key = *key;
    event.pasted = pasted;
    out.push_back(event);
}

void Emit_Hit(std::vector<Input_Event>& out, const std::optional<Key_Hit>& hit) {
    if (hit) Emit_Key(out, Resolve(*hit));
}

// The result of looking at the front of the pending bytes.
struct Step {
    bool need_more = false;
    std::size_t used = 0;
    std::optional<Key_Hit> hit;  // a key, still open to an Alt prefix
};

Step More() {
    return {true, 0, std::nullopt};
}
Step Used(std::size_t n, std::optional<Key_Hit> hit = std::nullopt) {
    return {false, n, hit};
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
uint8_t Modifiers_Of(int parameter) {
    if (parameter < 2) return Mod_None;
    const int bits = parameter - 1;
    uint8_t modifiers = Mod_None;
    if (bits & 1) modifiers |= Mod_Shift;
    if (bits & (2 | 8)) modifiers |= Mod_Alt;
    if (bits & 4) modifiers |= Mod_Ctrl;
    return modifiers;
}

// Shifted function keys sent as numbered CSI ~ keys: rxvt counts Shift-F1 as
// F11, the Linux console as F13.
struct Tilde_Key {
    int code;
    int function;
};
constexpr std::array<Tilde_Key, 10> Rxvt_Shifted = {{
    {23, 1},
    {24, 2},
    {25, 3},
    {26, 4},
    {28, 5},
    {29, 6},
    {31, 7},
    {32, 8},
    {33, 9},
    {34, 10},
}};
constexpr std::array<Tilde_Key, 8> Linux_Shifted = {{
    {25, 1},
    {26, 2},
    {28, 3},
    {29, 4},
    {31, 5},
    {32, 6},
    {33, 7},
    {34, 8},
}};
constexpr std::array<Tilde_Key, 10> Plain_Functions = {{
    {11, 1},
    {12, 2},
    {13, 3},
    {14, 4},
    {15, 5},
    {17, 6},
    {18, 7},
    {19, 8},
    {20, 9},
    {21, 10},
}};

template <std::size_t N>
std::optional<int> Find_Function(const std::array<Tilde_Key, N>& table, int code) {
    for (const Tilde_Key& entry : table) {
        if (entry.code == code) return entry.function;
    }
    return std::nullopt;
}

std::optional<Key_Hit> Tilde_Hit(Terminal_Family family, int code) {
    switch (code) {
        case 1:
        case 7:
            return Named(Key_Name::Home);
        case 2:
            return Named(Key_Name::Ins);
        case 3:
            return Named(Key_Name::Del);
        case 4:
        case 8:
            return Named(Key_Name::End);
        case 5:
            return Named(Key_Name::PgUp);
        case 6:
            return Named(Key_Name::PgDn);
        default:
            break;
    }
    if (const auto number = Find_Function(Plain_Functions, code)) return Function(*number);
    if (family == Terminal_Family::Rxvt) {
        if (const auto number = Find_Function(Rxvt_Shifted, code)) return Function(*number, Mod_Shift);
    }
    if (family == Terminal_Family::Linux_Console) {
        if (const auto number = Find_Function(Linux_Shifted, code)) return Function(*number, Mod_Shift);
    }
    if (code == 23 || code == 24) return Function(code - 12);  // F11, F12: no PC key
    return std::nullopt;
}

// Final letters of CSI and SS3 keys: arrows, Home, End and F1-F4.
std::optional<Key_Hit> Letter_Hit(char final) {
    switch (final) {
        case 'A':
            return Named(Key_Name::Up);
        case 'B':
            return Named(Key_Name::Down);
        case 'C':
            return Named(Key_Name::Right);
        case 'D':
            return Named(Key_Name::Left);
        case 'H':
            return Named(Key_Name::Home);
        case 'F':
            return Named(Key_Name::End);
        case 'P':
            return Function(1);
        case 'Q':
            return Function(2);
        case 'R':
            return Function(3);
        case 'S':
            return Function(4);
        default:
            return std::nullopt;
    }
}

// rxvt's lower-case arrows: Shift after CSI, Ctrl after SS3.
std::optional<Key_Hit> Rxvt_Arrow(char final, uint8_t modifiers) {
    if (final < 'a' || final > 'd') return std::nullopt;
    std::optional<Key_Hit> hit = Letter_Hit(static_cast<char>(final - 'a' + 'A'));
    hit->modifiers = modifiers;
    return hit;
}

// The numeric keypad in application mode (SS3 j..y, M, X).
std::optional<Key_Hit> Keypad_Hit(char final) {
    if (final == 'M') return Named(Key_Name::Enter);
    if (final >= 'p' && final <= 'y') return Direct(Typed(static_cast<uint8_t>('0' + (final - 'p'))));
    constexpr std::string_view finals = "jklmnoX";
    constexpr std::string_view chars = "*+,-./=";
    const std::size_t at = finals.find(final);
    if (at == std::string_view::npos) return std::nullopt;
    return Direct(Typed(static_cast<uint8_t>(chars[at])));
}

// A control byte as the PC keyboard gives it.
std::optional<Key_Hit> Control_Hit(uint8_t byte) {
    switch (byte) {
        case 0x00:
            return Direct(Ctrl_2());
        case 0x08:
        case 0x7F:
            return Named(Key_Name::Backspace);
        case 0x09:
            return Named(Key_Name::Tab);
        case 0x0D:
            return Named(Key_Name::Enter);
        default:
            break;
    }
    if (byte >= 0x01 && byte <= 0x1A) return Direct(Ctrl_Letter(static_cast<char>('a' + byte - 1)));
    return Direct(Typed(byte));
}

bool Is_Digit(char c) {
    return c >= '0' && c <= '9';
}

// Parameters "12;5" as numbers (an empty one is 0); sub-parameters after
// ':' are ignored.
std::vector<int> Parameters(std::string_view text) {
    std::vector<int> values(1, 0);
    bool in_sub = false;
    for (const char c : text) {
        if (c == ';') {
            values.push_back(0);
            in_sub = false;
        } else if (c == ':') {
            in_sub = true;
        } else if (Is_Digit(c) && !in_sub && values.back() < 100000) {
            values.back() = values.back() * 10 + (c - '0');
        }
    }
    return values;
}

int Parameter(const std::vector<int>& values, std::size_t index) {
    return index < values.size() ? values[index] : 0;
}

// Kitty's and xterm's CSI u form: a character with modifiers.
std::optional<Key_Hit> Csi_U_Hit(const std::vector<int>& values) {
    const int code = Parameter(values, 0);
    const uint8_t modifiers = Modifiers_Of(Parameter(values, 1));
    std::optional<Key_Hit> hit;
    if (code == 9)
        hit = Named(Key_Name::Tab);
    else if (code == 13)
        hit = Named(Key_Name::Enter);
    else if (code == 27)
        hit = Named(Key_Name::Esc);
    else if (code == 127)
        hit = Named(Key_Name::Backspace);
    if (hit) {
        hit->modifiers = modifiers;
        return hit;
    }
    if (code < 32 || code > 126) return std::nullopt;
    const char c = static_cast<char>(code);
    if (modifiers & Mod_Alt) return Direct(Alt_Key(c));
    if (modifiers & Mod_Ctrl) return c == '2' || c == '@' ? Direct(Ctrl_2()) : Direct(Ctrl_Letter(c));
    return Direct(Typed(static_cast<uint8_t>(c)));
}

Input_Event Mouse_Event(int col, int row, int button, bool down) {
    Input_Event event;
    event.kind = Input_Event::Kind::Mouse;
    event.col = col;
    event.row = row;
    event.button = button;
    event.down = down;
    return event;
}

// A mouse report's button code: bits 0-1 the button (0 left, 1 middle,
// 2 right, 3 none), bit 5 motion, bit 6 the wheel.
void Emit_Mouse(std::vector<Input_Event>& out, int code, int col, int row, bool press, bool x10) {
    if (code & 64) return;
    const int button = code & 3;
    if ((code & 32) || button == 1 || (button == 3 && !x10)) {
        out.push_back(Mouse_Event(col, row, -1, false));
    } else if (x10 && button == 3) {
        // The old encoding does not say which button went up.
        out.push_back(Mouse_Event(col, row, 0, false));
        out.push_back(Mouse_Event(col, row, 1, false));
    } else {
        out.push_back(Mouse_Event(col, row, button == 0 ? 0 : 1, press));
    }
}

// ESC [ < b ; x ; y M (press or motion) or m (release).
Step Sgr_Mouse(std::string_view s, std::vector<Input_Event>& out) {
    std::size_t j = 3;
    while (j < s.size() && (Is_Digit(s[j]) || s[j] == ';'))
        ++j;
    if (j == s.size()) return More();
    if (s[j] != 'M' && s[j] != 'm') return Used(j);
    const std::vector<int> values = Parameters(s.substr(3, j - 3));
    if (values.size() == 3) Emit_Mouse(out, values[0], values[1], values[2], s[j] == 'M', false);
    return Used(j + 1);
}

// ESC [ M b x y, each byte 32 + value.
Step X10_Mouse(std::string_view s, std::vector<Input_Event>& out) {
    if (s.size() < 6) return More();
    const auto value = [&](std::size_t i) { return static_cast<uint8_t>(s[i]) - 32; };
    Emit_Mouse(out, value(3), value(4), value(5), true, true);
    return Used(6);
}

// The ANSI forms of BBS terminals beside the VT ones.
std::optional<Key_Hit> Bbs_Letter_Hit(char final) {
    switch (final) {
        case 'K':
            return Named(Key_Name::End);
        case '@':
            return Named(Key_Name::Ins);
        case 'V':
            return Named(Key_Name::PgUp);
        case 'U':
            return Named(Key_Name::PgDn);
        default:
            return std::nullopt;
    }
}

// A sequence that has run past the longest a key or an answer can be: the
// rest of it is dropped up to its final byte, however the reads fall.
Step Too_Long(Key_Decoder& decoder, std::size_t used) {
    decoder.skipping = Key_Decoder::Skipping::Sequence_Rest;
    return Used(used);
}

Step Csi(Key_Decoder& decoder, std::string_view s, std::vector<Input_Event>& out) {
    if (s.size() < 3) return More();
    if (s.size() > Longest_Sequence &&
        s.substr(0, Longest_Sequence).find_first_not_of("0123456789;:<=>? !\"#$%&'()*+,-./", 2) ==
            std::string_view::npos)
        return Too_Long(decoder, Longest_Sequence);
    if (s[2] == '[') {  // the Linux console's F1-F5
        if (s.size() < 4) return More();
        if (s[3] >= 'A' && s[3] <= 'E') return Used(4, Function(s[3] - 'A' + 1));
        return Used(3);
    }
    if (s[2] == '<') return Sgr_Mouse(s, out);
    if (s[2] == 'M') return X10_Mouse(s, out);

    std::size_t j = 2;
    while (j < s.size() && s[j] >= 0x30 && s[j] <= 0x3F)
        ++j;
    const std::string_view parameters = s.substr(2, j - 2);
    const bool private_form = !parameters.empty() && parameters[0] >= '<';
    // rxvt ends a shifted key with '$', which is otherwise an intermediate.
    const bool dollar_final = j < s.size() && s[j] == '$' && !private_form;
    if (!dollar_final) {
        while (j < s.size() && s[j] >= 0x20 && s[j] <= 0x2F)
            ++j;
    }
    if (j == s.size()) return More();
    if (j > Longest_Sequence) return Used(j + 1);
    const char final = s[j];
    if (!dollar_final && (final < 0x40 || final > 0x7E)) return Used(j);
    // A BBS caller's session asks its terminal; other terminals' answers are
    // dropped with the other private forms.
    const bool answer =
        decoder.profile.family == Terminal_Family::Bbs && !parameters.empty() &&
        ((parameters[0] == '=' && (final == 'c' || final == 'n')) || (parameters[0] == '?' && final == 'c'));
    if (answer) {
        Input_Event report;
        report.kind = Input_Event::Kind::Report;
        report.report = std::string(s.substr(0, j + 1));
        out.push_back(report);
        return Used(j + 1);
    }
    // The answer to a question about a mode (DECRPM, ESC [ ? n ; s $ y) is a
    // reply, kept as "[?n;s$y".
    if (!parameters.empty() && parameters[0] == '?' && final == 'y' && s[j - 1] == '$') {
        Keep_Reply(decoder, s.substr(1, j));
        return Used(j + 1);
    }
    if (private_form) return Used(j + 1);
    if (decoder.profile.family == Terminal_Family::Bbs && parameters.empty()) {
        if (const auto hit = Bbs_Letter_Hit(final)) return Used(j + 1, hit);
    }

    const std::vector<int> values = Parameters(parameters);
    const uint8_t modifiers = Modifiers_Of(Parameter(values, 1));
    std::optional<Key_Hit> hit;
    switch (final) {
        case '~':
        case '^':
        case '$':
        case '@': {
            const int code = Parameter(values, 0);
            if (final == '~' && code == 200) {
                decoder.in_paste = true;
                decoder.paste_after_cr = false;
                return Used(j + 1);
            }
            hit = Tilde_Hit(decoder.profile.family, code);
            if (!hit) break;
            hit->modifiers |= modifiers;
            if (final == '^' || final == '@') hit->modifiers |= Mod_Ctrl;
            if (final == '$' || final == '@') hit->modifiers |= Mod_Shift;
            break;
        }
        case 'Z':
            hit = Named(Key_Name::Tab, Mod_Shift);
            break;
        case 'u':
            hit = Csi_U_Hit(values);
            break;
        default:
            hit = Letter_Hit(final);
            if (hit)
                hit->modifiers = modifiers;
            else
                hit = Rxvt_Arrow(final, Mod_Shift);
            break;
    }
    return Used(j + 1, hit);
}

Step Ss3(std::string_view s) {
    // An old xterm's modifier, ESC O 5 P, has a digit or two; a longer run is
    // no key, and is settled at the same byte however the reads fall, so an
    // endless run of digits is never held.
    constexpr std::size_t Longest_Modifier = 3;
    std::size_t j = 2;
    while (j < s.size() && Is_Digit(s[j]) && j < 2 + Longest_Modifier + 1)
        ++j;
    if (j > 2 + Longest_Modifier) return Used(2, Direct(Alt_Key('O')));
    if (j == s.size()) return More();
    const char final = s[j];
    if (final < 0x40 || final > 0x7E) return Used(2, Direct(Alt_Key('O')));
    const uint8_t modifiers = j > 2 ? Modifiers_Of(Parameters(s.substr(2, j - 2))[0]) : uint8_t{Mod_None};
    std::optional<Key_Hit> hit = Letter_Hit(final);
    if (hit) {
        hit->modifiers = modifiers;
        return Used(j + 1, hit);
    }
    if (const auto arrow = Rxvt_Arrow(final, Mod_Ctrl)) return Used(j + 1, arrow);
    return Used(j + 1, Keypad_Hit(final));
}

Step Parse_Front(Key_Decoder& decoder, std::string_view s, std::vector<Input_Event>& out, bool final);

// ESC ] text (OSC) or ESC P digit text (DCS), ended by BEL, by ST (ESC \) or
// by an Esc alone, as rxvt-unicode ends its answers: the terminal answering
// a question. A reply is text, so any other control byte cuts it off: what
// came is dropped and that byte read afresh. An Esc that ends one reply and
// starts the next (ESC ]) is read again as that start. A pause settles a
// cut-off reply the same way, and ESC ] alone as Alt-], unless a reply is
// awaited; a pause after a final Esc makes that Esc the reply's end.
Step String_Reply(Key_Decoder& decoder, std::string_view s, bool final) {
    const bool dcs = s[1] == 'P';
    std::size_t j = 2;
    while (j < s.size() && j <= Longest_Reply && s[j] >= 0x20 && s[j] < 0x7F)
        ++j;
    if (j > Longest_Reply) {
        decoder.skipping = Key_Decoder::Skipping::Reply_Rest;
        return Used(j);
    }
    if (j == s.size()) {
        if (!final || decoder.awaiting_reply) return More();
        if (s.size() == 2) return Used(2, Direct(Alt_Key(s[1])));
        return Used(s.size());
    }
    std::size_t end = j + 1;
    if (s[j] == Esc) {
        if (j + 1 == s.size() && !final) return More();
        if (j + 1 == s.size()) decoder.after_final_esc = true;
        if (j + 1 < s.size() && s[j + 1] == '\\') end = j + 2;
        if (j + 1 < s.size() && s[j + 1] == ']') end = j;
    } else if (s[j] != '\a') {
        return Used(j);
    }
    const std::string_view text = s.substr(2, j - 2);
    if (!text.empty()) Keep_Reply(decoder, dcs ? "P" + std::string(text) : std::string(text));
    return Used(end);
}

// The rest of a reply too long to keep: dropped up to its end (BEL, ST or
// an Esc alone), or up to a control byte that cuts it off (read afresh).
// Nothing when a final Esc may start the reply's ST.
std::optional<std::size_t> Reply_Rest(Key_Decoder& decoder, std::string_view s, bool final) {
    std::size_t j = 0;
    while (j < s.size() && s[j] >= 0x20 && s[j] < 0x7F)
        ++j;
    if (j == s.size()) return j;
    if (s[j] == Esc && j + 1 == s.size() && !final) return j == 0 ? std::nullopt : std::optional(j);
    decoder.skipping = Key_Decoder::Skipping::None;
    if (s[j] == '\a') return j + 1;
    if (s[j] == Esc) {
        if (j + 1 < s.size() && s[j + 1] == ']') return j;
        return j + 1 < s.size() && s[j + 1] == '\\' ? j + 2 : j + 1;
    }
    return j;
}

// The rest of a sequence too long to be a key: its parameter and
// intermediate bytes, then its final byte.
std::size_t Sequence_Rest(Key_Decoder& decoder, std::string_view s) {
    std::size_t j = 0;
    while (j < s.size() && s[j] >= 0x20 && s[j] <= 0x3F)
        ++j;
    if (j == s.size()) return j;
    decoder.skipping = Key_Decoder::Skipping::None;
    return s[j] >= 0x40 && s[j] <= 0x7E ? j + 1 : j;
}

// ESC P and a digit start a DCS answer (DECRQSS's "1 $ r"); ESC P and
// anything else is Alt-P.
bool Dcs_Start(std::string_view s) {
    return s.size() >= 2 && s[1] == 'P' && (s.size() == 2 || Is_Digit(s[2]));
}

// A reply that has come up to a final Esc: a pause makes that Esc its end.
bool Ends_In_Esc(std::string_view s) {
    if (s.size() < 3 || s.back() != Esc || (s[1] != ']' && s[1] != 'P')) return false;
    const std::string_view text = s.substr(2, s.size() - 3);
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// Held for a reply that is awaited: a lone Esc, an unfinished OSC or DCS
// string or an unfinished answer about a mode (ESC [ ?).
bool Holds_Reply(const Key_Decoder& decoder) {
    const std::string_view s = decoder.pending;
    if (!decoder.awaiting_reply || decoder.in_paste || s.empty() || s[0] != Esc || Ends_In_Esc(s))
        return false;
    return s.size() == 1 || s[1] == ']' || Dcs_Start(s) || (s[1] == '[' && (s.size() == 2 || s[2] == '?'));
}

// A key string from terminfo at the front: a whole match, or a prefix of one.
std::optional<Step> Extra_String(const Key_Decoder& decoder, std::string_view s, bool final) {
    std::size_t best = 0;
    std::optional<Pc_Key> key;
    bool longer_possible = false;
    for (const auto& [bytes, pc_key] : decoder.extra_strings) {
        if (s.starts_with(bytes) && bytes.size() > best) {
            best = bytes.size();
            key = pc_key;
        } else if (bytes.size() > s.size() && std::string_view(bytes).starts_with(s)) {
            longer_possible = true;
        }
    }
    if (longer_possible && !final) return More();
    if (!key) return std::nullopt;
    return Used(best, Direct(key));
}

Step Escape(Key_Decoder& decoder, std::string_view s, std::vector<Input_Event>& out, bool final) {
    if (const auto extra = Extra_String(decoder, s, final)) return *extra;
    if (s.size() == 1) return final && !decoder.awaiting_reply ? Used(1, Named(Key_Name::Esc)) : More();
    const uint8_t second = static_cast<uint8_t>(s[1]);
    Step step;
    if (second == ']' || Dcs_Start(s)) return String_Reply(decoder, s, final);
    if (second == '[')
        step = Csi(decoder, s, out);
    else if (second == 'O')
        step = Ss3(s);
    else if (second == Esc) {
        // ESC before a whole key sequence is Alt with that key (rxvt's Alt-F1).
        const std::string_view inner = s.substr(1);
        if (inner.size() >= 2 && (inner[1] == '[' || inner[1] == 'O')) {
            Step inner_step = Parse_Front(decoder, inner, out, final);
            if (inner_step.need_more) return inner_step;
            if (inner_step.hit) inner_step.hit->modifiers |= Mod_Alt;
            inner_step.used += 1;
            return inner_step;
        }
        if (inner.size() == 1 && !final) return More();
        return Used(1, Named(Key_Name::Esc));
    } else if (second >= 0x20 && second < 0x7F) {
        return Used(2, Direct(Alt_Key(static_cast<char>(second))));
    } else if (second == 0x08 || second == 0x7F || second == 0x09 || second == 0x0D) {
        std::optional<Key_Hit> hit = Control_Hit(second);
        hit->modifiers |= Mod_Alt;
        return Used(2, hit);
    } else {
        return Used(1, Named(Key_Name::Esc));
    }
    if (!step.need_more || !final) return step;
    // An awaited answer about a mode waits out the pause.
    if (decoder.awaiting_reply && second == '[' && (s.size() == 2 || s[2] == '?')) return step;
    // A pause ends the sequence where it stands.
    if (s.size() == 2) return Used(2, Direct(Alt_Key(static_cast<char>(second))));
    return Used(s.size());
}

// One UTF-8 character as its code page 437 code (none when it has none).
Step Utf8(std::string_view s, bool final, std::optional<uint8_t>& cp437) {
    const uint8_t lead = static_cast<uint8_t>(s[0]);
    std::size_t length = 0;
    char32_t u = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        u = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        u = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        u = lead & 0x07;
    } else {
        return Used(1);
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i == s.size()) return final ? Used(s.size()) : More();
        const uint8_t next = static_cast<uint8_t>(s[i]);
        // Overlong forms, surrogates and values past U+10FFFF are refused.
        uint8_t low = 0x80, high = 0xBF;
        if (i == 1 && lead == 0xE0) low = 0xA0;
        if (i == 1 && lead == 0xED) high = 0x9F;
        if (i == 1 && lead == 0xF0) low = 0x90;
        if (i == 1 && lead == 0xF4) high = 0x8F;
        if (next < low || next > high) return Used(i);
        u = u << 6 | (next & 0x3F);
    }
    cp437 = data::Cp437_From_Unicode(u);
    return Used(length);
}

// DoorWay's NUL and scan code: the PC's extended key. Scan code 0 is no key,
// and a NUL left alone by a pause is dropped.
Step Nul_Scan(std::string_view s, bool final) {
    if (s.size() < 2) return final ? Used(1) : More();
    const uint8_t scan = static_cast<uint8_t>(s[1]);
    if (scan == 0) return Used(2);
    return Used(2, Direct(Pc_Key{0, scan}));
}

Step Parse_Front(Key_Decoder& decoder, std::string_view s, std::vector<Input_Event>& out, bool final) {
    const uint8_t first = static_cast<uint8_t>(s[0]);
    if (first == 0x00 && decoder.profile.doorway) return Nul_Scan(s, final);
    if (first == 0x7F && decoder.profile.del_is_delete) return Used(1, Named(Key_Name::Del));
    if (first == 0x1B) return Escape(decoder, s, out, final);
    if (first == 0x1A && decoder.profile.family == Terminal_Family::Bbs) return Used(1, Control_Hit(first));
    if (first == 0x03 || first == 0x1A) {
        Input_Event event;
        event.kind = first == 0x03 ? Input_Event::Kind::Break : Input_Event::Kind::Suspend;
        out.push_back(event);
        return Used(1);
    }
    if (first < 0x20 || first == 0x7F) return Used(1, Control_Hit(first));
    if (first < 0x80 || Cp437_Input(decoder)) return Used(1, Direct(Typed(first)));
    if (const Narrow_Charset* narrow = Narrow_Input(decoder)) {
        const std::optional<uint8_t> code = Narrow_Typed(*narrow, first);
        return code ? Used(1, Direct(Typed(*code))) : Used(1);
    }
    std::optional<uint8_t> cp437;
    Step step = Utf8(s, final, cp437);
    if (cp437) step.hit = Direct(Typed(*cp437));
    return step;
}

// Pasted text: characters only; a line end is Enter and other control
// bytes are dropped, so a paste cannot act as a command.
std::size_t Paste_Text(Key_Decoder& decoder, std::string_view text, std::vector<Input_Event>& out,
                       bool final) {
    std::size_t i = 0;
    while (i < text.size()) {
        const uint8_t byte = static_cast<uint8_t>(text[i]);
        const bool after_cr = decoder.paste_after_cr;
        decoder.paste_after_cr = byte == 0x0D;
        if (byte == 0x0D || (byte == 0x0A && !after_cr)) {
            Emit_Key(out, Named_Key(Key_Name::Enter, Mod_None), true);
        } else if (byte == 0x09) {
            Emit_Key(out, Named_Key(Key_Name::Tab, Mod_None), true);
        } else if (byte >= 0x20 && byte < 0x7F) {
            Emit_Key(out, Typed(byte), true);
        } else if (byte >= 0x80 && Cp437_Input(decoder)) {
            Emit_Key(out, Typed(byte), true);
        } else if (byte >= 0x80 && Narrow_Input(decoder)) {
            if (const std::optional<uint8_t> code = Narrow_Typed(*Narrow_Input(decoder), byte))
                Emit_Key(out, Typed(*code), true);
        } else if (byte >= 0x80) {
            std::optional<uint8_t> cp437;
            const Step step = Utf8(text.substr(i), final, cp437);
            if (step.need_more) return i;
            if (cp437 && *cp437 >= 0x20) Emit_Key(out, Typed(*cp437), true);
            i += step.used;
            continue;
        }
        ++i;
    }
    return i;
}

// Inside a paste: text up to the end mark; a part of the mark at the end of
// the bytes waits for the rest.
std::size_t Paste_Step(Key_Decoder& decoder, std::string_view s, std::vector<Input_Event>& out, bool final) {
    const std::size_t mark = s.find(Paste_End);
    if (mark != std::string_view::npos) {
        Paste_Text(decoder, s.substr(0, mark), out, true);
        decoder.in_paste = false;
        return mark + Paste_End.size();
    }
    std::size_t keep = 0;
    for (std::size_t n = std::min(s.size(), Paste_End.size() - 1); n > 0; --n) {
        if (Paste_End.starts_with(s.substr(s.size() - n))) {
            keep = n;
            break;
        }
    }
    return Paste_Text(decoder, s.substr(0, s.size() - keep), out, final);
}

void Run(Key_Decoder& decoder, std::vector<Input_Event>& out, bool final) {
    const std::string_view all = decoder.pending;
    std::size_t at = 0;
    while (at < all.size()) {
        const std::string_view rest = all.substr(at);
        if (decoder.skipping == Key_Decoder::Skipping::Reply_Rest) {
            const std::optional<std::size_t> used = Reply_Rest(decoder, rest, final);
            if (!used) break;
            at += *used;
            continue;
        }
        if (decoder.skipping == Key_Decoder::Skipping::Sequence_Rest) {
            at += Sequence_Rest(decoder, rest);
            continue;
        }
        if (decoder.in_paste) {
            const std::size_t used = Paste_Step(decoder, rest, out, final);
            if (used == 0) break;
            at += used;
            continue;
        }
        const Step step = Parse_Front(decoder, rest, out, final);
        if (step.need_more) break;
        Emit_Hit(out, step.hit);
        at += step.used;
    }
    decoder.pending.erase(0, at);
}

}  // namespace

void Add_Key_String(Key_Decoder& decoder, std::string_view bytes, Pc_Key key) {
    if (bytes.size() < 2 || bytes[0] != Esc) return;
    Key_Decoder probe;
    probe.profile = decoder.profile;
    std::vector<Input_Event> events;
    Decode(probe, bytes, events);
    Decode_Timeout(probe, events);
    if (events.size() == 1 && events[0].kind == Input_Event::Kind::Key) return;
    for (const auto& entry : decoder.extra_strings) {
        if (entry.first == bytes) return;
    }
    decoder.extra_strings.emplace_back(std::string(bytes), key);
}

void Decode(Key_Decoder& decoder, std::string_view bytes, std::vector<Input_Event>& out) {
    // A reply taken as ended at a final Esc may yet have had its ST split
    // from it by a slow link: its backslash is not a key.
    if (decoder.after_final_esc && decoder.pending.empty() && bytes.starts_with('\\')) bytes.remove_prefix(1);
    decoder.after_final_esc = false;
    decoder.pending.append(bytes);
    Run(decoder, out, false);
}

std::vector<std::string> Take_Replies(Key_Decoder& decoder) {
    std::vector<std::string> replies;
    replies.swap(decoder.replies);
    return replies;
}

bool Decode_Waiting(const Key_Decoder& decoder) {
    return !decoder.pending.empty() && !decoder.in_paste && !Holds_Reply(decoder);
}

void Decode_Timeout(Key_Decoder& decoder, std::vector<Input_Event>& out) {
    if (decoder.in_paste) return;
    Run(decoder, out, true);
    if (!Holds_Reply(decoder)) decoder.pending.clear();
}

void Decode_At(Key_Decoder& decoder, std::string_view bytes, uint64_t now_us, std::vector<Input_Event>& out) {
    Decode(decoder, bytes, out);
    if (Decode_Waiting(decoder)) decoder.held_since_us = now_us;
}

std::optional<uint64_t> Decode_Due(const Key_Decoder& decoder) {
    if (!Decode_Waiting(decoder)) return std::nullopt;
    return decoder.held_since_us + uint64_t{Esc_Timeout_Ms} * 1'000;
}

void Decode_Time(Key_Decoder& decoder, uint64_t now_us, std::vector<Input_Event>& out) {
    const std::optional<uint64_t> due = Decode_Due(decoder);
    if (due && now_us >= *due) Decode_Timeout(decoder, out);
}

}  // namespace frontends
