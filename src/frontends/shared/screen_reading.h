// What the screen says, read off the PC's text page and cursor the way a
// person reads it, for front ends that offer it again in words (the web
// page's screen reader text) or act on it (a pointer's click on a menu
// entry). Only the page and the cursor are read: the menu marks its
// highlighted entry with character 16 (a small right-pointing triangle)
// in front of the bar, the field being edited is drawn white on blue with
// the cursor in it, and the forms show a field's prompt, and the
// program's questions, on the prompt row.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/bios_video.h"
#include "platform/video_memory.h"

namespace frontends {

struct Screen_Reading {
    std::string menu_entry;            // the highlighted menu entry; empty when no menu shows
    std::optional<std::string> field;  // the text of the field being edited, when one is
    std::string prompt_row;            // the prompt row while a field is edited: its prompt or a question
    bool operator==(const Screen_Reading&) const = default;
};

// A field's cells on one row of the page: columns `first` to `last`, from 1.
struct Field_Span {
    int row = 0, first = 0, last = 0;
    bool Holds(int col, int at_row) const { return at_row == row && col >= first && col <= last; }
    bool operator==(const Field_Span&) const = default;
};

// The field being edited: the run of white-on-blue cells the cursor stands
// in, or just after (at the end of a full field), between brackets.
std::optional<Field_Span> Current_Field(const platform::Text_Page& page,
                                        const platform::Cursor_State& cursor);
// True when cell (`col`, `row`), from 1, shows a field that waits to be
// edited: the forms draw those light cyan on black, between brackets.
bool Idle_Field_Cell(const platform::Text_Page& page, int col, int row);
// True when cell (`col`, `row`), from 1, is in the colours of the field
// being edited (white on blue).
bool Active_Field_Colour(const platform::Text_Page& page, int col, int row);
// The row of the page the program's attention is on, from 1, where the page
// shows it: the row of the menu marker.
std::optional<int> Focus_Row(const platform::Text_Page& page);
// The menu entry, the field and the prompt row as the page shows them now,
// in UTF-8, runs of blanks as one space.
Screen_Reading Read_Screen(const platform::Text_Page& page, const platform::Cursor_State& cursor);
// The menu's entries, top to bottom, and which of them is highlighted
// (from 0): the rows above and below the marker's whose stretch under the
// bar shows a hot letter (bright white on the menu's colours). Empty when no
// menu shows.
struct Menu_Reading {
    std::vector<std::string> entries;
    int highlighted = -1;
    int first_row = 0;                // of the first entry, from 1
    int first_col = 0, last_col = 0;  // the bar's columns, from 1
    bool operator==(const Menu_Reading&) const = default;
};
Menu_Reading Read_Menu(const platform::Text_Page& page);
// The page's words as a person reads them aloud, a line a row: block art,
// frames and the fields' padding left out, runs of blanks as one space,
// rows left empty dropped.
std::string Screen_Words(const platform::Text_Page& page);
// Row `row` (from 1) of the page in UTF-8, trailing blanks left out.
std::string Screen_Row_Text(const platform::Text_Page& page, int row);

}  // namespace frontends
