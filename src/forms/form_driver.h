// The form driver: one procedure over constant form descriptions, and the
// application file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fieldio/field_table.h"

namespace forms {

struct Field_Row {
    uint8_t column, row, width;
    std::string_view prompt;  // the form's own words, shown on the prompt row
    std::string_view label;   // a short plain name: "Handle", "Voice number"
};

struct Form_Definition {
    uint8_t image;  // 1-5
    uint8_t field_count;
    const Field_Row* fields;  // field_count rows, fields 1 to N
    std::string_view suffix;  // "-cod.zor", ...
    uint8_t prefix_length;    // 4, or 5 for the headquarters board
};

// A form's answers, answer i for field i. The engine keeps a reference to
// each while the form's fields exist.
using Answers = std::array<std::string, fieldio::MaxInputFields>;

// Builds the form screen, runs the input loop and saves on F10.
void Run_Form(const Form_Definition& form);
// The form's screen as it opens, before its input loop: the image, the
// status row, and the fields defined over `answers` with their prompts.
void Build_Form(const Form_Definition& form, Answers& answers);

}  // namespace forms
