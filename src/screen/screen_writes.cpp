/*
 * Draws text, boxes and cleared areas by storing character and attribute pairs in the text buffer
 * at Video_Base. The drawing routines all come down to Put_Attr_Text, which either copies a run of
 * cells as one block or, with Snow_Check set, stores them one at a time in step with the display's
 * retrace. Detect_Display chooses the buffer and the path from the BIOS video mode and adapter
 * probes, so Screen_Init belongs before any drawing. Coordinates count from 1, and cells outside
 * the page are dropped.
 */
#include "screen/screen_writes.h"

#include <algorithm>
#include <array>

#include "platform/bios_video.h"
#include "platform/io_ports.h"
#include "platform/video_memory.h"

namespace screen {

uint16_t Video_Base = platform::Colour_Segment;
bool Snow_Check = false;
bool Colour_Display = true;

namespace {

constexpr int Max_Write = platform::Text_Columns;
constexpr uint8_t Retrace_Vertical = 0x08;
constexpr uint8_t Retrace_Horizontal = 0x01;

struct Frame_Chars {
    uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};

constexpr std::array<Frame_Chars, 5> Frames = {{
    {32, 32, 32, 32, 32, 32},
    {218, 191, 192, 217, 196, 179},
    {201, 187, 200, 188, 205, 186},
    {214, 183, 211, 189, 196, 186},
    {213, 184, 212, 190, 205, 179},
}};

Frame_Chars Frame_For(uint8_t style) {
    // Styles 0-4 pick a row of the table, style 0 being a frame of blanks. From 5 up the style is
    // itself the character for all six parts, so 219 draws a solid block frame.
    if (style < Frames.size()) return Frames[style];
    return {style, style, style, style, style, style};
}

// Waits for the start of a retrace, when the adapter can be touched without snow.
void Wait_Retrace() {
    // A vertical retrace already under way is long enough to use at once.
    if (platform::Port_In(0x3DA) & Retrace_Vertical) return;
    // Lets a horizontal retrace already in progress run out, so that the next loop catches the
    // start of a new one and not the tail of the old.
    while (platform::Port_In(0x3DA) & Retrace_Horizontal) {
    }
    while (!(platform::Port_In(0x3DA) & Retrace_Horizontal)) {
    }
}

}  // namespace

int Cell_Offset(int x, int y) {
    // Cell (1, 1) is offset 0 and (80, 25) is 24 * 160 + 158 = 3998. Column 81 of row 1 gives 160,
    // the first cell of row 2, which is why long text wraps.
    return (y - 1) * Row_Bytes + (x - 1) * 2;
}

bool In_Page(int offset) {
    // The attribute byte at offset + 1 has to fit as well, so 3998 is the last offset accepted.
    return offset >= 0 && offset + 1 < static_cast<int>(platform::Page_Bytes);
}

void Synced_Store(int offset, uint8_t ch, uint8_t attr) {
    if (!In_Page(offset)) return;
    const auto at = static_cast<uint32_t>(offset);
    // An interrupt between the wait and the two accesses could use up the short retrace, so
    // interrupts stay off until both bytes are done.
    platform::Disable_Interrupts();
    Wait_Retrace();
    platform::Poke(Video_Base, at, ch);
    platform::Poke(Video_Base, at + 1, attr);
    platform::Enable_Interrupts();
}

void Synced_Read(int offset, uint8_t& ch, uint8_t& attr) {
    if (!In_Page(offset)) return;
    const auto at = static_cast<uint32_t>(offset);
    platform::Disable_Interrupts();
    Wait_Retrace();
    ch = platform::Peek(Video_Base, at);
    attr = platform::Peek(Video_Base, at + 1);
    platform::Enable_Interrupts();
}

void Put_Attr_Text(uint8_t x, uint8_t y, uint8_t attr, std::string_view s) {
    // The cap also guarantees that the text fits the fixed cells buffer below.
    const auto length = static_cast<int>(std::min<std::size_t>(s.size(), Max_Write));
    if (length == 0) return;
    const int start = Cell_Offset(x, y);
    if (Snow_Check) {
        for (int i = 0; i < length; ++i)
            Synced_Store(start + 2 * i, static_cast<uint8_t>(s[i]), attr);
        return;
    }
    // One block copy of the cells that fall inside the page; the rest are dropped.
    const int first = std::max(0, (-start + 1) / 2);
    // A start of 3990 (column 76, row 25) leaves room for (4000 - 3990) / 2 = 5 cells. A start of
    // -2 (column 0, row 1) makes first 1, so the character before the page is skipped.
    const int last = std::min(length, (static_cast<int>(platform::Page_Bytes) - start) / 2);
    if (first >= last) return;
    std::array<uint8_t, 2 * Max_Write> cells{};
    for (int i = first; i < last; ++i) {
        cells[2 * (i - first)] = static_cast<uint8_t>(s[i]);
        cells[2 * (i - first) + 1] = attr;
    }
    platform::Move_To_Memory(
        Video_Base, static_cast<uint32_t>(start + 2 * first),
        std::span<const uint8_t>(cells.data(), static_cast<std::size_t>(2 * (last - first))));
}

uint8_t Make_Attr(uint8_t f, uint8_t b) {
    // Yellow 14 on blue 1 gives 1Eh. An f above 15 spills into the background bits, as it is not
    // masked.
    return static_cast<uint8_t>((b << 4) | f);
}

std::string Repeat_Char(uint8_t n, uint8_t ch) {
    if (n > Max_Write) n = 1;
    return std::string(n, static_cast<char>(ch));
}

void Clear_Area(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t f, uint8_t b) {
    if (x2 > Max_Write) x2 = Max_Write;
    const uint8_t attr = Make_Attr(f, b);
    // With x2 one below x1 the width is 0 and nothing is written, which is what Fill_Box relies on
    // for a box only two columns wide.
    const std::string blanks = Repeat_Char(static_cast<uint8_t>(x2 - x1 + 1), ' ');
    // The counter is an int so that the loop still ends when y2 is 255, where a byte would wrap to
    // 0.
    for (int y = y1; y <= y2; ++y)
        Put_Attr_Text(x1, static_cast<uint8_t>(y), attr, blanks);
}

void Draw_Box(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t f, uint8_t b, uint8_t style) {
    const Frame_Chars frame = Frame_For(style);
    const uint8_t attr = Make_Attr(f, b);
    // The edge leaves out both corners: a box from column 1 to 80 has an edge of 78. Adjacent
    // columns give an empty edge, which Put_Attr_Text ignores.
    const std::string edge = Repeat_Char(static_cast<uint8_t>(x2 - x1 - 1), frame.horizontal);
    const auto one = [](uint8_t ch) { return std::string(1, static_cast<char>(ch)); };
    const auto next_x = static_cast<uint8_t>(x1 + 1);

    Put_Attr_Text(x1, y1, attr, one(frame.top_left));
    Put_Attr_Text(next_x, y1, attr, edge);
    Put_Attr_Text(x2, y1, attr, one(frame.top_right));
    for (int y = y1 + 1; y <= y2 - 1; ++y) {
        Put_Attr_Text(x1, static_cast<uint8_t>(y), attr, one(frame.vertical));
        Put_Attr_Text(x2, static_cast<uint8_t>(y), attr, one(frame.vertical));
    }
    Put_Attr_Text(x1, y2, attr, one(frame.bottom_left));
    Put_Attr_Text(next_x, y2, attr, edge);
    Put_Attr_Text(x2, y2, attr, one(frame.bottom_right));
}

void Fill_Box(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t f, uint8_t b, uint8_t style) {
    Draw_Box(x1, y1, x2, y2, f, b, style);
    Clear_Area(static_cast<uint8_t>(x1 + 1), static_cast<uint8_t>(y1 + 1), static_cast<uint8_t>(x2 - 1),
               static_cast<uint8_t>(y2 - 1), f, b);
}

void Put_Text(uint8_t x, uint8_t y, uint8_t f, uint8_t b, std::string_view s) {
    Put_Attr_Text(x, y, Make_Attr(f, b), s.substr(0, Max_Write));
}

void Put_Centred(uint8_t x1, uint8_t x2, uint8_t y, uint8_t f, uint8_t b, std::string_view s) {
    s = s.substr(0, Max_Write);
    const auto length = static_cast<int>(s.size());
    const int width = x2 - x1 + 1;
    int start = x1;
    // Five characters in columns 1-80 start at 1 + 75 / 2 = 38, with 37 blanks before and 38
    // after. Text as wide as the span or wider starts at x1 and may run past x2.
    if (length < width) start = x1 + (width - length) / 2;
    Put_Text(static_cast<uint8_t>(start), y, f, b, s);
}

bool Is_EGA_VGA() {
    platform::Registers regs;
    regs.ax = 0x1C00;
    regs.cx = 0x0007;
    platform::Video_Service(regs);
    // A BIOS that knows the function echoes its number in AL; the second probe is judged the same
    // way.
    if (platform::Low(regs.ax) == 0x1C) return true;

    // Clears what the previous call left in the registers, so that an old result cannot pass for a
    // new answer.
    regs = {};
    regs.ax = 0x1200;
    regs.bx = 0x0032;
    platform::Video_Service(regs);
    if (platform::Low(regs.ax) == 0x12) return true;

    regs = {};
    regs.ax = 0x1200;
    regs.bx = 0x0010;
    // This probe is judged by CX: FFFFh is a marker that an EGA or VGA BIOS overwrites with its
    // own information.
    regs.cx = 0xFFFF;
    platform::Video_Service(regs);
    return regs.cx != 0xFFFF;
}

uint8_t Video_Mode() {
    platform::Registers regs;
    regs.ax = 0x0F00;
    platform::Video_Service(regs);
    return platform::Low(regs.ax);
}

void Detect_Display() {
    // Mode 7 is the monochrome text mode, which settles all three settings without the adapter
    // probes.
    if (Video_Mode() == 7) {
        Video_Base = platform::Mono_Segment;
        Snow_Check = false;
        Colour_Display = false;
        return;
    }
    Video_Base = platform::Colour_Segment;
    // A colour adapter that answers no probe gets the slower, retrace-timed path.
    Snow_Check = !Is_EGA_VGA();
    Colour_Display = true;
}

void Screen_Init() {
    Detect_Display();
}

}  // namespace screen
