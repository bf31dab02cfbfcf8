// What `appgen --help` says: the front ends, the options of each, the key
// script's tokens and the exit statuses, as sections of plain text laid out
// for an 80-column terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace help {

// One line of a section: what is typed (an option with its value, a token,
// a status) and what it does; an entry with nothing to say is a list of
// words on a line of its own.
struct Help_Entry {
    std::string_view what;
    std::string_view says;
};

// A heading, an optional paragraph under it, its entries, and the column
// where their words start.
struct Help_Section {
    std::string_view heading;
    std::string_view paragraph;
    std::vector<Help_Entry> entries;
    int says_column = 24;
};

// The sections in the order they are printed.
const std::vector<Help_Section>& Help_Sections();

// The whole text: the usage line, the sections, and where to read more,
// every line at most `width` columns wide.
std::string Help_Text(int width = 80);

}  // namespace help
