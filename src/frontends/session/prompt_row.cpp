/*
 * Keeps three notes, each as the moment it runs out, and chooses the one line that covers the
 * prompt row. Keys, saves, terminal changes and the screen set or clear those moments; Line only
 * reads them. Due gives the nearest expiry, and Run clears what has expired and says whether
 * anything went, so that the owner can redraw.
 */
#include "frontends/session/prompt_row.h"

#include <algorithm>

#include "data/cp437.h"

namespace frontends {

namespace {

constexpr std::string_view Way_Out = "Alt-X is your terminal's own here: press Ctrl-X to leave";
constexpr std::string_view Saved_As = "Your application is saved as ";
constexpr int Prompt_Row_Number = 24;
constexpr uint8_t Note_Attribute = 0x4E;  // yellow on red
// The main menu is on the screen while its status row is.
constexpr std::string_view Menu_Status = "[ALT-X] = EXiT ";

bool Menu_On_Screen(const platform::Text_Page& cells) {
    const std::size_t row = static_cast<std::size_t>(platform::Text_Rows - 1) * platform::Text_Columns;
    for (std::size_t col = 0; col < Menu_Status.size(); ++col) {
        if (cells[(row + col) * 2] != static_cast<uint8_t>(Menu_Status[col])) return false;
    }
    return true;
}

bool Stands(const std::optional<uint64_t>& until, uint64_t now_us) {
    return until && now_us < *until;
}

// A host file name (UTF-8) as the PC's screen shows it.
std::string Cp437_Of(std::string_view utf8) {
    std::string out;
    std::size_t at = 0;
    while (at < utf8.size()) {
        const auto u = data::Next_Code_Point(utf8, at);
        if (!u) {
            out += '?';
            // Stepping one byte past what does not decode keeps the loop from standing still.
            ++at;
            continue;
        }
        const auto code = data::Cp437_From_Unicode(*u);
        // Codes below 0x20 have glyphs on the PC's screen, but a terminal would obey many of them
        // as control characters.
        out += code && *code >= 0x20 ? static_cast<char>(*code) : '?';
    }
    return out;
}

}  // namespace

void Prompt_Row::Keeps_Alt_X(bool keeps, uint64_t now_us) {
    // Only the change to true starts the note, so repeated calls do not prolong it; once the menu
    // has been seen, Look takes this over.
    if (keeps && !keeps_alt_x_ && !menu_seen_) way_out_until_ = now_us + Note_Us;
    keeps_alt_x_ = keeps;
}

void Prompt_Row::Look(const platform::Text_Page& cells, uint64_t now_us) {
    const bool menu = Menu_On_Screen(cells);
    if (menu && !menu_shown_) {
        // After a save, the way out follows the word on the saved file.
        const uint64_t from = Stands(saved_until_, now_us) ? *saved_until_ : now_us;
        // A save at 10 s stands until 16 s; with the menu back at 12 s the way out runs to 22 s,
        // and shows from 16 s because Line puts the saved name first.
        if (keeps_alt_x_) way_out_until_ = from + Note_Us;
    } else if (!menu && menu_shown_) {
        way_out_until_.reset();
        saved_until_.reset();
    }
    menu_shown_ = menu;
    menu_seen_ = menu_seen_ || menu;
}

void Prompt_Row::Key(uint8_t character, bool pasted, uint64_t now_us) {
    const bool esc_then_x =
        esc_at_us_ && now_us < *esc_at_us_ + Esc_Then_X_Us && (character == 'x' || character == 'X');
    // Whatever key comes next uses up the Esc, so Esc, A, X gives no hint; the test above has to
    // read it first.
    esc_at_us_.reset();
    if (character == 0x1B && !pasted) esc_at_us_ = now_us;
    if (esc_then_x && keeps_alt_x_) {
        hint_until_ = now_us + Note_Us;
    } else {
        hint_until_.reset();
    }
}

void Prompt_Row::Saved(std::string_view host_name, uint64_t now_us) {
    saved_ = Cp437_Of(host_name);
    saved_until_ = now_us + Note_Us;
}

std::optional<uint64_t> Prompt_Row::Due() const {
    std::optional<uint64_t> due;
    for (const auto& until : {hint_until_, saved_until_, way_out_until_}) {
        if (until && (!due || *until < *due)) due = until;
    }
    return due;
}

bool Prompt_Row::Run(uint64_t now_us) {
    bool went = false;
    for (std::optional<uint64_t>* until : {&hint_until_, &saved_until_, &way_out_until_}) {
        // The exact opposite of Stands: at the moment it runs out, a note is gone from Line and
        // can be cleared here.
        if (*until && now_us >= **until) {
            until->reset();
            went = true;
        }
    }
    return went;
}

std::string Prompt_Row::Line(const std::string& warning, uint64_t now_us) const {
    // The first match wins; a note hidden by a higher one still runs down meanwhile.
    if (!warning.empty()) return warning;
    if (Stands(hint_until_, now_us)) return std::string(Way_Out);
    if (Stands(saved_until_, now_us)) return std::string(Saved_As) + saved_;
    if (Stands(way_out_until_, now_us)) return std::string(Way_Out);
    return {};
}

void Paint_Prompt_Row(platform::Text_Page& cells, const std::string& text) {
    constexpr std::size_t Cols = platform::Text_Columns;
    const std::size_t row = static_cast<std::size_t>(Prompt_Row_Number - 1) * Cols;
    const std::string_view shown = std::string_view(text).substr(0, Cols);
    // On 80 columns, 61 characters start at column 9 and leave 10 blanks on the right; the cut
    // above keeps this unsigned subtraction from wrapping.
    const std::size_t start = (Cols - shown.size()) / 2;
    for (std::size_t col = 0; col < Cols; ++col) {
        const bool in_text = col >= start && col < start + shown.size();
        cells[(row + col) * 2] = in_text ? static_cast<uint8_t>(shown[col - start]) : uint8_t{' '};
        cells[(row + col) * 2 + 1] = Note_Attribute;
    }
}

}  // namespace frontends
