// Applications shown read-only in their own forms, one at a time, as the
// applicant saw them before saving.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/form_driver.h"

namespace forms {

struct Application {
    std::string name;  // for the status row, in code page 437
    const Form_Definition* form = nullptr;
    std::vector<std::string> answers;  // one a field, in field order
};

// The applications View_Applications shows, in this order.
void Set_Applications(std::vector<Application> applications);
// Shows the first application and reads keys until Esc or Alt-X: PgDn and
// the left button show the next, PgUp and the right button the previous;
// the keys that move between a form's fields move the current field and its
// prompt. Returns at once when there is no application.
void View_Applications();
// Application `index` in its form: the image, the answers in their fields,
// field `current` as the one being edited with its prompt, and a status row
// naming the file.
void Show_Application(std::size_t index, uint8_t current);

}  // namespace forms
