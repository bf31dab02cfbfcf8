/*
 * Writes text into the visible page's memory, using the BIOS services only to read and set the
 * cursor. Write fetches the cursor once, lets Put move a local copy through the text, scrolling
 * where needed, and stores it at the end. Positions count from 1 here and from 0 in the BIOS;
 * Get_Position and Set_Position convert between them. Attr colours new characters and blanked
 * cells alike.
 */
#include "platform/console.h"

#include "platform/bios_video.h"
#include "platform/clock.h"
#include "platform/speaker.h"
#include "platform/video_memory.h"

namespace platform {

namespace {

constexpr int Columns = Text_Columns;
constexpr int Rows = Text_Rows;
constexpr uint8_t Blank = 0x20;

uint8_t Attr = 0x07;

struct Cell_Position {
    int col = 1, row = 1;  // counted from 1
};

Cell_Position Get_Position() {
    Registers regs{.ax = 0x0300, .bx = Word(Active_Page(), 0)};
    Video_Service(regs);
    return {Low(regs.dx) + 1, High(regs.dx) + 1};
}

void Set_Position(Cell_Position at) {
    Registers regs{.ax = 0x0200,
                   .bx = Word(Active_Page(), 0),
                   .dx = Word(static_cast<uint8_t>(at.row - 1), static_cast<uint8_t>(at.col - 1))};
    Video_Service(regs);
}

// A cell is two bytes, character then attribute, so column 80 of row 25 is at 24 * 160 + 158 =
// 3998.
uint32_t Offset(int col, int row) {
    return static_cast<uint32_t>((row - 1) * Columns * 2 + (col - 1) * 2);
}

void Blank_Row(int row) {
    for (int col = 1; col <= Columns; ++col) {
        Poke(Visible_Segment(), Offset(col, row), Blank);
        Poke(Visible_Segment(), Offset(col, row) + 1, Attr);
    }
}

void Scroll_Up() {
    const Text_Page& page = Visible_Page();
    // Rows 2 to 25, 3840 bytes, move up to offset 0. The last row still holds its old text
    // afterwards, hence the blanking.
    Move_To_Memory(Visible_Segment(), 0,
                   std::span<const uint8_t>(page.data() + Columns * 2, (Rows - 1) * Columns * 2));
    Blank_Row(Rows);
}

void Line_Feed(Cell_Position& at) {
    if (at.row < Rows) {
        ++at.row;
    } else {
        Scroll_Up();
    }
}

void Beep() {
    Sound(800);
    Pass_Time_Us(100000);
    No_Sound();
}

void Put(Cell_Position& at, uint8_t c) {
    switch (c) {
        case '\r':
            at.col = 1;
            return;
        case '\n':
            Line_Feed(at);
            return;
        case '\b':
            // Only the cursor moves; the character stays, and column 1 is the limit.
            if (at.col > 1) --at.col;
            return;
        case 0x07:
            Beep();
            return;
        default:
            break;
    }
    Poke(Visible_Segment(), Offset(at.col, at.row), c);
    Poke(Visible_Segment(), Offset(at.col, at.row) + 1, Attr);
    // The wrap comes at once, not with the next character: filling column 80 of row 25 already
    // scrolls.
    if (++at.col > Columns) {
        at.col = 1;
        Line_Feed(at);
    }
}

// A cursor the BIOS was told to put off the screen writes from the nearest cell.
Cell_Position On_Screen(Cell_Position at) {
    if (at.col < 1 || at.col > Columns) at.col = at.col < 1 ? 1 : Columns;
    if (at.row < 1 || at.row > Rows) at.row = at.row < 1 ? 1 : Rows;
    return at;
}

}  // namespace

void Console_Reset() {
    Attr = 0x07;
}

void Text_Color(uint8_t colour) {
    // Bits 4 to 6 are the background. With 17h current, colour 8Eh gives 9Eh.
    Attr = static_cast<uint8_t>((Attr & 0x70) | (colour & 0x8F));
}

uint8_t Text_Attr() {
    return Attr;
}

void Write(std::string_view text) {
    Cell_Position at = On_Screen(Get_Position());
    for (char c : text)
        Put(at, static_cast<uint8_t>(c));
    Set_Position(at);
}

void Write_Line(std::string_view text) {
    Write(text);
    Write("\r\n");
}

void Clr_Scr() {
    for (int row = 1; row <= Rows; ++row)
        Blank_Row(row);
    Set_Position({1, 1});
}

void Goto_XY(int col, int row) {
    if (col < 1 || col > Columns || row < 1 || row > Rows) return;
    Set_Position({col, row});
}

int Where_X() {
    return Get_Position().col;
}

int Where_Y() {
    return Get_Position().row;
}

int Window_Bottom() {
    return Rows - 1;
}

}  // namespace platform
