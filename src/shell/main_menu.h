// The main menu's record.
#pragma once

namespace shell {

// Fills Main_Menu once.
void Define_Main_Menu();

}  // namespace shell
