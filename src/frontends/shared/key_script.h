// The headless front end's key script, the whole language: its names of
// keys and its other tokens, separated by blanks, '#' comments to the end of
// a line, read whole before the run starts so that a bad token never
// half-runs a script.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/shared/pc_keys.h"

namespace frontends {

struct Script_Item {
    enum class Kind : uint8_t { Key, Mouse, Click, Ctrl_Break, Wait, Snap };
    Kind kind = Kind::Key;
    Pc_Key key;            // Key: as the BIOS stores it
    int dx = 0, dy = 0;    // Mouse: in cells
    uint8_t buttons = 0;   // Click: bit 0 left, bit 1 right
    int col = 0, row = 0;  // Click: the cell a host pointer clicks on, from 1; 0 the PC mouse as it is
    uint32_t ms = 0;       // Wait
    bool operator==(const Script_Item&) const = default;
};

Script_Item Key_Item(Pc_Key key);
Script_Item Mouse_Item(int dx, int dy);
Script_Item Click_Item(uint8_t buttons, int col = 0, int row = 0);
Script_Item Wait_Item(uint32_t ms);
Script_Item Plain_Item(Script_Item::Kind kind);  // Ctrl_Break, Snap

constexpr uint8_t Left_Button = 1;
constexpr uint8_t Right_Button = 2;

struct Script_Error {
    std::string token;  // as written in the script
    std::string reason;
    int line = 1;       // of the script, from 1
    std::string known;  // the known token it differs from only in case, if any
};

struct Key_Script {
    std::vector<Script_Item> items;  // a quoted text gives one Key per character
    std::optional<Script_Error> error;
};

// The script's names for single keys: "Enter", "Shift-Tab", "F10",
// "Ctrl-F1", "Alt-X", "Alt-Minus", "Ctrl-A", "Ctrl-PgUp", "Ctrl-2"...
std::optional<Pc_Key> Script_Key(std::string_view token);

Key_Script Parse_Key_Script(std::string_view script);

// For stderr: "appgen: key script: <reason>: '<token>'", or with `file`
// "appgen: <file> line <n>: ...", and "unknown token 'enter' (did you mean
// Enter?)" for a token known but for its case.
std::string Script_Error_Message(const Script_Error& error, std::string_view file = {});

}  // namespace frontends
