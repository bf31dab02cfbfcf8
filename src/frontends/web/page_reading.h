// What the page says of the screen, for its screen reader text and its
// phone panel, read off the PC's page and cursor only: the menu and its
// entries, the field being edited with its plain name from the forms
// table, its prompt and its text, and the screen's words.
#pragma once

#include <optional>
#include <string>

#include "frontends/shared/screen_reading.h"
#include "platform/bios_video.h"
#include "platform/video_memory.h"

namespace frontends {

struct Page_Reading {
    Screen_Reading screen;
    Menu_Reading menu;
    std::string label;  // the field's plain name; empty where no form's field matches
    std::string words;  // Screen_Words
};

// The plain name of the field being edited: the form whose fields all show
// in the fields' colours where the forms table puts them, and its field
// under the cursor.
std::string Current_Field_Label(const platform::Text_Page& page, const platform::Cursor_State& cursor);
Page_Reading Read_Page(const platform::Text_Page& page, const platform::Cursor_State& cursor);
// For the page's script, a line each: the highlighted menu entry; "1" when
// a field is edited, else "0"; its text; the prompt row; its label; the
// highlighted entry's number (from 0, -1 for no menu); the number of
// entries and each entry; then the screen's words.
std::string Reading_Lines(const Page_Reading& reading);

}  // namespace frontends
