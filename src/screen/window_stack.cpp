/*
 * Keeps a stack of text windows, saving the cells and cursor under each one before it is drawn and
 * putting them back when it closes, last opened first. Open_Window pushes through Push_Window and
 * then draws; Close_Window restores the cells, then the cursor, then gives the heap blocks back.
 * Both copy directions go through For_Each_Row, which clips to the page and to the buffer.
 * Window_Count and Windows are the shared state. Window_Init empties them without freeing blocks,
 * so it belongs before the first window.
 */
#include "screen/window_stack.h"

#include <algorithm>
#include <array>

#include "platform/bios_video.h"
#include "platform/console.h"
#include "platform/heap.h"
#include "platform/video_memory.h"
#include "screen/keyboard.h"
#include "screen/screen_writes.h"

namespace screen {

int Window_Count = 0;
uint8_t Shadow_Colour = 8;
uint8_t Screen_Rows = platform::Text_Rows;

namespace {

// An open window holds two heap blocks: its record and its saved cells. The
// record's fields are kept here; its block stands for the room it takes.
struct Window_Record {
    platform::Heap_Ptr record = platform::Nil;
    // Stays Nil when the rectangle has no cells; Close_Window then skips the restore but still
    // resets the cursor.
    platform::Heap_Ptr buffer = platform::Nil;
    std::size_t buffer_size = 0;
    uint8_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint8_t cursor_column = 1, cursor_row = 1;
    uint8_t cursor_top = 0, cursor_bottom = 0;
};

constexpr std::size_t Record_Bytes = 12;
constexpr uint8_t Shadow_Block = 219;
constexpr int Message_Cells = platform::Text_Columns;
constexpr std::size_t Largest_Rect_Bytes = 256 * 256 * 2;  // byte corners bound any rectangle

// Position 0 is unused, so Window_Count is itself the index of the top window.
std::array<Window_Record, Max_Windows + 1> Windows;  // positions 1-10

bool Has_Shadow(uint8_t style) {
    return style >= 5 && style <= 9;
}

// Both corners are inside the rectangle and a cell takes two bytes: (10, 5) to (19, 7) is 10 x 3
// cells, 60 bytes. Reversed corners give 0.
std::size_t Area_Bytes(int x1, int y1, int x2, int y2) {
    const int width = x2 - x1 + 1;
    const int height = y2 - y1 + 1;
    if (width <= 0 || height <= 0) return 0;
    return static_cast<std::size_t>(width * height * 2);
}

// A request larger than Max_Avail gives Nil and never reaches Get_Mem, so callers test for Nil.
platform::Heap_Ptr Take(std::size_t size) {
    if (platform::Max_Avail() < size) return platform::Nil;
    return platform::Get_Mem(size);
}

// Window_Count rises only after both blocks are held and the cells are saved, so each early return
// leaves the stack as it was.
void Push_Window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t style) {
    if (Window_Count >= Max_Windows) return;
    // The shadow lies one column to the left and one row below, so those cells are saved too: (10,
    // 5) to (30, 10) saves (9, 5) to (30, 11). Open_Window tests the same condition before drawing
    // the shadow; the two must stay in step.
    if (Has_Shadow(style) && x1 > 1) {
        --x1;
        ++y2;
    }
    Window_Record window;
    window.buffer_size = Area_Bytes(x1, y1, x2, y2);
    window.record = Take(Record_Bytes);
    if (window.record == platform::Nil) return;
    if (window.buffer_size > 0) {
        window.buffer = Take(window.buffer_size);
        if (window.buffer == platform::Nil) {
            platform::Free_Mem(window.record, Record_Bytes);
            return;
        }
        Save_Rect(x1, y1, x2, y2, platform::Heap_Bytes(window.buffer, window.buffer_size));
    }
    window.x1 = x1;
    window.y1 = y1;
    window.x2 = x2;
    window.y2 = y2;
    Get_Cursor(window.cursor_column, window.cursor_row, window.cursor_top, window.cursor_bottom);
    Windows[static_cast<std::size_t>(++Window_Count)] = window;
}

// For a window (10, 5) to (30, 10) the left strip is column 9, rows 6 to 11, and the lower strip
// is row 11, columns 10 to 28. Both lie inside the area that Push_Window saved.
void Draw_Shadow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
    const uint8_t attr = Make_Attr(Shadow_Colour, 0);
    const std::string block(1, static_cast<char>(Shadow_Block));
    const auto left = static_cast<uint8_t>(x1 - 1);
    const auto below = static_cast<uint8_t>(y2 + 1);
    for (int y = y1 + 1; y <= y2 + 1; ++y)
        Put_Attr_Text(left, static_cast<uint8_t>(y), attr, block);
    Put_Attr_Text(x1, below, attr, Repeat_Char(static_cast<uint8_t>(x2 - x1 - 1), Shadow_Block));
}

// Walks the rectangle a row at a time, handing `copy` the screen offset,
// buffer index and byte count of the part of each row that lies inside both
// the page and the buffer.
template <typename Copy_Run>
void For_Each_Row(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, std::size_t buffer_size, Copy_Run copy) {
    const int row_bytes = (x2 - x1 + 1) * 2;
    if (row_bytes <= 0) return;
    // The cap lets the size fit an int and changes no result, as no rectangle needs more bytes.
    const auto buffer_bytes = static_cast<int>(std::min(buffer_size, Largest_Rect_Bytes));
    for (int y = y1; y <= y2; ++y) {
        const int screen_start = Cell_Offset(x1, y);
        const int buffer_start = (y - y1) * row_bytes;
        // Later rows start still further on, so nothing after this one can fit either.
        if (buffer_start >= buffer_bytes) return;
        // A negative screen_start lies before the page. Skipping the same bytes on screen and in
        // the buffer keeps the remaining cells at their usual buffer places.
        const int low = std::max(0, -screen_start);
        int high = std::min(
            {row_bytes, static_cast<int>(platform::Page_Bytes) - screen_start, buffer_bytes - buffer_start});
        // Only whole cells are copied: 7 bytes of room become 6, so a character never goes without
        // its attribute.
        high -= high % 2;
        if (low < high) copy(screen_start + low, static_cast<std::size_t>(buffer_start + low), high - low);
    }
}

}  // namespace

void Open_Window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t f, uint8_t b, uint8_t style) {
    Push_Window(x1, y1, x2, y2, style);
    const bool shadow = Has_Shadow(style);
    // Styles with a shadow use the frame five below: style 7 draws frame 2.
    Fill_Box(x1, y1, x2, y2, f, b, shadow ? static_cast<uint8_t>(style - 5) : style);
    if (shadow && x1 > 1) Draw_Shadow(x1, y1, x2, y2);
}

void Close_Window() {
    if (Window_Count == 0) return;
    Window_Record& window = Windows[static_cast<std::size_t>(Window_Count)];
    if (window.buffer != platform::Nil) {
        Restore_Rect(window.x1, window.y1, window.x2, window.y2,
                     platform::Heap_Bytes(window.buffer, window.buffer_size));
        platform::Free_Mem(window.buffer, window.buffer_size);
    }
    Set_Cursor_Pos(window.cursor_column, window.cursor_row);
    Set_Cursor_Shape(window.cursor_top, window.cursor_bottom);
    platform::Free_Mem(window.record, Record_Bytes);
    // The reference points into Windows, so the slot may be cleared only after its handles and
    // sizes have served for the restore and the frees.
    window = {};
    --Window_Count;
}

void Show_Message(uint8_t x, uint8_t y, uint8_t f, uint8_t b, std::string_view s, uint8_t& key) {
    // The cut keeps the message within the single row of cells that saved can hold.
    s = s.substr(0, Message_Cells);
    std::array<uint8_t, 2 * Message_Cells> saved{};
    // The right edge is inclusive: 5 characters at column 10 end at 14. An empty message at column
    // 10 gives 9, a width of zero, and no cells are copied.
    const auto x2 = static_cast<uint8_t>(x + s.size() - 1);
    Save_Rect(x, y, x2, y, saved);
    Put_Text(x, y, f, b, s);
    key = Get_Key();
    Restore_Rect(x, y, x2, y, saved);
}

void Save_Rect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, std::span<uint8_t> buffer) {
    For_Each_Row(x1, y1, x2, y2, buffer.size(), [&](int offset, std::size_t at, int bytes) {
        // With Snow_Check off, the run moves as one block; with it on, each cell goes through
        // Synced_Read, character byte first and attribute second.
        if (!Snow_Check) {
            platform::Move_From_Memory(Video_Base, static_cast<uint32_t>(offset),
                                       buffer.subspan(at, static_cast<std::size_t>(bytes)));
            return;
        }
        for (int i = 0; i < bytes; i += 2) {
            const std::size_t cell = at + static_cast<std::size_t>(i);
            Synced_Read(offset + i, buffer[cell], buffer[cell + 1]);
        }
    });
}

// Clips exactly as Save_Rect does, so the same corners and buffer size put each cell back where it
// came from.
void Restore_Rect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, std::span<const uint8_t> buffer) {
    For_Each_Row(x1, y1, x2, y2, buffer.size(), [&](int offset, std::size_t at, int bytes) {
        if (!Snow_Check) {
            platform::Move_To_Memory(Video_Base, static_cast<uint32_t>(offset),
                                     buffer.subspan(at, static_cast<std::size_t>(bytes)));
            return;
        }
        for (int i = 0; i < bytes; i += 2) {
            const std::size_t cell = at + static_cast<std::size_t>(i);
            Synced_Store(offset + i, buffer[cell], buffer[cell + 1]);
        }
    });
}

void Move_Cursor(uint8_t x, uint8_t y) {
    platform::Goto_XY(x, y);
}

void Get_Cursor(uint8_t& column, uint8_t& row, uint8_t& top, uint8_t& bottom) {
    platform::Registers regs;
    regs.ax = 0x0300;
    regs.bx = platform::Word(platform::Active_Page(), 0);
    platform::Video_Service(regs);
    // The BIOS counts rows and columns from 0, the callers from 1.
    column = static_cast<uint8_t>(platform::Low(regs.dx) + 1);
    row = static_cast<uint8_t>(platform::High(regs.dx) + 1);
    top = platform::High(regs.cx) & 0x0F;
    bottom = platform::Low(regs.cx) & 0x0F;
}

void Set_Cursor_Pos(uint8_t column, uint8_t row) {
    platform::Registers regs;
    regs.bx = platform::Word(platform::Active_Page(), 0);
    regs.ax = 0x0200;
    // Row goes in the high byte and column in the low one, both from 0: column 10, row 5 is
    // 0x0409.
    regs.dx = platform::Word(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
    platform::Video_Service(regs);
}

void Set_Cursor_Shape(uint8_t top, uint8_t bottom) {
    platform::Registers regs;
    regs.ax = 0x0100;
    regs.cx = (top == 0 && bottom == 0) ? uint16_t{0x2000} : platform::Word(top, bottom);
    platform::Video_Service(regs);
}

void Cursor_Full() {
    if (Colour_Display) {
        Set_Cursor_Shape(0, 7);
    } else {
        Set_Cursor_Shape(0, 13);
    }
}

void Cursor_Normal() {
    if (Colour_Display) {
        Set_Cursor_Shape(6, 7);
    } else {
        Set_Cursor_Shape(12, 13);
    }
}

void Cursor_Off() {
    Set_Cursor_Shape(0, 0);
}

void Window_Init() {
    Shadow_Colour = 8;
    // Window_Bottom counts from 0, so 24 means 25 rows.
    Screen_Rows = static_cast<uint8_t>(platform::Window_Bottom() + 1);
    Window_Count = 0;
    Windows = {};
}

}  // namespace screen
