// The form driver: one procedure over constant form descriptions, and the
// application file.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace forms {

struct Field_Row {
    uint8_t column, row, width;
    std::string_view prompt;
};

struct Form_Definition {
    uint8_t image;  // 1-5
    uint8_t field_count;
    const Field_Row* fields;  // field_count rows, fields 1 to N
    std::string_view suffix;  // "-cod.zor", ...
    uint8_t prefix_length;    // 4, or 5 for the headquarters board
};

// Builds the form screen, runs the input loop and saves on F10.
void Run_Form(const Form_Definition& form);

}  // namespace forms
