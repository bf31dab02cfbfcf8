// The pop-up menu engine over random records: 1 to 30 entries of any text,
// any columns, hot-key style, frame, margin, position and colours, saving
// the screen or drawing over it, a hook that may end the menu, then random
// keys and mouse actions; once they are used up, Enter.
//
// At every wait: the bar stands on an entry from 1 to the count, its marker
// is on the screen where the entry is, the menu (with its shadow) lies on
// the page and nothing outside it has changed. After the menu: the code is
// 0, 1 or the hook's, the entry valid; with the screen saved, the page and
// cursor are exactly as before, otherwise the cursor's shape is; no window
// and no heap is held.
#include <array>
#include <cstdint>
#include <string>

#include "fuzz_machine.h"
#include "menu/popup_menu.h"
#include "platform/bios_video.h"
#include "platform/heap.h"
#include "platform/video_memory.h"
#include "screen/keyboard.h"
#include "screen/screen_writes.h"
#include "screen/window_stack.h"

namespace {

// Caps how many events one input can queue; bytes past that point are left unread.
constexpr std::size_t Max_Keys = 2000;
constexpr std::size_t Max_Text = 50;  // a little over the 40 a text may hold
// Code 10h, which code page 437 shows as a right-pointing triangle.
constexpr uint8_t Marker_Char = 16;
// Waits with an empty queue that are tolerated, each answered with Enter. The count is raised
// before it is compared, so the fifth such wait is the one that fails.
constexpr int Enters_Allowed = 4;

// Kept in a global because the wait check, the explainer and the function given to fuzz::Run are
// plain function pointers that take no arguments, so they have no other way to reach the case
// being run.
struct Run_State {
    menu::Menu_Record record;
    menu::Menu_Layout layout;
    bool save = false;
    // Handed to Run_Menu, and read by Check_Wait in the middle of the run as the place where the
    // bar stands.
    int16_t entry = 1;
    int16_t code = -1;
    uint8_t hook_key = 0;
    int16_t hook_code = 0;
    platform::Text_Page before{};
    int waits_used_up = 0;
};

Run_State State;

std::string Cell_Name(int col, int row) {
    return "(" + std::to_string(col) + "," + std::to_string(row) + ")";
}

// The menu's hook. On the one chosen key it swallows the key and sets the code; any other key
// passes through with both left as they were.
void End_On_Key(uint8_t& key, int16_t, int16_t& code) {
    if (key != State.hook_key) return;
    key = screen::Key_None;
    code = State.hook_code;
}

// Frame styles from 5 up carry a shadow. The layout's frame is asked, not the record's, so this
// holds only once State.layout is filled.
bool Has_Shadow() {
    return State.layout.Menu.Frame >= 5;
}

// The menu's cells, its shadow included.
bool In_Menu(int col, int row) {
    const menu::Menu_Layout& l = State.layout;
    // The shadow falls one column to the left and one row below. With Left 10 and Bottom 12 the
    // menu's cells start at column 9 and end at row 13; with Left 1 there is no column for it, so
    // the left edge stays at 1.
    const int left = Has_Shadow() && l.Menu.Left > 1 ? l.Menu.Left - 1 : l.Menu.Left;
    const int bottom = Has_Shadow() ? l.Bottom + 1 : l.Bottom;
    return col >= left && col <= l.Right && row >= l.Menu.Top && row <= bottom;
}

// Checks the layout once, before the menu runs. Check_Wait then relies on the same rectangle to
// tell the menu's cells from the rest of the page.
void Check_Placed() {
    const menu::Menu_Layout& l = State.layout;
    const int bottom = Has_Shadow() ? l.Bottom + 1 : l.Bottom;
    if (l.Menu.Left < 1 || l.Right > 80 || l.Menu.Left > l.Right || l.Menu.Top < 1 ||
        bottom > screen::Screen_Rows || l.Menu.Top > l.Bottom) {
        fuzz::Fail("menu placed at " + Cell_Name(l.Menu.Left, l.Menu.Top) + "-" + Cell_Name(l.Right, bottom));
    }
    for (int16_t n = 1; n <= l.Menu.Count; ++n) {
        const int marker = menu::Entry_Column(l, n) - 1;
        const int row = menu::Entry_Row(l, n);
        // The marker stands one column before the entry's text, so marker + Entry_Width is the
        // text's last cell: text from column 5 with width 10 has its marker at 4 and ends at 14.
        if (!In_Menu(marker, row) || !In_Menu(marker + l.Entry_Width, row)) {
            fuzz::Fail("entry " + std::to_string(n) + " at " + Cell_Name(marker, row) +
                       " is not inside the menu");
        }
    }
}

// The order matters: the entry number is checked before its row and column are worked out, and
// those are checked against the screen before the cell is read.
void Check_Wait() {
    const menu::Menu_Layout& l = State.layout;
    const int16_t entry = State.entry;
    if (entry < 1 || entry > l.Menu.Count) fuzz::Fail("bar on entry " + std::to_string(entry));
    const int row = menu::Entry_Row(l, entry);
    const int marker = menu::Entry_Column(l, entry) - 1;
    if (marker < 1 || marker > 80 || row < 1 || row > screen::Screen_Rows) {
        fuzz::Fail("entry " + std::to_string(entry) + " is off the screen at " + Cell_Name(marker, row));
    }
    if (!In_Menu(marker, row)) fuzz::Fail("entry " + std::to_string(entry) + " lies outside the menu");
    // The marker has its own foreground colour but takes the bar's background, so a bar drawn on
    // another entry fails here too.
    if (fuzz::Char_At(marker, row) != Marker_Char ||
        fuzz::Attr_At(marker, row) != screen::Make_Attr(l.Menu.Marker_Fg, l.Menu.Bar_Bg)) {
        fuzz::Fail("no marker at " + Cell_Name(marker, row) + " for entry " + std::to_string(entry));
    }
    const platform::Text_Page& page = platform::Visible_Page();
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
            // A cell is two bytes, character then attribute, and a row is 160 bytes. Columns and
            // rows count from 1: column 3 of row 2 is at 160 + 4 = 164, its attribute at 165.
            const auto at = static_cast<std::size_t>((r - 1) * 160 + (c - 1) * 2);
            if ((page[at] != State.before[at] || page[at + 1] != State.before[at + 1]) && !In_Menu(c, r)) {
                fuzz::Fail("cell " + Cell_Name(c, r) + " outside the menu changed");
            }
        }
    }
    // Only waits that find the queue empty are counted, since the && skips the increment while
    // events remain.
    if (fuzz::Queued() == 0 && ++State.waits_used_up > Enters_Allowed)
        fuzz::Fail("Enter does not end the menu");
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, a byte from 80h up would be negative and u >> 4 would index before
        // the digits.
        const auto u = static_cast<uint8_t>(c);
        if (u >= 32 && u < 127 && c != '"' && c != '\\') {
            out += c;
        } else {
            // The one-character std::string makes the + signs join text; a literal plus a char
            // would move the pointer instead. Byte B0h comes out as \xb0.
            out += "\\x" + std::string(1, "0123456789abcdef"[u >> 4]) + "0123456789abcdef"[u & 15];
        }
    }
    return out + "\"";
}

// Prints the record as drawn from the input and the layout made from it side by side, so a value
// changed by Prepare_Menu can be seen.
std::string Explain() {
    const menu::Menu_Record& m = State.record;
    const menu::Menu_Layout& l = State.layout;
    std::string text = "record: count " + std::to_string(m.Count) + " columns " + std::to_string(m.Columns) +
                       " hot keys " + std::to_string(m.Hot_Keys) + " left " + std::to_string(m.Left) +
                       " top " + std::to_string(m.Top) + " frame " + std::to_string(m.Frame) + " margin " +
                       std::to_string(m.Margin) + " save " + std::to_string(State.save) + " title " +
                       Quoted(m.Title) + " subtitle " + Quoted(m.Subtitle) + "\n";
    for (int i = 1; i <= m.Count; ++i)
        text += "  entry " + std::to_string(i) + " " + Quoted(m.Entries[static_cast<std::size_t>(i)]) + "\n";
    text += "layout: count " + std::to_string(l.Menu.Count) + " columns " + std::to_string(l.Menu.Columns) +
            " width " + std::to_string(l.Entry_Width) + " left " + std::to_string(l.Menu.Left) + " right " +
            std::to_string(l.Right) + " top " + std::to_string(l.Menu.Top) + " bottom " +
            std::to_string(l.Bottom) + " header " + std::to_string(l.Header_Rows) + " frame " +
            std::to_string(l.Menu.Frame) + "; bar on " + std::to_string(State.entry) + "\n";
    return text;
}

void Run() {
    menu::Run_Menu(State.record, State.save, State.entry, State.code);
}

// Of six kinds, two type a character, two press a key that has only a scan code, one moves the
// mouse and one clicks.
fuzz::Event Key_Event(uint8_t kind, uint8_t value) {
    fuzz::Event event;
    switch (kind % 6) {
        case 0:
        case 1:
            // Character 0 marks a key without a character, so a zero value becomes a space.
            event.character = value == 0 ? ' ' : value;
            break;
        case 2:
        case 3:
            event.scan = value;
            break;
        case 4:
            return fuzz::Mouse_Event(value);
        default:
            return fuzz::Click_Event(value);
    }
    return event;
}

// Whatever the screen held before: a pattern from one seed byte.
void Fill_Screen(uint8_t seed, uint16_t segment) {
    // The added 1 keeps seed 0 from starting at zero. The same seed gives the same screen, so a
    // kept input replays exactly.
    uint32_t x = seed * 2654435761u + 1;
    for (uint32_t at = 0; at < platform::Page_Bytes; ++at) {
        x = x * 1103515245u + 12345u;
        // Bits 16 to 23 are used because the low bits of such a generator repeat after a short
        // cycle.
        platform::Poke(segment, at, static_cast<uint8_t>(x >> 16));
    }
}

}  // namespace

// Fields are drawn in a fixed order, so adding or moving a read changes what every saved input
// after that point means.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in{data, size};
    // One bit per switch: 1 no mouse, 2 MDA, 4 save the screen, 8 Esc may end the menu, 16 hook. A
    // value of 13 gives VGA without a mouse, screen saved, Esc allowed.
    const uint8_t setup = in.Byte();
    platform::Machine_Config config;
    config.mouse = (setup & 1) == 0;
    config.adapter = (setup & 2) != 0 ? platform::Adapter::Mda : platform::Adapter::Vga;
    fuzz::Boot(config);
    // The process runs many inputs, so nothing of the last case may remain, the count of empty
    // waits above all.
    State = Run_State{};
    State.save = (setup & 4) != 0;

    menu::Menu_Record& m = State.record;
    menu::Init_Menu(m);
    m.Count = static_cast<int16_t>(in.Range(1, 30));
    // Columns, Left, Top and Margin take any value from 0 to 255. Check_Placed expects a layout on
    // the page all the same.
    m.Columns = in.Byte();
    m.Hot_Keys = in.Byte() % 8;
    m.Left = in.Byte();
    m.Top = in.Byte();
    m.Frame = in.Byte() % 12;
    m.Bar_Fg = in.Byte() & 15;
    m.Bar_Bg = in.Byte() & 15;
    m.Text_Fg = in.Byte() & 15;
    m.Text_Bg = in.Byte() & 15;
    m.Marker_Fg = in.Byte() & 15;
    m.Margin = in.Byte();
    m.Esc_Exit = (setup & 8) != 0;
    if ((setup & 16) != 0) {
        m.Hook = End_On_Key;
        State.hook_key = in.Byte();
        State.hook_code = static_cast<int16_t>(in.Byte() | in.Byte() << 8);
    }
    m.Title = in.Text(Max_Text);
    m.Subtitle = in.Text(Max_Text);
    for (int i = 1; i <= m.Count; ++i)
        m.Entries[static_cast<std::size_t>(i)] = in.Text(Max_Text);
    State.entry = static_cast<int16_t>(in.Range(1, m.Count));

    Fill_Screen(in.Byte(), screen::Video_Base);
    const uint8_t cursor_col = static_cast<uint8_t>(in.Range(1, 80));
    const uint8_t cursor_row = static_cast<uint8_t>(in.Range(1, 25));
    // The bottom line is drawn first so that the top line can be kept from passing it.
    const uint8_t bottom = static_cast<uint8_t>(in.Range(1, 15));
    const uint8_t top = static_cast<uint8_t>(in.Range(0, bottom));
    screen::Set_Cursor_Pos(cursor_col, cursor_row);
    screen::Set_Cursor_Shape(top, bottom);
    // Taken after the fill and before the menu draws; both the wait check and the final comparison
    // measure against it.
    State.before = platform::Visible_Page();
    const std::size_t heap_before = platform::Mem_Avail();

    for (std::size_t n = 0; n < Max_Keys && !in.Used_Up(); ++n) {
        // Read into a local first, because the order in which a call's arguments are evaluated is
        // not fixed. If the input ends here, the value reads as 0.
        const uint8_t kind = in.Byte();
        fuzz::Queue(Key_Event(kind, in.Byte()));
    }
    fuzz::Set_Used_Up_Event({.character = 13, .scan = 0x1C});

    // The layout must be in State before the wait check is set, as Check_Wait reads it at the
    // first wait.
    State.layout = menu::Prepare_Menu(m);
    Check_Placed();
    fuzz::Set_Wait_Check(Check_Wait);
    fuzz::Set_Explainer(Explain);
    const int halted = fuzz::Run(Run);
    if (halted != -1) fuzz::Fail("the menu halted with code " + std::to_string(halted));

    const int16_t count = State.layout.Menu.Count;
    if (State.entry < 1 || State.entry > count) fuzz::Fail("chosen entry " + std::to_string(State.entry));
    // The hook's code may itself be 0 or 1. When it is 1, a code of 1 is accepted even if Esc may
    // not end the menu.
    const bool hook_code = m.Hook == End_On_Key && State.code == State.hook_code;
    if (State.code != 0 && State.code != 1 && !hook_code) fuzz::Fail("code " + std::to_string(State.code));
    if (State.code == 1 && !m.Esc_Exit && !hook_code) fuzz::Fail("Esc ended a menu that keeps it");
    const platform::Cursor_State cursor = platform::Cursor();
    if (cursor.start != top || cursor.end != bottom) fuzz::Fail("the cursor's shape was not put back");
    if (State.save) {
        if (platform::Visible_Page() != State.before)
            fuzz::Fail("the screen under the menu was not put back");
        if (cursor.col != cursor_col || cursor.row != cursor_row) fuzz::Fail("the cursor was not put back");
    }
    if (screen::Window_Count != 0) fuzz::Fail("a window left open");
    // The first figure was taken before Prepare_Menu, so memory kept by the layout step would show
    // here as well.
    if (platform::Mem_Avail() != heap_before) fuzz::Fail("the heap was not given back");
    return 0;
}
