/*
 * Runs the shell from start-up to exit. Program_Entry initialises the modules, plays the opening
 * and stays in Main_Loop, which turns each menu choice into a form or the exit; Viewer_Entry
 * shares the initialisation but shows applications instead. Initialise_Modules must come first,
 * because Exit_Program fades with the palette recorded there. Exit_Program is reached both from
 * the menu and from the key hook.
 */
#include "shell/program.h"

#include <string_view>

#include "data/images.h"
#include "fieldio/field_table.h"
#include "forms/form_catalogue.h"
#include "forms/form_viewer.h"
#include "platform/bios_video.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/halt.h"
#include "platform/video_memory.h"
#include "screen/keyboard.h"
#include "screen/screen_writes.h"
#include "screen/window_stack.h"
#include "shell/effects.h"
#include "shell/fonts.h"
#include "shell/main_menu.h"

namespace shell {

menu::Menu_Record Main_Menu;
int16_t Main_Choice = 1;
int16_t Main_Code = 0;

namespace {

constexpr uint16_t Hidden_Cursor = 0x2607;  // off bit set on lines 6-7
constexpr uint16_t Shown_Cursor = 0x0506;
constexpr uint16_t Animation_Pause_Ms = 750;
constexpr uint16_t Fatal_Pause_Ms = 1500;
constexpr uint16_t Fade_Step_Ms = 5;

// The images are laid out as the text page, so showing one is a plain copy.
// It goes to the buffer the adapter shows, so the monochrome page gets it too.
void Show_Image(const data::Screen_Image& image) {
    platform::Move_To_Memory(screen::Video_Base, 0, image);
}

void Write_In(uint8_t colour, std::string_view text) {
    platform::Text_Color(colour);
    platform::Write(text);
}

// Takes the raw CX value, start line in the high byte and end line in the low one, so the off bit
// can be combined with real line numbers.
void Set_Cursor_Type(uint16_t shape) {
    platform::Registers regs;
    regs.ax = 0x0100;
    regs.cx = shape;
    platform::Video_Service(regs);
}

// Both callers come here before loading the styled font, so only the cursor they hid has to be
// brought back.
[[noreturn]] void Fatal_Path() {
    platform::Clr_Scr();
    Show_Image(data::Fatal_Screen);
    screen::Move_Cursor(14, 3);
    platform::Text_Color(12);
    platform::Write_Line("\xFE Requires EGA/VGA Graphics!");
    screen::Move_Cursor(14, 4);
    platform::Write_Line("\xFE 3 x Credits Nuked !!");
    platform::Delay(Fatal_Pause_Ms);
    Show_Cursor();
    platform::Halt(0);
}

void Write_Status_Row() {
    // This text is 15 characters wide, so the divider falls in column 16 and the hint starts in
    // 17; a change of length here moves both.
    screen::Put_Text(1, 25, 11, 3, "[ALT-X] = EXiT ");
    screen::Put_Text(16, 25, 0, 3, "\xB3");
    screen::Put_Text(17, 25, 11, 3, "        Slap Enter Over Your Choice to Fill Out An App          ");
}

}  // namespace

void Program_Entry() {
    Initialise_Modules();
    Start_Screen();
    Main_Loop();
    platform::Halt(0);
}

void Viewer_Entry() {
    Initialise_Modules();
    Hide_Cursor();
    // The check comes before Select_Font, which programs registers that only EGA and VGA adapters
    // have.
    if (!screen::Is_EGA_VGA()) Fatal_Path();
    Select_Font("KRYPTIKA");
    forms::View_Applications();
    // A reviewer opens many: back to the shell's prompt on a clear page.
    platform::Clr_Scr();
    // Puts the standard shapes back, as the styled ones would otherwise stay in the adapter at the
    // prompt.
    Select_Font("system");
    Show_Cursor();
    platform::Halt(0);
}

void Initialise_Modules() {
    screen::Screen_Init();
    screen::Keyboard_Init();
    screen::Window_Init();
    fieldio::Field_Engine_Init();
    Palette_Init();
}

void Start_Screen() {
    Hide_Cursor();
    if (!screen::Is_EGA_VGA()) Fatal_Path();
    platform::Clr_Scr();
    // The loop count falls from 400 to 101 here and climbs from 100 to 399 in the second sweep,
    // with four toggles at each value.
    Speaker_Sweep(400, 100, 2);

    screen::Move_Cursor(1, 7);
    Write_In(8, "iNiTiALiZi");
    Write_In(11, "N");
    Write_In(3, "G...");
    platform::Delay(Animation_Pause_Ms);
    Speaker_Sweep(100, 400, 2);

    screen::Move_Cursor(1, 9);
    Write_In(7, "E");
    Write_In(15, "GA/VGA");
    Write_In(7, " S");
    Write_In(15, "ystem");
    Write_In(7, " D");
    Write_In(15, "etected..");
    platform::Delay(Animation_Pause_Ms);

    Select_Font("KRYPTIKA");
    Show_Cursor();
}

void Main_Loop() {
    Main_Choice = 1;
    Define_Main_Menu();
    platform::Clr_Scr();
    for (;;) {
        // Set again on each pass, so the menu has this hook whatever a form left in place.
        screen::Set_Key_Hook(Exit_Key_Hook);
        Show_Menu_Screen();
        // Has to follow the image, which is copied over the page from its first cell.
        Write_Status_Row();
        menu::Run_Menu(Main_Menu, false, Main_Choice, Main_Code);
        // The entries without a form end the program.
        if (const forms::Form_Entry* form = forms::Form_Of_Menu_Entry(Main_Choice)) {
            form->open();
        } else if (Main_Choice >= 1 && Main_Choice <= Main_Menu.Count) {
            // Does not return. A choice outside 1 to Count, such as 0, gets to neither branch and
            // the menu is simply shown again.
            Exit_Program();
        }
    }
}

void Show_Menu_Screen() {
    platform::Clr_Scr();
    Show_Image(data::Menu_Screen);
}

// Only the extended key: a typed 173 is the character ¡ of a Spanish
// keyboard, and ends nothing.
void Exit_Key_Hook(uint8_t& key) {
    if (key == screen::Key_Alt_X && screen::Last_Key_Extended) Exit_Program();
}

// The order hides the change of screen: the palette is black before the page is cleared, the font
// switched and the image copied, and only then does Fade_In bring the colours up.
void Exit_Program() {
    Fade_Out(Fade_Step_Ms);
    platform::Clr_Scr();
    Select_Font("system");
    Show_Image(data::Exit_Screen);
    screen::Move_Cursor(1, 15);
    Fade_In(Fade_Step_Ms);
    Show_Cursor();
    platform::Halt(0);
}

void Hide_Cursor() {
    Set_Cursor_Type(Hidden_Cursor);
}

void Show_Cursor() {
    Set_Cursor_Type(Shown_Cursor);
}

}  // namespace shell
