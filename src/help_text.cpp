/*
 * Builds the text printed for --help from a table of sections held in memory. Help_Text walks that
 * table in order, Append_Entry lays out one entry as two columns, and Wrap breaks the words to the
 * width. All of them append to one string and hand it on: each piece ends its own line, so the
 * next can start at column 0. Nothing here reads the parser's options; the table is kept by hand
 * beside those set up in main.cpp, so an option, default or range changed there has to be changed
 * here too.
 */
#include "help_text.h"

#include <cstddef>

namespace help {

namespace {

constexpr std::string_view Usage = "Usage: appgen [OPTIONS]";
// Goes through Wrap, so where the literal is split in the source has no effect on the output.
// Adjacent literals are joined as they stand, so each piece needs its blank before the closing
// quote or two words run together.
constexpr std::string_view Summary =
    "The application generator of a BBS group, on an emulated DOS PC: pick an application from the menu, "
    "fill in its form, save it with F10. Alt-X leaves.";
constexpr std::string_view More =
    "Each option may be given once; --view takes any number of names. More in appgen(1).";

// Where a wrapped list of words (an entry with nothing to say) goes on.
constexpr int List_Indent = 2;
// Deeper than List_Indent, so that a continued line is not taken for the start of another entry.
constexpr int List_Continued = 4;

// Appends `text` as words, the first line from column `first`, the others
// from `indent`, none past `width`; a word longer than a line stands alone.
void Wrap(std::string& out, std::string_view text, int column, int indent, int width) {
    bool line_has_words = false;
    std::size_t at = 0;
    while (at < text.size()) {
        // Blanks are skipped one by one, so a run of them between words comes out as a single
        // blank, and leading or trailing ones vanish.
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(at, end - at);
        // The blank that would separate the word from the one before it counts too. At column 74
        // of 80 a five-letter word needs 6 and just fits; a six-letter one needs 7 and goes to the
        // next line.
        const int needed = static_cast<int>(word.size()) + (line_has_words ? 1 : 0);
        // A break is made only after a word has been placed. Without that condition a word too
        // long for the line would leave an empty line ahead of it.
        if (line_has_words && column + needed > width) {
            out += '\n';
            out.append(static_cast<std::size_t>(indent), ' ');
            column = indent;
            // Keeps the separating blank from being added after the indent, which would push the
            // line one column right.
            line_has_words = false;
        }
        if (line_has_words) {
            out += ' ';
            ++column;
        }
        out += word;
        column += static_cast<int>(word.size());
        line_has_words = true;
        at = end;
    }
    out += '\n';
}

// Puts `what` on the left and `says` from says_column on, continued lines aligned under it. `what`
// is not wrapped unless `says` is empty.
void Append_Entry(std::string& out, const Help_Entry& entry, int says_column, int width) {
    if (entry.says.empty()) {
        out.append(List_Indent, ' ');
        Wrap(out, entry.what, List_Indent, List_Continued, width);
        return;
    }
    out.append(List_Indent, ' ');
    out += entry.what;
    int column = List_Indent + static_cast<int>(entry.what.size());
    // What is typed leaves at least two blanks before the words, or has a line of its own.
    if (column + 2 > says_column) {
        // With says_column 24, "--window" ends at column 10 and is padded by 14 blanks, while
        // "--stall-timeout SECONDS" ends at 25, so its words start on the next line after 24
        // blanks. It also keeps the subtraction below from going negative, which the cast would
        // turn into a huge count.
        out += '\n';
        column = 0;
    }
    out.append(static_cast<std::size_t>(says_column - column), ' ');
    Wrap(out, entry.says, says_column, says_column, width);
}

}  // namespace

const std::vector<Help_Section>& Help_Sections() {
    // Built once, on the first call, and shared by reference afterwards. The views in it point at
    // string literals, which last as long as the program; text put together at run time would need
    // an owner elsewhere. A section that gives no column at its end gets 24; the exit statuses
    // give 7, which leaves a three-digit status (2 + 3) exactly two blanks.
    static const std::vector<Help_Section> sections = {
        {"Front ends (one at a time; the terminal when none is named):",
         "",
         {
             {"(none)", "the terminal it is started in, 80 x 25 (at 80 x 24 without the top row)"},
             {"--window", "a 720 x 400 VGA text window with sound (when built with SDL2)"},
             {"--headless", "no screen: keys from a script, snapshots and a trace, on a virtual clock"},
             {"--door FILE", "a BBS caller, over the connection a DOOR32.SYS or DOOR.SYS drop file names"},
             {"--stdio", "a BBS caller, over standard input and output"},
         }},
        {"For every front end:",
         "",
         {
             {"--adapter NAME", "the emulated display adapter: vga (the default), ega, cga or mda"},
             {"--no-mouse", "no mouse driver loaded"},
             {"--heap BYTES", "the free heap the program starts with, 0 to 1048576 (default 600000)"},
             {"--audio-out FILE", "the speaker's sound written to a WAV file as well"},
             {"--save-dir DIR", "where the application files go (default: the current directory)"},
         }},
        {"The terminal:",
         "",
         {
             {"--palette MODE",
              "its 16 colours: set to the PC's where the terminal answers for them (auto, the default), "
              "always (set), or never, colouring every cell instead (cells)"},
             {"--charset NAME", "the characters it is sent: utf-8 (the default) or cp437"},
         }},
        {"Headless:",
         "",
         {
             {"--keys SCRIPT", "the key script (below), e.g. 'Down Enter \"HANDLE\" F10'"},
             {"--keys-file FILE", "the key script, read from a file"},
             {"--snap-dir DIR", "where snap-N.json and final.json go (default: the current directory)"},
             {"--trace FILE", "the event trace, one JSON object a line"},
             {"--png", "snap-N.png and final.png beside the JSON, as the VGA shows the screen"},
         }},
        {"A BBS caller (--door, --stdio):",
         "",
         {
             {"--telnet", "the connection speaks telnet"},
             {"--charset NAME",
              "the characters on the wire: cp437 (the default, unless the caller's terminal is xterm's) or "
              "utf-8"},
             {"--log FILE", "one line for each event of the session"},
             {"--stall-timeout SECONDS",
              "a caller taking nothing this long is dropped (1 to 3600, default 60)"},
             {"--idle-timeout SECONDS",
              "a caller typing nothing this long leaves as with Alt-X, warned a minute before (0 to 86400, "
              "default 600; 0: never)"},
         }},
        {"Saved applications:",
         "",
         {
             {"--view FILE|DIR...",
              "application files, or every one in a directory, shown read-only in their forms, in the "
              "terminal, the window or headless: PgDn, PgUp, Home, End or a number and Enter go to one, A "
              "accepts, R rejects, U undoes, N notes, / finds a handle"},
             {"--json", "with --view: printed as JSON instead, one a line, no screen"},
             {"--csv", "with --view: printed as CSV instead, a block a form, no screen"},
             {"--xlsx FILE",
              "with --view: written as a spreadsheet instead, a sheet a form, every answer text"},
             {"--list", "with --view: one line a file (arrived, form, handle, file), then a count a form"},
             {"--form KIND", "with --view: only coder, courier, member, distro or hq"},
             {"--since DATE", "with --view: only what arrived from DATE (YYYY-MM-DD or YYYY-MM-DDTHH:MM) on"},
             {"--", "every word after it is a file name, one starting with - too"},
         }},
        {"And:",
         "",
         {
             {"-h, --help", "this text"},
             {"--version", "the version, the build type and what the build has"},
         }},
        {"Key script (--keys, --keys-file):",
         "Tokens separated by blanks; a '#' outside quoted text starts a comment that runs to the end of the "
         "line. A token is typed when the program next waits for a key with nothing typed ahead.",
         {
             {"Enter Esc Tab Shift-Tab Backspace Space", ""},
             {"Up Down Left Right Home End PgUp PgDn Ins Del", ""},
             {"F1..F10, and after Shift-, Ctrl- or Alt-", ""},
             {"Alt-A..Alt-Z Alt-0..Alt-9 Alt-Minus Alt-Equals", ""},
             {"Ctrl-A..Ctrl-Z Ctrl-Left Ctrl-Right Ctrl-Home Ctrl-End Ctrl-PgUp Ctrl-PgDn Ctrl-PrtSc Ctrl-2 "
              "Ctrl-Break",
              ""},
             {"\"text\"", "each character typed (UTF-8; \\\" and \\\\ escape)"},
             {"Char:N", "a typed character by its code"},
             {"Scan:N", "an extended key by its scan code"},
             {"Mouse:DX,DY", "the mouse moves DX columns and DY rows"},
             {"Click:Left Click:Right Click:Both", "a press, and its release 50 ms later"},
             {"Wait:MS",
              "the next token MS virtual ms after the previous one, even while the program is busy"},
             {"Snap", "write snap-N.json when the program next waits (final.json is always written)"},
         }},
        {"Exit status:",
         "",
         {
             {"0", "the program ended by itself (Alt-X and the credits)"},
             {"255", "Ctrl-Break, a closed window or an interrupt signal (INT)"},
             {"143", "a terminate signal (TERM)"},
             {"129",
              "a hang-up signal (HUP) or a lost terminal; a caller who hung up or stopped taking the screen"},
             {"124", "headless: the key script was used up while the program waited for a key"},
             {"2",
              "the command line, a key script, a file or the front end cannot be used, and nothing ran; "
              "with --view, a file was refused (the others were shown)"},
         },
         7},
    };
    return sections;
}

std::string Help_Text(int width) {
    std::string out;
    // The usage line and the headings are appended unwrapped, so they have to be short enough for
    // the width by themselves.
    out += Usage;
    out += '\n';
    Wrap(out, Summary, 0, 0, width);
    for (const Help_Section& section : Help_Sections()) {
        out += '\n';
        out += section.heading;
        out += '\n';
        // Wrap would turn an empty paragraph into a blank line between the heading and its
        // entries.
        if (!section.paragraph.empty()) Wrap(out, section.paragraph, 0, 0, width);
        for (const Help_Entry& entry : section.entries)
            Append_Entry(out, entry, section.says_column, width);
    }
    out += '\n';
    Wrap(out, More, 0, 0, width);
    return out;
}

}  // namespace help
