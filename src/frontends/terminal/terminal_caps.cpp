/*
 * Works out what the terminal can do from the environment, the locale and terminfo, and gathers it
 * in one Terminal_Caps. Probe_Terminal drives the rest: it loads the terminfo entry named by TERM,
 * reads capabilities through Text_Cap and Flag_Cap, and has Use_Locale build a glyph set when the
 * codeset is not UTF-8. Both capability readers work on the entry curses holds as current, so they
 * are called only between setupterm and del_curterm. Without an entry, the locale is still
 * examined and the capability fields keep their defaults.
 */
#include "frontends/terminal/terminal_caps.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <wchar.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <optional>

#include "data/cp437.h"

// terminfo's header defines many short macros; it comes last and only here.
#include <curses.h>
#include <term.h>

namespace frontends {

namespace {

// Pairs a terminfo capability name with the PC key it stands for. The name is a borrowed pointer,
// so its text must outlive the entry; a pair without a key is skipped when the strings are read.
struct Key_Cap {
    const char* name;
    std::optional<Pc_Key> key;
};

std::vector<Key_Cap> Key_Caps() {
    std::vector<Key_Cap> caps = {
        {"kcuu1", Named_Key(Key_Name::Up, Mod_None)},   {"kcud1", Named_Key(Key_Name::Down, Mod_None)},
        {"kcub1", Named_Key(Key_Name::Left, Mod_None)}, {"kcuf1", Named_Key(Key_Name::Right, Mod_None)},
        {"khome", Named_Key(Key_Name::Home, Mod_None)}, {"kend", Named_Key(Key_Name::End, Mod_None)},
        {"kpp", Named_Key(Key_Name::PgUp, Mod_None)},   {"knp", Named_Key(Key_Name::PgDn, Mod_None)},
        {"kich1", Named_Key(Key_Name::Ins, Mod_None)},  {"kdch1", Named_Key(Key_Name::Del, Mod_None)},
        {"kcbt", Named_Key(Key_Name::Tab, Mod_Shift)},  {"kent", Named_Key(Key_Name::Enter, Mod_None)},
        {"kLFT5", Named_Key(Key_Name::Left, Mod_Ctrl)}, {"kRIT5", Named_Key(Key_Name::Right, Mod_Ctrl)},
        {"kHOM5", Named_Key(Key_Name::Home, Mod_Ctrl)}, {"kEND5", Named_Key(Key_Name::End, Mod_Ctrl)},
        {"kPRV5", Named_Key(Key_Name::PgUp, Mod_Ctrl)}, {"kNXT5", Named_Key(Key_Name::PgDn, Mod_Ctrl)},
    };
    // terminfo numbers the shifted function keys from kf13, Ctrl from kf25
    // and Alt from kf49 (twelve a group).
    static const std::array<std::string, 60> names = [] {
        std::array<std::string, 60> table;
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = "kf" + std::to_string(i + 1);
        return table;
    }();
    constexpr std::array<std::pair<int, uint8_t>, 4> groups = {
        {{0, Mod_None}, {12, Mod_Shift}, {24, Mod_Ctrl}, {48, Mod_Alt}}};
    for (const auto& [first, modifiers] : groups) {
        // Only F1 to F10 are taken from each group. Shift+F1 has first = 12 and n = 1, so it reads
        // names[12], which is "kf13"; kf11 and kf12 are passed over.
        for (int n = 1; n <= 10; ++n) {
            // The entry keeps a pointer into the table of names, which is static so that the
            // pointer still holds after this function returns.
            caps.push_back(
                {names[static_cast<std::size_t>(first + n - 1)].c_str(), Function_Key(n, modifiers)});
        }
    }
    return caps;
}

std::string Text_Cap(const char* name) {
    // tigetstr gives null for an absent capability and -1 for a name that is no string capability;
    // both become an empty string. The value is copied, since curses owns it.
    const char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return value;
}

bool Flag_Cap(const char* name) {
    // tigetflag gives -1 for a name that is not a flag and 0 for an absent one, so only a positive
    // result counts.
    return tigetflag(const_cast<char*>(name)) > 0;
}

// Unset and empty variables look the same to the callers. The view points into the environment
// itself and copies nothing.
std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// What each byte 80h-FFh typed in a codeset of one byte a character is on
// the PC; nothing for a codeset of more (a lone byte there is no character).
void Read_Typed_Bytes(Narrow_Charset& charset, const std::string& codeset) {
    const iconv_t from_local = iconv_open("UTF-8", codeset.c_str());
    if (from_local == reinterpret_cast<iconv_t>(-1)) return;
    charset.typed.fill(-1);
    // The set counts as single-byte only if some byte gave a PC character and no byte was merely
    // the start of a longer one. In UTF-8, C3h alone fails with EINVAL and clears lone_bytes,
    // while an unassigned byte (EILSEQ) does not.
    bool any = false, lone_bytes = true;
    for (std::size_t i = 0; i < charset.typed.size(); ++i) {
        char byte = static_cast<char>(0x80 + i);
        std::array<char, 8> utf8{};
        char* in = &byte;
        std::size_t in_left = 1;
        char* out = utf8.data();
        std::size_t out_left = utf8.size();
        // Returns the converter to its initial state, so that a failed byte cannot affect the next
        // one.
        iconv(from_local, nullptr, nullptr, nullptr, nullptr);
        if (iconv(from_local, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) {
            lone_bytes = lone_bytes && errno == EILSEQ;  // EINVAL: the start of a longer character
            continue;
        }
        // For ISO-8859-1, byte E9h becomes U+00E9, which is 82h in code page 437, so typed[69h]
        // holds 82h.
        std::size_t at = 0;
        const std::optional<char32_t> u = data::Next_Code_Point({utf8.data(), utf8.size() - out_left}, at);
        const std::optional<uint8_t> code = u ? data::Cp437_From_Unicode(*u) : std::nullopt;
        // Codes below 20h are control codes as well as glyphs, so a byte that maps to one stays at
        // -1.
        if (code && *code >= 0x20) {
            charset.typed[i] = *code;
            any = true;
        }
    }
    iconv_close(from_local);
    charset.single_byte = any && lone_bytes;
}

// The locale's glyphs when it is not UTF-8's, and the codeset to name
// after the run when some are stand-ins.
void Use_Locale(Terminal_Caps& caps, const std::string& codeset, const Line_Drawing_Caps& line_drawing) {
    if (Is_Utf8_Codeset(codeset)) return;
    auto charset = std::make_shared<const Narrow_Charset>(Codeset_Charset(codeset, line_drawing));
    // One inexact glyph is enough to record the codeset, which later triggers the advice after the
    // run.
    for (const Narrow_Glyph& glyph : charset->glyphs) {
        if (!glyph.exact) caps.codeset = codeset;
    }
    caps.facts.locale_charset = std::move(charset);
}

}  // namespace

// Hyphens, underscores and case are ignored, so "UTF-8", "utf8" and "Utf_8" all match.
bool Is_Utf8_Codeset(std::string_view codeset) {
    std::string name;
    for (const char c : codeset) {
        if (c != '-' && c != '_') name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name == "utf8";
}

std::string Locale_Codeset() {
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (locale != static_cast<locale_t>(nullptr)) {
        // The name is copied before freelocale, because the C library's string may not outlive the
        // locale.
        std::string codeset = nl_langinfo_l(CODESET, locale);
        freelocale(locale);
        return codeset;
    }
    // A locale that is not installed: its name may still say its codeset
    // ("de_DE.UTF-8"); without one the terminal is taken to be UTF-8's.
    std::string_view name;
    // The first variable that is not empty decides, in the C library's order of precedence, even
    // if its name carries no codeset.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        name = Environment(variable);
        if (!name.empty()) break;
    }
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return "UTF-8";
    const std::string_view codeset = name.substr(dot + 1);
    // Drops a modifier: "de_DE.ISO-8859-15@euro" gives "ISO-8859-15". Without an '@', find returns
    // npos and substr keeps the whole rest.
    return std::string(codeset.substr(0, codeset.find('@')));
}

Narrow_Charset Codeset_Charset(const std::string& codeset, const Line_Drawing_Caps& caps) {
    const iconv_t none = reinterpret_cast<iconv_t>(-1);
    const iconv_t to_local = iconv_open(codeset.c_str(), "UTF-8");
    // The width check needs the locale of that codeset (a test may ask for another).
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    // A locale of another codeset would misread the converted bytes, so it is dropped and the
    // width check is left out.
    if (locale != static_cast<locale_t>(nullptr) && nl_langinfo_l(CODESET, locale) != codeset) {
        freelocale(locale);
        locale = static_cast<locale_t>(nullptr);
    }
    // Converts one character to the local codeset, or gives an empty string when it cannot be
    // shown there as exactly one printable cell.
    const auto local = [&](char32_t u) -> std::string {
        if (to_local == none) return {};
        std::string utf8;
        data::Append_Utf8(utf8, u);
        std::array<char, 16> bytes{};
        char* in = utf8.data();
        std::size_t in_left = utf8.size();
        char* out = bytes.data();
        std::size_t out_left = bytes.size();
        iconv(to_local, nullptr, nullptr, nullptr, nullptr);
        if (iconv(to_local, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) || in_left != 0)
            return {};
        const std::string result(bytes.data(), bytes.size() - out_left);
        // The C1 test is limited to one-byte results because longer characters may contain such
        // bytes. Windows-1252 has the euro sign at 80h, so it is turned down here.
        for (const char c : result) {
            const auto byte = static_cast<uint8_t>(c);
            // A control byte; in a one-byte set also C1, which an 8-bit terminal acts on.
            if (byte < 0x20 || byte == 0x7F || (result.size() == 1 && byte >= 0x80 && byte < 0xA0)) return {};
        }
        // One cell wide, as the terminal will count it.
        if (locale != static_cast<locale_t>(nullptr)) {
            // mbrtowc and wcwidth follow the thread's current locale, so it is switched for these
            // calls and put back before either return.
            const locale_t before = uselocale(locale);
            wchar_t wide = 0;
            std::mbstate_t state{};
            // The error results of mbrtowc are huge size_t values that cannot equal the length, so
            // they fail the comparison too. A character two cells wide would push the rest of its
            // row out of place.
            const std::size_t used = std::mbrtowc(&wide, result.data(), result.size(), &state);
            const bool one_cell = used == result.size() && wcwidth(wide) == 1;
            uselocale(before);
            if (!one_cell) return {};
        }
        return result;
    };
    // The lambda uses the converter and the locale by reference, so both stay open until the
    // glyphs are made.
    Narrow_Charset charset = Make_Narrow_Charset(local, caps);
    Read_Typed_Bytes(charset, codeset);
    if (to_local != none) iconv_close(to_local);
    if (locale != static_cast<locale_t>(nullptr)) freelocale(locale);
    return charset;
}

std::string Codeset_Advice(std::string_view codeset) {
    return "the screen was drawn in this locale's character set (" + std::string(codeset) +
           ") with stand-ins for the characters it lacks; to see them all, run appgen in a UTF-8 locale "
           "(LANG=C.UTF-8), or give --charset cp437 in a code page 437 terminal";
}

std::string Refusal_Of(std::string_view term, bool terminfo_found, bool cursor_addressing) {
    // "dumb" is refused whatever terminfo says. Any other name is refused only if its entry was
    // found and lacks cursor addressing; an unknown terminal is let through.
    if (term != "dumb" && (!terminfo_found || cursor_addressing)) return {};
    return "the terminal (TERM=" + std::string(term) +
           ") cannot place the cursor, so the screen cannot be drawn there; try --window or --headless";
}

Terminal_Caps Probe_Terminal(int fd) {
    const std::string term(Environment("TERM"));
    Terminal_Caps caps;
    caps.facts.term = term;
    caps.facts.colorterm = Environment("COLORTERM");
    const std::string codeset = Locale_Codeset();

    int error = 0;
    // With an error pointer setupterm returns on failure; given null it would print a message and
    // exit the program.
    const bool terminfo = !term.empty() && setupterm(term.c_str(), fd, &error) == OK;
    if (!terminfo) {
        caps.refusal = Refusal_Of(term, false, false);
        Use_Locale(caps, codeset, {});
        return caps;
    }
    caps.facts.terminfo = true;
    caps.refusal = Refusal_Of(term, true, !Text_Cap("cup").empty());
    // A missing number comes back negative and is stored as it is.
    caps.facts.colours = tigetnum(const_cast<char*>("colors"));
    caps.facts.rgb_flag = Flag_Cap("RGB") || Flag_Cap("Tc");
    caps.facts.blink = !Text_Cap("blink").empty();
    caps.keypad_on = Text_Cap("smkx");
    caps.keypad_off = Text_Cap("rmkx");
    const std::string acsc = Text_Cap("acsc"), smacs = Text_Cap("smacs"), rmacs = Text_Cap("rmacs"),
                      enacs = Text_Cap("enacs");
    Use_Locale(caps, codeset, {acsc, smacs, rmacs, enacs});
    // Keys this terminal does not define give empty strings and are left out, so no empty sequence
    // reaches the decoder.
    for (const Key_Cap& cap : Key_Caps()) {
        const std::string bytes = Text_Cap(cap.name);
        if (!bytes.empty() && cap.key) caps.key_strings.emplace_back(bytes, *cap.key);
    }
    // Frees the entry only after every capability has been copied into a std::string.
    del_curterm(cur_term);
    return caps;
}

}  // namespace frontends
