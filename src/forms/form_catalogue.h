// The five application forms.
#pragma once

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

}  // namespace forms
