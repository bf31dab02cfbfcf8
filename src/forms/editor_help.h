// The editor help pop-up that F1 opens over a form.
#pragma once

#include <cstdint>

namespace forms {

// The forms' field key hook: F1 shows the help and swallows the key.
void Help_Key_Hook(uint8_t& key, uint8_t& next_field, uint8_t& action);
void Editor_Help();

}  // namespace forms
