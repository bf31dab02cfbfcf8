#include "frontends/shared/pc_keys.h"

#include <array>
#include <cctype>

namespace frontends {

namespace {

// What the BIOS keyboard service 00h stores for a key, per shift state. A
// missing entry is a combination that service never delivers (some are
// enhanced-keyboard codes only service 10h returns).
struct Key_Row {
    std::optional<Pc_Key> plain, shift, ctrl, alt;
};

constexpr Pc_Key Ext(uint8_t scan) {
    return {0, scan};
}

// Named_Key indexes this by the value of Key_Name, so the rows must stay in the order of that
// enum. Left with Ctrl, for example, is row 7, third column: character 0, scan code 0x73.
const std::array<Key_Row, 15> Named_Keys = {{
    /* Enter     */ {Pc_Key{13, 0x1C}, Pc_Key{13, 0x1C}, Pc_Key{10, 0x1C}, {}},
    /* Esc       */ {Pc_Key{27, 0x01}, Pc_Key{27, 0x01}, Pc_Key{27, 0x01}, {}},
    /* Tab       */ {Pc_Key{9, 0x0F}, Ext(0x0F), {}, {}},
    /* Backspace */ {Pc_Key{8, 0x0E}, Pc_Key{8, 0x0E}, Pc_Key{0x7F, 0x0E}, {}},
    /* Space     */ {Pc_Key{32, 0x39}, Pc_Key{32, 0x39}, Pc_Key{32, 0x39}, Pc_Key{32, 0x39}},
    /* Up        */ {Ext(0x48), Ext(0x48), {}, {}},
    /* Down      */ {Ext(0x50), Ext(0x50), {}, {}},
    /* Left      */ {Ext(0x4B), Ext(0x4B), Ext(0x73), {}},
    /* Right     */ {Ext(0x4D), Ext(0x4D), Ext(0x74), {}},
    /* Home      */ {Ext(0x47), Ext(0x47), Ext(0x77), {}},
    /* End       */ {Ext(0x4F), Ext(0x4F), Ext(0x75), {}},
    /* PgUp      */ {Ext(0x49), Ext(0x49), Ext(0x84), {}},
    /* PgDn      */ {Ext(0x51), Ext(0x51), Ext(0x76), {}},
    /* Ins       */ {Ext(0x52), Ext(0x52), {}, {}},
    /* Del       */ {Ext(0x53), Ext(0x53), {}, {}},
}};

// The scan code of each letter's key, A to Z.
constexpr std::array<uint8_t, 26> Letter_Scan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// The BIOS looks at Alt first, then Ctrl, then Shift.
const std::optional<Pc_Key>& Pick(const Key_Row& row, uint8_t modifiers) {
    // The first modifier found settles the column, with no falling back: Shift and Ctrl together
    // on Tab read the empty ctrl entry and give nothing, not Shift-Tab. The result refers into the
    // row, so it must be copied before the row goes.
    if (modifiers & Mod_Alt) return row.alt;
    if (modifiers & Mod_Ctrl) return row.ctrl;
    if (modifiers & Mod_Shift) return row.shift;
    return row.plain;
}

std::optional<int> Letter_Index(char c) {
    // toupper is undefined for most negative values, which a plain char above 127 can be, hence
    // the cast first.
    const unsigned char u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
    if (u < 'A' || u > 'Z') return std::nullopt;
    return u - 'A';
}

}  // namespace

std::optional<Pc_Key> Named_Key(Key_Name name, uint8_t modifiers) {
    // There is no range check, so name has to be one of the enumerators.
    return Pick(Named_Keys[static_cast<std::size_t>(name)], modifiers);
}

std::optional<Pc_Key> Function_Key(int number, uint8_t modifiers) {
    if (number < 1 || number > 10) return std::nullopt;
    const uint8_t offset = static_cast<uint8_t>(number - 1);
    // Each state has ten scan codes in a row. F10 has offset 9, which gives 0x44 plain, 0x5D with
    // Shift, 0x67 with Ctrl and 0x71 with Alt.
    const Key_Row row = {Ext(static_cast<uint8_t>(0x3B + offset)), Ext(static_cast<uint8_t>(0x54 + offset)),
                         Ext(static_cast<uint8_t>(0x5E + offset)), Ext(static_cast<uint8_t>(0x68 + offset))};
    return Pick(row, modifiers);
}

std::optional<Pc_Key> Alt_Key(char c) {
    if (const auto letter = Letter_Index(c)) return Ext(Letter_Scan[static_cast<std::size_t>(*letter)]);
    // The digits run on from 0x78: 1 gives 0x78, 9 gives 0x80, and 0, minus and equals follow as
    // 0x81 to 0x83.
    if (c >= '1' && c <= '9') return Ext(static_cast<uint8_t>(0x78 + (c - '1')));
    if (c == '0') return Ext(0x81);
    if (c == '-') return Ext(0x82);
    if (c == '=') return Ext(0x83);
    return std::nullopt;
}

std::optional<Pc_Key> Ctrl_Letter(char c) {
    const auto letter = Letter_Index(c);
    if (!letter) return std::nullopt;
    // C has index 2, so it becomes character 3 with the scan code of its own key, 0x2E.
    return Pc_Key{static_cast<uint8_t>(*letter + 1), Letter_Scan[static_cast<std::size_t>(*letter)]};
}

Pc_Key Ctrl_2() {
    return Ext(0x03);
}

Pc_Key Ctrl_PrtSc() {
    return Ext(0x72);
}

Pc_Key Typed(uint8_t cp437) {
    return {cp437, 0};
}

}  // namespace frontends
