/*
 * Holds the questions of the five application forms and finds a form by menu entry, file name or
 * definition. Each definition ties an array of field rows to an image number and a file suffix,
 * and the form functions pass theirs to Run_Form. The lookups walk Form_Table from the top and
 * return a pointer into that constant table, which stays valid for the whole run, or null when
 * nothing matches. All of the data is constant, so the lookups keep no state and can be called in
 * any order.
 */
#include "forms/form_catalogue.h"

#include <array>

#include "data/images.h"

namespace forms {

namespace {

// A row's place is its field number, counted from 1, so moving a row renumbers the fields after
// it. The size is written by hand: too many rows fail to compile, but too few leave blank rows at
// the end without an error. It is also the number of lines Read_Answers expects, so adding a
// question makes files saved with 13 lines no longer fit the form.
constexpr std::array<Field_Row, 13> Coder_Fields = {{
    {15, 8, 21, "Enter your handle right there pawd-na...", "Handle"},
    {15, 9, 21, "Enter your current affiliations only!", "Affiliations"},
    {15, 10, 21, "Dis be da citee ond state you hail from mon...", "City and state"},
    {15, 11, 21, "We need your *REAL* name only for the purpose of contacting you voice.", "Real name"},
    {15, 12, 21, "Put you *REAL VOICE* number so we can contact you if you are accepted.", "Voice number"},
    {58, 8, 21, "The number of years you have been coding... PPEs Included", "Years coding"},
    {58, 9, 21, "Type of experience coding... IE, highschool, college, job...", "Coding experience"},
    {58, 10, 21, "The amount years you have been playing with the PPL Language.", "Years using PPL"},
    {58, 11, 21, "How much time per day do you spend coding away ?!?!", "Hours a day coding"},
    {58, 12, 21, "Type of projects you usually code. Offline, or whatever.", "Projects coded"},
    {4, 16, 75, "What 3 languages are you best programming languages", "Best languages"},
    {4, 19, 75, "When is the last time you coded, hacked, re-coded a PPE?", "Last PPE coded"},
    {4, 22, 75, "Have you ever released publicly a PPE ?", "PPE released"},
}};

// The \x escapes put single bytes outside ASCII into the prompts. A hex escape takes in every hex
// digit that follows it, so the next character must not be 0-9 or a-f in either case; here it is
// <, | or a space. Where such a character has to follow, split the literal in two.
constexpr std::array<Field_Row, 19> Courier_Fields = {{
    {15, 8, 21, "Enter your BBS-style handle here...", "Handle"},
    {15, 9, 21, "Place all those \xB3<-R/\xC5|> afffiliations here... current only!", "Affiliations"},
    {15, 10, 21, "Where ya from es\x8A ? Are you loco... Insane in da brain...", "City and state"},
    {15, 11, 21, "Real name needed when we contact you... Better not be Wilbur or Herbert!", "Real name"},
    {15, 12, 21, "Gimme da digits boy... So we can contact you.", "Voice number"},
    {64, 8, 15, "Number of modems ya gots, & fastest speed you transfer at...", "Modems and speed"},
    {64, 9, 15, "How many years under your belt modeming...", "Years modeming"},
    {64, 10, 15, "About how much time do you spend staring at GSZ Zmodem per day ?!", "Time modeming a day"},
    {64, 11, 15, "Do you call out every day, or how often...", "How often calling out"},
    {64, 12, 15, "Megs you move total per week [estimate]...", "Megs moved a week"},
    {4, 16, 23, "Duh....", "User reference 1"},
    {30, 16, 23, "Golly Gee Wiz George, what do I put here ?!", "User reference 2"},
    {56, 16, 23, "Whats my mutha fuckin name...", "User reference 3"},
    {4, 19, 23, "Well known, big, best boards you are on go here.", "Best board 1"},
    {30, 19, 23, "Yo, down in ya barrio where all da lamerz do roam...", "Best board 2"},
    {56, 19, 23, "Dat last BBS ya got dat ya call ya home...", "Best board 3"},
    {4, 22, 23, "Your newest downloads... For reference only, this dont count.", "Newest download 1"},
    {30, 22, 23, "Having trouble getting bitches ? Call 1-800-GET-GIRL", "Newest download 2"},
    {56, 22, 23, "Well, looks like its about time to press F10 eh ?!", "Newest download 3"},
}};

// The prompt of field 3 is split between its question marks on purpose: joined in one literal, the
// last three characters would form a trigraph, which compilers following standards before C++17
// replace with a single other character. Adjacent literals are joined only after that step, so the
// text comes out as typed.
constexpr std::array<Field_Row, 18> Member_Fields = {{
    {15, 8, 21, "Enter thy handle here m`lord...", "Handle"},
    {15, 9, 21, "Enter all your current affiliations...", "Affiliations"},
    {15, 10, 21,
     "What land do you come from fair traveler ?"
     "?!",
     "City and state"},
    {15, 11, 21, "Name that we should contact you at your home number with.", "Real name"},
    {15, 12, 21, "Home number to contact you at...", "Voice number"},
    {64, 8, 15, "Number of modems ya gots, & fastest speed you transfer at...", "Modems and speed"},
    {64, 9, 15, "How long have you been modeming vato... You think Im playin es\x8A ?!", "Years modeming"},
    {64, 10, 15, "About how much time do you spend staring at GSZ Zmodem per day ?!", "Time modeming a day"},
    {64, 11, 15, "Do you call out every day, or how often...", "How often calling out"},
    {64, 12, 15, "Megs you move total per week [estimate]...", "Megs moved a week"},
    {4, 15, 23, "Howz about them user refs buddy... lemme have em...", "User reference 1"},
    {30, 15, 23, "Next ref, and make it somebody elite... ", "User reference 2"},
    {56, 15, 23, "Keep em coming, keep em coming!", "User reference 3"},
    {4, 18, 23, "Ok now for the Major Elite 40+ node boards you are on.", "Board 1"},
    {30, 18, 23, "Lets go, we dont got all day guy...", "Board 2"},
    {56, 18, 23, "What the fuck are you looking at me for, enter the last BBS!", "Board 3"},
    {4, 21, 75, "Enter whatever else you wanna say here... whatever you think will get you in.",
     "What you can do"},
    {4, 22, 75, "Continued from above... Finish this then hit F10.", "What you can do, continued"},
}};

// The distribution-site and headquarters-board forms ask the same questions.
constexpr std::array<Field_Row, 15> Board_Fields = {{
    {36, 8, 21, "Enter you handle here...", "Handle"},
    {36, 9, 21, "Enter YOUR current affiliations...", "Affiliations"},
    {36, 10, 21, "What city, state do you live in... Province, Country, whatever.", "City and state"},
    {36, 11, 21, "Name which we contact you with at your home number?!", "Real name"},
    {36, 12, 21, "Home number for us to get a hold of your ass...", "Voice number"},
    {18, 16, 62, "Enter the Name / # of Nodes / Nup of your board...", "Board name, nodes and NUP"},
    {18, 17, 62, "Enter your boards affiliations...", "Board affiliations"},
    {18, 18, 62, "Enter every nodes number here...", "Node numbers"},
    {18, 19, 62, "Your BBSs software and number of years its been up...", "Software and years up"},
    {18, 20, 12, "Enter your boards total Hard drive space...", "Hard disk space"},
    {45, 20, 9, "Enter the total number of users on your board", "Total users"},
    {71, 20, 9, "Enter your boards average calls per day [all nodes]...", "Calls a day"},
    {18, 21, 12, "Enter the amount of tape backup you have, if any...", "Tape backup"},
    {45, 21, 9, "Enter the amount of Local / LD users you have...", "Local and LD users"},
    {71, 21, 9, "Enter the amount of uploads per day [average] your board gets...", "Uploads a day"},
}};

}  // namespace

// These would be private to this file, as constants at namespace scope are, but for the extern
// declarations in the header, which must stay included. Size and pointer come from the same array,
// so the field count follows the rows by itself.
const Form_Definition Coder_Definition = {1, Coder_Fields.size(), Coder_Fields.data(), "-cod.zor", 4};
const Form_Definition Courier_Definition = {2, Courier_Fields.size(), Courier_Fields.data(), "-cou.zor", 4};
const Form_Definition Member_Definition = {3, Member_Fields.size(), Member_Fields.data(), "-mem.zor", 4};
// This form and the next share Board_Fields, so a change to a question or label shows in both.
// Only the image, the suffix and the last number tell the two definitions apart.
const Form_Definition Distro_Definition = {4, Board_Fields.size(), Board_Fields.data(), "-dis.zor", 4};
const Form_Definition HQ_Board_Definition = {5, Board_Fields.size(), Board_Fields.data(), "-hq.zor", 5};

// The form functions take no arguments so that Form_Table can hold them as plain pointers in
// `open`.
void Coder_Form() {
    Run_Form(Coder_Definition);
}
void Courier_Form() {
    Run_Form(Courier_Definition);
}
void Member_Form() {
    Run_Form(Member_Definition);
}
void Distro_Form() {
    Run_Form(Distro_Definition);
}
void HQ_Board_Form() {
    Run_Form(HQ_Board_Definition);
}

// Each definition names its image (1-5 of data::Form_Images); there are as
// many forms as images.
static_assert(Form_Table.size() == data::Form_Images.size());

// Menu entries are not image numbers and have a gap, so the table is searched rather than indexed:
// entry 5 finds the distribution site form, whose image is 4, and entry 4 finds nothing.
const Form_Entry* Form_Of_Menu_Entry(int16_t entry) {
    for (const Form_Entry& form : Form_Table) {
        if (form.menu_entry == entry) return &form;
    }
    return nullptr;
}

namespace {

// Changes A-Z alone, whatever the locale; other bytes, those above 127 included, come back as they
// are.
char Lower(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

bool Ends_With_Case_Blind(std::string_view text, std::string_view end) {
    // Must come before the subtraction below, which would wrap round for a name shorter than the
    // suffix and make substr throw.
    if (text.size() < end.size()) return false;
    // For "BLUE-COD.ZOR" and "-cod.zor" the tail starts at 12 - 8 = 4 and is "-COD.ZOR", equal
    // once both sides are lowered.
    const std::string_view tail = text.substr(text.size() - end.size());
    for (std::size_t i = 0; i < end.size(); ++i) {
        if (Lower(tail[i]) != Lower(end[i])) return false;
    }
    return true;
}

}  // namespace

// Only the end of the name is looked at, so a path in front does no harm. No suffix in the table
// is the end of another, so at most one row can match and the order of rows does not matter; a new
// suffix should keep it that way.
const Form_Entry* Form_Of_Suffix(std::string_view file_name) {
    for (const Form_Entry& form : Form_Table) {
        if (Ends_With_Case_Blind(file_name, form.definition->suffix)) return &form;
    }
    return nullptr;
}

const Form_Entry* Form_Of_Definition(const Form_Definition& definition) {
    for (const Form_Entry& form : Form_Table) {
        // Compares addresses, not contents: a copy of a definition finds nothing, while the two
        // forms that share Board_Fields are still told apart.
        if (form.definition == &definition) return &form;
    }
    return nullptr;
}

std::string_view Field_Label(const Form_Definition& form, uint8_t field) {
    // Fields count from 1 and the array from 0, so 0 has to be caught before the subtraction. For
    // the coder form, field 13 reads row 12 and field 14 gives an empty label.
    if (field < 1 || field > form.field_count) return {};
    return form.fields[field - 1].label;
}

}  // namespace forms
