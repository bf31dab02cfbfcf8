// Applications as a spreadsheet a spreadsheet program keeps as typed: one
// sheet a kind of form, in the menu's order, with a header row of "file",
// "form", "received" and the fields' plain labels, then a row a file.
// Every answer is a text cell (0049301234, 1/2 and 3e5 stay as typed, a
// formula stays words); "received" is a real date and time. Built where
// libxlsxwriter is (Spreadsheet_Available).
#pragma once

#include <string>
#include <vector>

#include "desk/application_list.h"

namespace desk {

bool Spreadsheet_Available();

// Writes `path` (replacing it): "" or why not.
std::string Write_Spreadsheet(const std::string& path, const std::vector<Listed_Application>& applications);

}  // namespace desk
