/*
 * Reads the PC's text page and cursor into one structure, then flattens it into newline-separated
 * text for the page's script. The edited field gets its name from the first form whose whole
 * layout is on the page and which has a field of exactly the span under the cursor.
 */
#include "frontends/web/page_reading.h"

#include "data/cp437.h"
#include "forms/form_catalogue.h"

namespace frontends {

namespace {

// Every field of `form` shows where the table puts it, in the fields' colours.
bool Shows(const platform::Text_Page& page, const forms::Form_Definition& form) {
    for (uint8_t n = 0; n < form.field_count; ++n) {
        const forms::Field_Row& field = form.fields[n];
        for (int col = field.column; col < field.column + field.width; ++col) {
            // The field being edited may have its own colour, so either colour counts.
            if (!Idle_Field_Cell(page, col, field.row) && !Active_Field_Colour(page, col, field.row))
                return false;
        }
    }
    return true;
}

}  // namespace

std::string Current_Field_Label(const platform::Text_Page& page, const platform::Cursor_State& cursor) {
    const std::optional<Field_Span> span = Current_Field(page, cursor);
    if (!span) return {};
    for (const forms::Form_Entry& entry : forms::Form_Table) {
        const forms::Form_Definition& form = *entry.definition;
        // A form that shows but has no matching field does not end the search; later forms are
        // still tried.
        if (!Shows(page, form)) continue;
        for (uint8_t n = 0; n < form.field_count; ++n) {
            const forms::Field_Row& field = form.fields[n];
            // The span's last column is inclusive: column 10 with width 5 matches 10 to 14.
            if (field.row == span->row && field.column == span->first &&
                field.column + field.width - 1 == span->last)
                return data::Cp437_To_Utf8(
                    std::string(forms::Field_Label(form, static_cast<uint8_t>(n + 1))));
        }
    }
    return {};
}

Page_Reading Read_Page(const platform::Text_Page& page, const platform::Cursor_State& cursor) {
    return {.screen = Read_Screen(page, cursor),
            .menu = Read_Menu(page),
            .label = Current_Field_Label(page, cursor),
            .words = Screen_Words(page)};
}

std::string Reading_Lines(const Page_Reading& reading) {
    const Screen_Reading& screen = reading.screen;
    // Without a field, "0" is followed by an empty line, so the prompt row stays fourth and the
    // entry count seventh.
    std::string text = screen.menu_entry + '\n' + (screen.field ? "1\n" + *screen.field : "0\n") + '\n' +
                       screen.prompt_row + '\n' + reading.label + '\n' +
                       std::to_string(reading.menu.highlighted) + '\n' +
                       std::to_string(reading.menu.entries.size());
    for (const std::string& entry : reading.menu.entries)
        text += '\n' + entry;
    return text + '\n' + reading.words;
}

}  // namespace frontends
