// The five application forms, each with its image, fields and file suffix,
// and the table of them from which the main menu's actions and the reading
// of saved files follow.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "forms/form_driver.h"

namespace forms {

extern const Form_Definition Coder_Definition;
extern const Form_Definition Courier_Definition;
extern const Form_Definition Member_Definition;
extern const Form_Definition Distro_Definition;
extern const Form_Definition HQ_Board_Definition;

void Coder_Form();
void Courier_Form();
void Member_Form();
void Distro_Form();
void HQ_Board_Form();

// One form: the main menu's entry that opens it, its name in words, its
// definition (image, fields, file suffix) and the action that runs it.
struct Form_Entry {
    int16_t menu_entry;
    std::string_view name;
    const Form_Definition* definition;
    void (*open)();
};

// In the main menu's order; a new form is its image, its fields and a row.
inline constexpr std::array Form_Table = {
    Form_Entry{1, "coder", &Coder_Definition, Coder_Form},
    Form_Entry{2, "courier", &Courier_Definition, Courier_Form},
    Form_Entry{3, "member", &Member_Definition, Member_Form},
    Form_Entry{5, "distribution site", &Distro_Definition, Distro_Form},
    Form_Entry{6, "headquarters board", &HQ_Board_Definition, HQ_Board_Form},
};

// The form main menu entry `entry` opens; null for an entry without one.
const Form_Entry* Form_Of_Menu_Entry(int16_t entry);
// The form whose file suffix ends `file_name`, case-blind as DOS names are
// ("Blue-cod.zor", "BLUE~2-COD.ZOR"); null for none.
const Form_Entry* Form_Of_Suffix(std::string_view file_name);
// The row of a definition of the table.
const Form_Entry* Form_Of_Definition(const Form_Definition& form);
// Field `field`'s plain label (1 to the form's count; "" past them): short,
// plain ASCII, one of a kind in its form, for a column's header or what a
// screen reader says of the field.
std::string_view Field_Label(const Form_Definition& form, uint8_t field);

}  // namespace forms
