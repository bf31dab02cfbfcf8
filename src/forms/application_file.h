// Reading an application file back: which form a file belongs to by its
// name, and the answers of a saved file, checked against that form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "forms/form_driver.h"

namespace forms {

// The form whose file suffix ends the name ("Blue-cod.zor", "Blue~2-cod.zor",
// "-cod.zor"; case-blind, as DOS names are: "BLUE-COD.ZOR"); null for none.
const Form_Definition* Form_Of_File(std::string_view file_name);
// The form in words: "coder", "courier", "member", "distribution site",
// "headquarters board".
std::string_view Form_Name(const Form_Definition& form);
// "-cod.zor, -cou.zor, -mem.zor, -dis.zor or -hq.zor", for a message.
std::string Known_Suffixes();

// The answers of a file as the form saves them: its N lines, each ending in
// CR LF, none longer than its field nor holding a character no field takes.
// Returns "" with `answers` filled, or what is wrong with the bytes
// ("12 lines, where the coder form has 13"), with `answers` empty.
std::string Read_Answers(const Form_Definition& form, std::string_view bytes,
                         std::vector<std::string>& answers);

}  // namespace forms
