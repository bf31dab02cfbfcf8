#include "frontends/shared/screen_reading.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "data/cp437.h"
#include "data/menu_marker.h"

namespace frontends {

namespace {

constexpr uint8_t Menu_Marker = data::Menu_Marker_Char;
// White on blue: the field being edited (and the menu's bar).
constexpr uint8_t Active_Field_Attribute = 0x1F;
// Light cyan on black: the fields waiting to be edited.
constexpr uint8_t Idle_Field_Attribute = 0x0B;
// What fills the unused end of a field: the pad character and blanks.
constexpr uint8_t Pad_Char = 250;
constexpr int Prompt_Row = 24;

std::size_t Cell(int col, int row) {
    // A cell takes two bytes, the character and then its attribute, so with 80 columns, column 1
    // of row 2 starts at byte 160. Nothing is range-checked; callers keep to the page.
    return static_cast<std::size_t>((row - 1) * platform::Text_Columns + (col - 1)) * 2;
}

uint8_t Char_At(const platform::Text_Page& page, int col, int row) {
    return page[Cell(col, row)];
}

uint8_t Attribute_At(const platform::Text_Page& page, int col, int row) {
    return page[Cell(col, row) + 1];
}

bool Blank(uint8_t c) {
    return c == ' ' || c == 0 || c == 255;
}

// Columns `first` to `last` of `row` as words: blanks at either end left
// out, runs of blanks inside as one space.
std::string Words(const platform::Text_Page& page, int row, int first, int last) {
    std::string cp437;
    for (int col = first; col <= last; ++col) {
        const uint8_t c = Char_At(page, col, row);
        if (Blank(c)) {
            // A blank is added only after a word, so leading ones vanish and at most one is left
            // at the end to drop.
            if (!cp437.empty() && cp437.back() != ' ') cp437.push_back(' ');
        } else {
            cp437.push_back(static_cast<char>(c));
        }
    }
    if (!cp437.empty() && cp437.back() == ' ') cp437.pop_back();
    return data::Cp437_To_Utf8(cp437);
}

// The bar on the marker's row: from the column after the marker to its
// last cell in the bar's colours; none without a marker on the row.
std::optional<std::pair<int, int>> Bar_Columns(const platform::Text_Page& page, int row) {
    int marker = 1;
    while (marker < platform::Text_Columns && Char_At(page, marker, row) != Menu_Marker)
        ++marker;
    if (marker == platform::Text_Columns) return std::nullopt;
    const uint8_t bar = Attribute_At(page, marker + 1, row);
    int last = marker + 1;
    while (last < platform::Text_Columns && Attribute_At(page, last + 1, row) == bar)
        ++last;
    return std::pair{marker + 1, last};
}

std::string Menu_Entry(const platform::Text_Page& page, int row) {
    const auto bar = Bar_Columns(page, row);
    return bar ? Words(page, row, bar->first, bar->second) : std::string{};
}

// An entry's hot letter: bright white on black, under the bar's columns.
constexpr uint8_t Hot_Letter_Attribute = 0x0F;

bool Entry_Row(const platform::Text_Page& page, int row, std::pair<int, int> columns) {
    for (int col = columns.first; col <= columns.second; ++col) {
        if (Attribute_At(page, col, row) == Hot_Letter_Attribute && !Blank(Char_At(page, col, row)))
            return true;
    }
    return false;
}

// Block art, frames and lines (code page 437's 176-223) and the fields'
// padding: nothing a voice should read.
bool Drawn(uint8_t c) {
    return (c >= 176 && c <= 223) || c == Pad_Char || c == 254;
}

// The run of cells in the colours of (`col`, `row`) that holds it.
Field_Span Run(const platform::Text_Page& page, int col, int row) {
    const uint8_t attribute = Attribute_At(page, col, row);
    Field_Span span{row, col, col};
    while (span.first > 1 && Attribute_At(page, span.first - 1, row) == attribute)
        --span.first;
    while (span.last < platform::Text_Columns && Attribute_At(page, span.last + 1, row) == attribute)
        ++span.last;
    return span;
}

// The forms draw every field between brackets; a window over a form (the
// help) has its own lines in the same colours, but not so.
bool Bracketed(const platform::Text_Page& page, const Field_Span& span) {
    return span.first > 1 && span.last < platform::Text_Columns &&
           Char_At(page, span.first - 1, span.row) == '[' && Char_At(page, span.last + 1, span.row) == ']';
}

std::optional<std::string> Field_Text(const platform::Text_Page& page, const platform::Cursor_State& cursor) {
    const std::optional<Field_Span> span = Current_Field(page, cursor);
    if (!span) return std::nullopt;
    int last = span->last;
    while (last >= span->first &&
           (Char_At(page, last, span->row) == Pad_Char || Blank(Char_At(page, last, span->row))))
        --last;
    std::string cp437;
    for (int at = span->first; at <= last; ++at)
        cp437.push_back(static_cast<char>(Char_At(page, at, span->row)));
    return data::Cp437_To_Utf8(cp437);
}

}  // namespace

std::optional<Field_Span> Current_Field(const platform::Text_Page& page,
                                        const platform::Cursor_State& cursor) {
    if (cursor.hidden || cursor.col < 1 || cursor.col > platform::Text_Columns || cursor.row < 1 ||
        cursor.row > platform::Text_Rows)
        return std::nullopt;
    const int row = cursor.row;
    int col = cursor.col;
    if (Attribute_At(page, col, row) != Active_Field_Attribute) {
        if (col == 1 || Attribute_At(page, col - 1, row) != Active_Field_Attribute) return std::nullopt;
        --col;
    }
    const Field_Span span = Run(page, col, row);
    if (!Bracketed(page, span)) return std::nullopt;
    return span;
}

bool Idle_Field_Cell(const platform::Text_Page& page, int col, int row) {
    return col >= 1 && col <= platform::Text_Columns && row >= 1 && row <= platform::Text_Rows &&
           Attribute_At(page, col, row) == Idle_Field_Attribute && Bracketed(page, Run(page, col, row));
}

bool Active_Field_Colour(const platform::Text_Page& page, int col, int row) {
    return Attribute_At(page, col, row) == Active_Field_Attribute;
}

std::optional<int> Focus_Row(const platform::Text_Page& page) {
    for (std::size_t cell = 0; cell * 2 < page.size(); ++cell) {
        if (page[cell * 2] == Menu_Marker) return static_cast<int>(cell / platform::Text_Columns) + 1;
    }
    return std::nullopt;
}

Screen_Reading Read_Screen(const platform::Text_Page& page, const platform::Cursor_State& cursor) {
    Screen_Reading reading;
    if (const std::optional<int> row = Focus_Row(page)) reading.menu_entry = Menu_Entry(page, *row);
    reading.field = Field_Text(page, cursor);
    if (reading.field) reading.prompt_row = Words(page, Prompt_Row, 1, platform::Text_Columns);
    return reading;
}

Menu_Reading Read_Menu(const platform::Text_Page& page) {
    Menu_Reading menu;
    const std::optional<int> focus = Focus_Row(page);
    if (!focus) return menu;
    const auto bar = Bar_Columns(page, *focus);
    if (!bar) return menu;
    int first = *focus, last = *focus;
    while (first > 1 && Entry_Row(page, first - 1, *bar))
        --first;
    while (last < platform::Text_Rows && Entry_Row(page, last + 1, *bar))
        ++last;
    for (int row = first; row <= last; ++row)
        menu.entries.push_back(Words(page, row, bar->first, bar->second));
    menu.highlighted = *focus - first;
    menu.first_row = first;
    menu.first_col = bar->first;
    menu.last_col = bar->second;
    return menu;
}

std::string Screen_Words(const platform::Text_Page& page) {
    std::string text;
    for (int row = 1; row <= platform::Text_Rows; ++row) {
        std::string cp437;
        for (int col = 1; col <= platform::Text_Columns; ++col) {
            const uint8_t c = Char_At(page, col, row);
            if (Blank(c) || Drawn(c) || c == Menu_Marker) {
                if (!cp437.empty() && cp437.back() != ' ') cp437.push_back(' ');
            } else {
                cp437.push_back(static_cast<char>(c));
            }
        }
        while (!cp437.empty() && cp437.back() == ' ')
            cp437.pop_back();
        if (cp437.empty()) continue;
        if (!text.empty()) text += '\n';
        text += data::Cp437_To_Utf8(cp437);
    }
    return text;
}

// Blanks at the start and inside stay, so the text keeps its columns, unlike in Words.
std::string Screen_Row_Text(const platform::Text_Page& page, int row) {
    int last = platform::Text_Columns;
    while (last > 0 && Blank(Char_At(page, last, row)))
        --last;
    std::string cp437;
    for (int col = 1; col <= last; ++col)
        cp437.push_back(static_cast<char>(Char_At(page, col, row)));
    return data::Cp437_To_Utf8(cp437);
}

}  // namespace frontends
