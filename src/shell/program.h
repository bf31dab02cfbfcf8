// The program's entry and outermost control: start-up, main loop, exit.
#pragma once

#include <cstdint>

#include "menu/popup_menu.h"

namespace shell {

extern menu::Menu_Record Main_Menu;
extern int16_t Main_Choice;
extern int16_t Main_Code;

// The initialisations in order, Start_Screen, Main_Loop; never returns.
[[noreturn]] void Program_Entry();
// The applications of forms::Set_Applications shown read-only: the
// initialisations, the styled font without the start-up animation, the
// viewer, and out without the exit sequence; never returns.
[[noreturn]] void Viewer_Entry();
// Each module's initialisation, once, in the start-up order.
void Initialise_Modules();
// Returns only on an EGA/VGA adapter.
void Start_Screen();
[[noreturn]] void Main_Loop();
void Show_Menu_Screen();
// Alt-X anywhere: Exit_Program.
void Exit_Key_Hook(uint8_t& key);
[[noreturn]] void Exit_Program();
void Hide_Cursor();
void Show_Cursor();

}  // namespace shell
