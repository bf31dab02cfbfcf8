// Applications as text for other programs, without any screen: JSON, one
// object a line, or CSV for a spreadsheet. Prompts and answers are given in
// UTF-8, as the PC's screen shows their code page 437 characters.
#pragma once

#include <string>
#include <vector>

#include "desk/application_list.h"

namespace desk {

// {"file": ..., "form": ..., "received": "2027-01-03T21:40:07+01:00",
//  "fields": [{"label": ..., "prompt": ..., "answer": ...}, ...]}
// a line for each application, in the order of the list, the fields in the
// order of the form.
std::string Json_Lines(const std::vector<Listed_Application>& applications);

// One block for each kind of form among the applications, in the order of
// the main menu, blocks apart by an empty line: a header row of "file",
// "form", "received" and the fields' plain labels, then a row for each application of that
// kind in the order of the list. Every cell is quoted (RFC 4180, lines end
// in CR LF), and a cell that a spreadsheet would take for a formula (one
// starting with = + - @, a tab or a carriage return) starts with a "'".
std::string Csv_Blocks(const std::vector<Listed_Application>& applications);

// One line a file: when it arrived, its form, the handle and the file;
// then how many of each form, in the menu's order ("3 coder").
std::string Listing(const std::vector<Listed_Application>& applications);

}  // namespace desk
